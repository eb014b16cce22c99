// The general writers: each text type's exact bytes on a small table in stored order, the records left out
// for a missing coordinate (empty or without value) and counted, blank records left out silently, the
// Geograf layout column by column, the fixed-column rule, bad column numbers, and the workbook with its row
// filter, read back with xlrd.

#include "pointfiles/exportwriters.h"

#include "base/errors.h"
#include "exporttestbed.h"
#include "pointfiles/xlsworkbook.h"
#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/workbookcells.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace vermalto {
namespace {

using testing::ExportTestbed;
using testing::PointTableFixture;
using testing::ReadBytes;
using testing::ReadWorkbook;

using Writer = std::function<void(MainWindowControls&, SharedState&)>;

const Writer kAscii = [](MainWindowControls& c, SharedState& s) { AsciiExport(c, s, QStringLiteral(" ")); };
const Writer kAsciiTab = [](MainWindowControls& c, SharedState& s) {
    AsciiExport(c, s, QStringLiteral("\t"));
};
const Writer kCsv = [](MainWindowControls& c, SharedState& s) { ExcelCsvExport(c, s); };
const Writer kGeograf = [](MainWindowControls& c, SharedState& s) { GeografIn(c, s); };

struct Writers : ExportTestbed {
    // Runs a writer into a fresh file of the folder and gives its bytes.
    QByteArray Run(const Writer& writer, const QString& columns) {
        state.ExportSpaltenNr = columns;
        state.ExportDatei = folder.filePath(QStringLiteral("out.txt"));
        QFile::remove(state.ExportDatei);
        writer(controls, state);
        return ReadBytes(state.ExportDatei);
    }
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files); }

    QTemporaryDir folder;
};

// Three points, stored in an order that differs from the point-number order of the grid.
struct SmallTable : Writers {
    SmallTable() {
        table.Add(QStringLiteral("17"), {{u"C", QStringLiteral("12")},
                                         {u"sYeZiel", QStringLiteral("512.25")},
                                         {u"sXeZiel", QStringLiteral("712.5")},
                                         {u"sZeZiel", QStringLiteral("45.2")}});
        table.Add(QStringLiteral("5"), {{u"C", QString()},
                                        {u"sYeZiel", QStringLiteral("100")},
                                        {u"sXeZiel", QStringLiteral("200")},
                                        {u"sZeZiel", QString()}});
        table.Add(QStringLiteral("A1"), {{u"C", QStringLiteral("K")},
                                         {u"sYeZiel", QStringLiteral("1.5")},
                                         {u"sXeZiel", QStringLiteral("-0.0005")},
                                         {u"sZeZiel", QStringLiteral("Fehler")}});
        Bind();
    }
};

// The Geograf record of point 17: point number, code and three numbers in their columns.
const QByteArray kGeograf17 = "             17        12      512.250      712.500       45.200\r\n";

TEST(TextWriters, WriteEachTypeByteForByteInStoredOrder) {
    const struct {
        const char* name;
        const Writer* writer;
        const char* columns;
        QByteArray bytes;
    } cases[] = {
        {"ASCII", &kAscii, "1,2,18,19", "17 12 512.25 712.5\r\n5  100 200\r\nA1 K 1.5 -0.0005\r\n"},
        {"ASCII-TAB", &kAsciiTab, "1,2,18,19",
         "17\t12\t512.25\t712.5\r\n5\t\t100\t200\r\nA1\tK\t1.5\t-0.0005\r\n"},
        {"csv", &kCsv, "1,2,18,19", "17;12;512.25;712.5\r\n5;;100;200\r\nA1;K;1.5;-0.0005\r\n"},
        {"ASCII, order of the list", &kAscii, "19,18", "712.5 512.25\r\n200 100\r\n-0.0005 1.5\r\n"},
        // A value without digits stays as it is; halves round away from zero.
        {"Geograf", &kGeograf, "1,2,18,19,20",
         kGeograf17 + "              5                100.000      200.000\r\n"
                      "             A1         K        1.500       -0.001       Fehler\r\n"},
    };
    for (const auto& c : cases) {
        SmallTable t;
        EXPECT_EQ(t.Run(*c.writer, QString::fromUtf8(c.columns)).toStdString(), c.bytes.toStdString())
            << c.name;
        EXPECT_TRUE(t.services.messages.empty()) << c.name;
        EXPECT_EQ(t.Files(), QStringList{QStringLiteral("out.txt")}) << c.name;
        EXPECT_FALSE(t.state.PunktRecordset.IsOpen()) << c.name;
    }
}

