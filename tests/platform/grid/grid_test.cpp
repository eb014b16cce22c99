/*
 * Tests the in-memory Grid on its own. Columns are added by key, caption and width, rows are
 * filled from TAB-separated text, and cells are read by 1-based row and column number or by key.
 * The ListGrid fixture builds the eight NTv2 catalogue columns and three rows of differing field
 * counts. Each test then drives one area: search, selection, deletion with its cancellable
 * question, check events, edit mode, column fitting, saving and loading the grid file, text and
 * spreadsheet export, and clearing. A last test checks that a suspended grid notifies an attached
 * view once on resume.
 */
#include "platform/grid/grid.h"

#include "base/codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// The NTv2 catalogue's columns, as start-up adds them.
void AddNtv2Columns(Grid& grid) {
    grid.AddColumn("Name", "Name", 1200);
    grid.AddColumn("Trafosatz", "Trafosatz", 1200);
    grid.AddColumn("Startsystem", "Startsystem", 1200);
    grid.AddColumn("Zielsystem", "Zielsystem", 1200);
    grid.AddColumn("EllipsoidA", "Ellipsoid A", 1200);
    grid.AddColumn("EllipsoidB", "Ellipsoid B", 1200);
    grid.AddColumn("Geltungsbereich", "Geltungsbereich", 3000);
    grid.AddColumn("Lizenz", "Datenlizenz und Informationen", 3000);
}

class ListGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        AddNtv2Columns(grid_);
        // The first row fills all eight fields, the second six and the third one, so tests can
        // read cells past a row's given fields.
        grid_.AddRow("DHDN90 BeTA2007\tBETA2007.gsa\tRD83\tETRS89\tBessel\tGRS1980\tDeutschland\thttps://x/");
        grid_.AddRow("Quendra-SN\tqsn.gsa\tETRS89\tRD83\tGRS1980\tBessel");
        grid_.AddRow("Dritter");
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QTemporaryDir dir_;
    Grid grid_{"GridNTv2Sys"};
};

TEST_F(ListGrid, RowsFromTabTextAndCellsByKey) {
    EXPECT_EQ(grid_.RowCount(), 3);
    EXPECT_EQ(grid_.ColumnCount(), 8);
    EXPECT_EQ(grid_.CellText(1, "Trafosatz"), "BETA2007.gsa");
    EXPECT_EQ(grid_.RowAt(2).CellText("EllipsoidB"), "Bessel");
    EXPECT_EQ(grid_.CellText(2, "Lizenz"), "");  // fewer fields than columns: empty cells
    EXPECT_EQ(grid_.CellText(3, 1), "Dritter");
    EXPECT_EQ(grid_.CellText(4, "Name"), "");   // outside the rows
    EXPECT_EQ(grid_.CellText(1, "Fehlt"), "");  // unknown key
    EXPECT_EQ(grid_.ColumnAt(8).caption, "Datenlizenz und Informationen");
    EXPECT_EQ(grid_.ColumnAt(8).width, 3000);
    // Column numbers run from 1 to ColumnCount; past that, ColumnAt throws, while CellText for a
    // bad row or key just gives empty text.
    EXPECT_THROW(grid_.ColumnAt(9), std::out_of_range);

    // Hidden columns keep their cells.
    grid_.SetColumnVisible(2, false);
    EXPECT_FALSE(grid_.ColumnAt(2).visible);
    EXPECT_EQ(grid_.CellText(1, "Trafosatz"), "BETA2007.gsa");

    // More fields than columns: the extra ones are dropped.
    const int row = grid_.AddRow("a\tb\tc\td\te\tf\tg\th\ti\tj");
    EXPECT_EQ(grid_.CellText(row, "Lizenz"), "h");

    // A row that is one TAB: all cells empty ("Zeile hinzufügen").
    const int empty = grid_.AddRow("\t");
    EXPECT_EQ(grid_.CellText(empty, "Name"), "");
    EXPECT_EQ(grid_.RowCount(), 5);
}

