// The services on screen, offscreen: Qt's dialogs answered by the test, processes, cursor.

#include "platform/services/qtservices.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vermalto {
namespace {

QApplication& App() {
    return TestApp();
}

TEST(QtNameFilters, KeepLabelsAsWritten) {
    FileDialogState dialog;
    dialog.filter = QStringLiteral(
        "Geograf (*.*)|*.*|Geograf (*.in)|*.in|Geograf (*.pkt)|*.pkt|Geograf PCBLH (*.*)|*.*|Excel "
        "(*.csv)|*.csv|"
        "PBLH TAB(*.*)|*.*|Kalkschiff Varnel(*.csv)|*.csv|Kalkschiff Orve(*.orve)|*.orve|");
    const QStringList filters = QtNameFilters(dialog);
    ASSERT_EQ(filters.size(), 8);
    EXPECT_EQ(filters[0], "Geograf (*.*)");
    EXPECT_EQ(filters[5], "PBLH TAB(*.*)");
    EXPECT_EQ(filters[7], "Kalkschiff Orve(*.orve)");
    dialog.filter = QStringLiteral("Texte|*.txt;*.asc|");
    EXPECT_EQ(QtNameFilters(dialog), QStringList{"Texte (*.txt *.asc)"});
}

// Runs `action` on the modal dialog that the next call opens.
void OnNextModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

TEST(QtTranslation, QtsOwnTextsReadGerman) {
    QApplication& app = TestApp();
    ASSERT_TRUE(InstallGermanQtTranslation(app));
    // The texts Qt's own dialogs and context menus show.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("Datei&name:"));
}

TEST(QtServices, MessageBoxShowsGermanButtonsAndMapsTheAnswer) {
    App();
    QtServices services;
    QStringList texts;
    QString title;
    OnNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        for (QAbstractButton* button : box->buttons())
            texts << button->text();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == "&Nein") button->click();
        }
    });
    EXPECT_EQ(services.MsgBox("Alle selektierten Datenzeilen löschen?   ", vbYesNo | vbQuestion, "Löschen"),
              vbNo);
    EXPECT_TRUE(texts.contains("&Ja"));
    EXPECT_TRUE(texts.contains("&Nein"));
    EXPECT_EQ(title, "Löschen");

    OnNextModal([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->reject(); });
    EXPECT_EQ(services.MsgBox("Abbrechen?", vbOKCancel), vbCancel);
}

TEST(QtServices, InputBoxCancelGivesEmptyText) {
    App();
    QtServices services;
    OnNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->textValue(), "80");
        dialog->setTextValue("120");
        dialog->accept();
    });
    EXPECT_EQ(services.InputBox("Flughöhe über Grund (HGT): ", "Eingabe Flughöhe", "80"), "120");
    OnNextModal([](QWidget* modal) { qobject_cast<QInputDialog*>(modal)->reject(); });
    EXPECT_EQ(services.InputBox("Flughöhe über Grund (HGT): ", "Eingabe Flughöhe", "80"), "");
}

// Each input box is wide enough for the window system to show its title whole, a short title as well as a
// long one: the title bold in the desktop's title font (or the box's, when that is wider), beside a room of
// fixed width for the window icon, three buttons and the bar's margins, which a short title's box fell short
// of.
TEST(QtServices, InputBoxShowsItsTitleWhole) {
    App();
    QtServices services;
    constexpr int kIconButtonsAndMargins = 6 * 24;  // a title bar 24 pixels high
    const struct {
        QString prompt;
        QString title;
    } kCases[] = {
        {QStringLiteral("Flughöhe über Grund (HGT): "), QStringLiteral("Eingabe Flughöhe")},
        {QStringLiteral("Vorgabe der Meridiankennziffer\nim Startsystem ETRS89 (GRS1980)\n\n"
                        "MKZ/Zone°: 31/3° - 32/9° - 33/15° - 34/21°"),
         QStringLiteral("Meridiankennziffer MKZ des Startsystems unbestimmt!")},
    };
    for (const auto& k : kCases) {
        int width = 0;
        int needed = 0;
        OnNextModal([&](QWidget* modal) {
            for (QFont font : {modal->font(), QFontDatabase::systemFont(QFontDatabase::TitleFont)}) {
                font.setBold(true);
                needed = std::max(needed, QFontMetrics(font).horizontalAdvance(modal->windowTitle()) +
                                              kIconButtonsAndMargins);
            }
            width = modal->width();
            qobject_cast<QInputDialog*>(modal)->reject();
        });
        services.InputBox(k.prompt, k.title, QStringLiteral("80"));
        EXPECT_GE(width, needed) << k.title.toStdString();
    }
}

