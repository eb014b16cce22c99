#pragma once
// The main window offscreen over a program folder with a copy of the shipped data folder.

#include "mainwindow/formlumetra.h"
#include "mainwindow/window.h"

#include "base/services.h"

#include "tests/support/filebytes.h"
#include "tests/support/testapp.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <unistd.h>

namespace vermalto {

// The start-data dialog's options.
inline constexpr int kEtrs89 = 0;
inline constexpr int kKrassowski = 1;
inline constexpr int kBessel = 2;
inline constexpr int kProjected = 0;
inline constexpr int kGeocentric = 1;
inline constexpr int kGeographic = 2;
inline constexpr int kDegreesMinutesSeconds = 0;
inline constexpr int kDecimalDegrees = 1;
inline constexpr int kDecimalMinutes = 2;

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

}  // namespace vermalto