TEST_F(ListGrid, FindRow) {
    struct Case {
        QString text;
        int column;
        int from;
        bool whole;
        int expected;
    };
    // Columns 5 and 6 are EllipsoidA and EllipsoidB: "Bessel" sits in column 5 of row 1 and column
    // 6 of row 2, so a column-5 search from row 2 finds nothing (0); "Bess" matches only when
    // whole is false; empty text finds row 3, whose Trafosatz is empty; columns 0 and 99 give 0.
    const Case cases[] = {
        {"Bessel", 5, 1, true, 1}, {"Bessel", 5, 2, true, 0}, {"Bessel", 6, 1, true, 2},
        {"Bess", 5, 1, true, 0},   {"Bess", 5, 1, false, 1},  {"Dritter", 1, 1, true, 3},
        {"", 2, 1, true, 3},       {"Bessel", 0, 1, true, 0}, {"Bessel", 99, 1, true, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid_.FindRow(c.text, c.column, c.from, c.whole), c.expected)
            << c.text.toStdString() << c.column;
    }
}

TEST_F(ListGrid, RemoveRowsAsksFirstAndCanBeCancelled) {
    std::vector<int> asked;
    bool refuse = true;
    grid_.onBeforeDeleteRows = [&](int row, bool& cancel) {
        asked.push_back(row);
        cancel = refuse;
    };
    EXPECT_FALSE(grid_.RemoveRows());  // nothing selected: nothing asked
    EXPECT_TRUE(asked.empty());

    grid_.SelectRows(1, 2);
    EXPECT_EQ(grid_.SelectedRowCount(), 2);
    // With rows 1 and 2 selected and the handler cancelling, nothing is removed.
    EXPECT_FALSE(grid_.RemoveRows());
    EXPECT_EQ(grid_.RowCount(), 3);

    refuse = false;
    EXPECT_TRUE(grid_.RemoveRows());
    // For a multi-row removal the handler is asked with row 0 each time; once rows 1 and 2 are
    // gone, "Dritter" moves up to row 1 and becomes current.
    EXPECT_EQ(asked, (std::vector<int>{0, 0}));
    ASSERT_EQ(grid_.RowCount(), 1);
    EXPECT_EQ(grid_.CellText(1, "Name"), "Dritter");
    EXPECT_EQ(grid_.CurrentRow(), 1);

    // RemoveRow asks with the real row number; removing the last row leaves no current row,
    // reported as 0.
    EXPECT_TRUE(grid_.RemoveRow(1));
    EXPECT_EQ(asked.back(), 1);
    EXPECT_EQ(grid_.RowCount(), 0);
    EXPECT_EQ(grid_.CurrentRow(), 0);
}

TEST_F(ListGrid, SelectionRanges) {
    grid_.AddRow("4");
    grid_.AddRow("5");
    // Three fixture rows plus two added here make five; selecting 1, then 3 to 5, then 2 merges
    // everything into the single range 1 to 5.
    grid_.SelectRows(1, 1);
    grid_.SelectRows(3, 5);
    grid_.SelectRows(2, 2);  // joins both ranges
    EXPECT_EQ(grid_.SelectionRanges(), (std::vector<std::pair<int, int>>{{1, 5}}));
    // The false argument deselects row 3, which leaves rows 1, 2, 4 and 5 selected.
    grid_.SelectRows(3, 3, false);
    EXPECT_EQ(grid_.SelectedRows(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_TRUE(grid_.RowSelected(4));
    EXPECT_FALSE(grid_.RowSelected(3));
    grid_.SetCurrentRow(2);  // selects it alone
    EXPECT_EQ(grid_.SelectedRows(), (std::vector<int>{2}));
    grid_.SelectRows(0, 99);  // clipped to the rows
    EXPECT_EQ(grid_.SelectedRowCount(), 5);
}

TEST_F(ListGrid, CheckMarksRaiseTheirEventAlsoFromCode) {
    std::vector<std::pair<int, bool>> events;
    grid_.onRowCheckChanged = [&](int row, bool checked) {
        events.push_back({row, checked});
        // A handler that sets another mark: its event comes at once, inside this one.
        if (row == 1 && checked) grid_.SetRowChecked(3, true);
    };
    // The expected list places the nested event for row 3 between the set and the clear of row 1;
    // the repeated value and row 9 give no events.
    grid_.SetRowChecked(1, true);
    grid_.SetRowChecked(1, true);  // no change, no event
    grid_.SetRowChecked(1, false);
    grid_.SetRowChecked(9, true);  // outside
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{1, true}, {3, true}, {1, false}}));
    EXPECT_TRUE(grid_.RowChecked(3));
}

