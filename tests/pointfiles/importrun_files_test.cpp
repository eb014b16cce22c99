// Whole point files of each format through the import run: the Meridiankennziffer prompt, geocentric TAB
// files, Geograf PCBLH, Excel with "custom_coords", PBLH TAB, Varnel with its header and repeated time
// stamps, Orve with its file-name parse; the working copy read instead of the user's file, and UTF-8 marks.

#include "tests/pointfiles/importrun_fixture.h"

namespace vermalto {
namespace {

using namespace testing::importrun;

// Gathers one field's text from each record, in the order Records() gave them, so a whole column
// can be compared against one list.
QStringList Column(const std::vector<StoredRecord>& records, const QString& field) {
    QStringList texts;
    for (const StoredRecord& record : records)
        texts << record.value(field);
    return texts;
}

// Three of the four eastings have six digits and so carry no zone digit, which makes the run ask
// for the Meridiankennziffer. It asks once for the whole file, not once per line. The answer 32
// selects zone digit 2 and meridian 9°, so 500123.456 is stored as sYe 2500123.4560.
TEST_F(ImportRun, GeografWithSixDigitEastingsAsksForTheZoneDigitOnce) {
    // The answer is queued before Import because the prompt is shown during the run itself.
    services.QueueInputAnswer(QStringLiteral("32"));
    Import(kFormatGeografIn,
           "1 0 500123.456 5600123.789 50\r\n2 0 500200 5600200 0\r\n3 0 32600000 5700000 60\r\n"
           "4 0 499000.5 5600300 61\r\n");
    // Four lines and three of them without a zone digit, yet only one prompt.
    ASSERT_EQ(services.inputs.size(), 1u);
    EXPECT_EQ(services.inputs[0].prompt,
              QStringLiteral("Vorgabe der Meridiankennziffer\nim Startsystem ETRS89 "
                             "(GRS1980)\n\nMKZ/Zone°: 31/3° - 32/9° - 33/15° - 34/21°"));
    EXPECT_EQ(services.inputs[0].title,
              QStringLiteral("Meridiankennziffer MKZ des Startsystems unbestimmt!"));
    // The offered default is 33, even though the answer given here is 32.
    EXPECT_EQ(services.inputs[0].defaultText, QStringLiteral("33"));
    // StartMKZ keeps only the zone digit of the answer: 32 gives 2.
    EXPECT_EQ(state.StartMKZ, 2);
    EXPECT_TRUE(Messages().isEmpty());
    const std::vector<StoredRecord> records = Records();
    EXPECT_EQ(Column(records, "Zone"), QStringList({"9", "9", "9", "9"}));
    EXPECT_EQ(Column(records, "sYori"),
              QStringList({"500123.4560", "500200.0000", "2600000.0000", "499000.5000"}));
    EXPECT_EQ(Column(records, "sYe"),
              QStringList({"2500123.4560", "2500200.0000", "2600000.0000", "2499000.5000"}));
    // Point 2 was given height 0 and is stored with 75.0000, the same value the fixture's other
    // tests use for an unknown height.
    EXPECT_EQ(Column(records, "sZe"), QStringList({"50.0000", "75.0000", "60.0000", "61.0000"}));

    // A new import asks again; the answers 3 and 33 both mean the zone digit 3.
    services.QueueInputAnswer(QStringLiteral("3"));
    // A new run prompts again rather than reusing the earlier answer. The answer 3 gives meridian
    // 15° and makes 500123.456 into 3500123.4560.
    Import(kFormatGeografIn, "1 0 500123.456 5600123.789 50\r\n");
    EXPECT_EQ(services.inputs.size(), 2u);
    EXPECT_EQ(Records()[0].value("Zone"), "15");
    EXPECT_EQ(Records()[0].value("sYe"), "3500123.4560");
}

// Geocentric X, Y and Z values in a TAB file are stored with four decimals. The zone is derived
// from the longitude they give.
TEST_F(ImportRun, GeocentricTabFile) {
    Kind(kGeocentric);
    Import(kFormatGeografAll,
           "1001\tPF\t3800000.000\t900000.000\t5050000.000\r\n1002\tPF\t3900000.123\t600000.5\t4990000\r\n");
    const std::vector<StoredRecord> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Column(records, "C"), QStringList({"PF", "PF"}));
    EXPECT_EQ(Column(records, "sXz"), QStringList({"3800000.0000", "3900000.1230"}));
    // The longitude follows from Y/X: atan(900000/3800000) is about 13.3°, which falls in zone 15,
    // and atan(600000/3900000) is about 8.7°, which falls in zone 9.
    EXPECT_EQ(Column(records, "Zone"), QStringList({"15", "9"}));
    // sZe is the ellipsoidal height again.
    EXPECT_EQ(records[1].value("sZe"), records[1].value("sHg"));
    EXPECT_TRUE(Messages().isEmpty());
}

// Degrees, minutes and seconds are accepted with " or '' as the seconds sign, with or without
// spaces between the parts. sBg and sLg keep the text without its spaces, and N3's 8.63 is not
// padded to 08.63.
TEST_F(ImportRun, GeografPcblhFile) {
    Kind(kGeographic, 0);
    Import(kFormatGeografPcblh,
           "N1 0 51°51'52.31\" 13°56'08.63\" 80\r\n"
           "N2\t0\t51°51'52.31''\t10°30'00.00''\t81\r\n"
           "N3 0 51° 51' 52.31\" 13° 56' 8.63\" 82\r\n");
    const std::vector<StoredRecord> records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Column(records, "sBg"), QStringList({"51°51'52.31\"", "51°51'52.31''", "51°51'52.31\""}));
    EXPECT_EQ(Column(records, "sLg"), QStringList({"13°56'08.63\"", "10°30'00.00''", "13°56'8.63\""}));
    EXPECT_EQ(Column(records, "Zone"), QStringList({"15", "9", "15"}));
    // N1 and N3 differ only in their spacing, so both must parse to the same radian latitude.
    EXPECT_EQ(records[0].value("radBg"), records[2].value("radBg"));
}

