// The about and info dialogs, the caption's version text, and the immediate process end.

#include "mainwindow/about.h"
#include "mainwindow/aboutwindow.h"
#include "mainwindow/formlumetra.h"
#include "mainwindow/version.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "tests/support/testapp.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

// The version text is major.minor(revision) with no padding, e.g. {10, 12, 105} gives 10.12(105).
// The caption is the name, one space, and that text.
TEST(Version, CaptionAndVersionText) {
    EXPECT_EQ(VersionText({2, 0, 9}), QStringLiteral("2.0(9)"));
    EXPECT_EQ(WindowCaption(QStringLiteral("Vermalto"), {2, 0, 9}), QStringLiteral("Vermalto 2.0(9)"));
    EXPECT_EQ(WindowCaption(QStringLiteral("Vermalto"), {10, 12, 105}),
              QStringLiteral("Vermalto 10.12(105)"));
}

// --- the logic forms, without widgets ---

TEST(FormAbout, DesignTextsAreReplacedOnLoading) {
    // The logic form is built without widgets; until Form_Load runs it shows its design-time
    // texts.
    FormAbout about;
    EXPECT_EQ(about.Caption(), QStringLiteral("Info zur Anwendung"));
    EXPECT_EQ(about.lblTitle.Caption(), QStringLiteral("Name der Anwendung"));
    EXPECT_EQ(about.lblVersion.Caption(), QStringLiteral("Version"));
    int captionChanges = 0;
    // The callback counts caption changes, which lets the test prove that Form_Load sets the
    // caption exactly once.
    about.onCaptionChanged = [&] { ++captionChanges; };

    about.Form_Load();
    EXPECT_EQ(about.Caption(), QStringLiteral("Info zu Vermalto"));
    EXPECT_EQ(captionChanges, 1);
    EXPECT_EQ(about.lblTitle.Caption(), QStringLiteral("Vermalto"));
    EXPECT_EQ(about.lblVersion.Caption(), QStringLiteral("Version ") + VersionText(CurrentVersion()));
    EXPECT_EQ(about.lblDescription.Caption(),
              QStringLiteral("Programm zum Konvertieren und Transformieren von Koordinaten"));
    EXPECT_EQ(about.lblDisclaimer.Caption(), QStringLiteral("Warnung: ..."));
    EXPECT_EQ(about.cmdOK.Caption(), QStringLiteral("OK"));
    EXPECT_EQ(about.cmdSysInfo.Caption(), QStringLiteral("&Systeminfo..."));
}

TEST(FormAbout, OnlyOKAsksToClose) {
    FormAbout about;
    int unloads = 0;
    about.onUnload = [&] { ++unloads; };
    about.cmdSysInfo.Click();  // no action
    // Unloaded() and the onUnload callback are the two signs of closing. The system-info button
    // changes neither of them; OK sets both, once.
    EXPECT_FALSE(about.Unloaded());
    EXPECT_EQ(unloads, 0);
    about.cmdOK.Click();
    EXPECT_TRUE(about.Unloaded());
    EXPECT_EQ(unloads, 1);
}

TEST(FormInfo, EscapeBecomesZeroAndSetsTheCancelRequest) {
    struct Case {
        int key;
        int expected;
        bool cancel;
    };
    // Only 27, the Escape code, is swallowed: it comes back as 0 and raises the cancel flag. Every
    // other tested code, 0 and 13 included, comes back unchanged. Both the form's handler and the
    // text box's handler are checked, and no key closes the box.
    constexpr Case kCases[] = {
        {27, 0, true}, {'a', 'a', false}, {13, 13, false}, {0, 0, false}, {26, 26, false}};
    for (const Case& c : kCases) {
        for (const bool inTextBox : {false, true}) {
            bool cancel = false;
            // The box writes to the caller's flag, so a change made by a key handler is visible
            // here once the handler returns.
            FormInfo box(cancel);
            const int result = inTextBox ? box.info_KeyPress(c.key) : box.Form_KeyPress(c.key);
            EXPECT_EQ(result, c.expected) << "key " << c.key << (inTextBox ? " in info" : " in the box");
            EXPECT_EQ(cancel, c.cancel) << "key " << c.key << (inTextBox ? " in info" : " in the box");
            EXPECT_FALSE(box.Unloaded()) << "key " << c.key;
        }
    }
}

