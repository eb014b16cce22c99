// The toolbar's roads end to end on the main window: every import format through the open dialog and the
// start-data dialog, the NTv2 run on imported points against PROJ, the lime-ship road from the command line
// through the run to the export, its failure with an empty NTv2 catalogue, the geographic preset, NTv2 grid
// production from the node file to the grid file read back, a picture of an imported table, and every
// command that writes the point table on a disk that fills up meanwhile.

#include "tests/mainwindow/mainwindow_fixture.h"

#include "mainwindow/layout.h"

#include "base/numtext.h"
#include "foundation/maincontrols.h"
#include "foundation/pointdb.h"
#include "platform/db/database.h"
#include "platform/grid/gridview.h"
#include "pointfiles/importclean.h"
#include "pointfiles/pointgridcolumns.h"
#include "runs/ntv2/ntv2cache.h"
#include "runs/ntv2/ntv2file.h"
#include "runs/ntv2/ntv2interpolation.h"
#include "runs/ntv2/ntv2output.h"
#include "tests/support/currentfolder.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/realprocess.h"
#include "tests/support/storedrecords.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace vermalto {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// The transformation types and directions of the main window.
constexpr int kTypeSevenParameter = 1;
constexpr int kTypeNTv2 = 2;
constexpr int kTypeHeightOnly = 3;
constexpr int kForward = 0;
constexpr int kBackward = 1;

// Field texts of a record of table "Daten" by name; "<null>" for a field without value.
using Record = testing::StoredRecord;

// The window's roads with the user's files in a folder of their own and the dialogs answered by script.
class Roads : public MainWindow {
  protected:
    void SetUp() override {
        MainWindow::SetUp();
        ASSERT_TRUE(userFolder.isValid());
    }

    // A new window on the same program folder; the previous one is closed first.
    void Restart(const QString& commandLine = {}) {
        window.reset();
        form.reset();
        Start(commandLine);
    }

    QString UserFile(const QString& name, const QByteArray& bytes) {
        const QString path = userFolder.filePath(name);
        WriteBytes(path, bytes);
        return path;
    }

    // The start-data dialog as the user answers it: its timer ticks, then the choice (none: the dialog's own
    // presets) and "weiter". Notes the working copy of the user's file that the road reads and whether the
    // busy guard holds meanwhile.
    void AnswerStartData(std::optional<StartChoice> choice) {
        form->showStartDataDialog = [this, choice](FormLumetraSystemAuswahl& dialog) {
            ++startDataShown;
            busyInStartData = form->Busy();
            workingCopy = form->State().ImportArbeitsDatei;
            workingCopyExisted = !workingCopy.isEmpty() && QFile::exists(workingCopy);
            if (choice) {
                MainWindow::AnswerStartData(dialog, *choice);
                return;
            }
            dialog.Timer1.Fire();
            dialog.cmdLaden.Click();
        };
    }

    // The import button: the open dialog answered with the file in the filter's format, then the start data.
    void Import(const QString& path, int filterIndex, const StartChoice& choice) {
        services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(path, filterIndex));
        AnswerStartData(choice);
        form->Controls().Coolbar2.ClickButton(kBtnDbOeffnen);
    }

    // The records of "Daten" in id order with the given fields.
    std::vector<Record> Records(const QStringList& fields) {
        return testing::StoredRecords(form->State().PunktDatenbankPfad, fields.join(u','));
    }

    QStringList PointNumbers() {
        QStringList numbers;
        for (const Record& record : Records({QStringLiteral("Punkt")}))
            numbers << record.value(QStringLiteral("Punkt")).trimmed();
        return numbers;
    }

    std::string Messages() const { return services.MessageTexts().join(QStringLiteral(" | ")).toStdString(); }

    QTemporaryDir userFolder;
    int startDataShown = 0;
    bool busyInStartData = false;
    QString workingCopy;
    bool workingCopyExisted = false;
};

// Points P1, P2, ... in ETRS89 UTM zone 32 as the user's file lists them ("<name> <code> <easting> <northing>
// <height>"), in whole metres.
QByteArray ProjectedPoints(int count) {
    QByteArray file;
    for (int i = 1; i <= count; ++i)
        file += 'P' + QByteArray::number(i) + " 0 " + QByteArray::number(32500000 + 10 * i) + ' ' +
                QByteArray::number(5600000 + 10 * i) + " 100\r\n";
    return file;
}

// An Orve track: its header and two positions; the file name gives date, start time and track.
const QByteArray kOrveTrack =
    "Latitude,Longitude,Altitude,a,b,c,Time\r\n"
    "51.10,13.20,100.5,a,b,c,2021-06-14T08:15:30.0\r\n"
    "51.2,13.3,101,a,b,c,2021-06-14T08:15:40.5\r\n";
const QStringList kOrvePoints = {QStringLiteral("0614T3-0815300"), QStringLiteral("0614T3-0815405")};

