// The import run over one-line files of every format and notation, with the exact texts it stores; its
// guards, the line loop's counting and limits, the zone stops, and the failure path.

#include "base/errors.h"
#include "platform/db/filelocks.h"
#include "tests/pointfiles/importrun_fixture.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace vermalto {
namespace {

using namespace testing::importrun;

// The text Records gives for a field without a value.
const QString kNull = QStringLiteral("<null>");

// One line imported under the given format, start system, kind and notation. stored lists only the
// fields checked; other fields may hold anything.
struct OneLineCase {
    const char* name;
    int format;
    int system;
    int kind;
    int notation;
    QByteArray line;
    std::vector<std::pair<QString, QString>> stored;
};

// The text stored in sBg and sLg when the angles in a line do not fit the notation, as the cases
// below use it.
const QString kMarker = QStringLiteral("°'\"\"-Eingabeformat?");

// BgDez from degrees, minutes and seconds: 51°51'52.31" is 51 + 51/60 + 52.31/3600 =
// 51.8645305555556. Decimal seconds are degrees × 3600, so 51.86451° gives 186712.236. A
// 16-character point number already too long for alignment is stored unpadded. The Excel blank in
// "A 12" is stored as "A_12". The .pkt case spells out its 20 characters as 18 blanks plus "17". A
// point number holding quotes, a semicolon and parentheses is stored unchanged, which shows that
// the record write does not split or alter the text.
std::vector<OneLineCase> OneLineCases() {
    return {
        {"Geograf, UTM easting with a two-digit zone prefix",
         kFormatGeografAll,
         kEtrs89,
         kProjected,
         0,
         "1001  0   32500123.456 5600123.789  80.5",
         {{"Punkt", Aligned("1001")},
          {"C", "0"},
          {"sYori", "2500123.4560"},
          {"sXori", "5600123.7890"},
          {"sZori", "80.5000"},
          {"sYe", "2500123.4560"},
          {"sXe", "5600123.7890"},
          {"sZe", "80.5000"},
          {"sHg", "80.5000"},
          {"Zone", "9"},
          {"EllipsKO", "500000"},
          {"id", "1"},
          {"Geoidundulation", kNull},
          {"sYeZiel", kNull},
          {"Zeile", kNull}}},
        {"Geograf (*.in), TAB-separated, Bessel, empty height",
         kFormatGeografIn,
         kBessel,
         kProjected,
         0,
         "A 1\tcode x\t4500123.4\t5600123.4\t",
         {{"Punkt", Aligned("A 1")},
          {"C", "code x"},
          {"sYe", "4500123.4000"},
          {"sZori", "75.0000"},
          {"sZe", "75.0000"},
          {"sHg", "75.0000"},
          {"Zone", "12"},
          {"EllipsKO", "4500000"}}},
        {"Geograf (*.pkt), Krassowski, whole metres",
         kFormatGeografPkt,
         kKrassowski,
         kProjected,
         0,
         "17 5 3500000 5800000 100",
         {{"Punkt", QString(18, u' ') + "17"},
          {"C", "5"},
          {"sYe", "3500000.0000"},
          {"Zone", "9"},
          {"EllipsKO", "3500000"}}},
        {"Geograf, a point number of 16 characters is not aligned",
         kFormatGeografAll,
         kBessel,
         kProjected,
         0,
         "1234567890123456 0 4500123.4 5600123.4 80",
         {{"Punkt", "1234567890123456"}}},
        {"Geograf PCBLH, degrees minutes seconds",
         kFormatGeografPcblh,
         kEtrs89,
         kGeographic,
         0,
         "1001 0 51°51'52.31\" 13°56'08.63\" 80",
         {{"sBg", "51°51'52.31\""},
          {"sLg", "13°56'08.63\""},
          {"sHg", "80.0000"},
          {"sZe", "80.0000"},
          {"Zone", "15"},
          {"EllipsKO", "500000"},
          {"sYori", kNull},
          {"BgDez", "51.8645305555556"},
          {"LgDez", "13.9357305555556"}}},
        {"Geograf PCBLH, seconds signs of two apostrophes between TABs, Bessel",
         kFormatGeografPcblh,
         kBessel,
         kGeographic,
         0,
         "1001\t0\t51°51'52.31''\t10°30'00.00''\t80",
         {{"sBg", "51°51'52.31''"}, {"sLg", "10°30'00.00''"}, {"Zone", "12"}, {"EllipsKO", "4500000"}}},
        {"Geograf PCBLH, two apostrophes and a blank join the next field, so every field joins",
         kFormatGeografPcblh,
         kEtrs89,
         kGeographic,
         0,
         "1003 0 51°51'52.31'' 13°56'08.63'' 80",
         {{"sBg", kMarker}, {"sLg", kMarker}, {"sHg", "0.0000"}, {"Zone", "3"}}},
        {"Geographic decimal numbers in notation 0",
         kFormatGeografAll,
         kEtrs89,
         kGeographic,
         0,
         "1001 0 52.5 13.5 80",
         {{"sBg", kMarker}, {"sLg", kMarker}, {"BgDez", "52.5"}, {"LgDez", "13.5"}, {"Zone", "15"}}},
        {"Geographic blank-separated angles and height 0",
         kFormatGeografAll,
         kEtrs89,
         kGeographic,
         0,
         "1001\t0\t51 51 52.31\t13 56 8.63\t0",
         {{"sBg", "51°51'52.310000\""}, {"sLg", "13°56'08.630000\""}, {"sHg", "0.0000"}, {"sZe", "0.0000"}}},
        {"Geographic blank-separated angles lose their hemisphere letters, in front as behind",
         kFormatGeografAll,
         kEtrs89,
         kGeographic,
         0,
         "1001\t0\tN51 51 52.31\t13 56 8.63E\t80",
         {{"sBg", "51°51'52.310000\""}, {"sLg", "13°56'08.630000\""}, {"BgDez", "51.8645305555556"}}},
        {"Geographic height 0 takes the approximate height",
         kFormatGeografAll,
         kEtrs89,
         kGeographic,
         0,
         "1001 0 51°51'52.31\" 13°56'08.63\" 0.00004",
         {{"sHg", "75"}, {"sZe", "75"}}},
        {"Geographic decimal degrees with degree signs",
         kFormatGeografAll,
         kEtrs89,
         kGeographic,
         1,
         "1001 0 51.86451°  13.93571°  80",
         {{"BgDez", "51.86451°"},
          {"LgDez", "13.93571°"},
          {"sBg", "51°51'52.23600\""},
          {"sLg", "13°56'08.55600\""},
          {"BgDezSek", "186712.236"},
          {"LgDezSek", "50168.556"}}},
        {"Geographic decimal degrees behind hemisphere letters",
         kFormatGeografAll,
         kEtrs89,
         kGeographic,
         1,
         "1001 0 N51.86451 E13.93571 80",
         {{"BgDez", "51.86451"}, {"LgDez", "13.93571"}, {"sBg", "51°51'52.23600\""}, {"Zone", "15"}}},
        {"Geographic decimal seconds",
         kFormatGeografAll,
         kEtrs89,
         kGeographic,
         3,
         "1001\t0\t186712.12''\t50168.63''\t80",
         {{"BgDezSek", "186712.12''"},
          {"LgDezSek", "50168.63''"},
          {"sBg", "51°51'52.12000"},
          {"sLg", "13°56'08.63000"},
          {"BgDez", "51.8644777777778"}}},
        {"Geographic WGS1984: no projected coordinates",
         kFormatGeografAll,
         kWgs1984,
         kGeographic,
         1,
         "1001 0 52.1 13.2 80",
         {{"sYe", ""}, {"sXe", ""}, {"sZe", ""}, {"sHg", "80.0000"}, {"Zone", "15"}, {"EllipsKO", "500000"}}},
        {"Excel with texts in double quotes",
         kFormatExcel,
         kBessel,
         kProjected,
         0,
         "\"A 12\";\"0\";\"4500123.5\";\"5600123.4\";\"80\"",
         {{"Punkt", Aligned("A_12")}, {"C", "0"}, {"sYe", "4500123.5000"}, {"sZe", "80.0000"}}},
        {"Excel separated by commas",
         kFormatExcel,
         kBessel,
         kProjected,
         0,
         "P2,K,4500200.0,5600200.0,81",
         {{"Punkt", Aligned("P2")}, {"C", "K"}, {"sXe", "5600200.0000"}}},
        {"PBLH TAB: the point number doubled as code",
         kFormatPblhTab,
         kEtrs89,
         kGeographic,
         1,
         "1001 52.1 13.2 80",
         {{"Punkt", Aligned("1001")},
          {"C", "1001"},
          {"BgDez", "52.1"},
          {"LgDez", "13.2"},
          {"sBg", "52°06'00.00000\""},
          {"sLg", "13°11'60.00000\""},
          {"sHg", "80.0000"}}},
        {"Geocentric",
         kFormatGeografAll,
         kEtrs89,
         kGeocentric,
         0,
         "1001 0 3800000.000 900000.000 5050000.000",
         {{"sXz", "3800000.0000"},
          {"sYz", "900000.0000"},
          {"sZz", "5050000.0000"},
          {"Zone", "15"},
          {"EllipsKO", "500000"},
          {"sYori", kNull}}},
        {"A point number with quotes and semicolons is stored as it is",
         kFormatGeografAll,
         kBessel,
         kProjected,
         0,
         "A'1;\"x');DROP 0 4500123.4 5600123.4 80",
         {{"Punkt", Aligned("A'1;\"x');DROP")}}},
    };
}

// Start system, kind and notation are set anew per case, so no case inherits the last one's
// settings. The "<no field>" default tells a missing column apart from a field with no value.
TEST_F(ImportRun, OneLineFilesStoreTheseTexts) {
    for (const OneLineCase& c : OneLineCases()) {
        SCOPED_TRACE(c.name);
        services.ClearRecord();
        StartSystem(c.system);
        Kind(c.kind, c.notation);
        Import(c.format, c.line);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(u'|').toStdString();
        const std::vector<StoredRecord> records = Records();
        ASSERT_EQ(records.size(), 1u);
        for (const auto& [field, text] : c.stored)
            EXPECT_EQ(records[0].value(field, "<no field>"), text) << field.toStdString();
    }
}

// The fields every record gets, whatever the branch: none of them is left without a value.
TEST_F(ImportRun, EveryBranchFillsTheStartSide) {
    // One line per kind, each valid for that kind.
    const struct {
        int kind;
        QByteArray line;
    } kCases[] = {{kProjected, "1 0 32500123.456 5600123.789 80"},
                  {kGeocentric, "1 0 3800000 900000 5050000"},
                  {kGeographic, "1 0 51°51'52.31\" 13°56'08.63\" 80"}};
    for (const auto& c : kCases) {
        Kind(c.kind);
        Import(kFormatGeografAll, c.line);
        const std::vector<StoredRecord> records = Records();
        ASSERT_EQ(records.size(), 1u);
        // These start-side fields get a value in every branch. The target fields and the
        // undulation stay without one, since this fixture sets up no geoid program.
        for (const char* field :
             {"Punkt", "C", "sYe", "sXe", "sZe", "sXz", "sYz", "sZz", "sBg", "sLg", "BgDez", "LgDez",
              "BgDezSek", "LgDezSek", "sHg", "radBg", "radLg", "Zone", "EllipsKO"})
            EXPECT_NE(records[0].value(field), kNull) << c.kind << " " << field;
        for (const char* field : {"sYeZiel", "sHgZiel", "Geoidundulation"})
            EXPECT_EQ(records[0].value(field), kNull) << c.kind << " " << field;
    }
}

// A kind the start-data dialog does not offer goes straight to the completion.
TEST_F(ImportRun, AnotherKindStoresOnlyWhatTheCompletionWrites) {
    // Kind fills the texts for the projected kind, and the 7 then changes only the kind number.
    // Zone 9 gives the completion a zone to work with.
    Kind(kProjected);
    state.StartKoordArt = 7;
    state.EllipsoidDatenA.Zone = 9;
    Import(kFormatGeografAll, "1 0 32500123.456 5600123.789 80");
    const std::vector<StoredRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value("Punkt"), kNull);
    EXPECT_EQ(records[0].value("BgDez"), "0");
    EXPECT_EQ(records[0].value("LgDezSek"), "0");
    EXPECT_EQ(records[0].value("sYe"), "2000000.0000");
    EXPECT_EQ(records[0].value("id"), "1");
}