// Four lines, with separators ;, comma and quoted fields, give three records and one counted
// faulty line. The lines after custom_coords have four fields. For them the code also takes the
// point number, with its space turned into an underscore.
TEST_F(ImportRun, ExcelFileWithCustomCoordinates) {
    Kind(kGeographic, 1);
    Import(kFormatExcel,
           "\"P1\";\"K1\";\"52.1\";\"13.2\";\"80\"\r\n"
           "custom_coords;;;\r\n"
           "\"A 12\";52.2;13.3;81\r\n"
           "B7,52.3,13.4,82\r\n");
    const std::vector<StoredRecord> records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Column(records, "Punkt"), QStringList({Aligned("P1"), Aligned("A_12"), Aligned("B7")}));
    EXPECT_EQ(Column(records, "C"), QStringList({"K1", "A_12", "B7"}));
    EXPECT_EQ(Column(records, "BgDez"), QStringList({"52.1", "52.2", "52.3"}));
    EXPECT_EQ(Column(records, "sHg"), QStringList({"80.0000", "81.0000", "82.0000"}));
    EXPECT_EQ(state.FehlerZeilen, 1);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("1 Zeilen mit fehlerhaften Koordinaten überlesen!   \n"
                                                     "Bitte prüfen Sie Ihre Daten!   ")});
}

// With PBLH the code field C takes the point number. Decimal degrees are shown as degrees, minutes
// and seconds: 52.1 becomes 52°06'00.00000". A height of 0 becomes 75 without decimals.
TEST_F(ImportRun, PblhTabFile) {
    Kind(kGeographic, 1);
    Import(kFormatPblhTab, "1001 52.1 13.2 80\r\n1002\t52.2\t13.3\t0\r\n");
    const std::vector<StoredRecord> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(Column(records, "C"), QStringList({"1001", "1002"}));
    EXPECT_EQ(Column(records, "sBg"), QStringList({"52°06'00.00000\"", "52°12'00.00000\""}));
    EXPECT_EQ(Column(records, "sHg"), QStringList({"80.0000", "75"}));
}