TEST_F(ListGrid, EditingOnlyInEditMode) {
    // No edit starts outside edit mode, nor for a row past the end; a started edit makes its row
    // current, and EditingCell reports (0, 0) once the edit ends.
    EXPECT_FALSE(grid_.StartCellEdit(1, 2));
    grid_.SetEditMode(true);
    EXPECT_FALSE(grid_.StartCellEdit(9, 2));
    ASSERT_TRUE(grid_.StartCellEdit(2, 7));
    EXPECT_EQ(grid_.EditingCell(), (std::pair{2, 7}));
    EXPECT_EQ(grid_.CurrentRow(), 2);
    grid_.EndCellEdit(QStringLiteral("Sachsen"));
    EXPECT_EQ(grid_.CellText(2, "Geltungsbereich"), "Sachsen");
    EXPECT_EQ(grid_.EditingCell(), (std::pair{0, 0}));

    grid_.StartCellEdit(1, 1);
    grid_.EndCellEdit(std::nullopt);  // cancelled
    // A cancelled edit leaves the cell's text unchanged.
    EXPECT_EQ(grid_.CellText(1, 1), "DHDN90 BeTA2007");
    grid_.SetEditMode(false);
    EXPECT_FALSE(grid_.EditMode());
}

TEST_F(ListGrid, MouseUpAndActivation) {
    std::vector<GridMouseEvent> events;
    grid_.onGridMouseUp = [&](const GridMouseEvent& event) { events.push_back(event); };
    int activations = 0;
    grid_.onRowActivated = [&] { ++activations; };
    // MouseUp passes its event straight to onGridMouseUp; only ActivateRow with an existing row
    // raises onRowActivated and moves the current row.
    grid_.MouseUp({2, 0, 3, 4});
    grid_.ActivateRow(2);
    grid_.ActivateRow(7);  // outside: nothing
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].button, 2);
    EXPECT_EQ(events[0].column, 4);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(grid_.CurrentRow(), 2);
    grid_.SetCurrentRow(1);  // from code: no activation
    EXPECT_EQ(activations, 1);
}

TEST_F(ListGrid, AdjustColumnUsesFittingWidthAndTexts) {
    // Every character measures 10 pixels here.
    grid_.measureText = [](const QString& text) { return static_cast<int>(text.size()) * 10; };
    grid_.SetColumnFitWidth(3, 500);
    grid_.AdjustColumn(3);  // "Startsystem": 11 characters, 110 + 12 pixels
    // 122 pixels times 15 gives 1830 twips, which is wider than the fit width of 500; with a fit
    // width of 4000, the fit width is the wider one and wins.
    EXPECT_EQ(grid_.ColumnAt(3).width, 122 * 15);
    grid_.SetColumnFitWidth(3, 4000);
    grid_.AdjustColumn(3);
    EXPECT_EQ(grid_.ColumnAt(3).width, 4000);
}