// There are three guards, checked in order: no file chosen ends silently, an empty path gives
// "Datei fehlt", and a semi-major axis of 0 gives the missing-parameter message. The record count
// of 1 at the end shows that none of them touched the table.
TEST_F(ImportRun, GuardsEndTheRunBeforeTheTableChanges) {
    Import(kFormatGeografAll, "1 0 32500123.456 5600123.789 80");
    ASSERT_EQ(Records().size(), 1u);

    state.ImportDateiGewaehlt = false;
    services.ClearRecord();
    DatenEinlesen(c, state);
    EXPECT_TRUE(Messages().isEmpty());

    state.ImportDateiGewaehlt = true;
    state.ImportDatei.clear();
    DatenEinlesen(c, state);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Datei fehlt! Abbruch!")});
    EXPECT_EQ(services.messages.back().Icon(), vbCritical);

    // Restores the path so that only the missing parameter can end this run.
    state.ImportDatei = state.ImportArbeitsDatei;
    state.EllipsoidDatenA.A = 0;
    services.ClearRecord();
    DatenEinlesen(c, state);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Systemparameter fehlen! Abbruch1!")});
    EXPECT_EQ(services.messages.back().title, QStringLiteral("Vermalto"));
    EXPECT_EQ(Records().size(), 1u);
}