// The first line is read as the header and stored, decoded from Windows-1252. Each repeat of a
// time stamp gets _01, _02 and so on, in both Punkt and Zeile. The line with latitude 0 is counted
// faulty, so five data lines give four records.
TEST_F(ImportRun, VarnelFileWithHeaderRepeatsAndAFaultyLine) {
    Kind(kGeographic, 2);
    state.KalkschiffKopfzeile = QStringLiteral("vorher");
    // The file is Windows-1252: 0xE4 is "ä".
    const QByteArray header = "\"Zeit\";\"Breite\";\"L\xE4nge\";\"x\";\"y\"";
    Import(kFormatVarnel, header +
                              "\r\n12:00:01;5131.2345;1356.2345;x;y\r\n12:00:01;5131.2346;1356.2346;x;y\r\n"
                              "12:00:01;5131.2347;1356.2347;x;y\r\n12:00:02;5131.2348;1356.2348;x;y\r\n"
                              "12:00:03;0;1356.2349;x;y\r\n");
    EXPECT_EQ(state.KalkschiffKopfzeile, QStringLiteral("\"Zeit\";\"Breite\";\"Länge\";\"x\";\"y\""));
    const std::vector<StoredRecord> records = Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(Column(records, "Punkt"), QStringList({Aligned("12:00:01"), Aligned("12:00:01") + "_01",
                                                     Aligned("12:00:01") + "_02", Aligned("12:00:02")}));
    EXPECT_EQ(Column(records, "Zeile"),
              QStringList({"12:00:01;5131.2345;1356.2345;x;y", "12:00:01_01;5131.2346;1356.2346;x;y",
                           "12:00:01_02;5131.2347;1356.2347;x;y", "12:00:02;5131.2348;1356.2348;x;y"}));
    EXPECT_EQ(Column(records, "C"), QStringList({"", "", "", ""}));
    EXPECT_EQ(Column(records, "sHg"), QStringList({"75", "75", "75", "75"}));
    // 5131.2345 is read as 51 degrees and 31.2345 minutes. The 0.2345 minutes are 14.07 seconds.
    EXPECT_EQ(records[0].value("sBg"), QStringLiteral("51°31'14.07000\""));
    EXPECT_EQ(records[0].value("sLg"), QStringLiteral("13°56'14.07000\""));
    // The header is not counted: the first data line has id 1 and writes the panels.
    EXPECT_EQ(records[0].value("id"), "1");
    // The status bar panel is written from the first data line, the one with id 1.
    EXPECT_EQ(c.xpStatusBar1.PanelText(3), QStringLiteral("Zone: 15  "));
    EXPECT_EQ(state.FehlerZeilen, 1);
    EXPECT_EQ(Messages().size(), 1);
}

// A file without a header loses its first data line, because that line is taken as the header. The
// informational message quotes the lost line under the window caption.
TEST_F(ImportRun, VarnelFileWithoutHeaderLosesItsFirstLineWithAMessage) {
    Kind(kGeographic, 2);
    Import(kFormatVarnel, "12:00:01;5131.2345;1356.2345;x;y\r\n12:00:02;5131.2348;1356.2348;x;y\r\n");
    EXPECT_EQ(Records().size(), 1u);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].prompt,
              QStringLiteral("0.Zeile: \n\n12:00:01;5131.2345;1356.2345;x;y\n\nBitte Daten prüfen!"));
    EXPECT_EQ(services.messages[0].Icon(), vbInformation);
    EXPECT_EQ(services.messages[0].title, state.MainWindowCaption);

    // A header alone leaves the table empty.
    services.ClearRecord();
    // A header with no data lines after it gives no records and no message.
    Import(kFormatVarnel, "Zeit;Breite;Länge\r\n");
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(Messages().isEmpty());
}

