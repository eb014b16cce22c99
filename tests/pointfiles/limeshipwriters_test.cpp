// The writers of export types 5 to 7 on small point tables: the Varnel csv file with its point and line
// files, LGO ASCII and the Mikrokopter waypoint list, compared byte for byte; their companion names and
// their failures.

#include "pointfiles/limeshipwriters.h"

#include "base/errors.h"
#include "base/services.h"
#include "tests/runs/pointtable_fixture.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace vermalto {
namespace {

using testing::PointTableFixture;
using testing::TempFolder;

QByteArray Bytes(const QString& path) {
    return QFile::exists(path) ? TempFolder::Bytes(path) : QByteArray("<missing>");
}

class LimeshipWriters : public ::testing::Test {
  protected:
    ~LimeshipWriters() override { controls.GridKooDb.Unbind(); }

    // Commits the records added so far, as the import leaves the table.
    void Committed() { table.Bind(controls.GridKooDb); }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls controls;
    SharedState state;
    PointTableFixture table{state};
    TempFolder out;
};

// An imported Varnel line: the point name, then the raw line's fields 2 to 16 with the track flag at 15.
QString Zeile(const QString& name, const QString& flag) {
    return name + QStringLiteral(";2;3;4;5;6;7;8;9;10;11;12;13;14;") + flag + QStringLiteral(";16");
}

class VarnelFiles : public LimeshipWriters {
  protected:
    void SetUp() override {
        state.KalkschiffKopfzeile = QStringLiteral("Zeit;a;b");
        // Track flags 1, 1, 0, 1, 1, 1; the last record has no target coordinates.
        AddTrackPoint(QStringLiteral("16.05.2023 10:15:30"), u"1", QStringLiteral("85123.456"),
                      QStringLiteral("445678.901"));
        AddTrackPoint(QStringLiteral("16.05.2023 10:15:31"), u"1", QStringLiteral("5412345678,1234"),
                      QStringLiteral("445679.0"));
        AddTrackPoint(QStringLiteral("16.05.2023 10:15:32"), u"0", QStringLiteral("85125.5"),
                      QStringLiteral("445680.5"));
        AddTrackPoint(QStringLiteral("Punkt-mit-langem-Namen"), u"1", QStringLiteral("85126.5"),
                      QStringLiteral("445681.5"));
        AddTrackPoint(QStringLiteral("A1"), u"1", QStringLiteral("85127.5"), QStringLiteral("445682.5"));
        table.Add(QStringLiteral("16.05.2023 10:15:35"),
                  {{u"Zeile", Zeile(QStringLiteral("16.05.2023 10:15:35"), QStringLiteral("1"))}});
        Committed();
        // The import's line count of another file: the export walks the records all the same.
        state.ZeilenAnzahl = 2;
    }

