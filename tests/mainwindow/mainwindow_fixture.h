#pragma once
// The main window offscreen over a program folder with a copy of the shipped data folder.

#include "mainwindow/formlumetra.h"
#include "mainwindow/window.h"

#include "base/services.h"
#include "platform/grid/gridview.h"

#include "tests/support/filebytes.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <unistd.h>

namespace vermalto {

// The start-data dialog's options.
inline constexpr int kEtrs89 = 0;
inline constexpr int kKrassowski = 1;
inline constexpr int kBessel = 2;
inline constexpr int kWgs1984 = 3;
inline constexpr int kProjected = 0;
inline constexpr int kGeocentric = 1;
inline constexpr int kGeographic = 2;
inline constexpr int kDegreesMinutesSeconds = 0;
inline constexpr int kDecimalDegrees = 1;
inline constexpr int kDecimalMinutes = 2;
inline constexpr int kDecimalSeconds = 3;

// What the user states in the start-data dialog.
struct StartChoice {
    int system = kEtrs89;
    int kind = kProjected;
    int notation = kDegreesMinutesSeconds;  // geographic input only
    int model = 0;                          // the entry of the dialog's quasigeoid list, 0: "ohne"
};

// A program folder with a copy of the shipped data folder, its own temporary folder, and a form whose
// process end is recorded instead of taken.
class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        TestApp();
        ASSERT_TRUE(programFolder.isValid() && tempFolder.isValid());
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tempFolder.path().toLocal8Bit());
        data = programFolder.path() + QStringLiteral("/Vermalto-Datenbanken/");
        testing::CopyFolder(QStringLiteral(VERMALTO_DATA_DIR), data);
    }
    void TearDown() override {
        window.reset();
        form.reset();
        qputenv("TMPDIR", savedTmp);
    }

    void Start(const QString& commandLine = {}) {
        StartSettings parameter;
        parameter.programFolder = programFolder.path();
        parameter.commandLine = commandLine;
        parameter.processEnd = [this](int code) { exitCode = code; };
        form = std::make_unique<FormLumetra>(std::move(parameter));
        window = std::make_unique<FormLumetraWindow>(*form);
        form->Form_Load();
        window->show();
        QApplication::processEvents();
    }

    // The start-data dialog as the user answers it: its timer ticks, then the choice and "weiter".
    static void AnswerStartData(FormLumetraSystemAuswahl& dialog, const StartChoice& choice) {
        dialog.Timer1.Fire();
        dialog.Startsys.Select(choice.system);
        dialog.StartAbbildung.Select(choice.kind);
        if (choice.kind == kGeographic) dialog.FormatEingabeGeographisch.Select(choice.notation);
        if (choice.model > 0) dialog.cmbGeoidmodell.SetListIndex(choice.model);
        dialog.cmdLaden.Click();
    }

    // The import button: the open dialog answered with the file in the format, the start data with the
    // choice.
    void ImportThroughWindow(const QString& path, int format, const StartChoice& choice) {
        services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(path, format));
        form->showStartDataDialog = [choice](FormLumetraSystemAuswahl& dialog) {
            AnswerStartData(dialog, choice);
        };
        form->Controls().Coolbar2.ClickButton(kBtnDbOeffnen);
    }

    // The user's own folder inside the temporary folder, where the program keeps its temporary files.
    QString UserTempPath() const {
        return tempFolder.path() + QStringLiteral("/vermalto-") + QString::number(::geteuid());
    }
    QStringList TempFiles() const { return QDir(UserTempPath()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir programFolder;
    QTemporaryDir tempFolder;
    QByteArray savedTmp;
    QString data;
    ScriptedServices services;
    ServicesScope scope{services};
    std::optional<int> exitCode;
    std::unique_ptr<FormLumetra> form;
    std::unique_ptr<FormLumetraWindow> window;
};

// The main window started, with a folder of the user's for the files they import and export.
class StartedMainWindow : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        ASSERT_TRUE(userFolder.isValid());
        Start();
    }

    MainWindowControls& Controls() { return form->Controls(); }
    Grid& Points() { return Controls().GridKooDb; }

    // A double click on the point grid's cell (row from 1) as its view shows it; the view's table.
    QTableView* DoubleClickCell(int row, const QString& key) {
        QTableView* table = window->ViewOf(Points())->Table();
        const QModelIndex index = table->model()->index(row - 1, Points().ColumnIndex(key) - 1);
        table->scrollTo(index);
        // The import's tail leaves a list dropped down; a click elsewhere would first close it.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        const QPoint center = table->visualRect(index).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, center);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, center);
        return table;
    }

    QTemporaryDir userFolder;
};

}  // namespace vermalto