// Every import format from the window: the open dialog, the start data, the import, the bound point grid, the
// export button enabled. The user's file keeps its bytes (line ends, byte-order mark and all); the working
// copy the road read is gone afterwards.
TEST_F(Roads, EveryFormatImportsFromTheWindowAndLeavesTheUsersFileAlone) {
    const struct {
        const char* name;
        int filterIndex;
        const char* file;
        QByteArray bytes;
        StartChoice choice;
        QStringList points;
    } cases[] = {
        {"Geograf, LF line ends",
         kFormatGeografAll,
         "punkte.txt",
         "1 0 32500123.456 5600123.789 80.5\n2 0 32500200 5600200 81\n",
         {kEtrs89, kProjected},
         {"1", "2"}},
        {"Geograf (*.in), TAB-separated",
         kFormatGeografIn,
         "punkte.in",
         "A1\tcode\t4500123.4\t5600123.4\t80\r\nA2\tcode\t4500200\t5600200\t81\r\n",
         {kBessel, kProjected},
         {"A1", "A2"}},
        {"Geograf (*.pkt), CR line ends",
         kFormatGeografPkt,
         "punkte.pkt",
         "17 5 3500000 5800000 100\r18 5 3500100 5800100 101\r",
         {kKrassowski, kProjected},
         {"17", "18"}},
        {"Geograf PCBLH",
         kFormatGeografPcblh,
         "knoten.bl",
         "N1 0 51\xB0"
         "51'52.31\" 13\xB0"
         "56'08.63\" 80\r\nN2 0 51\xB0"
         "52'00.00\" 13\xB0"
         "57'00.00\" 81\r\n",
         {kEtrs89, kGeographic, kDegreesMinutesSeconds},
         {"N1", "N2"}},
        {"Excel csv in UTF-8 with its mark",
         kFormatExcel,
         "punkte.csv",
         "\xEF\xBB\xBF\"P1\";\"K1\";\"52.1\";\"13.2\";\"80\"\r\n\"P2\";\"K2\";\"52.2\";\"13.3\";\"81\"\r\n",
         {kEtrs89, kGeographic, kDecimalDegrees},
         {"P1", "P2"}},
        {"PBLH TAB",
         kFormatPblhTab,
         "punkte.txt",
         "1001\t52.1\t13.2\t80\n1002\t52.2\t13.3\t81\n",
         {kEtrs89, kGeographic, kDecimalDegrees},
         {"1001", "1002"}},
        {"Varnel with its header",
         kFormatVarnel,
         "fahrt.csv",
         "\"Zeit\";\"Breite\";\"L\xE4nge\"\r\n12:00:01;5131.2345;1356.2345;x;y\r\n"
         "12:00:02;5131.2348;1356.2348;x;y\r\n",
         {kEtrs89, kGeographic, kDecimalMinutes},
         {"12:00:01", "12:00:02"}},
        {"Orve",
         kFormatOrve,
         "x_2021-06-14_08.15.30_Track3.orve",
         kOrveTrack,
         {kEtrs89, kGeographic, kDecimalDegrees},
         kOrvePoints},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Restart();
        services.ClearRecord();
        const QString path = UserFile(QString::fromLatin1(k.file), k.bytes);
        Import(path, k.filterIndex, k.choice);
        MainWindowControls& c = form->Controls();
        EXPECT_EQ(Messages(), "");
        EXPECT_EQ(startDataShown, 1);
        EXPECT_EQ(c.GridKooDb.RowCount(), 2);
        EXPECT_EQ(PointNumbers(), k.points);
        EXPECT_TRUE(c.Coolbar2.ButtonEnabled(kBtnDbSpeichernUnter));
        EXPECT_EQ(form->State().ImportDatei, path);
        EXPECT_EQ(ReadBytes(path), k.bytes);
        EXPECT_TRUE(workingCopyExisted) << workingCopy.toStdString();
        EXPECT_FALSE(QFile::exists(workingCopy));
        EXPECT_TRUE(form->State().ImportArbeitsDatei.isEmpty());
        EXPECT_FALSE(form->Busy());
        startDataShown = 0;
    }
}

bool HaveProjBeta() {
    return !QStandardPaths::findExecutable(QStringLiteral("cct")).isEmpty() &&
           QFile::exists(QStringLiteral("/usr/share/proj/BETA2007.gsb"));
}

// PROJ's shift through its own copy of the BETA2007 grid (inverse: ETRS89 to DHDN90): latitude and
// longitude in degrees per point.
std::vector<std::array<double, 2>> ProjBeta(const std::vector<std::array<double, 2>>& points, bool inverse) {
    QStringList arguments = {QStringLiteral("-d"), QStringLiteral("10")};
    if (inverse) arguments << QStringLiteral("-I");
    arguments << QStringLiteral("+proj=hgridshift") << QStringLiteral("+grids=BETA2007.gsb");
    QProcess cct;
    cct.start(QStringLiteral("cct"), arguments);
    EXPECT_TRUE(cct.waitForStarted());
    QByteArray input;
    for (const auto& [lat, lon] : points)
        input += QByteArray::number(lon, 'g', 17) + ' ' + QByteArray::number(lat, 'g', 17) + " 0 0\n";
    cct.write(input);
    cct.closeWriteChannel();
    EXPECT_TRUE(cct.waitForFinished(60000));
    std::vector<std::array<double, 2>> shifted;
    for (const QByteArray& line : cct.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cells = line.simplified().split(' ');
        if (cells.size() >= 2) shifted.push_back({cells[1].toDouble(), cells[0].toDouble()});
    }
    EXPECT_EQ(shifted.size(), points.size());
    shifted.resize(points.size());
    return shifted;
}

// The shipped BETA2007 entry on imported points, chosen and started in the window as the user does: DHDN90
// (RD83 on Bessel) forward, then ETRS89 backward. The target degrees agree with PROJ.
TEST_F(Roads, ImportedPointsThroughTheShippedNTv2GridAgreeWithProj) {
    if (!HaveProjBeta()) GTEST_SKIP() << "cct or proj-data's BETA2007.gsb missing";
    const std::vector<std::array<double, 2>> points = {
        {52.1, 13.2}, {50.5, 10.6}, {48.137, 11.575}, {53.55, 9.99}, {51.05, 6.9}, {47.6, 7.7}, {54.3, 13.1}};
    QByteArray file;
    for (std::size_t i = 0; i < points.size(); ++i)
        file += "P" + QByteArray::number(static_cast<int>(i) + 1) + " 0 " + QByteArray::number(points[i][0]) +
                ' ' + QByteArray::number(points[i][1]) + " 100\r\n";
    const QString path = UserFile(QStringLiteral("punkte.txt"), file);
    const struct {
        const char* name;
        int system;
        int direction;
    } cases[] = {{"Hin from DHDN90", kBessel, kForward}, {"Rück from ETRS89", kEtrs89, kBackward}};
    Start();
    MainWindowControls& c = form->Controls();
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        services.ClearRecord();
        Import(path, kFormatGeografAll, {k.system, kGeographic, kDecimalDegrees});
        ASSERT_EQ(c.GridKooDb.RowCount(), static_cast<int>(points.size()));
        c.AuswahlTrafoTyp.Select(kTypeNTv2);
        c.AuswahlTrafoRichtung.Select(k.direction);
        const int entry =
            static_cast<int>(c.ComboTrafoPara.Items().indexOf(QStringLiteral("DHDN90 BeTA2007")));
        ASSERT_GE(entry, 0);
        c.ComboTrafoPara.SetListIndex(entry);
        c.cmbGeoidmodell.SetListIndex(0);  // the grid alone, no quasigeoid model
        ASSERT_TRUE(c.cmdTrafoStart.Enabled());
        c.cmdTrafoStart.Click();
        // Points across Germany lie in several zones: the closing zone change notes those far from the
        // first point's meridian, nothing else is said.
        for (const QString& message : services.MessageTexts())
            EXPECT_TRUE(message.contains(QStringLiteral("Abstand zum Mittelmeridian")))
                << message.toStdString();
        EXPECT_FALSE(form->Busy());

        const auto expected = ProjBeta(points, k.direction == kBackward);
        const std::vector<Record> records =
            Records({QStringLiteral("BgDezZiel"), QStringLiteral("LgDezZiel")});
        ASSERT_EQ(records.size(), points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE("point " + std::to_string(i + 1));
            EXPECT_NEAR(CDbl(records[i].value(QStringLiteral("BgDezZiel"))), expected[i][0], 1e-8);
            EXPECT_NEAR(CDbl(records[i].value(QStringLiteral("LgDezZiel"))), expected[i][1], 1e-8);
        }
    }
}