// The empty line, the blank-only line and "custom_coords" are the three faulty lines. The summary
// is an information message under the main window's caption, not the fixed title.
TEST_F(ImportRun, FaultyLinesAreCountedAndReported) {
    Import(kFormatGeografAll,
           "1 0 32500123.456 5600123.789 80\r\n\r\n    \r\n2 0 32500223.456 5600223.789 81\r\n"
           "custom_coords\r\n");
    EXPECT_EQ(Records().size(), 2u);
    EXPECT_EQ(state.FehlerZeilen, 3);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt,
              QStringLiteral("3 Zeilen mit fehlerhaften Koordinaten überlesen!   \n"
                             "Bitte prüfen Sie Ihre Daten!   "));
    EXPECT_EQ(services.messages[0].Icon(), vbInformation);
    EXPECT_EQ(services.messages[0].title, state.MainWindowCaption);
    // Ids count every line read, the skipped ones too.
    EXPECT_EQ(Records()[1].value("id"), "4");
}

// The second import reads nothing, so the table is left empty. The grid stays bound, now showing
// zero rows.
TEST_F(ImportRun, AnEmptyFileEmptiesTheTable) {
    Import(kFormatGeografAll, "1 0 32500123.456 5600123.789 80\r\n");
    Import(kFormatGeografAll, "");
    EXPECT_EQ(state.ZeilenAnzahl, 1);
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_TRUE(c.GridKooDb.IsBound());
    EXPECT_EQ(c.GridKooDb.RowCount(), 0);
}