    void AddTrackPoint(const QString& name, QStringView flag, const QString& easting,
                       const QString& northing) {
        table.Add(name,
                  {{u"Zeile", Zeile(name, flag.toString())}, {u"sYeZiel", easting}, {u"sXeZiel", northing}});
    }
};

TEST_F(VarnelFiles, CsvPointAndLineFiles) {
    state.ExportDatei = out.PathOf(QStringLiteral("fahrt.csv"));
    VarnelExport(controls, state);

    // The header gains two columns, each record three; a record without targets keeps empty ones.
    EXPECT_EQ(
        Bytes(state.ExportDatei),
        QByteArray("Zeit;a;b;Y(RD83);X(RD83)\r\n"
                   "16.05.2023 10:15:30;2;3;4;5;6;7;8;9;10;11;12;13;14;1;16; ;85123,456;445678,901\r\n"
                   "16.05.2023 10:15:31;2;3;4;5;6;7;8;9;10;11;12;13;14;1;16; ;5412345678,1234;445679,0\r\n"
                   "16.05.2023 10:15:32;2;3;4;5;6;7;8;9;10;11;12;13;14;0;16; ;85125,5;445680,5\r\n"
                   "Punkt-mit-langem-Namen;2;3;4;5;6;7;8;9;10;11;12;13;14;1;16; ;85126,5;445681,5\r\n"
                   "A1;2;3;4;5;6;7;8;9;10;11;12;13;14;1;16; ;85127,5;445682,5\r\n"
                   "16.05.2023 10:15:35;2;3;4;5;6;7;8;9;10;11;12;13;14;1;16; ;;\r\n"));
    // Columns 1 (short name, at most 15 characters, not padded), 17, 19 and 32; an easting that runs past
    // column 31 sends the northing to a new line at column 32.
    EXPECT_EQ(Bytes(out.PathOf(QStringLiteral("fahrt.pkt"))),
              QByteArray("160523.101530   1 85123.456    445678.901\r\n"
                         "160523.101531   1 5412345678.1234\r\n"
                         "                               445679.0\r\n"
                         "it-langem-Namen 1 85126.5      445681.5\r\n"
                         "A1              1 85127.5      445682.5\r\n"
                         "160523.101535   1              \r\n"));
    // Columns 1, 21 and 37; records 2, 5 and 6 join their predecessors 1, 4 and 5.
    EXPECT_EQ(Bytes(out.PathOf(QStringLiteral("fahrt.lne"))),
              QByteArray("1 ( 160523.101530   160523.101531   )\r\n"
                         "1 ( it-langem-Namen A1              )\r\n"
                         "1 ( A1              160523.101535   )\r\n"));
    EXPECT_EQ(out.Files().size(), 3);
}

// The companions replace only the trailing ".csv" of the name, in any letter case.
TEST_F(VarnelFiles, CompanionNames) {
    struct Case {
        const char* csv;
        const char* pkt;
        const char* lne;
    };
    constexpr Case kCases[] = {
        {"daten.csv.d/Fahrt.CSV", "daten.csv.d/Fahrt.pkt", "daten.csv.d/Fahrt.lne"},
        {"daten.csv.d/fahrt.Csv", "daten.csv.d/fahrt.pkt", "daten.csv.d/fahrt.lne"},
        {"daten.csv.d/fahrt", "daten.csv.d/fahrt.pkt", "daten.csv.d/fahrt.lne"},
    };
    ASSERT_TRUE(QDir(out.Path()).mkpath(QStringLiteral("daten.csv.d")));
    for (const Case& c : kCases) {
        state.ExportDatei = out.PathOf(QString::fromUtf8(c.csv));
        VarnelExport(controls, state);
        EXPECT_TRUE(Bytes(state.ExportDatei).startsWith("Zeit;a;b;Y(RD83);X(RD83)\r\n")) << c.csv;
        EXPECT_TRUE(Bytes(out.PathOf(QString::fromUtf8(c.pkt))).startsWith("160523.101530   1")) << c.csv;
        EXPECT_TRUE(Bytes(out.PathOf(QString::fromUtf8(c.lne))).startsWith("1 ( 160523.101530")) << c.csv;
    }
    EXPECT_EQ(QDir(out.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("daten.csv.d")});
}

// A companion that cannot be written leaves the other files written and ends in an Error naming it.
TEST_F(VarnelFiles, UnwritableCompanion) {
    ASSERT_TRUE(QDir(out.Path()).mkpath(QStringLiteral("fahrt.pkt")));  // a folder in its place
    state.ExportDatei = out.PathOf(QStringLiteral("fahrt.csv"));
    try {
        VarnelExport(controls, state);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains(out.PathOf(QStringLiteral("fahrt.pkt")))) << error.what();
        EXPECT_FALSE(error.description().contains(QStringLiteral("fahrt.lne"))) << error.what();
    }
    EXPECT_TRUE(Bytes(state.ExportDatei).startsWith("Zeit;a;b;"));
    EXPECT_TRUE(Bytes(out.PathOf(QStringLiteral("fahrt.lne"))).startsWith("1 ( "));
    EXPECT_EQ(out.Files(), (QStringList{QStringLiteral("fahrt.csv"), QStringLiteral("fahrt.lne")}));
}

