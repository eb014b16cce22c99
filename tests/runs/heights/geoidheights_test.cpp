// Heights through the quasigeoid with the real geoid tool: the built ondrel.exe in a temporary data folder,
// small grids written here whose values form a plane (reproduced exactly by the tool's bicubic and bilinear
// rules), the shipped EGM96 grid against its own node values, every "Fehler" path, the time limit through
// the scripted services, and the data folder's lock held by a second holder.

#include "runs/heights/geoidheights.h"
#include "runs/heights/geoidtool.h"
#include "runs/heights/quasigeoid.h"
#include "tests/support/realprocess.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "foundation/busy.h"
#include "geodesy/catalogues.h"
#include "tests/runs/pointtable_fixture.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace vermalto {
namespace {

using testing::PointTableFixture;

constexpr double kRho = 57.29577951;  // the tool's degrees per radian

const QString kFehler = QStringLiteral("Fehler");
const QString kTool = QStringLiteral("ondrel.exe");

// --- a small geoid grid ----------------------------------------------------------------------------------

// The three header records of an angle of whole minutes: degrees, minutes, millionths of a second.
void AppendAngle(std::vector<std::int32_t>& records, double degrees) {
    const auto minutes = static_cast<std::int32_t>(std::lround(degrees * 60));
    records.push_back(minutes / 60);
    records.push_back(minutes % 60);
    records.push_back(0);
}

// A grid over 50° to 51° N and 10° to 12° E, 0.25° by 0.5°, whose nodes hold the plane
// N = -2 + 2 (lat - 50) + (lon - 10) + shift metres.
QByteArray PlaneGrid(double shift = 0) {
    std::vector<std::int32_t> records;
    for (const double angle : {50.0, 51.0, 10.0, 12.0, 0.25, 0.5})
        AppendAngle(records, angle);
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 5; ++column) {
            const double lat = 51.0 - (row - 1) * 0.25, lon = 10.0 + (column - 1) * 0.5;
            records.push_back(
                static_cast<std::int32_t>(std::lround((-2 + 2 * (lat - 50) + (lon - 10) + shift) * 1e4)));
        }
    }
    QByteArray bytes;
    for (const std::int32_t record : records) {
        const auto value = static_cast<std::uint32_t>(record);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(static_cast<char>((value >> shift) & 0xFF));
    }
    return bytes;
}

// A position as the import stores it: radians as plain number text.
QString Radians(double degrees) {
    return NumText(degrees / kRho);
}

// --- the tool as the program starts it --------------------------------------------------------------------

// The warning of a file step that stopped the tool before it ran, with the system's reason for `error`.
QString FileWarning(const QString& path, const QString& action, int error) {
    return QStringLiteral("Die Datei '") + path + QStringLiteral("' kann nicht ") + action +
           QStringLiteral(" werden: ") + QString::fromLocal8Bit(std::strerror(error)) +
           QStringLiteral(". Das Geoidprogramm wird nicht gestartet, die Höhen lauten \"Fehler\".");
}

using testing::RunForReal;

struct Expected {
    QString geoidundulation;
    QString sZeZiel;
};