// The lime-ship export (Geograf's fixed columns, coordinates with three decimals) holds point number, code
// and target easting, northing and height of every record, in record order.
void ExpectLimeShipExport(const QString& path, const std::vector<Record>& records) {
    QList<QByteArray> lines = ReadBytes(path).split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(records.size())) << path.toStdString();
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        const QList<QByteArray> cells = lines[static_cast<qsizetype>(i)].simplified().split(' ');
        ASSERT_EQ(cells.size(), 5) << lines[static_cast<qsizetype>(i)].toStdString();
        EXPECT_EQ(QString::fromLatin1(cells[0]), records[i].value(QStringLiteral("Punkt")).trimmed());
        EXPECT_EQ(QString::fromLatin1(cells[1]), records[i].value(QStringLiteral("C")));
        int cell = 2;
        for (const char* field : {"sYeZiel", "sXeZiel", "sZeZiel"}) {
            const QString stored = records[i].value(QString::fromLatin1(field));
            EXPECT_NEAR(cells[cell].toDouble(), CDbl(stored), 0.0005) << field << " " << stored.toStdString();
            ++cell;
        }
    }
}

// An Orve track named on the command line, in double quotes and with its extension in capitals: the timer
// offers it in the open dialog with the Orve format preselected; after the start data the whole lime-ship
// road runs inside the one command (import, NTv2 backwards with the catalogue's first entry, no quasigeoid
// model, the run, the export of point, code and target coordinates through the save dialog alone). Any later
// toolbar command repeats the run and the export.
TEST_F(Roads, OrveTrackFromTheCommandLineIsTransformedAndExported) {
    const QString track = UserFile(QStringLiteral("x_2021-06-14_08.15.30_Track3.ORVE"), kOrveTrack);
    Start(u'"' + track + u'"');
    MainWindowControls& c = form->Controls();
    ASSERT_TRUE(c.TimerAllg.Enabled());
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(track));
    AnswerStartData(std::nullopt);
    const QString exported = userFolder.filePath(QStringLiteral("fahrt.in"));
    services.QueueSaveAnswer(ScriptedServices::DialogAnswer::Choose(exported));
    c.TimerAllg.Fire();

    EXPECT_EQ(Messages(), "");
    ASSERT_EQ(services.dialogs.size(), 2u);
    EXPECT_FALSE(services.dialogs[0].save);
    EXPECT_EQ(services.dialogs[0].before.fileName, track);
    EXPECT_EQ(services.dialogs[0].before.filterIndex, kFormatOrve);
    EXPECT_TRUE(services.dialogs[1].save);
    EXPECT_EQ(services.dialogs[1].before.fileName, QStringLiteral("export_x_2021-06-14_08.15.30_Track3"));
    EXPECT_EQ(startDataShown, 1);
    EXPECT_TRUE(busyInStartData);
    EXPECT_FALSE(c.TimerAllg.Enabled());
    EXPECT_FALSE(form->Busy());
    // The start-data dialog's own preset for the format: geographic decimal degrees.
    EXPECT_EQ(form->State().StartKoordArtText, QStringLiteral("geographisch"));
    EXPECT_EQ(form->State().GeoEingabeFormat, kDecimalDegrees);

    // The lime-ship preset.
    EXPECT_TRUE(c.AuswahlTrafoTyp.Value(kTypeNTv2));
    EXPECT_TRUE(c.AuswahlTrafoRichtung.Value(kBackward));
    EXPECT_EQ(c.ComboTrafoPara.ListIndex(), 0);
    EXPECT_EQ(c.ComboTrafoPara.Text(), QStringLiteral("DHDN90 BeTA2007"));
    EXPECT_EQ(c.cmbGeoidmodell.ListIndex(), 0);
    EXPECT_EQ(c.chkUndulationMinus.Value(), 0);
    EXPECT_EQ(form->State().ExportSpaltenNr, QStringLiteral("1,2,18,19,20"));
    EXPECT_TRUE(c.Coolbar2.ButtonEnabled(kBtnDbSpeichernUnter));

    // The run's targets, written to the file.
    const std::vector<Record> records =
        Records({QStringLiteral("Punkt"), QStringLiteral("C"), QStringLiteral("sYeZiel"),
                 QStringLiteral("sXeZiel"), QStringLiteral("sZeZiel")});
    ASSERT_EQ(records.size(), 2u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].value(QStringLiteral("Punkt")).trimmed(),
                  kOrvePoints[static_cast<qsizetype>(i)]);
        EXPECT_GT(CDbl(records[i].value(QStringLiteral("sXeZiel"))), 5000000);
    }
    ExpectLimeShipExport(exported, records);
    EXPECT_EQ(ReadBytes(track), kOrveTrack);

    // The help button: the filter index is still the Orve format, so the run and the export come again.
    services.ClearRecord();
    const QString again = userFolder.filePath(QStringLiteral("nochmal.in"));
    services.QueueSaveAnswer(ScriptedServices::DialogAnswer::Choose(again));
    c.Coolbar2.ClickButton(kBtnHilfe);
    EXPECT_EQ(Messages(), "");
    EXPECT_EQ(c.CommonDialog1.filterIndex, kFormatOrve);
    ASSERT_EQ(services.dialogs.size(), 1u);
    EXPECT_TRUE(services.dialogs[0].save);
    ExpectLimeShipExport(again, records);
}