TEST_F(LimeshipWriters, VarnelOfATableFromAnotherFormat) {
    table.Add(QStringLiteral("7"),
              {{u"sYeZiel", QStringLiteral("85123.4")}, {u"sXeZiel", QStringLiteral("445678.9")}});
    table.Add(QStringLiteral("8"), {});
    Committed();
    state.ExportDatei = out.PathOf(QStringLiteral("andere.csv"));
    VarnelExport(controls, state);
    EXPECT_EQ(Bytes(state.ExportDatei), QByteArray(";Y(RD83);X(RD83)\r\n; ;85123,4;445678,9\r\n; ;;\r\n"));
    EXPECT_EQ(Bytes(out.PathOf(QStringLiteral("andere.pkt"))), QByteArray());
    EXPECT_EQ(Bytes(out.PathOf(QStringLiteral("andere.lne"))), QByteArray());
}

// A failure while the table is read leaves the old files as they were and no work file behind.
TEST_F(LimeshipWriters, FailedExportKeepsTheOldFiles) {
    state.ExportDatei = out.Write(QStringLiteral("fahrt.csv"), "alt");
    out.Write(QStringLiteral("fahrt.pkt"), "alt");
    state.PunktDatenbank.Close();
    EXPECT_THROW(VarnelExport(controls, state), Error);
    EXPECT_EQ(Bytes(state.ExportDatei), QByteArray("alt"));
    state.ExportDatei = out.Write(QStringLiteral("fahrt.asc"), "alt");
    EXPECT_THROW(LgoAsc(controls, state), Error);
    EXPECT_EQ(Bytes(out.PathOf(QStringLiteral("fahrt.pkt"))), QByteArray("alt"));
    EXPECT_EQ(Bytes(state.ExportDatei), QByteArray("alt"));
    EXPECT_EQ(out.Files().size(), 3);
}

class LgoFile : public LimeshipWriters {
  protected:
    void SetUp() override {
        table.Add(QStringLiteral("17"), {{u"sYe", QStringLiteral("32512345.678")},
                                         {u"sXe", QStringLiteral("5612345.678")},
                                         {u"sZe", QStringLiteral(" 45.200 ")},
                                         {u"sBg", QStringLiteral("52°30'12.34567\"")},
                                         {u"sLg", QStringLiteral("13°20'01.00000\"")},
                                         {u"sHg", QStringLiteral("90.1234")}});
        table.Add(QString(), {});  // nothing chosen holds a value: no record
        table.Add(QStringLiteral("Punktnummer-lang-1234"),
                  {{u"sYe", QStringLiteral("32512399.000")}, {u"sXe", QStringLiteral("5612399.000")}});
        Committed();
        state.ExportDatei = out.PathOf(QStringLiteral("lgo.asc"));
    }
};

TEST_F(LgoFile, GridRecords) {
    state.ExportVorlage = QStringLiteral("Eingabe LGO ETRS89");
    // Entries that name no field are passed over.
    state.ExportSpaltenNr = QStringLiteral("1,abc,41,3,0,4,5");
    LgoAsc(controls, state);
    // "@#" and the point number from column 1, the easting without its zone digit at 23, northing at 37,
    // height at 60, "33" at 77; a point number past column 22 puts the easting on a new line.
    EXPECT_EQ(
        Bytes(state.ExportDatei),
        QByteArray("@%Unit:                m\r\n"
                   "@%Coordinate type:     Grid\r\n"
                   "@%Reference ellipsoid: WGS 1984\r\n"
                   "@%Projection set:      UTM 33\r\n"
                   "@#17                  2512345.678   5612345.678            45.200           33\r\n"
                   "@#Punktnummer-lang-1234\r\n"
                   "                      2512399.000   5612399.000                             33\r\n"));
}

TEST_F(LgoFile, GeodeticRecords) {
    state.ExportVorlage = QStringLiteral("Eingabe LGO Geodetic");
    state.ExportSpaltenNr = QStringLiteral("1,9,10,15");
    LgoAsc(controls, state);
    // Latitude at 20 and longitude at 39 with their angle signs blank, "N" at 36, "E" at 55, height at 60,
    // "22" at 77.
    EXPECT_EQ(
        Bytes(state.ExportDatei),
        QByteArray("@%Unit:                m\r\n"
                   "@%Coordinate type:     Geodetic\r\n"
                   "@%Reference ellipsoid: WGS 1984\r\n"
                   "@#17               52 30 12.34567  N  13 20 01.00000  E    90.1234          22\r\n"
                   "@#Punktnummer-lang-1234\r\n"
                   "                                   N                  E                     22\r\n"));
}