class GeoidHeights : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dataDir.isValid());
        state.DatenVerzeichnis = dataDir.path() + u'/';
        std::filesystem::copy_file(std::filesystem::path(VERMALTO_DATA_DIR) / "ondrel.exe",
                                   std::filesystem::path(dataDir.path().toStdString()) / "ondrel.exe");
        WriteData(QStringLiteral("ondrel"), PlaneGrid() + "\r\n");
        services.processHandler = [this](const ScriptedServices::ProcessCall& call) {
            inputSeen = TempFolderBytes(kInputUsr);
            return RunForReal(call);
        };
        c.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        c.cmbGeoidmodell.AddItem(QStringLiteral("Ebene"));
        c.cmbGeoidmodell.SetListIndex(1);
        state.GeoidApp = kTool;
        state.GeoidModellDatei = QStringLiteral("Ebene.ogr");
        state.GeoidBereit = true;
        state.EllipsoidDatenB.Zone = 9;
        state.EllipsoidDatenB.M = 0.9996;
        state.EllipsoidDatenB.EllipsKO = 500000;
    }

    void WriteData(const QString& name, const QByteArray& bytes) {
        QFile file(dataDir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray TempFolderBytes(const QString& name) const {
        QFile file(dataDir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    // Six points: inside, no position, inside without a height, outside the grid, no number, and an
    // undulation below -1 m. Each comes with its old undulation text.
    void AddSixPoints() {
        const struct {
            const char* punkt;
            QString lat, lon, height;
        } points[] = {
            {"P1", Radians(50.3), Radians(10.7), QStringLiteral("100.5")},
            {"P2", QString(), QString(), QStringLiteral("100.5")},
            {"P3", Radians(50.6), Radians(11.2), QString()},
            {"P4", Radians(52.0), Radians(10.5), QStringLiteral("100.5")},
            {"P5", QStringLiteral("abc"), Radians(10.5), QStringLiteral("100.5")},
            {"P6", Radians(50.1), Radians(10.2), QStringLiteral("100.5")},
        };
        for (const auto& p : points) {
            table.Add(QString::fromUtf8(p.punkt), {{u"radBg", p.lat},
                                                   {u"radLg", p.lon},
                                                   {u"sZe", p.height},
                                                   {u"Geoidundulation", QStringLiteral("alt")}});
        }
        table.Bind(c.GridKooDb);
    }

    void ExpectRecords(const std::vector<Expected>& expected) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const int id = static_cast<int>(i) + 1;
            EXPECT_EQ(table.Text(id, u"Geoidundulation"), expected[i].geoidundulation) << "record " << id;
            EXPECT_EQ(table.Text(id, u"sZeZiel"), expected[i].sZeZiel) << "record " << id;
        }
    }
    void ExpectAllFehler(int count) {
        ExpectRecords(std::vector<Expected>(count, Expected{kFehler, kFehler}));
    }

    void ExpectNoExchangeFilesLeft() {
        EXPECT_FALSE(QFileInfo::exists(dataDir.filePath(kInputUsr)));
        EXPECT_FALSE(QFileInfo::exists(dataDir.filePath(kOutputUsr)));
    }

    QTemporaryDir dataDir;
    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
    PointTableFixture table{state};
    QByteArray inputSeen;
};

// --- the conversion with the real tool --------------------------------------------------------------------

TEST_F(GeoidHeights, ConvertsEveryRecordFromItsOwnLine) {
    AddSixPoints();
    const QString currentFolder = QDir::currentPath();

    UmrechnungHoehe(c, state);

    EXPECT_TRUE(services.messages.empty()) << services.MessageTexts().join(u'|').toStdString();
    // Plane: -0.7 at P1, 0.4 at P3, -1.6 at P6; the record without a position keeps its line, so P3 and P6
    // get their own undulations.
    ExpectRecords({{QStringLiteral("-0.7000"), QStringLiteral("99.8000")},
                   {kFehler, kFehler},
                   {QStringLiteral("0.4000"), QStringLiteral("0.4000")},
                   {kFehler, kFehler},
                   {kFehler, kFehler},
                   {QStringLiteral("-1.6000"), QStringLiteral("98.9000")}});
    EXPECT_EQ(
        inputSeen,
        QByteArray(Radians(50.3).toUtf8() + ' ' + Radians(10.7).toUtf8() + "\r\n" + " \r\n" +  //
                   Radians(50.6).toUtf8() + ' ' + Radians(11.2).toUtf8() + "\r\n" + Radians(52.0).toUtf8() +
                   ' ' + Radians(10.5).toUtf8() + "\r\n" + "abc " + Radians(10.5).toUtf8() + "\r\n" +  //
                   Radians(50.1).toUtf8() + ' ' + Radians(10.2).toUtf8() + "\r\n"));

    // The tool: found in the data folder, no arguments, the data folder as its working folder, the time
    // limit of six records; the program's own folder stays where it was.
    ASSERT_EQ(services.processes.size(), 1u);
    EXPECT_EQ(services.processes[0].program, dataDir.filePath(kTool));
    EXPECT_TRUE(services.processes[0].arguments.isEmpty());
    EXPECT_EQ(services.processes[0].workingFolder, dataDir.path());
    EXPECT_EQ(services.processes[0].timeoutMs, 60000);
    EXPECT_EQ(QDir::currentPath(), currentFolder);
    ExpectNoExchangeFilesLeft();

    EXPECT_EQ(c.xpStatusBar1.PanelText(6), QStringLiteral("Ziel-Zone: 9  "));
    EXPECT_EQ(c.xpStatusBar1.PanelText(7), QStringLiteral("Ziel-Maßstab: 0.9996  "));
    EXPECT_EQ(c.xpStatusBar1.PanelText(8), QStringLiteral("Ziel-K0: 500000m  "));
    EXPECT_EQ(state.ZeilenAnzahl, 6);
    EXPECT_FALSE(state.PunktRecordset.IsOpen());
    EXPECT_FALSE(c.GridKooDb.RedrawSuspended());
    EXPECT_EQ(services.waitCursorHistory, (std::vector<bool>{true, false}));

    // "Höhe = Höhe - Geoid" subtracts.
    c.chkUndulationMinus.SetValue(1);
    UmrechnungHoehe(c, state);
    ExpectRecords({{QStringLiteral("-0.7000"), QStringLiteral("101.2000")},
                   {kFehler, kFehler},
                   {QStringLiteral("0.4000"), QStringLiteral("-0.4000")},
                   {kFehler, kFehler},
                   {kFehler, kFehler},
                   {QStringLiteral("-1.6000"), QStringLiteral("102.1000")}});

    // A start height that failed (an import without undulation) gives no target height, in either sense;
    // its undulation is stored.
    state.PunktDatenbank.Execute(QStringLiteral("UPDATE Daten SET sZe = 'Fehler' WHERE id = 1"));
    for (const int minus : {0, 1}) {
        c.chkUndulationMinus.SetValue(minus);
        UmrechnungHoehe(c, state);
        EXPECT_TRUE(services.messages.empty()) << services.MessageTexts().join(u'|').toStdString();
        EXPECT_EQ(table.Text(1, u"Geoidundulation"), QStringLiteral("-0.7000"));
        EXPECT_EQ(table.Text(1, u"sZeZiel"), kFehler);
        EXPECT_EQ(table.Text(6, u"sZeZiel"), minus ? QStringLiteral("102.1000") : QStringLiteral("98.9000"));
    }
}

// The exchange files hold the points' positions: readable by the user only, whatever the mask allows and
// however readable the files of an earlier run were.
TEST_F(GeoidHeights, ExchangeFilesAreReadableByTheUserOnly) {
    AddSixPoints();
    WriteData(kInputUsr, "alt");
    WriteData(kOutputUsr, "alt");
    for (const QString& name : {kInputUsr, kOutputUsr})
        ASSERT_EQ(::chmod(QFile::encodeName(dataDir.filePath(name)).constData(), 0644), 0);
    const auto mode = [this](const QString& name) {
        struct stat st {};
        return ::stat(QFile::encodeName(dataDir.filePath(name)).constData(), &st) == 0 ? st.st_mode & 07777
                                                                                       : 0;
    };
    mode_t inputMode = 0;
    mode_t outputMode = 0;
    services.processHandler = [&](const ScriptedServices::ProcessCall& call) {
        inputMode = mode(kInputUsr);
        const ProcessResult result = RunForReal(call);
        outputMode = mode(kOutputUsr);
        return result;
    };
    const mode_t savedMask = ::umask(022);
    UmrechnungHoehe(c, state);
    ::umask(savedMask);
    EXPECT_TRUE(services.messages.empty()) << services.MessageTexts().join(u'|').toStdString();
    EXPECT_EQ(table.Text(1, u"Geoidundulation"), QStringLiteral("-0.7000"));
    EXPECT_EQ(inputMode, 0600u);
    EXPECT_EQ(outputMode, 0600u);
}

TEST_F(GeoidHeights, UndulationsAloneAreTheToolsTrimmedLines) {
    AddSixPoints();
    state.PunktRecordset = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));

    EXPECT_TRUE(BerechneGeoidundulation(state, state.PunktRecordset, u"radBg", u"radLg", u"Geoidundulation",
                                        state.GeoidApp));
    state.PunktRecordset.Close();

    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(table.Text(1, u"Geoidundulation"), QStringLiteral("-0.700 50.300000 10.700000"));
    EXPECT_EQ(table.Text(2, u"Geoidundulation"), QStringLiteral("999999.000"));
    EXPECT_EQ(table.Text(3, u"Geoidundulation"), QStringLiteral("0.400 50.600000 11.200000"));
    EXPECT_EQ(table.Text(4, u"Geoidundulation"), QStringLiteral("999999.000 52.000000 10.500000"));
    EXPECT_EQ(table.Text(6, u"Geoidundulation"), QStringLiteral("-1.600 50.100000 10.200000"));
    EXPECT_EQ(table.Text(1, u"sZeZiel"), QStringLiteral("<null>"));  // the conversion's field stays
    ExpectNoExchangeFilesLeft();
}