// An Orve import with an NTv2 catalogue that holds no entry at all: the lime-ship preset finds no set, and
// the command ends in the toolbar's failure report instead of running and exporting without targets. The
// imported points stay; the start button is disabled; no save dialog, no file.
TEST_F(Roads, OrveTrackWithAnEmptyNTv2CatalogueEndsInTheFailureReport) {
    WriteBytes(data + QStringLiteral("sys_NTv2.dat"), QByteArray());
    Start();
    MainWindowControls& c = form->Controls();
    ASSERT_EQ(c.GridNTv2Sys.RowCount(), 0);
    services.ClearRecord();
    const QString track = UserFile(QStringLiteral("x_2021-06-14_08.15.30_Track3.orve"), kOrveTrack);
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(track, kFormatOrve));
    services.QueueSaveAnswer(
        ScriptedServices::DialogAnswer::Choose(userFolder.filePath(QStringLiteral("fahrt.in"))));
    AnswerStartData(std::nullopt);
    c.Coolbar2.ClickButton(kBtnDbOeffnen);

    ASSERT_EQ(services.messages.size(), 1u) << Messages();
    const ScriptedServices::MessageCall failure = services.messages[0];
    EXPECT_TRUE(failure.prompt.startsWith(QStringLiteral("Fehler: "))) << failure.prompt.toStdString();
    EXPECT_GT(failure.prompt.size(), QStringLiteral("Fehler: ").size());
    EXPECT_EQ(failure.title, QStringLiteral("Fehlermeldung Vermalto"));
    EXPECT_EQ(failure.Icon(), vbCritical);
    EXPECT_EQ(failure.Buttons(), vbOKOnly);
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
    ASSERT_EQ(services.dialogs.size(), 1u);  // the open dialog only
    EXPECT_FALSE(services.dialogs[0].save);
    EXPECT_EQ(QDir(userFolder.path()).entryList(QDir::Files), QStringList{QFileInfo(track).fileName()});
    EXPECT_EQ(c.GridKooDb.RowCount(), 2);
    EXPECT_FALSE(QFile::exists(workingCopy));
    EXPECT_EQ(form->State().progress.LoadedFormStatus(), nullptr);
    EXPECT_FALSE(form->Busy());
    // The failure report's geographic preset.
    EXPECT_EQ(c.cmbGeoidmodell.ListIndex(), 1);
    EXPECT_EQ(c.chkUndulationMinus.Value(), 1);

    // Every later command takes the lime-ship road of the tail and fails the same way.
    services.ClearRecord();
    c.Coolbar2.ClickButton(kBtnHilfe);
    ASSERT_EQ(services.messages.size(), 1u) << Messages();
    EXPECT_EQ(services.messages[0].prompt, failure.prompt);
    EXPECT_TRUE(services.dialogs.empty());
    EXPECT_FALSE(c.cmdTrafoStart.Enabled());
}