TEST_F(ListGrid, GridFileRoundTripKeepsEverything) {
    // The cell holds a TAB, a CR LF, a backslash and non-ASCII letters, and the file must carry
    // all of them back unchanged.
    grid_.SetCellText(3, "Geltungsbereich", "Tab\there, line\r\nbreak, back\\slash, Umlaut äöüß, € and ł");
    grid_.SetColumnVisible(7, false);
    grid_.SetColumnFitWidth(1, 777);
    grid_.SetRowChecked(2, true);
    const QString path = Path("sys_NTv2.fil");
    ASSERT_TRUE(grid_.SaveGridFile(path));

    // The loaded grid starts with a different column, which the load replaces with the file's
    // eight.
    Grid loaded("GridNTv2Sys");
    loaded.AddColumn("Alt", "Alt", 100);
    ASSERT_TRUE(loaded.LoadGridFile(path));
    ASSERT_EQ(loaded.ColumnCount(), 8);
    ASSERT_EQ(loaded.RowCount(), 3);
    for (int column = 1; column <= 8; ++column) {
        EXPECT_EQ(loaded.ColumnAt(column).key, grid_.ColumnAt(column).key);
        EXPECT_EQ(loaded.ColumnAt(column).caption, grid_.ColumnAt(column).caption);
        EXPECT_EQ(loaded.ColumnAt(column).width, grid_.ColumnAt(column).width);
        EXPECT_EQ(loaded.ColumnAt(column).visible, grid_.ColumnAt(column).visible);
        EXPECT_EQ(loaded.ColumnAt(column).fitWidth, grid_.ColumnAt(column).fitWidth);
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(loaded.CellText(row, column), grid_.CellText(row, column));
    }
    EXPECT_TRUE(loaded.RowChecked(2));
    EXPECT_FALSE(loaded.RowChecked(1));

    // The file is Windows-1252 text with CR LF lines.
    const QByteArray bytes = ReadBytes(path);
    // Each checked character must be one byte in the file, as Windows-1252 writes it.
    EXPECT_TRUE(bytes.contains("\xE4\xF6\xFC\xDF"));
    EXPECT_TRUE(bytes.contains("\x80"));
    EXPECT_TRUE(bytes.contains("\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n"));

    // An empty grid saves and loads too (no columns, no rows).
    Grid empty("leer");
    ASSERT_TRUE(empty.SaveGridFile(Path("leer.fil")));
    ASSERT_TRUE(loaded.LoadGridFile(Path("leer.fil")));
    EXPECT_EQ(loaded.ColumnCount(), 0);
    EXPECT_EQ(loaded.RowCount(), 0);
}

TEST_F(ListGrid, FailedLoadLeavesTheGridAsItWas) {
    const QString good = Path("gut.fil");
    ASSERT_TRUE(grid_.SaveGridFile(good));
    const QByteArray bytes = ReadBytes(good);
    // The header line giving the row count comes after the start of the file; the damaged variants
    // replace it or cut around it.
    const QByteArray rowsLine = "Rows\t3\r\n";
    const qsizetype rowsAt = bytes.indexOf(rowsLine);
    ASSERT_GT(rowsAt, 0);

    // Each variant must fail to load: cut short, missing its last row, a foreign format, empty, a
    // non-numeric count, text after the end, or an unknown backslash escape.
    const std::pair<const char*, QByteArray> damaged[] = {
        {"truncated", bytes.left(bytes.size() - 20)},
        {"row missing", bytes.left(bytes.lastIndexOf("0\t", bytes.size() - 3))},
        {"foreign", QByteArray("Name;Trafosatz\r\nBeTA;x.gsa\r\n")},
        {"empty", QByteArray()},
        {"bad count", QByteArray(bytes).replace(rowsLine, "Rows\tdrei\r\n")},
        {"trailing text", bytes + "mehr\r\n"},
        {"bad escape", QByteArray(bytes).replace("Bessel", "Bes\\qsel")},
    };
    Grid target("Ziel");
    target.AddColumn("K", "K", 100);
    target.AddRow("bleibt");
    // After every failure the target keeps its one column and its row "bleibt", so a load changes
    // the grid only when the whole file is good; a missing file fails as well.
    for (const auto& [name, content] : damaged) {
        const QString path = Path(QString::fromLatin1(name) + ".fil");
        WriteBytes(path, content);
        EXPECT_FALSE(target.LoadGridFile(path)) << name;
        EXPECT_EQ(target.ColumnCount(), 1) << name;
        EXPECT_EQ(target.CellText(1, "K"), "bleibt") << name;
    }
    EXPECT_FALSE(target.LoadGridFile(Path("fehlt.fil")));
}