// A lone CR, a lone LF, CRLF, and a last line without any end each close a line: four records.
TEST_F(ImportRun, LineEndsCrLfCrAndLfAllEndLines) {
    Import(kFormatGeografAll,
           "1 0 32500123.4 5600123.7 80\r2 0 32500223.4 5600223.7 80\n3 0 32500323.4 5600323.7 80\r\n"
           "4 0 32500423.4 5600423.7 80");
    EXPECT_EQ(Records().size(), 4u);
}

TEST_F(ImportRun, EveryThousandthLineShowsItsNumber) {
    QByteArray file;
    for (int i = 1; i <= 1001; ++i)
        file += "P" + QByteArray::number(i) + " 0 32500123.4 5600123.7 80\r\n";
    QStringList panels;
    services.onDoEvents = [&] {
        const QString text = c.xpStatusBar1.PanelText(6);
        if (panels.isEmpty() || panels.back() != text) panels << text;
    };
    Import(kFormatGeografAll, file);
    EXPECT_TRUE(panels.contains(QStringLiteral("Zeile: 1000 eingelesen   ")));
    EXPECT_FALSE(panels.contains(QStringLiteral("Zeile: 999 eingelesen   ")));
    EXPECT_TRUE(panels.contains(QStringLiteral("MDB-Komprimierung...  ")));
    EXPECT_EQ(c.xpStatusBar1.PanelText(6), QString());
    EXPECT_EQ(Records().size(), 1001u);
    EXPECT_EQ(state.ZeilenAnzahl, 1001);
}