// While geographic data are loaded, every toolbar command selects the first quasigeoid model and reduces
// heights by the undulation, whatever the user chose in the window meanwhile; projected data keep the
// user's choice.
TEST_F(Roads, GeographicDataGetTheFirstQuasigeoidModelAfterEveryCommand) {
    const struct {
        const char* name;
        QByteArray file;
        StartChoice choice;
        bool preset;
    } cases[] = {
        {"geographic",
         "1001 0 52.1 13.2 80\r\n1002 0 52.2 13.3 81\r\n",
         {kEtrs89, kGeographic, kDecimalDegrees},
         true},
        {"projected",
         "1 0 32500123.456 5600123.789 80.5\r\n2 0 32500200 5600200 81\r\n",
         {kEtrs89, kProjected},
         false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Restart();
        MainWindowControls& c = form->Controls();
        ASSERT_GE(c.cmbGeoidmodell.ListCount(), 2);
        Import(UserFile(QStringLiteral("punkte.txt"), k.file), kFormatGeografAll, k.choice);
        ASSERT_EQ(c.GridKooDb.RowCount(), 2);
        EXPECT_EQ(c.cmbGeoidmodell.ListIndex(), k.preset ? 1 : 0);
        EXPECT_EQ(c.chkUndulationMinus.Value(), k.preset ? 1 : 0);

        // The user's own choice in the window, then the help button.
        c.cmbGeoidmodell.SetListIndex(0);
        c.chkUndulationMinus.SetValue(0);
        services.ClearRecord();
        c.Coolbar2.ClickButton(kBtnHilfe);
        EXPECT_EQ(Messages(), "");
        EXPECT_EQ(c.cmbGeoidmodell.ListIndex(), k.preset ? 1 : 0);
        EXPECT_EQ(c.chkUndulationMinus.Value(), k.preset ? 1 : 0);
        // The model's handler ran: its grid is ready for the tool.
        EXPECT_EQ(form->State().GeoidBereit, k.preset);
    }
}

// A quasigeoid model chosen in the start-data dialog is the main window's choice as well: the import
// converts the heights at once, and a seven-parameter run afterwards ends with the height step through the
// shipped tool and grid and names the model in its description.
TEST_F(Roads, AModelChosenInTheStartDataDialogServesTheRuns) {
    services.processHandler = testing::RunForReal;
    Start();
    MainWindowControls& c = form->Controls();
    ASSERT_GE(c.cmbGeoidmodell.ListCount(), 2);
    const QString model = c.cmbGeoidmodell.List(1);
    Import(UserFile(QStringLiteral("punkte.txt"),
                    "1 0 32500123.456 5700000.123 45.2\r\n2 0 32600000.0 5800000.0 100\r\n"),
           kFormatGeografAll, {kEtrs89, kProjected, kDegreesMinutesSeconds, 1});
    ASSERT_EQ(c.GridKooDb.RowCount(), 2);
    EXPECT_EQ(c.cmbGeoidmodell.Text(), model);
    EXPECT_EQ(c.cmbGeoidmodell.ListIndex(), 1);

    c.AuswahlTrafoTyp.Select(kTypeSevenParameter);
    c.ComboTrafoPara.SetListIndex(0);
    EXPECT_EQ(c.ComboTrafoPara.Text(), QStringLiteral("ETRS89 > DHDN Deutschland (EPSG 1776)"));
    ASSERT_TRUE(c.cmdTrafoStart.Enabled());
    services.ClearRecord();
    c.cmdTrafoStart.Click();
    EXPECT_EQ(Messages(), "");
    EXPECT_TRUE(c.GridKooDb.GridCaption().endsWith(QStringLiteral(", Geoid: ") + model))
        << c.GridKooDb.GridCaption().toStdString();

    const std::vector<Record> records =
        Records({QStringLiteral("sZe"), QStringLiteral("sHgZiel"), QStringLiteral("sZeZiel"),
                 QStringLiteral("Geoidundulation")});
    ASSERT_EQ(records.size(), 2u);
    for (const Record& record : records) {
        // EGM96 lies some 40 to 50 m above the ellipsoid in the middle of Germany.
        const double n = CDbl(record.value(QStringLiteral("Geoidundulation")));
        EXPECT_GT(n, 35);
        EXPECT_LT(n, 55);
        EXPECT_EQ(record.value(QStringLiteral("sZeZiel")),
                  FormatFixed(CDbl(record.value(QStringLiteral("sZe"))) + n, 4));
        EXPECT_NE(record.value(QStringLiteral("sZeZiel")), record.value(QStringLiteral("sHgZiel")));
    }
}

// A height whose computation failed stays "Fehler" through every later step that reads it, beside a point
// whose height is a number: the import's own undulation step finds none for point 1 and one for point 2,
// then the import road's height step, "nur Höhe", the NTv2 run without and with the model and the
// seven-parameter run with it each run with the shipped tool and grid.
TEST_F(Roads, AHeightThatFailedNeverComesBackAsANumber) {
    int toolRuns = 0;
    services.processHandler = [&toolRuns](const ScriptedServices::ProcessCall& call) {
        if (++toolRuns > 1) return testing::RunForReal(call);
        WriteBytes(call.workingFolder + QStringLiteral("/OUTPUT.USR"),
                   "999999.000  50.550000   9.000000\r\n    47.793  50.550000   9.001000\r\n");
        return ProcessResult{true, 0};
    };
    Start();
    MainWindowControls& c = form->Controls();
    Import(UserFile(QStringLiteral("punkte.txt"),
                    "1 0 32500123.4 5600123.7 120.3\r\n2 0 32500223.4 5600223.7 120.3\r\n"),
           kFormatGeografAll, {kEtrs89, kProjected, kDegreesMinutesSeconds, 1});
    ASSERT_EQ(c.GridKooDb.RowCount(), 2);
    EXPECT_EQ(Messages(), "");

    const QString kNTv2Entry = QStringLiteral("DHDN90 BeTA2007");
    const struct {
        const char* name;
        int type;  // 0: the import road's own height step
        int direction;
        QString entry;
        int model;
    } steps[] = {
        {"the import's height step", 0, kForward, {}, 1},
        {"nur Höhe", kTypeHeightOnly, kForward, {}, 1},
        {"NTv2 without a model", kTypeNTv2, kBackward, kNTv2Entry, 0},
        {"NTv2 with the model", kTypeNTv2, kBackward, kNTv2Entry, 1},
        {"seven-parameter with the model", kTypeSevenParameter, kForward,
         QStringLiteral("ETRS89 > DHDN Deutschland (EPSG 1776)"), 1},
    };
    const QStringList fields = {"sZe",     "sZeZiel", "sHgZiel", "sXzZiel",
                                "sYzZiel", "sZzZiel", "sYeZiel", "Geoidundulation"};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.type != 0) {
            c.AuswahlTrafoTyp.Select(step.type);
            c.AuswahlTrafoRichtung.Select(step.direction);
            if (!step.entry.isEmpty())
                c.ComboTrafoPara.SetListIndex(static_cast<int>(c.ComboTrafoPara.Items().indexOf(step.entry)));
            c.cmbGeoidmodell.SetListIndex(step.model);
            services.ClearRecord();
            ASSERT_TRUE(c.cmdTrafoStart.Enabled());
            c.cmdTrafoStart.Click();
            EXPECT_EQ(Messages(), "");
        }
        const std::vector<Record> r = Records(fields);
        ASSERT_EQ(r.size(), 2u);
        const bool ntv2 = step.type == kTypeNTv2;
        const bool model = step.model > 0;

        // Point 1: no target height, and no geocentric target where the run needs the height for it.
        EXPECT_EQ(r[0].value("sZe"), "Fehler");
        EXPECT_EQ(r[0].value("sZeZiel"), "Fehler");
        if (ntv2) {
            EXPECT_EQ(r[0].value("sHgZiel"), "Fehler");
            for (const char* field : {"sXzZiel", "sYzZiel", "sZzZiel"})
                EXPECT_EQ(r[0].value(QString::fromLatin1(field)), "") << field;
        }
        if (step.type == kTypeNTv2 || step.type == kTypeSevenParameter) {
            EXPECT_GT(CDbl(r[0].value("sYeZiel")), 3000000);  // the horizontal target as before
        }
        if (model) {
            EXPECT_NEAR(CDbl(r[0].value("Geoidundulation")), 47.8, 1);
        }

        // Point 2: its numbers as before.
        EXPECT_EQ(r[1].value("sZe"), "120.3000");
        const double n = model ? CDbl(r[1].value("Geoidundulation")) : 0;
        if (model) {
            EXPECT_NEAR(n, 47.8, 1);
        }
        if (model || ntv2) {
            EXPECT_EQ(r[1].value("sZeZiel"), FormatFixed(120.3 + n, 4));
        }
        if (ntv2) {
            EXPECT_EQ(r[1].value("sHgZiel"), "120.3000");
        }
        EXPECT_FALSE(r[1].value("sZeZiel").isEmpty());
    }
}

// A geoid tool that cannot run is said once per command with its own reason, though an import asks it
// twice; the next command says it again.
TEST_F(Roads, AGeoidFailureIsSaidOncePerCommand) {
    services.processHandler = [](const ScriptedServices::ProcessCall&) {
        ProcessResult failed{true, 1};
        failed.errorLine = QStringLiteral("ondrel: OUTPUT.USR kann nicht angelegt werden.");
        return failed;
    };
    Start();
    MainWindowControls& c = form->Controls();
    Import(UserFile(QStringLiteral("punkte.txt"), ProjectedPoints(2)), kFormatGeografAll,
           {kEtrs89, kProjected, kDegreesMinutesSeconds, 1});
    ASSERT_EQ(c.GridKooDb.RowCount(), 2);
    const QString said = QStringLiteral("Das Geoidprogramm '") + form->State().DatenVerzeichnis +
                         form->State().GeoidApp +
                         QStringLiteral(
                             "' hat mit dem Fehlercode 1 geendet: ondrel: OUTPUT.USR kann nicht "
                             "angelegt werden! Abbruch!");
    EXPECT_EQ(services.processes.size(), 2u);
    EXPECT_EQ(services.MessageTexts(), QStringList{said});

    c.AuswahlTrafoTyp.Select(kTypeHeightOnly);
    c.cmbGeoidmodell.SetListIndex(1);
    services.ClearRecord();
    c.cmdTrafoStart.Click();
    EXPECT_EQ(services.MessageTexts(), QStringList{said});
    for (const Record& record : Records({QStringLiteral("sZe"), QStringLiteral("sZeZiel")})) {
        EXPECT_EQ(record.value(QStringLiteral("sZe")), "Fehler");
        EXPECT_EQ(record.value(QStringLiteral("sZeZiel")), "Fehler");
    }
}