// Point names are built from the user's file name and the time column. The file name gives the
// month and day (0614) and the track (T3). The time 08:15:40.5 becomes 0815405, so the tenths of a
// second are kept.
TEST_F(ImportRun, OrveFileIsNamedAfterTheUsersPath) {
    Kind(kGeographic, 1);
    c.xpStatusBar1.SetPanelText(3, QStringLiteral("vorher"));
    // The user's path only names the points; the working copy is read.
    Import(kFormatOrve,
           "Latitude,Longitude,Altitude,a,b,c,Time\r\n"
           "51.10,13.20,100.5,a,b,c,2021-06-14T08:15:30.0\r\n"
           "51.2,13.3,101,a,b,c,2021-06-14T08:15:40.5\r\n"
           "0,13.3,101,a,b,c,2021-06-14T08:15:41.0\r\n",
           QStringLiteral("D:\\Fahrten\\x_2021-06-14_08.15.30_Track3.ORVE"));
    const std::vector<StoredRecord> records = Records();
    ASSERT_EQ(records.size(), 2u);
    // The line with latitude 0 is dropped and counted in FehlerZeilen.
    EXPECT_EQ(Column(records, "Punkt"), QStringList({Aligned("0614T3-0815300"), Aligned("0614T3-0815405")}));
    EXPECT_EQ(Column(records, "C"), QStringList({"0", "0"}));
    EXPECT_EQ(Column(records, "BgDez"), QStringList({"51.1", "51.2"}));
    EXPECT_EQ(Column(records, "sHg"), QStringList({"100.5000", "101.0000"}));
    EXPECT_EQ(Column(records, "id"), QStringList({"2", "3"}));
    // The header counts as line 1 and is no record: the panels stay as they were.
    EXPECT_EQ(c.xpStatusBar1.PanelText(3), QStringLiteral("vorher"));
    EXPECT_EQ(state.FehlerZeilen, 1);
}

// The UTF-8 mark at the start is skipped. The degree sign after each number stays in BgDez and is
// still parsed: 51.86451° gives 51°51'52.23600".
TEST_F(ImportRun, UtfEightMarksOfTheCopyAreRead) {
    Kind(kGeographic, 1);
    Import(kFormatGeografAll,
           "\xEF\xBB\xBF"
           "1001 0 51.86451\xC2\xB0  13.93571\xC2\xB0  80\r\n");
    const std::vector<StoredRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].value("Punkt"), Aligned("1001"));
    EXPECT_EQ(records[0].value("BgDez"), QStringLiteral("51.86451°"));
    EXPECT_EQ(records[0].value("sBg"), QStringLiteral("51°51'52.23600\""));
}