// After 2,000,000 blank lines the loop reaches its limit before the point line. Every blank counts
// as faulty, and only the first two of the three messages are checked here.
TEST_F(ImportRun, AtMostTwoMillionLinesAreRead) {
    // Blank lines cost no records: 2,000,001 lines, of which the last one would be a point.
    QByteArray file;
    // 2,000,000 × 2 bytes for "\r\n" plus room for the last line.
    file.reserve(4'000'100);
    for (int i = 0; i < 2'000'000; ++i)
        file += "\r\n";
    file += "1 0 32500123.4 5600123.7 80\r\n";
    Import(kFormatGeografAll, file);
    ASSERT_EQ(services.messages.size(), 3u) << Messages().join(u'|').toStdString();
    EXPECT_EQ(services.messages[0].prompt,
              QStringLiteral("Es werden nur maximal 2 Millionen Punkte eingelesen!   "));
    EXPECT_EQ(services.messages[0].Icon(), vbInformation);
    EXPECT_EQ(
        services.messages[1].prompt,
        QStringLiteral("Maximale Datenbankgröße mit 2 Millionen Punkten erreicht!   \nAbbruch Einlesen!   "));
    EXPECT_EQ(services.messages[1].Icon(), vbExclamation);
    EXPECT_EQ(state.FehlerZeilen, 2'000'000);
    EXPECT_TRUE(Records().empty());
}

// The zone panels take the first line's values: UTM with scale 0.9996 and K0 500000 m. The start
// system's zone ends with the last record's value.
TEST_F(ImportRun, TheFirstLineWritesTheZonePanels) {
    Import(kFormatGeografAll, "1 0 32500123.456 5600123.789 80\r\n2 0 4500123.4 5600123.7 80");
    EXPECT_EQ(c.xpStatusBar1.PanelText(3), QStringLiteral("Zone: 9  "));
    EXPECT_EQ(c.xpStatusBar1.PanelText(4), QStringLiteral("Maßstab: 0.9996  "));
    EXPECT_EQ(c.xpStatusBar1.PanelText(5), QStringLiteral("K0: 500000m  "));
    // The last record's zone stays in the start system.
    EXPECT_EQ(state.EllipsoidDatenA.Zone, 21);

    // Under WGS1984 the panels keep only their labels.
    StartSystem(kWgs1984);
    Kind(kGeographic, 1);
    Import(kFormatGeografAll, "1 0 52.1 13.2 80");
    EXPECT_EQ(c.xpStatusBar1.PanelText(3), QStringLiteral("Zone: "));
    EXPECT_EQ(c.xpStatusBar1.PanelText(4), QStringLiteral("Maßstab: "));
    EXPECT_EQ(c.xpStatusBar1.PanelText(5), QStringLiteral("K0: "));
}