// NTv2 grid production from the window: the node generation of the NTv2 menu enters the import road inside
// its own command (the open dialog with the PCBLH format preselected, answered with the node file; start
// data RD83 geographic), a shipped seven-parameter set runs backwards, the menu's grid output writes
// NTv2.gsa. Read back through our own cache and interpolation, the grid gives the run's target coordinates
// at every node.
TEST_F(Roads, GridProducedFromTheWindowReproducesTheTargetsAtItsNodes) {
    testing::CurrentFolder folder;
    Start();
    MainWindowControls& c = form->Controls();
    services.SetNow(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    // RU 50° N, 13° E; LO 50°10'30" N, 12°44'10" E: 10 steps of 60" by 10 steps of 90", 121 nodes.
    const QString vorlage = UserFile(QStringLiteral("vorlage.head"),
                                     "RU\t0\t50\xB0"
                                     "00'00.00000\"\t13\xB0"
                                     "00'00.00000\"\r\n"
                                     "LO\t0\t50\xB0"
                                     "10'30.00000\"\t12\xB0"
                                     "44'10.00000\"\r\n");
    const QString nodes = folder.PathOf(QStringLiteral("NTv2_60x90_05032024100000.bl"));
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(vorlage));
    services.QueueInputAnswer(QStringLiteral("60; 90"));
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(nodes));
    AnswerStartData(StartChoice{kBessel, kGeographic, kDegreesMinutesSeconds});
    c.Coolbar2.ClickMenuItem(kBtnNTv2, QStringLiteral("btnNTv2erzeugen"));
    ASSERT_EQ(services.dialogs.size(), 2u) << Messages();
    EXPECT_EQ(services.dialogs[1].before.filterIndex, kFormatGeografPcblh);
    EXPECT_EQ(form->State().ImportDatei, nodes);
    ASSERT_EQ(services.messages.size(), 1u) << Messages();  // the node count
    EXPECT_EQ(services.messages[0].Icon(), vbInformation);
    ASSERT_EQ(c.GridKooDb.RowCount(), 2 + 121);
    EXPECT_TRUE(busyInStartData);  // the import road ran inside the menu's command
    EXPECT_FALSE(form->Busy());

    services.ClearRecord();
    c.AuswahlTrafoTyp.Select(kTypeSevenParameter);
    c.AuswahlTrafoRichtung.Select(kBackward);
    c.ComboTrafoPara.SetListIndex(2);
    EXPECT_EQ(c.ComboTrafoPara.Text(), QStringLiteral("ETRS89 > RD/83 Sachsen (EPSG 15868)"));
    c.cmbGeoidmodell.SetListIndex(0);
    ASSERT_TRUE(c.cmdTrafoStart.Enabled());
    c.cmdTrafoStart.Click();
    EXPECT_EQ(Messages(), "");

    services.QueueInputAnswer(QStringLiteral("60; 90"));
    services.QueueInputAnswer(QStringLiteral("RD40/83"));
    c.Coolbar2.ClickMenuItem(kBtnNTv2, QStringLiteral("btnNTv2Export"));
    ASSERT_EQ(services.messages.size(), 1u) << Messages();
    EXPECT_EQ(services.messages[0].buttons, vbInformation) << Messages();

    SharedState reader;
    reader.TempVerzeichnis = tempFolder.path() + u'/';
    const QString grid = folder.PathOf(kNTv2GsaDatei);
    NTv2DateiKopf kopf;
    NTv2DatenbankErstellen(reader, grid, NTv2CachePfad(grid), kopf);
    EXPECT_EQ(kopf.SYSTEM_F, QStringLiteral("RD-83"));
    reader.NTv2Datenbank = db::Database::Open(NTv2CachePfad(grid));
    reader.NTv2Teilgitter = kopf.NUM_FILE;
    const std::vector<Record> records =
        Records({QStringLiteral("BgDez"), QStringLiteral("LgDez"), QStringLiteral("BgDezSek"),
                 QStringLiteral("BgDezSekZiel"), QStringLiteral("LgDezSekZiel")});
    ASSERT_EQ(records.size(), 2u + 121u);
    // Seconds of arc: six decimals in the file, single precision in the cache.
    constexpr double kToleranceSeconds = 1.5e-6;
    double largestShift = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i + 1));
        const Record& r = records[i];
        NTv2Kopf subGrid;
        const std::optional<LgBg> shifted = NTv2Transformieren(
            reader, subGrid, CDbl(r.value(QStringLiteral("BgDez"))), CDbl(r.value(QStringLiteral("LgDez"))));
        ASSERT_TRUE(shifted.has_value());
        EXPECT_NEAR(shifted->Bg * 3600, CDbl(r.value(QStringLiteral("BgDezSekZiel"))), kToleranceSeconds);
        EXPECT_NEAR(shifted->Lg * 3600, CDbl(r.value(QStringLiteral("LgDezSekZiel"))), kToleranceSeconds);
        largestShift = std::max(largestShift, std::abs(CDbl(r.value(QStringLiteral("BgDezSekZiel"))) -
                                                       CDbl(r.value(QStringLiteral("BgDezSek")))));
    }
    // The set moves the points by whole seconds: the agreement is not won by shifts of nothing.
    EXPECT_GT(largestShift, 1.0);
    reader.NTv2Datenbank.Close();
}