TEST(FileListPatterns, StarDotStarMeansEveryFile) {
    EXPECT_EQ(FileListPatterns({QStringLiteral("Geograf (*.*)"), QStringLiteral("*.*")}), QStringList{"*"});
    EXPECT_EQ(FileListPatterns({QStringLiteral("Excel (*.csv)"), QStringLiteral("*.csv")}),
              QStringList{"*.csv"});
    EXPECT_EQ(FileListPatterns({QStringLiteral("Texte"), QStringLiteral("*.txt; *.*")}),
              (QStringList{"*.txt", "*"}));
}

// The file list of the open dialog follows the chosen filter, "*.*" listing files without an extension too.
TEST(QtServices, OpenDialogListsEveryFileUnderStarDotStar) {
    App();
    QtServices services;
    QTemporaryDir folder;
    FileDialogState dialog;
    dialog.filter = QStringLiteral("Geograf (*.*)|*.*|Geograf (*.in)|*.in|");
    dialog.initialFolder = folder.path();
    QStringList listed;
    QTimer::singleShot(100, [&listed] {
        auto* modal = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(modal, nullptr);
        auto* model = modal->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        listed << model->nameFilters().join(u' ');
        // The user picks the second filter.
        auto* types = modal->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(1);
        emit types->activated(1);
        emit types->textActivated(types->itemText(1));
        listed << model->nameFilters().join(u' ');
        modal->reject();
    });
    EXPECT_FALSE(services.ShowOpen(dialog));
    EXPECT_EQ(listed, (QStringList{"*", "*.in"}));
}

TEST(QtServices, RunsAProgramWithArgumentsInItsFolderAndWaits) {
    App();
    QtServices services;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sh = QStandardPaths::findExecutable("sh");
    ASSERT_FALSE(sh.isEmpty());
    // The argument reaches the program unchanged: no shell splits or expands it on our side.
    const ProcessResult result =
        services.RunAndWait(sh, {"-c", "printf '%s' \"$0\" > out.txt; exit 3", "a b;$HOME"}, dir.path());
    EXPECT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 3);
    QFile out(dir.filePath("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "a b;$HOME");

    const ProcessResult missing = services.RunAndWait(dir.filePath("fehlt.exe"), {}, dir.path());
    EXPECT_FALSE(missing.started);
}

TEST(QtServices, StopsAProgramThatOutrunsItsTimeLimit) {
    App();
    QtServices services;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sh = QStandardPaths::findExecutable("sh");
    ASSERT_FALSE(sh.isEmpty());

    QElapsedTimer clock;
    clock.start();
    const ProcessResult late =
        services.RunAndWait(sh, {"-c", "echo begun > out.txt; exec sleep 30"}, dir.path(), 300);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(late.started);
    EXPECT_TRUE(late.timedOut);
    EXPECT_EQ(late.exitCode, -1);
    QFile out(dir.filePath("out.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "begun\n");  // stopped: it never got to its end

    // A program that ends in time reports its exit code as without a limit.
    const ProcessResult quick = services.RunAndWait(sh, {"-c", "exit 4"}, dir.path(), 20000);
    EXPECT_FALSE(quick.timedOut);
    EXPECT_EQ(quick.exitCode, 4);
}

TEST(QtServices, WaitCursorDoesNotStack) {
    App();
    QtServices services;
    services.SetWaitCursor(true);
    services.SetWaitCursor(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    services.SetWaitCursor(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace vermalto