// A count the file cannot hold fails like any damaged file (nothing is reserved for it, nothing escapes),
// and the grid stays as the caller left it.
TEST_F(ListGrid, HugeCountInASmallFileFailsAndTheGridStaysUsable) {
    // The file is 44 bytes long but claims 2147483647 rows; the second file claims as many
    // columns.
    const QByteArray rows = "VermaltoGrid\t1\r\nColumns\t0\r\nRows\t2147483647\r\n";
    ASSERT_EQ(rows.size(), 44);
    const QByteArray columns = "VermaltoGrid\t1\r\nColumns\t2147483647\r\nRows\t0\r\n";
    grid_.SuspendRedraw(true);  // as the catalogues load their grids
    for (const QByteArray& bytes : {rows, columns}) {
        const QString path = Path("kaputt.fil");
        WriteBytes(path, bytes);
        EXPECT_FALSE(grid_.LoadGridFile(path)) << bytes.constData();
        // A failed load keeps the redraw suspension the caller set, as well as the old columns and
        // rows.
        EXPECT_TRUE(grid_.RedrawSuspended());
        EXPECT_EQ(grid_.ColumnCount(), 8);
        EXPECT_EQ(grid_.RowCount(), 3);
    }
    grid_.SuspendRedraw(false);
    EXPECT_EQ(grid_.AddRow("weiter"), 4);
    EXPECT_EQ(grid_.CellText(4, 1), "weiter");
}

TEST_F(ListGrid, SaveReplacesWholeFileOrReportsFailure) {
    const QString path = Path("sys_NTv2.fil");
    // The earlier file is 100000 bytes, longer than the new content, so any leftover tail would
    // show up as "xxx".
    WriteBytes(path, QByteArray(100000, 'x'));  // longer than what follows: nothing of it may remain
    ASSERT_TRUE(grid_.SaveGridFile(path));
    Grid loaded("g");
    EXPECT_TRUE(loaded.LoadGridFile(path));
    EXPECT_FALSE(ReadBytes(path).contains("xxx"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"sys_NTv2.fil"});  // no work file left

    ASSERT_TRUE(QDir(dir_.path()).mkdir("ordner"));
    // A path that names a folder, or a file inside a folder that does not exist, makes the save
    // fail.
    EXPECT_FALSE(grid_.SaveGridFile(Path("ordner")));
    EXPECT_FALSE(grid_.SaveGridFile(Path("fehlt/sys_NTv2.fil")));
}

// A catalogue saved on a full disk: the save fails (the last flush of a small file included) and the
// earlier catalogue file stays whole.
TEST_F(ListGrid, SaveOnAFullDiskFailsAndKeepsTheEarlierFile) {
    const QString path = Path("sys_NTv2.fil");
    ASSERT_TRUE(grid_.SaveGridFile(path));
    const QByteArray earlier = ReadBytes(path);
    // The limit object stands for a full disk; while it is in place, both the save and the export
    // must fail and the earlier file's bytes must stay unchanged.
    const testing::FileSizeLimit disk(16);
    EXPECT_FALSE(grid_.SaveGridFile(path));
    EXPECT_FALSE(grid_.ExportGrid(Path("sys_NTv2.dat"), ";"));
    EXPECT_EQ(ReadBytes(path), earlier);
}

TEST_F(ListGrid, TextExportIsReadableAsCatalogueLines) {
    const QString path = Path("sys_NTv2.dat");
    ASSERT_TRUE(grid_.ExportGrid(path, ";"));
    const QByteArray bytes = ReadBytes(path);
    // Every row is written with all eight columns and missing fields as empty text, so "Dritter"
    // is followed by seven separators; each line ends in CR LF.
    EXPECT_EQ(bytes,
              "DHDN90 BeTA2007;BETA2007.gsa;RD83;ETRS89;Bessel;GRS1980;Deutschland;https://x/\r\n"
              "Quendra-SN;qsn.gsa;ETRS89;RD83;GRS1980;Bessel;;\r\n"
              "Dritter;;;;;;;\r\n");

    // Read back by the catalogue rule: ";" becomes TAB, one row per line.
    Grid back("back");
    AddNtv2Columns(back);
    QString text;
    ASSERT_TRUE(ReadAnsiFile(path, text));
    for (const QString& line : text.split("\r\n", Qt::SkipEmptyParts))
        back.AddRow(QString(line).replace(';', '\t'));
    ASSERT_EQ(back.RowCount(), 3);
    EXPECT_EQ(back.CellText(1, "Lizenz"), "https://x/");

    grid_.SetCellText(3, 1, "Gauß-Krüger");
    ASSERT_TRUE(grid_.ExportGrid(path, "\t"));
    // With a TAB separator, ß and ü still come out as single bytes.
    EXPECT_TRUE(ReadBytes(path).endsWith("Gau\xDF-Kr\xFCger\t\t\t\t\t\t\t\r\n"));

    // An empty grid writes an empty file.
    Grid empty("leer");
    ASSERT_TRUE(empty.ExportGrid(Path("leer.dat"), ";"));
    EXPECT_TRUE(ReadBytes(Path("leer.dat")).isEmpty());
}