// Selecting the option without StartEllipsoidSetzen leaves the GRS1980 start ellipsoid from SetUp.
// 32500123.456 is then stored as 500123.4560, but as 2500123.4560 once the ETRS89 option is
// selected.
TEST_F(ImportRun, TheZoneDigitGoesInFrontOnlyForTheEtrs89Option) {
    // GRS1980 data with the main window's start option on another system keeps the bare easting.
    c.Startsys.Select(kWgs1984);
    Import(kFormatGeografAll, "1 0 32500123.456 5600123.789 80");
    EXPECT_EQ(Records()[0].value("sYe"), QStringLiteral("500123.4560"));
    c.Startsys.Select(kEtrs89);
    Import(kFormatGeografAll, "1 0 32500123.456 5600123.789 80");
    EXPECT_EQ(Records()[0].value("sYe"), QStringLiteral("2500123.4560"));
}

// The cases are: angles in projected input, an easting of 30000000, and a geocentric Y of 0. The
// message quotes the line with its fields joined by TABs. The record before the bad line stays,
// and grid redraw is running again.
TEST_F(ImportRun, AWrongFormatStopsReadingAndKeepsTheRecordsBefore) {
    const struct {
        int kind;
        QByteArray file;
        QString message;
    } kCases[] = {
        {kProjected,
         "1 0 32500123.4 5600123.7 80\r\n2 0 51°51'52.31\" 13°56'08.63\" 80\r\n3 0 32500123.4 5600123.7 80",
         "Format ungültig!\n2\t0\t51°51'52.31\"\t13°56'08.63\"\t80\nFormat: [P C X Y H] nicht vorgefunden!\n"
         "Auswahl Punktcode beachten!\nAbbruch!"},
        {kProjected, "1 0 32500123.4 5600123.7 80\r\n2 0 30000000 5600123.7 80",
         "Format ungültig!\n2\t0\t30000000\t5600123.7\t80\nFormat: [P C X Y H] nicht vorgefunden!\n"
         "Auswahl Punktcode beachten!\nAbbruch!"},
        {kGeocentric, "1 0 3800000 900000 5050000\r\n2 0 3800000 0 5050000",
         "Format ungültig!\n2\t0\t3800000\t0\t5050000\nFormat: [P C X Y Z] nicht vorgefunden!\n"
         "Auswahl Punktcode beachten!\nAbbruch!"},
    };
    for (const auto& k : kCases) {
        services.ClearRecord();
        Kind(k.kind);
        Import(kFormatGeografAll, k.file);
        EXPECT_EQ(Messages(), QStringList{k.message});
        EXPECT_EQ(services.messages.at(0).Icon(), vbCritical);
        EXPECT_EQ(Records().size(), 1u);
        EXPECT_FALSE(c.GridKooDb.RedrawSuspended());
        EXPECT_EQ(c.GridKooDb.RowCount(), 1);
    }
}

// Where no zone can be determined, reading stops at that point and a message names it.
TEST_F(ImportRun, AZoneOfZeroStopsReadingWithAMessage) {
    // Records before the failing point remain: one per '\n' in the file, so the one-line case
    // keeps none.
    const struct {
        const char* name;
        int system;
        int kind;
        int notation;
        QByteArray file;
        QStringList messages;
    } kCases[] = {
        {"geographic west of Greenwich",
         kEtrs89,
         kGeographic,
         1,
         "1 0 52.1 13.2 80\r\n1003 0 52.1 -3.2 80",
         {"Punkt 1003: Zone bzw. Koordinatensystem ungültig! Abbruch!"}},
        {"Bessel below 1.5°",
         kBessel,
         kGeographic,
         1,
         "1 0 52.1 13.2 80\r\n1003 0 52.1 1.2 80",
         {"Punkt 1003: Zone bzw. Koordinatensystem ungültig! Abbruch!"}},
        {"geocentric west of Greenwich",
         kEtrs89,
         kGeocentric,
         0,
         "1 0 3800000 900000 5050000\r\n1003 0 3800000 -90000 5050000",
         {"Punkt 1003: Zone bzw. Koordinatensystem ungültig! Abbruch!"}},
        {"six-digit Bessel easting before any zone",
         kBessel,
         kProjected,
         0,
         "1003 0 500123.4 5600123.7 80",
         {"Punkt 1003: Zone bzw. Koordinatensystem ungültig! Abbruch!"}},
        // The zone lookup's own message is enough.
        {"a UTM easting with zone digit 8",
         kEtrs89,
         kProjected,
         0,
         "1 0 32500123.4 5600123.7 80\r\n1003 0 8500123.4 5600123.7 80",
         {"Zone bzw. Koordinatensystem ungültig! Abbruch!"}},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        services.ClearRecord();
        // A zone of 0 keeps a zone from an earlier case from serving the six-digit easting.
        state.EllipsoidDatenA.Zone = 0;
        StartSystem(k.system);
        Kind(k.kind, k.notation);
        Import(kFormatGeografAll, k.file);
        EXPECT_EQ(Messages(), k.messages);
        EXPECT_EQ(services.messages.at(0).Icon(), vbCritical);
        EXPECT_EQ(Records().size(), static_cast<size_t>(k.file.count('\n')));
    }
}

