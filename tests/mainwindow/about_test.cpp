// The about and info dialogs, the caption's version text, and the immediate process end.

#include "mainwindow/about.h"
#include "mainwindow/formlumetra.h"
#include "mainwindow/version.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "tests/mainwindow/testapp.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

TEST(Version, CaptionAndVersionText) {
    EXPECT_EQ(VersionText({2, 0, 9}), QStringLiteral("2.0(9)"));
    EXPECT_EQ(ProgrammCaption(QStringLiteral("Vermalto"), {2, 0, 9}), QStringLiteral("Vermalto 2.0(9)"));
    EXPECT_EQ(ProgrammCaption(QStringLiteral("Vermalto"), {10, 12, 105}),
              QStringLiteral("Vermalto 10.12(105)"));
}

TEST(FormAbout, ShowsTitleAndVersionAndClosesWithOK) {
    TestApp();
    QPointer<FormAbout> about = new FormAbout;
    about->show();
    EXPECT_EQ(about->windowTitle(), QStringLiteral("Info zu Vermalto"));
    EXPECT_EQ(about->lblTitle->text(), QStringLiteral("Vermalto"));
    EXPECT_EQ(about->lblVersion->text(), QStringLiteral("Version ") + VersionText(AktuelleVersion()));
    EXPECT_EQ(about->lblDescription->text(),
              QStringLiteral("Programm zum Konvertieren und Transformieren von Koordinaten"));
    EXPECT_EQ(about->cmdSysInfo->text(), QStringLiteral("&Systeminfo..."));
    about->cmdSysInfo->click();  // no action
    EXPECT_TRUE(about->isVisible());
    about->cmdOK->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());
}

TEST(FormInfo, EscapeAsksToCancelAndClosesNothing) {
    TestApp();
    AbbruchAngefordert = false;
    QPointer<FormInfo> box = new FormInfo;
    box->show();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Infobox - Abbruch Aktion mit [ESC] "));
    EXPECT_EQ(box->Command1->text(), QStringLiteral("Weiter"));
    EXPECT_EQ(box->Form_KeyPress('a'), 'a');
    EXPECT_FALSE(AbbruchAngefordert);
    QTest::keyClick(box->info, Qt::Key_Escape);
    QTest::keyClick(box.data(), Qt::Key_Escape);
    EXPECT_TRUE(AbbruchAngefordert);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->info_KeyPress(27), 0);

    box->info->setPlainText(QStringLiteral("Zeile 1"));
    box->info->appendPlainText(QStringLiteral("Zeile 2"));
    EXPECT_EQ(box->info->textCursor().position(), box->info->toPlainText().size());

    box->Command1->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    EXPECT_TRUE(AbbruchAngefordert);  // the box never resets it
    AbbruchAngefordert = false;
}

TEST(ProzessSofortBeenden, EndsTheProcessWithTheCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the window tests leave Qt's threads running
    EXPECT_EXIT(ProzessSofortBeenden(1), ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace vermalto