// The Geograf line of the example, item by item at its 1-based column.
TEST(TextWriters, GeografColumnsOneByOne) {
    SmallTable t;
    const QByteArray file = t.Run(kGeograf, QStringLiteral("1,2,18,19,20"));
    const QByteArray line = file.left(file.indexOf("\r\n"));
    const struct {
        int column;
        int width;
        const char* text;
    } items[] = {
        {1, 15, "             17"}, {16, 2, "  "}, {18, 8, "      12"},     {26, 2, "  "},
        {28, 11, "    512.250"},    {39, 2, "  "}, {41, 11, "    712.500"}, {52, 2, "  "},
        {54, 11, "     45.200"},
    };
    for (const auto& item : items)
        EXPECT_EQ(line.mid(item.column - 1, item.width).toStdString(), item.text) << item.column;
    EXPECT_EQ(line.size(), 64);

    // Four columns give four items; a fifth chosen but empty gives none.
    const QByteArray four = t.Run(kGeograf, QStringLiteral("1,2,18,19"));
    EXPECT_EQ(four.left(four.indexOf("\r\n")).toStdString(),
              "             17        12      512.250      712.500");
}

TEST(TextWriters, GeografNumbers) {
    const struct {
        const char* value;
        const char* text;
    } cases[] = {
        {"512.25", "512.250"}, {"0.0005", "0.001"}, {"-2.5", "-2.500"},   {"12.34567", "12.346"},
        {".5", "0.500"},       {"7", "7.000"},      {"Fehler", "Fehler"}, {"", ""},
        {"1,5", "1,5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GeografNumber(QString::fromUtf8(c.value)), QString::fromUtf8(c.text)) << c.value;
}

// Blanks up to the column; nothing at exactly column − 1; past it a new line.
TEST(FixedColumnRecord, PlacesItemsByTheColumnRule) {
    const struct {
        const char* name;
        std::vector<std::pair<int, const char*>> items;  // column 0: directly after the previous item
        const char* text;
    } cases[] = {
        {"blanks up to the column", {{1, "abc"}, {6, "d"}}, "abc  d\r\n"},
        {"exactly column − 1 written", {{1, "abcd"}, {5, "e"}}, "abcde\r\n"},
        {"past the column", {{1, "abcdef"}, {5, "g"}, {7, "h"}}, "abcdef\r\n    g h\r\n"},
        {"first item later", {{3, "x"}}, "  x\r\n"},
        {"directly after", {{2, "x"}, {0, "yz"}}, " xyz\r\n"},
    };
    for (const auto& c : cases) {
        FixedColumnRecord record;
        for (const auto& [column, item] : c.items) {
            if (column == 0) {
                record.Add(QString::fromUtf8(item));
            } else {
                record.Place(column, QString::fromUtf8(item));
            }
        }
        EXPECT_EQ(record.End().toStdString(), c.text) << c.name;
        // The next item begins a new record.
        record.Place(2, u"n");
        EXPECT_EQ(record.End().toStdString(), " n\r\n") << c.name;
    }
    // A point number longer than its columns pushes the code onto a new line.
    EXPECT_EQ(GeografRecord(u"ABCDEFGHIJKLMNOPQR 1 2 3").toStdString(),
              "ABCDEFGHIJKLMNOPQR\r\n                        1        2.000        3.000\r\n");
    EXPECT_EQ(GeografRecord(u"ABCDEFGHIJKLMNOPQ 1 2 3").toStdString(),
              "ABCDEFGHIJKLMNOPQ       1        2.000        3.000\r\n");
}

// A missing coordinate keeps its record out and counts once per value; a field without value counts as empty.
TEST(TextWriters, RecordsWithoutCoordinatesAreCounted) {
    for (const Writer* writer : {&kAscii, &kAsciiTab, &kCsv, &kGeograf}) {
        Writers w;
        w.table.Add(QStringLiteral("1"),
                    {{u"sYeZiel", QStringLiteral("10")}, {u"sXeZiel", QStringLiteral("20")}});
        w.table.Add(QStringLiteral("2"), {{u"sYeZiel", QString()}, {u"sXeZiel", QStringLiteral("21")}});
        w.table.Add(QStringLiteral("3"), {{u"sYeZiel", QString()}, {u"sXeZiel", QString()}});
        w.table.Add(QStringLiteral("4"), {{u"sYeZiel", QStringLiteral("13")}});  // sXeZiel holds no value
        w.table.Add(QStringLiteral("5"),
                    {{u"sYeZiel", QStringLiteral(" ")}, {u"sXeZiel", QStringLiteral("25")}});
        w.Bind();
        const QByteArray bytes = w.Run(*writer, QStringLiteral("1,18,19"));
        EXPECT_EQ(bytes.count("\r\n"), 2) << bytes.toStdString();  // points 1 and 5
        ASSERT_EQ(w.services.messages.size(), 1u);
        EXPECT_EQ(
            w.services.messages[0].prompt,
            QStringLiteral(
                "4 Koordinaten ohne gültigen Wert!   \nDie betroffenen Punkte wurden nicht exportiert!   "));
        EXPECT_EQ(w.services.messages[0].buttons, vbExclamation);
        EXPECT_EQ(w.services.messages[0].title, QStringLiteral("Umrechnung Zone"));
    }
    // The start-side coordinates count the same.
    Writers w;
    w.table.Add(QStringLiteral("1"), {{u"sYe", QStringLiteral("1")}});
    w.Bind();
    EXPECT_EQ(w.Run(kAscii, QStringLiteral("1,3,4")), QByteArray());
    EXPECT_EQ(w.services.messages.at(0).prompt.left(2), QStringLiteral("1 "));
}

// Blank lines are left out without a count; the point number loses its alignment blanks only in front.
TEST(TextWriters, BlankRecordsAndAlignedPointNumbers) {
    Writers w;
    w.table.Add(QStringLiteral("17"), {{u"C", QStringLiteral("12")}, {u"sZe", QStringLiteral("  ")}});
    w.table.Add(QStringLiteral("18"), {{u"C", QString()}});  // sZe holds no value
    w.Bind();
    EXPECT_EQ(w.Run(kAscii, QStringLiteral("2,5")), QByteArray("12\r\n"));
    EXPECT_EQ(w.Run(kAscii, QStringLiteral("1,2")), QByteArray("17 12\r\n18\r\n"));
    EXPECT_EQ(w.Run(kAscii, QStringLiteral("2,1")), QByteArray("12") + QByteArray(19, ' ') + "17\r\n18\r\n");
    EXPECT_TRUE(w.services.messages.empty());
}

// Entries that are no field number from 1 to 40 are passed over.
TEST(TextWriters, BadColumnNumbersArePassedOver) {
    EXPECT_EQ(ExportFieldNumbers(QStringLiteral("1,0,41,x,,2.5,-1, 2 ,40")), (std::vector<int>{1, 2, 40}));
    EXPECT_TRUE(ExportFieldNumbers(QString()).empty());
    SmallTable t;
    EXPECT_EQ(t.Run(kAscii, QStringLiteral("1,99,abc,2")), QByteArray("17 12\r\n5\r\nA1 K\r\n"));
}

// A file that cannot be created reaches the caller as Error and leaves no file.
TEST(TextWriters, UnwritableFileThrows) {
    SmallTable t;
    t.state.ExportSpaltenNr = QStringLiteral("1");
    t.state.ExportDatei = t.folder.filePath(QStringLiteral("fehlt/out.pkt"));
    EXPECT_THROW(AsciiExport(t.controls, t.state, QStringLiteral(" ")), Error);
    EXPECT_TRUE(t.Files().isEmpty());
}

// A disk that fills up while an export file is written: the message gives the system's reason (a short
// write is no "Unknown error", a failed last flush no success), and the earlier file stays.
TEST(TextWriters, FullDiskGivesTheSystemsReasonAndKeepsTheEarlierFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.txt"));
    const std::function<void()> writers[] = {
        [&] {
            ExportTextFile file(path);
            file.Write(QString(6000, u'x'));  // within Qt's write buffer
            file.Commit();
        },
        [&] {
            ExportTextFile file(path);
            for (int i = 0; i < 40; ++i)
                file.Write(QString(10000, u'x'));  // blocks written straight through
            file.Commit();
        },
        [&] {
            XlsWorkbook book;
            for (int i = 0; i < 200; ++i)
                book.AddRow({QStringLiteral("Punkt %1").arg(i), QStringLiteral("32500123.4560")});
            book.Save(path);
        },
    };
    for (std::size_t i = 0; i < std::size(writers); ++i) {
        testing::WriteBytes(path, "alt");
        const testing::FileSizeLimit disk(4096);
        try {
            writers[i]();
            ADD_FAILURE() << i << ": a failed write reported as success";
        } catch (const Error& failure) {
            EXPECT_TRUE(failure.description().contains(testing::FileSizeLimit::Reason()))
                << i << ": " << failure.description().toStdString();
        }
        EXPECT_EQ(ReadBytes(path), QByteArray("alt")) << i;
    }
}

// --- type 3 ---

TEST(ExcelXlsExport, RowFilterReadsSYeOrSBgZiel) {
    Writers w;
    const struct {
        const char* sYe;  // nullptr: no value
        const char* sBgZiel;
    } rows[] = {{"1", "50"}, {"", "50"},  {" ", "50"},   {nullptr, "50"},
                {"1", ""},   {"1", "  "}, {"1", nullptr}};
    int punkt = 0;
    for (const auto& row : rows) {
        PointTableFixture::FieldValues fields;
        if (row.sYe) fields.push_back({u"sYe", QString::fromUtf8(row.sYe)});
        if (row.sBgZiel) fields.push_back({u"sBgZiel", QString::fromUtf8(row.sBgZiel)});
        w.table.Add(QString::number(++punkt), fields);
    }
    w.Bind();
    const bool keptWithoutFlag[] = {true, false, false, false, true, true, true};
    const bool keptWithFlag[] = {true, true, true, true, false, false, false};
    for (const bool flag : {false, true}) {
        w.state.ExportLageFlag = flag;
        for (int row = 1; row <= 7; ++row) {
            bool skip = false;
            GridKooDb_ExportZeilePruefen(w.controls, w.state, row, 7, skip);
            EXPECT_EQ(!skip, (flag ? keptWithFlag : keptWithoutFlag)[row - 1]) << flag << " " << row;
        }
    }
}

// The grid's rows in its order (by point number) with the chosen columns; with ExportLageFlag the filter
// reads sBgZiel even though it is not exported.
TEST(ExcelXlsExport, WritesTheChosenColumnsOfTheKeptRows) {
    Writers w;
    w.table.Add(QStringLiteral("20"), {{u"C", QStringLiteral("b")},
                                       {u"sYeZiel", QStringLiteral("0.0000")},
                                       {u"sXeZiel", QStringLiteral("2")},
                                       {u"sBgZiel", QStringLiteral("50")}});
    w.table.Add(QStringLiteral("3"), {{u"C", QStringLiteral("Ä")},
                                      {u"sYeZiel", QStringLiteral("1.50")},
                                      {u"sXeZiel", QStringLiteral("0017")},
                                      {u"sBgZiel", QStringLiteral("51")}});
    w.table.Add(QStringLiteral("9"), {{u"C", QStringLiteral("c")}, {u"sYeZiel", QStringLiteral("5")}});
    w.Bind();
    w.state.ExportLageFlag = true;
    w.state.ExportSpaltenNr = QStringLiteral("2,18,19,77");
    w.state.ExportDatei = w.folder.filePath(QStringLiteral("mappe.xls"));
    ExcelXlsExport(w.controls, w.state);
    EXPECT_TRUE(w.services.messages.empty());
    EXPECT_EQ(ReadWorkbook(w.state.ExportDatei), QStringLiteral("Ä\t1.50\t0017\nb\t0.0000\t2\n"));
}

// The workbook holds the grid's rows as the grid shows them, read field by field: the same rows in the same
// order, ties as the grid has them, the same row filter, across many windows of rows and after a sort.
TEST(ExcelXlsExport, HoldsTheRowsTheGridShowsInItsOrder) {
    Writers w;
    for (int i = 1; i <= 2500; ++i) {
        PointTableFixture::FieldValues fields = {{u"C", QStringLiteral("c%1").arg(i % 13)},
                                                 {u"sYeZiel", QStringLiteral("%1.5").arg(i % 97)}};
        if (i % 11 != 0) fields.push_back({u"sYe", i % 17 ? QStringLiteral("7") : QStringLiteral("  ")});
        w.table.Add(QString::number(i % 400), fields);  // every point number several times
    }
    w.Bind();
    w.state.ExportSpaltenNr = QStringLiteral("1,18,2,1");
    const auto expected = [&w] {
        const Grid& grid = w.controls.GridKooDb;
        QString text;
        for (int row = 1; row <= grid.RowCount(); ++row) {
            if (grid.CellText(row, QStringLiteral("sYe")).trimmed().isEmpty()) continue;
            text += QStringList{grid.CellText(row, 1), grid.CellText(row, 18), grid.CellText(row, 2),
                                grid.CellText(row, 1)}
                        .join(u'\t') +
                    u'\n';
        }
        return text;
    };
    for (const int sortBy : {0, 18, 2}) {
        if (sortBy > 0) {
            ASSERT_TRUE(w.controls.GridKooDb.SortByColumn(sortBy, sortBy == 2));
        }
        w.state.ExportDatei = w.folder.filePath(QStringLiteral("sortiert%1.xls").arg(sortBy));
        ExcelXlsExport(w.controls, w.state);
        EXPECT_EQ(ReadWorkbook(w.state.ExportDatei), expected()) << sortBy;
    }
    EXPECT_TRUE(w.services.messages.empty());
}

// More rows than one sheet holds: a message, and no file.
TEST(ExcelXlsExport, TooManyRowsAreRefusedBeforeWriting) {
    Writers w;
    for (int i = 1; i <= XlsWorkbook::kMaxRows + 1; ++i)
        w.table.Add(QString::number(i), {{u"sYe", QStringLiteral("1")}});
    w.Bind();
    w.state.ExportSpaltenNr = QStringLiteral("1");
    w.state.ExportDatei = w.folder.filePath(QStringLiteral("gross.xls"));
    ExcelXlsExport(w.controls, w.state);
    ASSERT_EQ(w.services.messages.size(), 1u);
    EXPECT_TRUE(w.services.messages[0].prompt.startsWith(QStringLiteral("65537 Zeilen")));
    EXPECT_TRUE(w.services.messages[0].prompt.endsWith(QStringLiteral("Abbruch!")));
    EXPECT_EQ(w.services.messages[0].buttons, vbCritical);
    EXPECT_TRUE(w.Files().isEmpty());
}

}  // namespace
}  // namespace vermalto