TEST_F(LgoFile, OtherPresetGivesAnEmptyFile) {
    state.ExportVorlage = QStringLiteral("Ziel verebnet");
    state.ExportSpaltenNr = QStringLiteral("1,3,4,5");
    LgoAsc(controls, state);
    EXPECT_EQ(Bytes(state.ExportDatei), QByteArray());
}

TEST_F(LgoFile, UncreatableFileIsAnError) {
    state.ExportVorlage = QStringLiteral("Eingabe LGO ETRS89");
    state.ExportSpaltenNr = QStringLiteral("1,3,4,5");
    state.ExportDatei = out.PathOf(QStringLiteral("fehlt/lgo.asc"));
    EXPECT_THROW(LgoAsc(controls, state), Error);
    EXPECT_TRUE(out.Files().isEmpty());
}

class WaypointList : public LimeshipWriters {
  protected:
    void SetUp() override {
        table.Add(QStringLiteral("1"), {{u"BgDez", QStringLiteral("52.123456789")},
                                        {u"LgDez", QStringLiteral("-13.00000005")},
                                        {u"BgDezZiel", QStringLiteral("52.1")},
                                        {u"LgDezZiel", QStringLiteral("13.2")}});
        table.Add(QStringLiteral("2"),
                  {{u"BgDez", QStringLiteral("52.5")}, {u"LgDez", QStringLiteral("Fehler")}});
        table.Add(QStringLiteral("3"), {});
        Committed();
        state.ExportDatei = out.PathOf(QStringLiteral("flug.wpl"));
    }

    static QByteArray Section(int k, const char* coordinates, const char* altitude) {
        return "[Point" + QByteArray::number(k) + "]\r\n" + coordinates + "Radius=5\r\nAltitude=" + altitude +
               "\r\nClimbRate=10\r\nDelayTime=1\r\nWP_Event_Channel_Value=1\r\nHeading=124\r\nSpeed=20\r\n"
               "CAM-Nick=-1\r\nType=1\r\nPrefix=P\r\n";
    }
};

TEST_F(WaypointList, StartPositions) {
    state.ExportVorlage = QStringLiteral("Eingabe Mikrokopter aus Startsystem");
    services.QueueInputAnswer(QStringLiteral("80.5 m"));
    MikrokopterWpl(controls, state);

    ASSERT_EQ(services.inputs.size(), 1u);
    EXPECT_EQ(services.inputs[0].prompt, QStringLiteral("Flughöhe über Grund (HGT): "));
    EXPECT_EQ(services.inputs[0].title, QStringLiteral("Eingabe Flughöhe"));
    EXPECT_EQ(services.inputs[0].defaultText, QStringLiteral("80"));
    // Seven decimals, halves to even; no added zeros; a text that is no number gets no line.
    EXPECT_EQ(Bytes(state.ExportDatei), "[General]\r\nFileVersion=3\r\nNumberOfWaypoints=3\r\n" +
                                            Section(1, "Latitude=52.1234568\r\nLongitude=-13\r\n", "80.5") +
                                            Section(2, "Latitude=52.5\r\n", "80.5") + Section(3, "", "80.5"));
}

TEST_F(WaypointList, TargetPositionsAndCancelledHeight) {
    state.ExportVorlage = QStringLiteral("Eingabe Mikrokopter aus Zielsystem");
    services.QueueInputAnswer(std::nullopt);
    MikrokopterWpl(controls, state);
    EXPECT_EQ(Bytes(state.ExportDatei), "[General]\r\nFileVersion=3\r\nNumberOfWaypoints=3\r\n" +
                                            Section(1, "Latitude=52.1\r\nLongitude=13.2\r\n", "0") +
                                            Section(2, "", "0") + Section(3, "", "0"));
}

TEST_F(WaypointList, OtherPresetHasNoPositions) {
    state.ExportVorlage = QStringLiteral("Ziel verebnet");
    MikrokopterWpl(controls, state);
    EXPECT_EQ(Bytes(state.ExportDatei), "[General]\r\nFileVersion=3\r\nNumberOfWaypoints=3\r\n" +
                                            Section(1, "", "80") + Section(2, "", "80") +
                                            Section(3, "", "80"));
}

}  // namespace
}  // namespace vermalto