TEST_F(GeoidHeights, ToolNamedInAnotherLetterCaseIsFound) {
    AddSixPoints();
    state.GeoidApp = QStringLiteral("ONDREL.EXE");
    UmrechnungHoehe(c, state);
    ASSERT_EQ(services.processes.size(), 1u);
    EXPECT_EQ(services.processes[0].program, dataDir.filePath(kTool));
    EXPECT_EQ(table.Text(1, u"sZeZiel"), QStringLiteral("99.8000"));
}

// --- every road to "Fehler" -------------------------------------------------------------------------------

TEST_F(GeoidHeights, EveryRecordGetsFehlerWhenNoUndulationsCameBack) {
    const std::vector<Expected> oldValues(6, Expected{QStringLiteral("alt"), QStringLiteral("<null>")});
    const struct {
        const char* name;
        std::function<void()> arrange;
        bool toolStarts;
        QString message;            // shown once for the two steps
        bool markedFehler = false;  // the tool's output does not count: every record is marked "Fehler"
        int icon = vbCritical;
    } cases[] = {
        // No tool program: a stale OUTPUT.USR of an earlier run must not pass for this run's result.
        {"tool missing, stale output",
         [&] {
             state.GeoidApp = QStringLiteral("fehlt.exe");
             WriteData(kOutputUsr, QByteArray("    47.000 50.300000 10.700000\r\n").repeated(6));
         },
         false,
         QStringLiteral("Das Geoidprogramm '") + dataDir.filePath(QStringLiteral("fehlt.exe")) +
             QStringLiteral("' fehlt! Abbruch!")},
        // The tool ran but wrote nothing, and an OUTPUT.USR of an earlier run was there before.
        {"no output",
         [&] {
             WriteData(kOutputUsr, QByteArray("    47.000 50.300000 10.700000\r\n").repeated(6));
             services.processHandler = [](const ScriptedServices::ProcessCall&) {
                 return ProcessResult{true, 0};
             };
         },
         true,
         QStringLiteral("Das Geoidprogramm '") + dataDir.filePath(kTool) +
             QStringLiteral("' hat keine Datei OUTPUT.USR geschrieben! Abbruch!")},
        // The tool cannot be started.
        {"not startable",
         [&] {
             services.processHandler = [](const ScriptedServices::ProcessCall&) {
                 return ProcessResult{false, -1};
             };
         },
         true,
         QStringLiteral("Das Geoidprogramm '") + dataDir.filePath(kTool) +
             QStringLiteral("' kann nicht gestartet werden! Abbruch!")},
        // An old exchange file that cannot be deleted (here: a folder of that name, which stops root too):
        // the
        // tool never starts, and the warning names the file and the system's reason.
        {"stale input undeletable",
         [&] { ASSERT_TRUE(QDir(dataDir.path()).mkpath(kInputUsr + QStringLiteral("/inhalt"))); }, false,
         FileWarning(dataDir.filePath(kInputUsr), QStringLiteral("gelöscht"), EISDIR), false, vbExclamation},
        {"stale output undeletable",
         [&] { ASSERT_TRUE(QDir(dataDir.path()).mkpath(kOutputUsr + QStringLiteral("/inhalt"))); }, false,
         FileWarning(dataDir.filePath(kOutputUsr), QStringLiteral("gelöscht"), EISDIR), false, vbExclamation},
        // A link in the lock file's place is never followed, whether it leads nowhere or to a file.
        {"lock file a dangling link",
         [&] {
             ASSERT_EQ(
                 ::symlink("fehlt/lock", QFile::encodeName(dataDir.filePath(kGeoidLockFile)).constData()), 0);
         },
         false, FileWarning(dataDir.filePath(kGeoidLockFile), QStringLiteral("geöffnet"), ELOOP), false,
         vbExclamation},
        {"lock file a link to a file",
         [&] {
             WriteData(QStringLiteral("anderes"), "bleibt");
             ASSERT_EQ(::symlink("anderes", QFile::encodeName(dataDir.filePath(kGeoidLockFile)).constData()),
                       0);
         },
         false, FileWarning(dataDir.filePath(kGeoidLockFile), QStringLiteral("geöffnet"), ELOOP), false,
         vbExclamation},
        // A lock file that cannot be created: its folder is gone (root too).
        {"no folder for the lock file", [&] { state.DatenVerzeichnis = dataDir.filePath("fehlt/"); }, false,
         FileWarning(dataDir.filePath("fehlt/") + kGeoidLockFile, QStringLiteral("angelegt"), ENOENT), false,
         vbExclamation},
        // The tool's grid copy is missing: the real tool ends at once with an error code and its reason, and
        // leaves an empty OUTPUT.USR.
        {"grid missing", [&] { QFile::remove(dataDir.filePath(QStringLiteral("ondrel"))); }, true,
         QStringLiteral("Das Geoidprogramm '") + dataDir.filePath(kTool) +
             QStringLiteral(
                 "' hat mit dem Fehlercode 1 geendet: ondrel: Die Gitterdatei \"ondrel\" fehlt oder "
                 "kann nicht gelesen werden! Abbruch!"),
         true},
    };
    AddSixPoints();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::function<ProcessResult(const ScriptedServices::ProcessCall&)> realTool =
            services.processHandler;
        state.GeoidApp = kTool;
        test.arrange();
        services.ClearRecord();

        {
            // The import's two steps within one command: the failure is said once.
            const MessagesOnce::Command command(state.geoidFailures);
            state.PunktRecordset = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
            EXPECT_FALSE(BerechneGeoidundulation(state, state.PunktRecordset, u"radBg", u"radLg",
                                                 u"Geoidundulation", state.GeoidApp));
            state.PunktRecordset.Close();
            if (test.markedFehler) {
                ExpectRecords(std::vector<Expected>(6, Expected{kFehler, QStringLiteral("<null>")}));
            } else {
                ExpectRecords(oldValues);  // the undulation step leaves the records as they were
            }
            UmrechnungHoehe(c, state);
        }
        ExpectAllFehler(6);
        EXPECT_EQ(services.MessageTexts(), QStringList{test.message});
        for (const auto& shown : services.messages) {
            EXPECT_EQ(shown.Icon(), test.icon);
            EXPECT_EQ(shown.title, QStringLiteral("Vermalto"));
        }
        EXPECT_EQ(services.processes.size(), test.toolStarts ? 2u : 0u);

        // Back to a working folder for the next case.
        state.DatenVerzeichnis = dataDir.path() + u'/';
        QFile::remove(dataDir.filePath(QStringLiteral("anderes")));
        QDir(dataDir.filePath(kInputUsr)).removeRecursively();
        QDir(dataDir.filePath(kOutputUsr)).removeRecursively();
        QFile::remove(dataDir.filePath(kGeoidLockFile));
        ExpectNoExchangeFilesLeft();
        WriteData(QStringLiteral("ondrel"), PlaneGrid() + "\r\n");
        services.processHandler = realTool;
        table.Bind(c.GridKooDb);
        Attempt([&] {
            db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
            for (; !records.Eof(); records.MoveNext()) {
                records.Edit();
                records.SetField(u"Geoidundulation", QStringLiteral("alt"));
                records.SetField(u"sZeZiel", db::Value());
                records.Update();
            }
        });
    }
}