// At the default window size the point grid's columns show their coordinates whole in the window's own
// font: the values read and computed, and any value of the mask "0.0000" with eight digits before the point.
TEST_F(Roads, PointGridShowsCoordinatesWholeAtTheDefaultSize) {
    Start();
    window->resize(TwipsToPixels(kReferenceWidth), TwipsToPixels(kReferenceHeight));
    Import(UserFile(QStringLiteral("lang.txt"),
                    "1001 GP 33389000.123 5819000.456 1234.5\r\n"
                    "1002 PP 33389173.25 5819091.5 34.75\r\n"),
           kFormatGeografAll, {kEtrs89, kProjected});
    ASSERT_EQ(Messages(), "");
    QApplication::processEvents();
    const GridView* view = window->ViewOf(form->Controls().GridKooDb);
    ASSERT_NE(view, nullptr);
    const Grid& grid = form->Controls().GridKooDb;
    const QTableView* table = view->Table();
    const auto column = [&](const char* key) { return grid.ColumnIndex(QString::fromLatin1(key)) - 1; };
    // The width each column's shown rows need, as the view itself computes it.
    for (const char* key :
         {"sYe", "sXe", "sZe", "sYori", "sXori", "sZori", "sXz", "sYz", "sZz", "sBg", "sLg"}) {
        ASSERT_FALSE(table->isColumnHidden(column(key))) << key;
        EXPECT_GE(table->columnWidth(column(key)),
                  static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(column(key)))
            << key << ": "
            << view->Model()->data(view->Model()->index(0, column(key))).toString().toStdString();
    }
    // The width an eight-digit value needs: its text, the style's margin on either side, the grid line.
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const int needed =
        table->fontMetrics().horizontalAdvance(QStringLiteral("12345678.0000")) + 2 * margin + 1;
    for (const char* key : {"sYe", "sXe", "sZe", "sYori", "sXori", "sZori"})
        EXPECT_GE(table->columnWidth(column(key)), needed) << key;
}

