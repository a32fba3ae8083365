// The Open URL dialog: its OK button, and the completion of typed addresses into full URLs.
#include "net/TFormOpenURL.h"

#include "DialogDriver.h"
#include "support/QtPrinters.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// --- completing typed addresses ----------------------------------------------------------------

struct CompletionCase {
    const char* Typed;
    const char* FullURL;
};

class CompleteURLTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompleteURLTest, TypedAddressBecomesFullURL) {
    EXPECT_EQ(CompleteURL(GetParam().Typed).FullURL(), GetParam().FullURL)
        << "typed: " << GetParam().Typed;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CompleteURLTest,
    ::testing::Values(
        // Complete addresses stay as they are, user information and bookmark included.
        CompletionCase{"http://www.example.com/dir/page.html",
                       "http://www.example.com/dir/page.html"},
        CompletionCase{"https://h.example.net/s.php?x=1&y=2#part",
                       "https://h.example.net/s.php?x=1&y=2#part"},
        CompletionCase{"ftp://user:secret@ftp.example.org/pub/file.txt",
                       "ftp://user:secret@ftp.example.org/pub/file.txt"},
        CompletionCase{"http://www.example.com:8080/", "http://www.example.com:8080/"},
        CompletionCase{"file:///tmp/page.html", "file:///tmp/page.html"},
        // No scheme: http, and the host read from the front of the path.
        CompletionCase{"www.example.com", "http://www.example.com"},
        CompletionCase{"www.example.com/dir/page.html", "http://www.example.com/dir/page.html"},
        CompletionCase{"www.example.com?q=1#top", "http://www.example.com?q=1#top"},
        CompletionCase{"user@www.example.com/x.htm", "http://user@www.example.com/x.htm"},
        CompletionCase{"  www.example.com/a.html  ", "http://www.example.com/a.html"},
        // A host with a port is no scheme.
        CompletionCase{"localhost:8000/page.html", "http://localhost:8000/page.html"},
        CompletionCase{"127.0.0.1:8080", "http://127.0.0.1:8080"},
        // Nothing to read a host from.
        CompletionCase{"http://", "http://localhost"},
        // "." and ".." segments resolved.
        CompletionCase{"http://www.example.com/a/../b/./c.html", "http://www.example.com/b/c.html"},
        CompletionCase{"www.example.com/a/b/../../c.html", "http://www.example.com/c.html"},
        // Spaces are encoded for the wire.
        CompletionCase{"http://www.example.com/my page.html",
                       "http://www.example.com/my%20page.html"}));

TEST(ParsedURLTest, SplitsEveryPart) {
    const TParsedURL parts =
        TParsedURL::Parse("ftp://user:pw@host.example.org:2121/pub/dir/file.txt?a=b#frag");
    EXPECT_EQ(parts.Scheme, "ftp");
    EXPECT_EQ(parts.UserName, "user");
    EXPECT_EQ(parts.Password, "pw");
    EXPECT_EQ(parts.Host, "host.example.org");
    EXPECT_EQ(parts.Port, 2121);
    EXPECT_EQ(parts.Path, "/pub/dir/");
    EXPECT_EQ(parts.Document, "file.txt");
    EXPECT_EQ(parts.Params, "a=b");
    EXPECT_EQ(parts.Bookmark, "frag");
    EXPECT_EQ(parts.FullURL(), "ftp://user:pw@host.example.org:2121/pub/dir/file.txt?a=b#frag");
}

TEST(ParsedURLTest, PlainPathHasNoSchemeOrHost) {
    const TParsedURL parts = TParsedURL::Parse("/home/user/page.html");
    EXPECT_TRUE(parts.Scheme.isEmpty());
    EXPECT_TRUE(parts.Host.isEmpty());
    EXPECT_EQ(parts.Path, "/home/user/");
    EXPECT_EQ(parts.Document, "page.html");
}

TEST(ParsedURLTest, AddressNoParserAcceptsStillGivesAnAddressToReport) {
    const QString full = CompleteURL("bad host name/page.html").FullURL();
    EXPECT_TRUE(full.startsWith("http://")) << full.toStdString();
    EXPECT_TRUE(full.contains("page.html")) << full.toStdString();
}

// --- the dialog --------------------------------------------------------------------------------

struct OkStateCase {
    const char* Typed;
    bool Enabled;
};

class OkButtonTest : public ::testing::TestWithParam<OkStateCase> {};

TEST_P(OkButtonTest, OkIsEnabledOnlyForNonBlankAddress) {
    TFormOpenURL form;
    EXPECT_FALSE(form.ButtonOK->isEnabled()) << "OK starts disabled";
    form.open();
    QTest::keyClicks(form.EditURL, GetParam().Typed);
    EXPECT_EQ(form.ButtonOK->isEnabled(), GetParam().Enabled) << '"' << GetParam().Typed << '"';
    form.reject();
}

INSTANTIATE_TEST_SUITE_P(States, OkButtonTest,
                         ::testing::Values(OkStateCase{"", false}, OkStateCase{"   ", false},
                                           OkStateCase{"x", true},
                                           OkStateCase{"  www.example.com ", true}));

TEST(OpenURLDialogTest, ClearingTheAddressDisablesOkAgain) {
    TFormOpenURL form;
    form.open();
    QTest::keyClicks(form.EditURL, "ab");
    ASSERT_TRUE(form.ButtonOK->isEnabled());
    QTest::keyClick(form.EditURL, Qt::Key_Backspace);
    QTest::keyClick(form.EditURL, Qt::Key_Backspace);
    EXPECT_FALSE(form.ButtonOK->isEnabled());
    form.reject();
}

TEST(OpenURLDialogTest, OkCompletesTheAddressAndKeepsItForNextTime) {
    TFormOpenURL form;
    EXPECT_EQ(form.windowTitle(), "Open URL");
    WhenShown<TFormOpenURL>([](TFormOpenURL* shown) {
        QTest::keyClicks(shown->EditURL, "www.example.com/docs/../index.html");
        QTest::mouseClick(shown->ButtonOK, Qt::LeftButton);
    });
    ASSERT_TRUE(form.ExecuteOpenURL());
    EXPECT_EQ(form.ParsedURL.FullURL(), "http://www.example.com/index.html");
    EXPECT_EQ(form.ParsedURL.Host, "www.example.com");

    // The next use starts with the address typed last; Enter accepts it.
    QString startText;
    WhenShown<TFormOpenURL>([&](TFormOpenURL* shown) {
        startText = shown->EditURL->text();
        QTest::keyClick(shown->EditURL, Qt::Key_Return);
    });
    ASSERT_TRUE(form.ExecuteOpenURL());
    EXPECT_EQ(startText, "www.example.com/docs/../index.html");
}

TEST(OpenURLDialogTest, CancelReturnsFalseAndKeepsTheLastAddress) {
    TFormOpenURL form;
    WhenShown<TFormOpenURL>([](TFormOpenURL* shown) {
        QTest::keyClicks(shown->EditURL, "first.example.com");
        QTest::mouseClick(shown->ButtonOK, Qt::LeftButton);
    });
    ASSERT_TRUE(form.ExecuteOpenURL());
    WhenShown<TFormOpenURL>([](TFormOpenURL* shown) {
        shown->EditURL->setText("second.example.com");
        QTest::keyClick(shown->EditURL, Qt::Key_Escape);
    });
    EXPECT_FALSE(form.ExecuteOpenURL());
    EXPECT_EQ(form.ParsedURL.FullURL(), "http://first.example.com");
}

} // namespace