// A tool that cannot run, crashes or reports a failure: one message naming the tool and the cause, and every
// record marked "Fehler", also where the tool wrote a line before it failed.
TEST_F(GeoidHeights, ToolFailuresAreNamedOnceAndEveryRecordGetsFehler) {
    const QString tool = dataDir.filePath(kTool);
    const struct {
        const char* name;
        QByteArray script;  // the tool's program file; empty: the real tool without execute permission
        QString message;
    } cases[] = {
        {"not executable",
         {},
         QStringLiteral("Das Geoidprogramm '") + tool + QStringLiteral("' kann nicht gestartet werden: ")},
        {"crash", "#!/bin/sh\nprintf '    47.000 50.300000 10.700000\\r\\n' > OUTPUT.USR\nkill -SEGV $$\n",
         QStringLiteral("Das Geoidprogramm '") + tool + QStringLiteral("' ist abgestürzt! Abbruch!")},
        {"error code", "#!/bin/sh\nprintf '    47.000 50.300000 10.700000\\r\\n' > OUTPUT.USR\nexit 3\n",
         QStringLiteral("Das Geoidprogramm '") + tool +
             QStringLiteral("' hat mit dem Fehlercode 3 geendet! Abbruch!")},
        // The tool's own reason: the last line of its error output that holds more than blanks.
        {"error code with a reason",
         "#!/bin/sh\necho 'ondrel: erste Zeile' >&2\nprintf 'ondrel: OUTPUT.USR kann nicht angelegt "
         "werden.\\r\\n  \\n' >&2\nexit 1\n",
         QStringLiteral("Das Geoidprogramm '") + tool +
             QStringLiteral(
                 "' hat mit dem Fehlercode 1 geendet: ondrel: OUTPUT.USR kann nicht angelegt werden! "
                 "Abbruch!")},
        {"crash with a reason", "#!/bin/sh\necho 'Speicher voll' >&2\nkill -SEGV $$\n",
         QStringLiteral("Das Geoidprogramm '") + tool +
             QStringLiteral("' ist abgestürzt: Speicher voll! Abbruch!")},
        {"no output with a reason", "#!/bin/sh\necho 'ondrel: INPUT.USR fehlt.' >&2\nexit 0\n",
         QStringLiteral("Das Geoidprogramm '") + tool +
             QStringLiteral("' hat keine Datei OUTPUT.USR geschrieben: ondrel: INPUT.USR fehlt! Abbruch!")},
    };
    AddSixPoints();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        services.ClearRecord();
        if (test.script.isEmpty()) {
            ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner));
        } else {
            WriteData(kTool, test.script);
            ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }

        UmrechnungHoehe(c, state);

        ExpectAllFehler(6);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_TRUE(services.messages[0].prompt.startsWith(test.message))
            << services.messages[0].prompt.toStdString();
        EXPECT_TRUE(services.messages[0].prompt.endsWith(QStringLiteral("! Abbruch!")));
        EXPECT_EQ(services.messages[0].Icon(), vbCritical);
        EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
        ExpectNoExchangeFilesLeft();
    }
}