// The real window after an import: the point grid's view shows the table. With VERMALTO_SCREENSHOT_DIR set,
// the window's picture is saved there as imported-table.png (the one in docs/ is made so).
TEST_F(Roads, RealWindowShowsTheImportedTable) {
    QByteArray file;
    for (int i = 0; i < 14; ++i) {
        file += QByteArray::number(1001 + i) + (i % 3 == 0 ? " GP " : " PP ") +
                QByteArray::number(33389000.0 + 173.25 * i, 'f', 3) + ' ' +
                QByteArray::number(5819000.0 + 91.5 * i * (i % 2 == 0 ? 1 : -1), 'f', 3) + ' ' +
                QByteArray::number(34.0 + 0.75 * i, 'f', 2) + "\r\n";
    }
    Start();
    Import(UserFile(QStringLiteral("Berlin_Lagepunkte.txt"), file), kFormatGeografAll, {kEtrs89, kProjected});
    ASSERT_EQ(Messages(), "");
    QApplication::processEvents();
    const GridView* view = window->ViewOf(form->Controls().GridKooDb);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    ASSERT_EQ(view->Model()->rowCount(), 14);
    const int punkt = form->Controls().GridKooDb.ColumnIndex(QStringLiteral("Punkt")) - 1;
    EXPECT_EQ(view->Model()->data(view->Model()->index(0, punkt)).toString().trimmed(),
              QStringLiteral("1001"));

    const QString folder = qEnvironmentVariable("VERMALTO_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    const QString picture = QDir(folder).filePath(QStringLiteral("imported-table.png"));
    EXPECT_TRUE(window->grab().save(picture)) << picture.toStdString();
}

// The permission bits of a file.
mode_t Mode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Every file the program makes in the temporary folder holds the user's points, or lies beside them: each
// one is readable by its owner only, however readable the user's file is and whatever the process's mask
// allows. The folder is looked at whenever the program gives the event loop a turn, along a road that
// makes each kind of file: the start-up, the import of a file with LF line ends in the special mode that
// overwrites heights, and an NTv2 run that builds its grid's cache.
TEST_F(Roads, EveryFileInTheTemporaryFolderIsReadableByItsOwnerOnly) {
    const mode_t savedMask = ::umask(022);
    const QString path =
        UserFile(QStringLiteral("punkte.pkt"), "17 5 3500000 5800000 100\n18 5 3500100 5800100 101\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    QHash<QString, mode_t> seen;  // every file seen, with every permission it had
    QSet<QString> shared;         // every name seen in the system's temporary folder itself
    const auto look = [&] {
        for (const QFileInfo& file : QDir(UserTempPath()).entryInfoList(QDir::Files | QDir::Hidden))
            seen[file.fileName()] |= Mode(file.absoluteFilePath());
        for (const QString& name :
             QDir(tempFolder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            shared.insert(name);
    };
    services.onDoEvents = look;
    Start();
    MainWindowControls& c = form->Controls();
    form->showStartDataDialog = [&](FormLumetraSystemAuswahl& dialog) {
        look();
        dialog.Timer1.Fire();
        dialog.Startsys.Select(kBessel);
        dialog.StartAbbildung.Select(kProjected);
        dialog.Sonderfunktion.Select(1);  // only overwrite heights
        dialog.cmdLaden.Click();
    };
    services.QueueOpenAnswer(ScriptedServices::DialogAnswer::Choose(path, kFormatGeografAll));
    c.Coolbar2.ClickButton(kBtnDbOeffnen);
    ASSERT_EQ(c.GridKooDb.RowCount(), 2) << Messages();
    c.AuswahlTrafoTyp.Select(kTypeNTv2);
    c.AuswahlTrafoRichtung.Select(kForward);
    c.ComboTrafoPara.SetListIndex(
        static_cast<int>(c.ComboTrafoPara.Items().indexOf(QStringLiteral("DHDN90 BeTA2007"))));
    c.cmbGeoidmodell.SetListIndex(0);
    c.cmdTrafoStart.Click();
    look();
    ::umask(savedMask);

    const struct {
        const char* file;
        const char* name;
    } kinds[] = {
        {"the point database", R"(^tmp_dao_vermalto_\d+(_\d+)?\.mdb$)"},
        {"its journal", R"(^tmp_dao_vermalto_\d+(_\d+)?\.mdb-journal$)"},
        {"the work file of its compaction", R"(^tmp_dao_vermalto_\d+(_\d+)?\.\$\$\$$)"},
        {"the import's working copy", R"(^vermalto_import_\w{6}$)"},
        {"the drafts of the working copy", R"(^vermalto_import_\w{6}\.part)"},
        {"the special mode's matching database", R"(^tmp_dao_vermalto_h_\d+\.mdb$)"},
        {"the NTv2 cache being built", R"(^tmp_dao_vermalto_ntv2_\d+\.mdb$)"},
    };
    for (const auto& kind : kinds) {
        const QRegularExpression name(QString::fromLatin1(kind.name));
        const QStringList files = QStringList(seen.keys()).filter(name);
        EXPECT_FALSE(files.isEmpty())
            << kind.file << " not seen among " << seen.keys().join(u' ').toStdString();
    }
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        EXPECT_EQ(QString::number(it.value(), 8).toStdString(), "600") << it.key().toStdString();
    // They all live in the user's own folder, which no one else can enter.
    EXPECT_EQ(shared, QSet<QString>{QFileInfo(UserTempPath()).fileName()});
    EXPECT_EQ(Mode(UserTempPath()), 0700u);
    // The cache that took its place beside the grid holds the grid's data only: as readable as the grid.
    const QString grid = data + QStringLiteral("BETA2007.gsa");
    ASSERT_TRUE(QFile::exists(data + QStringLiteral("BETA2007.mdb"))) << Messages();
    EXPECT_EQ(Mode(data + QStringLiteral("BETA2007.mdb")) & 0044, Mode(grid) & 0044);
}

// Whether a message names the failed write of a full disk, as the engine words it.
bool NamesTheFullDisk(const QString& message) {
    return message.contains(QStringLiteral("disk I/O error")) ||
           message.contains(QStringLiteral("Nicht genügend Speicherplatz"));
}

// A disk that fills up while a command writes the point table: the command ends in its own failure message
// instead of as if its writes were kept (no result or count is announced), and the point grid shows the
// rows that the table holds, under its captions. The import reads 3,000 points. Every other command works on
// fewer points, imported while there was room, than one batch of rewrites holds, and makes their records
// longer: the disk has room for the journal of every page the file has, not for one page more, so the failure
// reaches the command's last commit, which must grow the file. (The zone change and the special import modes,
// whose texts keep their length on this road, are tested on their own.)
TEST_F(Roads, CommandsOnAFullDiskEndInTheirFailureMessage) {
    services.processHandler = testing::RunForReal;  // the height conversion's tool writes its files for real
    constexpr int kFewPoints = 500;
    const StartChoice projected{kEtrs89, kProjected};
    const auto importPoints = [&] {
        Import(UserFile(QStringLiteral("punkte.txt"), ProjectedPoints(kFewPoints)), kFormatGeografAll,
               projected);
    };
    const auto chooseRun = [](MainWindowControls& c, int type, int direction, const QString& entry,
                              int model) {
        c.AuswahlTrafoTyp.Select(type);
        c.AuswahlTrafoRichtung.Select(direction);
        if (!entry.isEmpty())
            c.ComboTrafoPara.SetListIndex(static_cast<int>(c.ComboTrafoPara.Items().indexOf(entry)));
        c.cmbGeoidmodell.SetListIndex(model);
    };
    const QString kSevenParameterSet = QStringLiteral("ETRS89 > DHDN Deutschland (EPSG 1776)");
    const QString kNTv2Entry = QStringLiteral("DHDN90 BeTA2007");
    const struct {
        const char* name;
        std::function<void(MainWindowControls&)> prepare;  // while there is room
        std::function<void(MainWindowControls&)> command;  // on the full disk
        const char* failure;                               // how the command's failure message begins
        bool namesTheCause;
    } cases[] = {
        {"import", [](MainWindowControls&) {},
         [&](MainWindowControls&) {
             Import(UserFile(QStringLiteral("viele.txt"), ProjectedPoints(3000)), kFormatGeografAll,
                    projected);
         },
         "Fehler: ", true},
        {"seven-parameter run",
         [&](MainWindowControls& c) {
             importPoints();
             chooseRun(c, kTypeSevenParameter, kForward, kSevenParameterSet, 0);
         },
         [](MainWindowControls& c) { c.cmdTrafoStart.Click(); }, "Einlesefehler! Abbruch!", false},
        {"NTv2 run, its grid's cache built before",
         [&](MainWindowControls& c) {
             importPoints();
             chooseRun(c, kTypeNTv2, kBackward, kNTv2Entry, 0);
             c.cmdTrafoStart.Click();
             importPoints();
             chooseRun(c, kTypeNTv2, kBackward, kNTv2Entry, 0);
         },
         [](MainWindowControls& c) { c.cmdTrafoStart.Click(); }, "Fehler: ", true},
        {"height conversion",
         [&](MainWindowControls& c) {
             importPoints();
             chooseRun(c, kTypeHeightOnly, kForward, {}, 1);
         },
         [](MainWindowControls& c) { c.cmdTrafoStart.Click(); }, "Einlesefehler! Abbruch!", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Restart();
        MainWindowControls& c = form->Controls();
        const QString database = form->State().PunktDatenbankPfad;
        k.prepare(c);
        ASSERT_FALSE(form->Busy()) << Messages();
        services.ClearRecord();
        {
            // The import's room holds the user's file and its working copy, not the table.
            const qint64 room = c.GridKooDb.RowCount() == 0 ? 512 * 1024 : QFileInfo(database).size() + 4096;
            const testing::FileSizeLimit disk(static_cast<rlim_t>(room));
            k.command(c);
        }
        EXPECT_FALSE(form->Busy());
        if (services.messages.empty()) {
            ADD_FAILURE() << "no message";
            continue;
        }
        const auto& failure = services.messages.front();
        EXPECT_TRUE(failure.prompt.startsWith(QString::fromUtf8(k.failure))) << Messages();
        EXPECT_EQ(failure.Icon(), vbCritical) << Messages();
        if (k.namesTheCause) {
            EXPECT_TRUE(NamesTheFullDisk(failure.prompt)) << Messages();
        }
        for (const auto& message : services.messages)
            EXPECT_NE(message.Icon(), vbInformation) << message.prompt.toStdString();
        EXPECT_EQ(c.GridKooDb.RowCount(), static_cast<int>(Records({QStringLiteral("id")}).size()));
        ASSERT_EQ(c.GridKooDb.ColumnCount(), static_cast<int>(kDatenFields.size()));
        for (int field = 0; field < static_cast<int>(kDatenFields.size()); ++field) {
            const GridColumn& column = c.GridKooDb.ColumnAt(field + 1);
            EXPECT_EQ(column.caption, PointGridCaption(field)) << column.key.toStdString();
            EXPECT_TRUE(column.key != u"id" || !column.visible);
        }
    }
}

}  // namespace
}  // namespace vermalto