TEST_F(ListGrid, ExportWithColumnListAndRowFilter) {
    std::vector<std::pair<int, int>> asked;
    // The handler gets each row number with the row count 3 and skips rows whose Trafosatz is
    // blank, which drops "Dritter".
    grid_.onExportRow = [&](int row, int count, bool& skip) {
        asked.push_back({row, count});
        skip = grid_.CellText(row, "Trafosatz").trimmed().isEmpty();
    };
    // Only columns 1 and 2 are written, in that order.
    ASSERT_TRUE(grid_.ExportGrid(Path("teil.txt"), GridExportFormat::Text, "1,2", ";"));
    EXPECT_EQ(ReadBytes(Path("teil.txt")), "DHDN90 BeTA2007;BETA2007.gsa\r\nQuendra-SN;qsn.gsa\r\n");
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));

    grid_.SetCellText(1, "Name", "A & <B>");
    // The spreadsheet export writes XML with the columns in the listed order 2, 1 and a caption
    // row first, and escapes &, < and > as entities.
    ASSERT_TRUE(grid_.ExportGrid(Path("tabelle.xls"), GridExportFormat::Spreadsheet, "2,1"));
    const QString xml = QString::fromUtf8(ReadBytes(Path("tabelle.xls")));
    EXPECT_TRUE(xml.startsWith("<?xml"));
    EXPECT_TRUE(
        xml.contains("<Data ss:Type=\"String\">Trafosatz</Data></Cell><Cell><Data ss:Type=\"String\">Name<"));
    EXPECT_TRUE(xml.contains("A &amp; &lt;B&gt;"));
    EXPECT_FALSE(xml.contains("Dritter"));  // skipped
    EXPECT_EQ(xml.count("<Row>"), 3);       // captions and two rows
}

TEST_F(ListGrid, ClearGridWithAndWithoutColumns) {
    grid_.SetCurrentRow(2);
    // ClearGrid(false) drops the rows and the current row but keeps the columns; with no argument,
    // the columns go too.
    grid_.ClearGrid(false);
    EXPECT_EQ(grid_.RowCount(), 0);
    EXPECT_EQ(grid_.ColumnCount(), 8);
    EXPECT_EQ(grid_.CurrentRow(), 0);
    grid_.ClearGrid();
    EXPECT_EQ(grid_.ColumnCount(), 0);
}

TEST(GridRedraw, SuspendedGridNotifiesOnceWhenResumed) {
    struct CountingView : ControlView {
        int syncs = 0;
        void SyncFromControl() override { ++syncs; }
        void ControlDestroyed() override {}
    } view;
    Grid grid("GridKoordSys");
    grid.AttachView(&view);
    // Counting starts after attaching, so only syncs caused by the changes below count: 200
    // changes while suspended give none, and resuming gives exactly one.
    view.syncs = 0;
    grid.SuspendRedraw(true);
    for (int i = 0; i < 100; ++i)
        grid.AddColumn(QString::number(i), "c", 100);
    for (int i = 0; i < 100; ++i)
        grid.AddRow("x");
    EXPECT_EQ(view.syncs, 0);
    grid.SuspendRedraw(false);
    EXPECT_EQ(view.syncs, 1);
    grid.DetachView(&view);
}

}  // namespace
}  // namespace vermalto