// An OUTPUT.USR line whose first field is no number gives "Fehler", never an undulation of 0.
TEST_F(GeoidHeights, LinesThatAreNoNumberGiveFehler) {
    AddSixPoints();
    services.processHandler = [this](const ScriptedServices::ProcessCall&) {
        WriteData(
            kOutputUsr,
            "       abc 50.300000 10.700000\r\n\r\n     0.000 50.600000 11.200000\r\n"
            "     1e999 52.000000 10.500000\r\n     -.5x  50.3 10.7\r\n       - 1 50.100000 10.200000\r\n");
        return ProcessResult{true, 0};
    };
    UmrechnungHoehe(c, state);
    EXPECT_TRUE(services.messages.empty()) << services.MessageTexts().join(u'|').toStdString();
    ExpectRecords({{kFehler, kFehler},
                   {kFehler, kFehler},
                   {QStringLiteral("0.0000"), QStringLiteral("0.0000")},
                   {kFehler, kFehler},
                   {QStringLiteral("-0.5000"), QStringLiteral("100.0000")},
                   {kFehler, kFehler}});
}

TEST_F(GeoidHeights, RecordsWithoutTheirOwnOutputLineGetFehler) {
    AddSixPoints();
    // A tool that answers only the first two positions.
    services.processHandler = [this](const ScriptedServices::ProcessCall&) {
        WriteData(kOutputUsr, "    -0.700 50.300000 10.700000\r\n    12.250                    \r\n");
        return ProcessResult{true, 0};
    };
    UmrechnungHoehe(c, state);
    ExpectRecords({{QStringLiteral("-0.7000"), QStringLiteral("99.8000")},
                   {QStringLiteral("12.2500"), QStringLiteral("112.7500")},
                   {kFehler, kFehler},
                   {kFehler, kFehler},
                   {kFehler, kFehler},
                   {kFehler, kFehler}});

    state.PunktRecordset = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
    EXPECT_TRUE(BerechneGeoidundulation(state, state.PunktRecordset, u"radBg", u"radLg", u"Geoidundulation",
                                        state.GeoidApp));
    state.PunktRecordset.Close();
    EXPECT_EQ(table.Text(2, u"Geoidundulation"), QStringLiteral("12.250"));
    EXPECT_EQ(table.Text(3, u"Geoidundulation"), QStringLiteral("999999.000"));
    EXPECT_EQ(table.Text(6, u"Geoidundulation"), QStringLiteral("999999.000"));
}