// The zone prompt for a six-digit easting is answered with nothing. The resulting type error goes
// through the failure path, which quotes the line with TAB-joined fields.
TEST_F(ImportRun, TheFailurePathReportsTheLineAndRestoresTheWindow) {
    // The Meridiankennziffer prompt cancelled: no whole number.
    services.QueueInputAnswer(std::nullopt);
    // Setting panel 6 first shows that the failure path empties it rather than leaving the old
    // text.
    c.xpStatusBar1.SetPanelText(6, QStringLiteral("vorher"));
    Import(kFormatGeografAll, "1 0 500123.4 5600123.7 80\r\n");
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt,
              QStringLiteral("Fehler: Typen unverträglich Bitte prüfen Sie Ihre Daten!\n"
                             "1\t0\t500123.4\t5600123.7\t80\nAbbruch!"));
    EXPECT_EQ(services.messages[0].Icon(), vbCritical);
    EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto"));
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(c.GridKooDb.IsBound());
    EXPECT_FALSE(c.GridKooDb.RedrawSuspended());
    EXPECT_EQ(c.xpStatusBar1.PanelText(6), QString());
    EXPECT_FALSE(state.PunktRecordset.IsOpen());
    EXPECT_FALSE(services.waitCursor);
    EXPECT_EQ(state.progress.LoadedFormStatus(), nullptr);
    // The point file is closed again.
    const QString copy = QFileInfo(state.ImportArbeitsDatei).canonicalFilePath();
    // Each entry in /proc/self/fd is a symlink to a file this process holds open; none may point
    // to the working copy.
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
        EXPECT_NE(fd.symLinkTarget(), copy);
}

// A binary file chosen as a point file: every message that quotes what it read stays short and printable.
TEST_F(ImportRun, MessagesQuoteABinaryFileShortAndPrintable) {
    // 6000 pseudo-random bytes from a linear congruential step, taking the top byte of each state,
    // so every run sees the same bytes.
    QByteArray binary;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 6000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        binary += static_cast<char>(seed >> 24);
    }
    // In the first two files, CR and LF inside the binary are replaced, so the binary stays inside
    // one line; the third file is the raw binary.
    const QByteArray lines[] = {
        // A record whose easting is binary: the type mismatch quotes the field and the line.
        "1 0 3250" + binary.left(900).replace('\r', 'x').replace('\n', 'x') + " 5600123.7 80\r\n",
        // A record with binary in its layout: the format message quotes the line.
        "1 0 32500123.4 5600123.7 80\r\n2 0 " + binary.mid(1000, 900).replace('\r', ' ').replace('\n', ' ') +
            "\r\n",
        binary,
    };
    // For four formats times three files, every line of every message must be at most 120
    // characters and contain no control characters except TAB.
    for (const int format : {kFormatGeografAll, kFormatExcel, kFormatPblhTab, kFormatVarnel}) {
        for (const QByteArray& file : lines) {
            services.ClearRecord();
            Import(format, file);
            for (const QString& message : Messages()) {
                for (const QString& line : message.split(u'\n')) {
                    EXPECT_LE(line.size(), 120) << format << ": " << line.toStdString();
                    for (const QChar ch : line)
                        EXPECT_TRUE(ch == u'\t' || ch.category() != QChar::Other_Control)
                            << format << ": " << line.toStdString();
                }
            }
        }
    }
}