TEST(FormInfo, NeverResetsTheRequestAndClosesWithWeiter) {
    bool cancel = false;
    FormInfo box(cancel);
    EXPECT_EQ(FormInfo::DesignCaption(), QStringLiteral("Infobox - Abbruch Aktion mit [ESC] "));
    EXPECT_EQ(box.Command1.Caption(), QStringLiteral("Weiter"));
    EXPECT_EQ(box.info.Text(), QString());

    EXPECT_EQ(box.Form_KeyPress(27), 0);
    EXPECT_EQ(box.Form_KeyPress(27), 0);  // twice: still asked, nothing closed
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(box.Unloaded());
    // Once raised, the flag stays set: a later ordinary key does not clear it, and neither does
    // closing with Weiter.
    EXPECT_EQ(box.info_KeyPress('x'), 'x');
    EXPECT_TRUE(cancel);

    int unloads = 0;
    box.onUnload = [&] { ++unloads; };
    box.Command1.Click();
    EXPECT_TRUE(box.Unloaded());
    EXPECT_EQ(unloads, 1);
    EXPECT_TRUE(cancel);
}

// --- the windows, offscreen ---

TEST(FormAboutWindow, ShowsTheLoadedTextsAndClosesWithOK) {
    TestApp();
    // The QPointer drops to null when the window is deleted. That is how the test tells that OK
    // destroyed the window rather than just hiding it.
    QPointer<FormAboutWindow> window = new FormAboutWindow;
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Info zu Vermalto"));
    // The lambda returns a marker text for a label that is not found. A missing child then fails
    // the comparison instead of dereferencing null.
    const auto text = [&](const char* name) {
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    };
    EXPECT_EQ(text("lblTitle"), QStringLiteral("Vermalto"));
    EXPECT_EQ(text("lblVersion"), QStringLiteral("Version ") + VersionText(CurrentVersion()));
    EXPECT_EQ(text("lblDescription"),
              QStringLiteral("Programm zum Konvertieren und Transformieren von Koordinaten"));
    EXPECT_EQ(text("lblDisclaimer"), QStringLiteral("Warnung: ..."));
    auto* picture = window->findChild<QLabel*>(QStringLiteral("Picture1"));
    ASSERT_NE(picture, nullptr);
    // The picture label must carry a loaded, non-null pixmap.
    EXPECT_FALSE(picture->pixmap().isNull());

    auto* sysInfo = window->findChild<QPushButton*>(QStringLiteral("cmdSysInfo"));
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("cmdOK"));
    ASSERT_NE(sysInfo, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(sysInfo->text(), QStringLiteral("&Systeminfo..."));
    sysInfo->click();  // no action
    EXPECT_TRUE(window->isVisible());
    ok->click();
    // Qt deletes a deleteLater object only when DeferredDelete events are processed. Sending them
    // here makes the deletion happen before the null check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST(FormInfoWindow, EscapeAsksToCancelClosesNothingAndTheTextStaysAtItsEnd) {
    TestApp();
    bool cancel = false;
    QPointer<FormInfoWindow> window = new FormInfoWindow(cancel);
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Infobox - Abbruch Aktion mit [ESC] "));
    auto* info = window->findChild<QPlainTextEdit*>(QStringLiteral("info"));
    auto* next = window->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text(), QStringLiteral("Weiter"));

    // Escape is first sent to the text box. The flag is then reset and Escape is sent twice to the
    // window itself; the box stays open throughout.
    QTest::keyClick(info, Qt::Key_Escape);
    EXPECT_TRUE(cancel);
    cancel = false;
    QTest::keyClick(window.data(), Qt::Key_Escape);
    QTest::keyClick(window.data(), Qt::Key_Escape);
    EXPECT_TRUE(cancel);
    EXPECT_TRUE(window->isVisible());

    // The program's text and the user's appended line both leave the caret after the last character.
    FormInfo& form = window->Form();
    // The text flows both ways between the two sides. SetText on the logic form fills the widget,
    // and a line appended in the widget shows up in form.info.Text(). The caret is moved to the
    // start first, so the later check proves that appending puts it back at the end.
    form.info.SetText(QStringLiteral("Zeile 1\nZeile 2"));
    EXPECT_EQ(info->toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));
    EXPECT_EQ(info->textCursor().position(), info->toPlainText().size());
    info->moveCursor(QTextCursor::Start);
    info->appendPlainText(QStringLiteral("Zeile 3"));
    EXPECT_EQ(form.info.Text(), QStringLiteral("Zeile 1\nZeile 2\nZeile 3"));
    EXPECT_EQ(info->textCursor().position(), info->toPlainText().size());

    next->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(cancel);  // the box never resets it
}

TEST(EndProcessNow, EndsTheProcessWithTheCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the window tests leave Qt's threads running
    // The death test runs EndProcessNow(1) in a child process and expects exit code 1; the empty
    // pattern accepts any stderr output. The threadsafe style re-runs the test binary for this one
    // test instead of carrying on in a forked copy.
    EXPECT_EXIT(EndProcessNow(1), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace vermalto