TEST_F(GeoidHeights, ToolPastItsTimeLimitIsStoppedAndEveryRecordGetsFehler) {
    AddSixPoints();
    // The tool wrote all its lines but did not end in time: nothing of it counts.
    services.processHandler = [this](const ScriptedServices::ProcessCall&) {
        WriteData(kOutputUsr, QByteArray("    47.000 50.300000 10.700000\r\n").repeated(6));
        return ProcessResult::TimedOut();
    };
    const QString message = QStringLiteral("Das Geoidprogramm '") + dataDir.filePath(kTool) +
                            QStringLiteral("' hat nicht innerhalb von 60 Sekunden geantwortet! Abbruch!");

    UmrechnungHoehe(c, state);
    ExpectAllFehler(6);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt, message);
    EXPECT_EQ(services.messages[0].Icon(), vbCritical);
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
    EXPECT_EQ(services.processes[0].timeoutMs, 60000);
    ExpectNoExchangeFilesLeft();

    // The undulation step alone marks every record as well.
    services.ClearRecord();
    state.PunktRecordset = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
    EXPECT_FALSE(BerechneGeoidundulation(state, state.PunktRecordset, u"radBg", u"radLg", u"Geoidundulation",
                                         state.GeoidApp));
    state.PunktRecordset.Close();
    EXPECT_EQ(services.MessageTexts(), QStringList{message});
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(table.Text(id, u"Geoidundulation"), kFehler) << id;
}

TEST(ChunkedLineReader, LinesAreTheSameWhereverAChunkEnds) {
    const QByteArray text("    -0.700 50.300000 10.700000\r\n\r\n999999.000\rCR only\nLF only\r\nlast");
    const QList<QByteArray> expected = {
        "    -0.700 50.300000 10.700000", "", "999999.000", "CR only", "LF only", "last"};
    for (qsizetype chunk = 1; chunk <= text.size() + 1; ++chunk) {
        QByteArray bytes = text;
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        ChunkedLineReader reader(device, chunk);
        QList<QByteArray> lines;
        QByteArrayView line;
        while (reader.Next(line))
            lines << line.toByteArray();
        EXPECT_EQ(lines, expected) << "chunk " << chunk;
    }
    QByteArray ending("a\r\nb\r\n");  // a final line end gives no further line
    QBuffer device(&ending);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    ChunkedLineReader reader(device, 5);
    QByteArrayView line;
    int count = 0;
    while (reader.Next(line))
        ++count;
    EXPECT_EQ(count, 2);
}

// Lines longer than many chunks: one that begins inside a chunk and whose CR LF is split between two
// chunks, and a last one without a line end; a lone CR and an LF between them.
TEST(ChunkedLineReader, LinesLongerThanManyChunks) {
    for (const qsizetype chunk : {qsizetype{7}, qsizetype{1} << 20}) {
        const QByteArray first(5 * chunk - 4, 'x');  // its CR is the last byte of the fifth chunk
        const QByteArray last(3 * chunk + 1, 'y');
        QByteArray bytes = "a\r\n" + first + "\r\nb\rc\n" + last;
        QBuffer device(&bytes);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        ChunkedLineReader reader(device, chunk);
        QList<QByteArray> lines;
        QByteArrayView line;
        while (reader.Next(line))
            lines << line.toByteArray();
        EXPECT_EQ(lines, (QList<QByteArray>{"a", first, "b", "c", last})) << "chunk " << chunk;
    }
}