// The point database could not be made at start-up (or was removed since): the message says so instead of
// the engine's "file not found", and the run ends before it starts.
TEST_F(ImportRun, AMissingPointDatabaseIsNamedAsSuch) {
    // Removes the database made in SetUp, so the run finds no file at the stored path.
    ASSERT_TRUE(QFile::remove(state.PunktDatenbankPfad));
    Import(kFormatGeografAll, "1 0 32500123.4 5600123.7 80\r\n");
    EXPECT_EQ(Messages(),
              QStringList{QStringLiteral("Die Punktdatenbank ") + state.PunktDatenbankPfad +
                          QStringLiteral(" fehlt im temporären Ordner ") + state.TempVerzeichnis +
                          QStringLiteral(": Sie konnte beim Programmstart nicht angelegt werden "
                                         "oder wurde seither gelöscht. Bitte starten Sie Vermalto "
                                         "neu. Abbruch!")});
    EXPECT_FALSE(services.waitCursor);
}

// The compaction before the first record fails (its work file's place is taken): the import goes on with
// the file as it is and succeeds, without an error message.
TEST_F(ImportRun, ACompactionThatFailsLeavesNoMessageForAnImportThatWorks) {
    // The compaction's work file takes the database path with ".mdb" replaced by ".$$$". A folder
    // with content at that place blocks it.
    QString work = state.PunktDatenbankPfad;
    work.replace(QStringLiteral(".mdb"), QStringLiteral(".$$$"));
    ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/belegt")));
    Import(kFormatGeografAll, "1 0 32500123.4 5600123.7 80\r\n2 0 32500124.4 5600124.7 81\r\n");
    EXPECT_EQ(Messages(), QStringList());
    EXPECT_EQ(Records().size(), 2u);
}

// The file was made at start-up but its table could not be: the run reports the missing table on its
// failure path and throws nothing.
TEST_F(ImportRun, APointDatabaseWithoutItsTableGoesDownTheFailurePath) {
    // Replaces the database with an empty one lacking the 'Daten' table. The run must report this
    // through a message, not an exception.
    db::DeleteDatabaseFile(state.PunktDatenbankPfad);
    db::Database::Create(state.PunktDatenbankPfad).Close();
    EXPECT_NO_THROW(Import(kFormatGeografAll, "1 0 32500123.4 5600123.7 80\r\n"));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(services.messages[0].prompt.startsWith(QStringLiteral("Fehler: ")));
    EXPECT_TRUE(services.messages[0].prompt.contains(QStringLiteral("'Daten'")));
    EXPECT_FALSE(services.waitCursor);
    EXPECT_FALSE(state.PunktRecordset.IsOpen());
}

// Both paths point to a file that does not exist, so opening the working copy fails inside the run
// and its message is framed by "Fehler: " and "\nAbbruch!".
TEST_F(ImportRun, AMissingWorkingCopyGoesDownTheFailurePath) {
    state.ImportDateiGewaehlt = true;
    state.ImportDatei = folder.filePath(QStringLiteral("fehlt.txt"));
    state.ImportArbeitsDatei = state.ImportDatei;
    DatenEinlesen(c, state);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_TRUE(services.messages[0].prompt.startsWith(QStringLiteral("Fehler: ")));
    EXPECT_TRUE(services.messages[0].prompt.endsWith(QStringLiteral("\nAbbruch!")));
    EXPECT_FALSE(services.waitCursor);
}

}  // namespace
}  // namespace vermalto