// A DOS end-of-file byte 0x1A leaves a file with the UTF-8 mark exactly where it leaves the same file
// without the mark: from the whole file when its line ends are converted, nowhere in a file with CR LF.
TEST_F(ImportRun, EndOfFileByteGoesAsFromAFileWithoutTheUtf8Mark) {
    const struct {
        const char* name;
        QByteArray lineEnd;
        bool converted;
    } kLineEnds[] = {{"LF", "\n", true}, {"CR", "\r", true}, {"CR LF", "\r\n", false}};
    const struct {
        const char* name;
        QList<QByteArray> lines;
        QStringList points;  // imported from a converted file
    } kPlaces[] = {
        {"on a line of its own in the middle",
         {"1 0 32500123.4 5600123.7 80", "\x1A", "2 0 32500223.4 5600223.7 80"},
         {Aligned("1"), Aligned("2")}},
        {"glued to a point number",
         {"1 0 32500123.4 5600123.7 80", "2\x1A 0 32500223.4 5600223.7 80", "3 0 32500323.4 5600323.7 80"},
         {Aligned("1"), Aligned("2"), Aligned("3")}},
    };
    const QByteArray mark = "\xEF\xBB\xBF";
    for (const auto& lineEnd : kLineEnds) {
        for (const auto& place : kPlaces) {
            const std::string name = std::string(lineEnd.name) + ", " + place.name;
            // Every line, the last one included, ends with the line end under test.
            const QByteArray file = place.lines.join(lineEnd.lineEnd) + lineEnd.lineEnd;
            services.ClearRecord();
            ImportThroughWorkingCopy(kFormatGeografAll, file);
            const std::vector<StoredRecord> withoutMark = Records();
            const std::string messagesWithoutMark = Messages().join(u'|').toStdString();
            // Only files whose line ends are converted have a fixed list of expected points. CR LF
            // files are checked only by comparing the runs with and without the mark.
            if (lineEnd.converted) {
                EXPECT_EQ(Column(withoutMark, "Punkt"), place.points) << name;
            }

            services.ClearRecord();
            // The same bytes with the mark in front must give the same records, the same point
            // order and the same messages.
            ImportThroughWorkingCopy(kFormatGeografAll, mark + file);
            const std::vector<StoredRecord> withMark = Records();
            EXPECT_EQ(Column(withMark, "Punkt").join(u'|').toStdString(),
                      Column(withoutMark, "Punkt").join(u'|').toStdString())
                << name;
            // The whole records are compared, not just their point numbers.
            EXPECT_TRUE(withMark == withoutMark) << name;
            EXPECT_EQ(Messages().join(u'|').toStdString(), messagesWithoutMark) << name;
        }
    }
}

TEST_F(ImportRun, TheGridShowsTheTableSortedWithItsColumns) {
    // Point 3 is the second line of the file but lands in row 1, because the grid shows the table
    // sorted by Punkt.
    Import(kFormatGeografAll, "20 0 32500123.4 5600123.7 80\r\n3 0 32500223.4 5600223.7 80\r\n");
    Grid& grid = c.GridKooDb;
    ASSERT_TRUE(grid.IsBound());
    // The grid binds all 40 columns of the table. Only a sample of their captions, widths and
    // visibility is checked below.
    ASSERT_EQ(grid.ColumnCount(), 40);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.CellText(1, QStringLiteral("Punkt")), Aligned("3"));
    EXPECT_EQ(grid.CurrentRow(), 1);
    EXPECT_FALSE(grid.RedrawSuspended());
    const struct {
        int column;
        const char* caption;
        int width;
        bool visible;
    } kColumns[] = {
        {1, "Punkt", 1800, true},
        {2, "Code", 700, true},
        {3, "Rechts", 1300, true},
        {5, "Höhe", 1300, true},
        {9, "Breite-Lat-N", 1600, true},
        {13, "Breite in \"", 1600, true},
        {15, "ell.Höhe", 1300, true},
        {18, "Ziel-Rechts", 1300, true},
        {32, "Ziel-Länge in \"", 1600, true},
        {33, "Geoidundulation", 1300, true},
        {34, "Zone", 1000, true},
        {35, "Mittelmeridian ", 1200, true},
        {36, "sYori", 1300, true},
        {39, "id", 1300, false},
        {40, "Zeile", 1300, true},
    };
    for (const auto& k : kColumns) {
        EXPECT_EQ(grid.ColumnAt(k.column).caption, QString::fromUtf8(k.caption)) << k.column;
        EXPECT_EQ(grid.ColumnAt(k.column).width, k.width) << k.column;
        EXPECT_EQ(grid.ColumnAt(k.column).visible, k.visible) << k.column;
    }
    // After the run the progress form is unloaded, the point recordset is closed and the wait
    // cursor is gone.
    EXPECT_EQ(state.progress.LoadedFormStatus(), nullptr);
    EXPECT_FALSE(state.PunktRecordset.IsOpen());
    EXPECT_FALSE(services.waitCursor);
}

}  // namespace
}  // namespace vermalto