TEST(GeoidToolTimeLimit, SixtySecondsAndOnePer10000Records) {
    const struct {
        std::int32_t records;
        int ms;
    } cases[] = {{0, 60000}, {9, 60000}, {10000, 61000}, {25000, 62500}, {2000000, 260000}};
    for (const auto& c : cases)
        EXPECT_EQ(GeoidToolTimeLimitMs(c.records), c.ms) << c.records;
}

// --- refusals and failures ------------------------------------------------------------------------------

TEST_F(GeoidHeights, RefusesWithoutModelOrData) {
    const struct {
        const char* name;
        int listIndex;
        bool bereit;
        bool data;
        QString message;
    } cases[] = {
        {"no rows", 1, true, false, QStringLiteral("Daten fehlen! Abbruch!")},
        {"ohne", 0, true, true, QStringLiteral("Geoidmodell fehlt! Abbruch!")},
        {"not ready", 1, false, true, QStringLiteral("Geoidmodell fehlt! Abbruch!")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        services.ClearRecord();
        c.cmbGeoidmodell.SetListIndex(test.listIndex);
        state.GeoidBereit = test.bereit;
        if (test.data && c.GridKooDb.RowCount() == 0) AddSixPoints();
        c.ComboTrafoPara.SetText(QStringLiteral("ETRS89 > DHDN"));

        UmrechnungHoehe(c, state);

        EXPECT_EQ(services.MessageTexts(), QStringList{test.message});
        EXPECT_EQ(services.messages[0].Icon(), vbCritical);
        EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
        EXPECT_EQ(c.ComboTrafoPara.Text(), QStringLiteral("ohne"));
        EXPECT_TRUE(services.processes.empty());
        EXPECT_TRUE(services.waitCursorHistory.empty());
        if (test.data) {
            EXPECT_EQ(table.Text(1, u"sZeZiel"), QStringLiteral("<null>"));
        }
    }
}

TEST_F(GeoidHeights, FailureDuringTheWalkKeepsTheRecordsBeforeIt) {
    AddSixPoints();
    // A start height beyond every double fails the third record.
    db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
    records.MoveNext();
    records.MoveNext();
    records.Edit();
    records.SetField(u"sZe", QStringLiteral("1E999"));
    records.Update();
    records.Close();

    UmrechnungHoehe(c, state);

    EXPECT_EQ(services.MessageTexts(), QStringList{QStringLiteral("Einlesefehler! Abbruch!")});
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Umrechnung Höhe"));
    EXPECT_EQ(table.Text(1, u"sZeZiel"), QStringLiteral("99.8000"));
    EXPECT_EQ(table.Text(3, u"sZeZiel"), QStringLiteral("<null>"));
    EXPECT_FALSE(state.PunktRecordset.IsOpen());
    EXPECT_FALSE(c.GridKooDb.RedrawSuspended());
    EXPECT_FALSE(services.waitCursor);
    ExpectNoExchangeFilesLeft();
}

TEST_F(GeoidHeights, FailureAtARecordNamesItsPointNumber) {
    AddSixPoints();
    state.PunktRecordset = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
    EXPECT_FALSE(BerechneGeoidundulation(state, state.PunktRecordset, u"radBg", u"Breite", u"Geoidundulation",
                                         state.GeoidApp));
    state.PunktRecordset.Close();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(services.messages[0].prompt.startsWith(QStringLiteral("Punkt P1: err: ")))
        << services.messages[0].prompt.toStdString();
    EXPECT_TRUE(services.messages[0].prompt.endsWith(QStringLiteral(", Abbruch!")));
    EXPECT_EQ(services.messages[0].Icon(), vbCritical);
    EXPECT_TRUE(services.processes.empty());
    EXPECT_EQ(table.Text(1, u"Geoidundulation"), QStringLiteral("alt"));
    ExpectNoExchangeFilesLeft();
}

// --- two instances on one data folder ---------------------------------------------------------------------

TEST_F(GeoidHeights, WaitsWhileAnotherHolderHasTheDataFolder) {
    AddSixPoints();
    std::atomic<bool> held{false};
    std::atomic<bool> inputWhileHeld{false};
    const QByteArray lockPath = QFile::encodeName(dataDir.filePath(kGeoidLockFile));
    std::thread other([&] {
        const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
        held = true;
        EXPECT_TRUE(locked);
        if (!locked) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        inputWhileHeld = QFileInfo::exists(dataDir.filePath(kInputUsr));
        ::close(fd);
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    QStringList captions;
    services.onDoEvents = [&] {
        if (const FormStatus* form = state.progress.LoadedFormStatus()) {
            if (captions.isEmpty() || captions.last() != form->Label2.Caption())
                captions << form->Label2.Caption();
        }
    };
    QElapsedTimer clock;
    clock.start();
    StatusAnzeigen(c, state.progress);  // as the start button runs it
    UmrechnungHoehe(c, state);
    StatusSchliessen(c, state.progress);
    const qint64 waited = clock.elapsed();
    other.join();

    EXPECT_GE(waited, 250);
    EXPECT_FALSE(inputWhileHeld);  // nothing of this run touched the folder while the other held it
    EXPECT_TRUE(captions.contains(kGeoidLockWaitText)) << captions.join(u'|').toStdString();
    EXPECT_NE(captions.last(), kGeoidLockWaitText);  // the run's own progress afterwards
    EXPECT_EQ(table.Text(1, u"sZeZiel"), QStringLiteral("99.8000"));
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(GeoidHeights, RenewsAGridCopyThatAnotherInstanceReplaced) {
    AddSixPoints();
    // The chosen model, and the copy another instance put under the same name for its own model.
    WriteData(QStringLiteral("Ebene.ogr"), PlaneGrid());
    WriteData(QStringLiteral("ondrel"), PlaneGrid(100) + "\r\n");
    state.GeoidName = QStringLiteral("ondrel");

    UmrechnungHoehe(c, state);
    EXPECT_EQ(table.Text(1, u"sZeZiel"), QStringLiteral("99.8000"));
    EXPECT_EQ(TempFolderBytes(QStringLiteral("ondrel")), PlaneGrid() + "\r\n");
}

// --- the shipped tool and grid ----------------------------------------------------------------------------

TEST_F(GeoidHeights, ShippedToolAndEgm96GridFromTheModelChoice) {
    // The data folder as shipped: the catalogue's row, its grid file and the tool.
    QFile::remove(dataDir.filePath(QStringLiteral("ondrel")));
    const QString shipped = QStringLiteral(VERMALTO_DATA_DIR "/");
    ASSERT_TRUE(QFile::copy(shipped + QStringLiteral("EGM96_Deutschland.ogr"),
                            dataDir.filePath(QStringLiteral("EGM96_Deutschland.ogr"))));
    for (const CatalogueColumn& column : CatalogueColumns(Catalogue::GeoidModel))
        c.GridGeoidmodell.AddColumn(column.key, column.caption, column.widthTwips);
    for (const QString& row :
         CatalogueDatRows(ReadFileText(shipped + QStringLiteral("Quasigeoidmodell.dat"))))
        c.GridGeoidmodell.AddRow(row);
    state.GeoidBereit = false;
    c.cmbGeoidmodell.onClick = [&] { cmbGeoidmodell_Click(c, state); };
    c.cmbGeoidmodell.SetListIndex(0);
    c.cmbGeoidmodell.SetListIndex(1);
    ASSERT_TRUE(state.GeoidBereit) << services.MessageTexts().join(u'|').toStdString();
    ASSERT_EQ(state.GeoidApp, kTool);

    // Nodes of interior cells, where the tool gives the node's own value, and one point outside.
    const QByteArray grid = TempFolderBytes(QStringLiteral("EGM96_Deutschland.ogr"));
    const auto node = [&](double lat, double lon) {
        const int row = static_cast<int>(std::lround((56.0 - lat) / 0.25)) + 1;
        const int column = static_cast<int>(std::lround((lon - 5.0) / 0.25)) + 1;
        const qsizetype offset = 4 * (18 + (row - 1) * 45 + column - 1);
        std::int32_t stored = 0;
        for (int b = 3; b >= 0; --b)
            stored = static_cast<std::int32_t>(static_cast<std::uint32_t>(stored) << 8 |
                                               static_cast<unsigned char>(grid[offset + b]));
        return stored * 0.0001;
    };
    const struct { double lat, lon; } nodes[] = {{51.0, 10.0}, {48.25, 11.5}, {53.5, 7.75}, {52.5, 13.5}};
    for (const auto& p : nodes) {
        table.Add(QStringLiteral("N"),
                  {{u"radBg", Radians(p.lat)}, {u"radLg", Radians(p.lon)}, {u"sZe", QStringLiteral("200")}});
    }
    table.Add(QStringLiteral("Süd"),
              {{u"radBg", Radians(40.0)}, {u"radLg", Radians(10.0)}, {u"sZe", QStringLiteral("200")}});
    table.Bind(c.GridKooDb);
    services.ClearRecord();

    UmrechnungHoehe(c, state);

    EXPECT_TRUE(services.messages.empty()) << services.MessageTexts().join(u'|').toStdString();
    for (int i = 0; i < 4; ++i) {
        const double expected = node(nodes[i].lat, nodes[i].lon);
        ASSERT_GT(expected, 30.0);  // EGM96 over Germany lies between about 36 m and 50 m
        EXPECT_NEAR(Val(table.Text(i + 1, u"Geoidundulation")), expected, 0.0005001) << i;
        EXPECT_NEAR(Val(table.Text(i + 1, u"sZeZiel")), 200 + expected, 0.0005001) << i;
    }
    EXPECT_EQ(table.Text(5, u"sZeZiel"), kFehler);
    ExpectNoExchangeFilesLeft();
}

}  // namespace
}  // namespace vermalto
