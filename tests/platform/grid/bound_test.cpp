// The grid bound to a table of the program's database engine through DbRowSource.

#include "base/errors.h"
#include "base/services.h"
#include "platform/grid/dbrowsource.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridview.h"
#include "tests/support/testapp.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace vermalto {
namespace {

QString Point(int number) {
    return QString::number(number).rightJustified(20, u' ');
}

class BoundGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("tmp_dao_vermalto_test.mdb");
        database_ = db::Database::Create(path_);
        database_.CreateTable("Daten", {"Punkt", db::FieldType::Text});
        for (const char* field : {"C", "sYe", "sYori"})
            database_.AddField("Daten", {field, db::FieldType::Text});
        database_.AddField("Daten", {"id", db::FieldType::Long});
        Insert(Point(30), QStringLiteral("a"), "3500000.0000", "500000.0000", 1);
        Insert(Point(10), db::Value(), "1.5", "1.5", 2);
        Insert(Point(20), QString(""), "0017", "0017", 3);
    }
    void TearDown() override { db::CloseAll(); }
    void Insert(const QString& punkt, const db::Value& c, const QString& east, const QString& original,
                int id) {
        database_.Execute("INSERT INTO Daten VALUES (?, ?, ?, ?, ?)", {punkt, c, east, original, id});
    }
    void Bind(const QString& orderBy = QStringLiteral("Punkt")) {
        auto source = std::make_unique<DbRowSource>(database_, "Daten", orderBy);
        ASSERT_TRUE(source->Ok()) << source->ErrorText().toStdString();
        grid_.BindRowSource(std::move(source));
    }
    // Writes through a connection of its own, which only succeeds when nothing is left uncommitted.
    int WriteOutside() const {
        sqlite3* other = nullptr;
        sqlite3_open(path_.toUtf8().constData(), &other);
        sqlite3_busy_timeout(other, 0);
        const int code = sqlite3_exec(other, "UPDATE Daten SET sYori = sYori", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        return code;
    }
    QTemporaryDir dir_;
    QString path_;
    db::Database database_;
    Grid grid_{"GridKooDb"};
};

TEST_F(BoundGrid, ShowsTheQueryWithColumnsByFieldNumber) {
    Bind();
    ASSERT_TRUE(grid_.IsBound());
    EXPECT_EQ(grid_.RowCount(), 3);
    ASSERT_EQ(grid_.ColumnCount(), 5);
    EXPECT_EQ(grid_.ColumnAt(1).key, "Punkt");
    EXPECT_EQ(grid_.ColumnAt(1).caption, "Punkt");
    EXPECT_EQ(grid_.ColumnAt(5).key, "id");
    EXPECT_EQ(grid_.ColumnAt(3).width, 1300);
    // Sorted by point number; texts stay as stored ("0017"), NULL and "" both read empty.
    EXPECT_EQ(grid_.CellText(1, "Punkt"), Point(10));
    EXPECT_EQ(grid_.CellText(2, 3), "0017");
    EXPECT_EQ(grid_.CellText(1, "C"), "");
    EXPECT_EQ(grid_.CellText(3, "id"), "1");
    EXPECT_EQ(grid_.CellText(4, "Punkt"), "");
    EXPECT_EQ(grid_.FindRow(Point(30), 1), 3);
    EXPECT_EQ(grid_.AddRow("nicht\tin\tder\tTabelle"), 0);  // a bound grid takes no rows of its own
    EXPECT_FALSE(grid_.SetCellText(1, 1, "x"));
}

TEST_F(BoundGrid, WithoutOrderInInsertionOrder) {
    Bind({});
    EXPECT_EQ(grid_.CellText(1, "id"), "1");
    EXPECT_EQ(grid_.CellText(3, "id"), "3");
}

TEST_F(BoundGrid, FollowsChangesAfterRefresh) {
    Bind();
    grid_.SetCurrentRow(3);
    EXPECT_EQ(grid_.CellText(1, "sYe"), "1.5");

    // Writes of the engine show before they are committed.
    database_.Execute("UPDATE Daten SET sYe = ? WHERE id = ?", {QStringLiteral("2.25"), 2});
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.CellText(1, "sYe"), "2.25");

    Insert(Point(15), QStringLiteral("n"), "", "", 4);
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.RowCount(), 4);
    EXPECT_EQ(grid_.CellText(2, "Punkt"), Point(15));

    // Committed or not, through a table cursor too.
    database_.Flush();
    db::Recordset table = database_.OpenTable("Daten");
    table.Edit();
    table.SetField(u"C", QStringLiteral("neu"));
    table.Update();
    table.Close();
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.CellText(4, "C"), "neu");

    // A change committed by another connection shows too: the grid holds nothing open between windows.
    database_.Flush();
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "UPDATE Daten SET C = 'fremd' WHERE id = 1", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    }
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.CellText(4, "C"), "fremd");

    database_.Execute("DELETE FROM Daten WHERE id >= 3");
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.RowCount(), 2);
    EXPECT_EQ(grid_.CurrentRow(), 2);  // kept inside the rows
    EXPECT_EQ(grid_.CellText(2, "Punkt"), Point(30));

    database_.Execute("DELETE FROM Daten");
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.RowCount(), 0);
    EXPECT_EQ(grid_.CurrentRow(), 0);
}

TEST_F(BoundGrid, LetsGoOfTheDatabaseWhenUnbound) {
    Bind();
    EXPECT_EQ(grid_.CellText(2, "Punkt"), Point(20));
    grid_.ClearGrid(false);  // unbinds, keeps the columns
    EXPECT_FALSE(grid_.IsBound());
    EXPECT_EQ(grid_.ColumnCount(), 5);
    EXPECT_EQ(grid_.RowCount(), 0);
    EXPECT_TRUE(database_.Recordsets().empty());  // no cursor of the grid is left on the database

    // So the database can be closed and compacted.
    database_.Close();
    const QString compacted = dir_.filePath("kompakt.mdb");
    db::CompactDatabase(path_, compacted);
    EXPECT_TRUE(QFile::exists(compacted));
}

TEST_F(BoundGrid, ADatabaseClosedUnderneathGivesAnEmptyGridNotACrash) {
    Bind();
    database_.Close();
    EXPECT_EQ(grid_.CellText(1, "Punkt"), "");
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.RowCount(), 0);
}

TEST_F(BoundGrid, RowDisplaySetsColoursAndTooltipsPerCell) {
    Bind();
    int calls = 0;
    grid_.onRowDisplay = [&](GridRowDisplay& row) {
        ++calls;
        const bool marked = row.CellText("sYe") != row.CellText("sYori");
        row.SetBackColor("sYe", marked ? 0xFF : 0xFFFFFF);
        row.SetForeColor("sYe", marked ? 0xFFFFFF : 0);
        row.SetToolTip("sYe", marked ? "Rundungsdifferenz > 0.0019m" : "");
        row.SetBackColor("Fehlt", 0xFF);  // unknown keys are ignored
    };
    const auto& plain = grid_.RowStyle(1);
    EXPECT_EQ(plain[2].backColor, 0xFFFFFFu);
    const auto& marked = grid_.RowStyle(3);
    EXPECT_EQ(marked[2].backColor, 0xFFu);
    EXPECT_EQ(marked[2].foreColor, 0xFFFFFFu);
    EXPECT_EQ(marked[2].toolTip, "Rundungsdifferenz > 0.0019m");
    EXPECT_FALSE(marked[0].backColor.has_value());
    grid_.RowStyle(3);
    EXPECT_EQ(calls, 2);  // asked once per row until the next refresh
    grid_.RefreshGrid();
    grid_.RowStyle(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(BoundGrid, ExportAndCheckMarks) {
    Bind();
    grid_.onExportRow = [&](int row, int, bool& skip) { skip = grid_.CellText(row, "C").isEmpty(); };
    const QString path = dir_.filePath("export.xls");
    ASSERT_TRUE(grid_.ExportGrid(path, GridExportFormat::Text, "1,3", ";"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), Point(30).toLatin1() + ";3500000.0000\r\n");

    std::vector<int> checked;
    grid_.onRowCheckChanged = [&](int row, bool) { checked.push_back(row); };
    grid_.SetRowChecked(2, true);
    EXPECT_TRUE(grid_.RowChecked(2));
    EXPECT_EQ(checked, std::vector<int>{2});
}

// The display sorted by a column: numbers by value, texts ignoring case, a second click reversing it; the
// table keeps its order, and the current row, the check marks and the selection keep their records.
TEST_F(BoundGrid, SortsTheDisplayByAColumn) {
    Insert(Point(40), QStringLiteral("B"), "1.5", "", 4);  // ties "1.5" (id 2): the table's order decides
    Bind();
    grid_.SetAutoSort(true);
    ScriptedServices services;
    ServicesScope scope(services);
    const auto ids = [this] {
        QStringList column;
        for (int row = 1; row <= grid_.RowCount(); ++row)
            column << grid_.CellText(row, "id");
        return column.join(u',');
    };
    EXPECT_EQ(ids(), "2,3,1,4");

    grid_.SetCurrentRow(3);        // id 1
    grid_.SelectRows(4, 4);        // id 4
    grid_.SetRowChecked(1, true);  // id 2
    grid_.ColumnHeaderClick(3);    // sYe: 1.5 (ids 2 and 4), 0017, 3500000.0000
    EXPECT_EQ(ids(), "2,4,3,1");
    EXPECT_EQ(grid_.SortColumn(), 3);
    EXPECT_FALSE(grid_.SortDescending());
    EXPECT_EQ(grid_.CellText(grid_.CurrentRow(), "id"), "1");
    EXPECT_EQ(grid_.SelectedRows(), (std::vector<int>{2, 4}));  // id 4, and id 1 as the current row
    EXPECT_TRUE(grid_.RowChecked(1));
    EXPECT_EQ(services.waitCursorHistory, (std::vector<bool>{true, false}));

    grid_.ColumnHeaderClick(3);  // reversed; the tie keeps the table's order
    EXPECT_EQ(ids(), "1,3,2,4");
    EXPECT_TRUE(grid_.SortDescending());
    EXPECT_TRUE(grid_.RowChecked(3));
    EXPECT_EQ(grid_.CurrentRow(), 1);

    grid_.ColumnHeaderClick(2);  // C: null and "" read empty and lead, then "a" and "B" ignoring case
    EXPECT_EQ(ids(), "2,3,1,4");
    grid_.ColumnHeaderClick(1);  // Punkt
    EXPECT_EQ(ids(), "2,3,1,4");
    EXPECT_TRUE(grid_.SortByColumn(QStringLiteral("sYe")));  // the column operation by key: ascending
    EXPECT_EQ(ids(), "2,4,3,1");
    EXPECT_TRUE(grid_.SortByColumn(4, true));  // sYori descending: the empty text first, then 500000 ... 1.5
    EXPECT_EQ(ids(), "4,1,3,2");

    // A refresh keeps the order; when rows came or went the query is opened again and sorted again.
    database_.Execute("UPDATE Daten SET sYori = ? WHERE id = 4", {QStringLiteral("1")});
    grid_.RefreshGrid();
    EXPECT_EQ(ids(), "4,1,3,2");
    EXPECT_EQ(grid_.CellText(1, "sYori"), "1");
    Insert(Point(50), QStringLiteral("c"), "", "-7", 5);
    grid_.RefreshGrid();
    EXPECT_EQ(ids(), "1,3,2,4,5");
    EXPECT_EQ(grid_.SortColumn(), 4);

    // The table keeps its stored order.
    db::Recordset table = database_.OpenTable("Daten");
    QStringList stored;
    for (table.MoveFirst(); !table.Eof(); table.MoveNext())
        stored << table.Field(u"id").toText();
    table.Close();
    EXPECT_EQ(stored.join(u','), "1,2,3,4,5");

    // A new binding shows the query's order again.
    Bind();
    EXPECT_EQ(grid_.SortColumn(), 0);
    EXPECT_EQ(ids(), "2,3,1,4,5");
}

// On screen: a click on a header sorts by that column wherever the user dragged it, and the columns keep
// the places the user gave them.
TEST_F(BoundGrid, AClickOnAHeaderOnScreenSorts) {
    TestApp();
    grid_.SetAutoSort(true);
    grid_.SetColumnsMovable(true);
    GridView view(grid_, nullptr);
    view.resize(700, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Bind();
    QHeaderView* header = view.Table()->horizontalHeader();
    header->moveSection(2, 0);  // "sYe" to the front
    const QPoint sYe(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sYe);
    EXPECT_EQ(grid_.SortColumn(), 3);
    EXPECT_EQ(view.Model()->data(view.Model()->index(0, 4)).toString(), "2");  // id of the least easting
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, sYe);
    EXPECT_TRUE(grid_.SortDescending());
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(header->visualIndex(2), 0);
    EXPECT_EQ(header->visualIndex(0), 1);
}

TEST_F(BoundGrid, AHeaderClickSortsOnlyWhenAllowed) {
    Bind();
    grid_.ColumnHeaderClick(3);  // automatic sorting off
    EXPECT_EQ(grid_.SortColumn(), 0);
    grid_.SetAutoSort(true);
    std::vector<int> asked;
    grid_.onBeforeSort = [&](int column, bool& cancel) {
        asked.push_back(column);
        cancel = true;
    };
    grid_.ColumnHeaderClick(3);
    EXPECT_EQ(asked, std::vector<int>{3});
    EXPECT_EQ(grid_.SortColumn(), 0);
    EXPECT_EQ(grid_.CellText(1, "id"), "2");
    grid_.onBeforeSort = nullptr;
    grid_.ColumnHeaderClick(9);  // no such column
    EXPECT_EQ(grid_.SortColumn(), 0);

    Grid list("GridTrafoSys");  // a list grid holds its own rows and does not sort
    list.AddColumn("Name", "Name");
    list.AddRow("b");
    list.AddRow("a");
    list.SetAutoSort(true);
    EXPECT_FALSE(list.SortByColumn(1));
    EXPECT_EQ(list.CellText(1, 1), "b");
}

// A header click orders texts as a surveyor expects: the blanks around them and case ignored, digit runs
// by value, German letters beside their base letter (ß as ss); numbers still lead, ties keep the table's
// order in both directions. The order is the same whatever locale the program runs with (the program's
// own is C; Swedish would put Ö after Z).
TEST(BoundGridTexts, SortAsASurveyorExpects) {
    struct Case {
        const char* field;
        QStringList stored;  // in the table's order
        QStringList ascending;
        QStringList descending;
    };
    const auto aligned = [](const QStringList& points) {
        QStringList stored;
        for (const QString& point : points)
            stored << point.rightJustified(20, u' ');
        return stored;
    };
    const Case cases[] = {
        {"Punkt",
         aligned({"Z1", "10", "GP12", "A10", "HP3", "9", "B2", "A2"}),
         {"9", "10", "A2", "A10", "B2", "GP12", "HP3", "Z1"},
         {"Z1", "HP3", "GP12", "B2", "A10", "A2", "10", "9"}},
        {"C",
         {"Zaun", "Öffnung", " baum ", "Ecke", "Straße", "apfel", "Übergang", "Mauer", "Strassenecke",
          "Schacht", "Baum"},
         {"apfel", "baum", "Baum", "Ecke", "Mauer", "Öffnung", "Schacht", "Straße", "Strassenecke",
          "Übergang", "Zaun"},
         {"Zaun", "Übergang", "Strassenecke", "Straße", "Schacht", "Öffnung", "Mauer", "Ecke", "baum", "Baum",
          "apfel"}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedServices services;
    ServicesScope scope(services);
    struct RestoreLocale {
        QLocale saved;
        ~RestoreLocale() { QLocale::setDefault(saved); }
    } restore;
    int file = 0;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Swedish, QLocale::Sweden)}) {
        QLocale::setDefault(locale);
        for (const Case& sortCase : cases) {
            SCOPED_TRACE(sortCase.field);
            SCOPED_TRACE(locale.name().toStdString());
            db::Database database =
                db::Database::Create(dir.filePath(QStringLiteral("sort%1.mdb").arg(++file)));
            database.CreateTable("Daten", {"Punkt", db::FieldType::Text});
            database.AddField("Daten", {"C", db::FieldType::Text});
            for (const QString& value : sortCase.stored)
                database.Execute(QStringLiteral("INSERT INTO Daten (%1) VALUES (?)").arg(sortCase.field),
                                 {value});
            Grid grid("GridKooDb");
            grid.BindRowSource(std::make_unique<DbRowSource>(database, "Daten"));
            grid.SetAutoSort(true);
            const auto shown = [&grid, &sortCase] {
                QStringList column;
                for (int row = 1; row <= grid.RowCount(); ++row)
                    column << grid.CellText(row, QString::fromLatin1(sortCase.field)).trimmed();
                return column.join(u", ").toStdString();
            };
            grid.ColumnHeaderClick(grid.ColumnIndex(QString::fromLatin1(sortCase.field)));
            EXPECT_EQ(shown(), sortCase.ascending.join(u", ").toStdString());
            grid.ColumnHeaderClick(grid.ColumnIndex(QString::fromLatin1(sortCase.field)));
            EXPECT_TRUE(grid.SortDescending());
            EXPECT_EQ(shown(), sortCase.descending.join(u", ").toStdString());
            grid.Unbind();
            database.Close();
        }
    }
}

// An edit in place writes that field of the record shown in the row, found by its row id whatever the order
// of the display, exactly as typed, and shows it at once; nothing else of the record changes.
TEST_F(BoundGrid, AnEditWritesTheFieldOfTheRecordShown) {
    Bind();
    EXPECT_FALSE(grid_.CellEditable(1, 3));  // not in edit mode
    grid_.SetEditMode(true);
    EXPECT_TRUE(grid_.CellEditable(1, 1));     // the point number, a text
    EXPECT_FALSE(grid_.CellEditable(1, 5));    // id, a whole number
    EXPECT_FALSE(grid_.CellEditable(4, 3));    // no such row
    ASSERT_TRUE(grid_.SortByColumn(3, true));  // sYe descending: ids 1, 3, 2
    const auto stored = [this](int id, const char* field) {
        db::Recordset record = database_.OpenRecordset("SELECT * FROM Daten WHERE id = ?", {id});
        const db::Value value = record.Field(QString::fromLatin1(field));
        record.Close();
        return value.isNull() ? QStringLiteral("<null>") : value.toText();
    };

    EXPECT_TRUE(grid_.CommitCellText(3, 3, QStringLiteral(" 12,5 x")));  // row 3: id 2
    EXPECT_EQ(WriteOutside(), SQLITE_OK);                                // committed at once
    EXPECT_EQ(grid_.CellText(3, "sYe"), " 12,5 x");
    EXPECT_EQ(stored(2, "sYe"), " 12,5 x");
    EXPECT_EQ(stored(2, "sYori"), "1.5");
    EXPECT_EQ(stored(3, "sYe"), "0017");
    EXPECT_EQ(stored(1, "sYe"), "3500000.0000");
    EXPECT_TRUE(grid_.CommitCellText(1, 1, QStringLiteral("A 7")));  // the point number as typed, unaligned
    EXPECT_EQ(stored(1, "Punkt"), "A 7");

    // Kept by a refresh and by a later sort.
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.CellText(3, "sYe"), " 12,5 x");
    grid_.SortByColumn(1);  // "A 7" is a text: after the numbers 10 and 20
    EXPECT_EQ(grid_.CellText(3, "Punkt"), "A 7");
    EXPECT_EQ(grid_.CellText(1, "sYe"), " 12,5 x");

    // Refused: nothing is written and nothing is reported.
    int failures = 0;
    grid_.onCellEditFailed = [&](int, int, const QString&) { ++failures; };
    grid_.onBeforeCellEdit = [](int, int, bool& cancel) { cancel = true; };
    EXPECT_FALSE(grid_.BeginCellEdit(1, 3));
    EXPECT_FALSE(grid_.CommitCellText(1, 3, QStringLiteral("99")));
    EXPECT_EQ(stored(2, "sYe"), " 12,5 x");
    EXPECT_EQ(failures, 0);
    grid_.onBeforeCellEdit = nullptr;

    // The database gone: the failure is reported and the cell shows the stored value again.
    QString reported;
    grid_.onCellEditFailed = [&](int row, int column, const QString& error) {
        reported = QStringLiteral("%1,%2: ").arg(row).arg(column) + error;
    };
    database_.Close();
    EXPECT_FALSE(grid_.CommitCellText(1, 3, QStringLiteral("99")));
    EXPECT_TRUE(reported.startsWith("1,3: ")) << reported.toStdString();
    EXPECT_GT(reported.size(), 5);
    EXPECT_EQ(grid_.CellText(1, "sYe"), " 12,5 x");
}

// On screen: a double click opens the editor on a text cell, Enter stores what was typed; the check box
// sets a mark and no text.
TEST_F(BoundGrid, EditsOnScreen) {
    TestApp();
    grid_.SetEditMode(true);
    grid_.SetCheckBoxes(true);
    GridView view(grid_, nullptr);
    view.resize(700, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Bind();
    QTableView* table = view.Table();
    const QPoint cell = table->visualRect(view.Model()->index(1, 2)).center();  // row 2 (id 3), sYe
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "17.5");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid_.CellText(2, "sYe"), "17.5");
    db::Recordset record = database_.OpenRecordset("SELECT * FROM Daten WHERE id = 3");
    EXPECT_EQ(record.Field(u"sYe").toText(), "17.5");
    record.Close();

    const QModelIndex punkt = view.Model()->index(0, 0);
    view.Model()->setData(punkt, Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(grid_.RowChecked(1));
    EXPECT_EQ(grid_.CellText(1, "Punkt"), Point(10));

    // The hidden id column takes no editor.
    EXPECT_FALSE(view.Model()->flags(view.Model()->index(0, 4)) & Qt::ItemIsEditable);
    EXPECT_TRUE(view.Model()->flags(punkt) & Qt::ItemIsEditable);
}

TEST_F(BoundGrid, RefusesWhatItCannotRead) {
    // Names are the program's own: anything but a plain name is refused, never put into SQL.
    DbRowSource quoted(database_, "Daten; DROP TABLE Daten", "Punkt");
    EXPECT_FALSE(quoted.Ok());
    EXPECT_FALSE(DbRowSource(database_, "Daten", "Punkt DESC").Ok());
    EXPECT_TRUE(database_.TableExists("Daten"));

    auto missing = std::make_unique<DbRowSource>(database_, "Fehlt");
    EXPECT_FALSE(missing->Ok());
    EXPECT_EQ(missing->RowCount(), 0);
    std::vector<QStringList> rows;
    EXPECT_FALSE(missing->FetchRows(0, 10, rows));
    grid_.BindRowSource(std::move(missing));
    EXPECT_EQ(grid_.RowCount(), 0);
    EXPECT_EQ(grid_.ColumnCount(), 0);

    // A database file that is not there is not created by looking for it.
    const QString absent = dir_.filePath("fehlt.mdb");
    EXPECT_THROW(db::Database::Open(absent), Error);
    EXPECT_FALSE(QFile::exists(absent));
}

// Two million points: exact count, any window at once, and a view that scrolls to the end.
class MillionsOfPoints : public ::testing::Test {
  protected:
    static constexpr int kRows = 2'000'000;

    // Built once with SQLite directly (faster than single writes), then opened by the engine.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = dir_->filePath("tmp_dao_vermalto_gross.mdb");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &db), SQLITE_OK);
        const auto exec = [db](const char* sql) {
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        };
        exec("PRAGMA journal_mode=OFF");
        exec("PRAGMA synchronous=OFF");
        exec("CREATE TABLE Daten (Punkt TEXT, C TEXT, sYe TEXT, id INTEGER)");
        exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Daten VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
        for (int i = 0; i < kRows; ++i) {
            // Stored in a scrambled order, so the grid's order comes from sorting.
            const int number = static_cast<int>((static_cast<long long>(i) * 7919) % kRows) + 1;
            const QByteArray punkt = Point(number).toLatin1();
            const QByteArray east = QByteArray::number(3500000 + number) + ".0000";
            sqlite3_bind_text(insert, 1, punkt.constData(), static_cast<int>(punkt.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, "0", 1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, east.constData(), static_cast<int>(east.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 4, i + 1);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
        exec("CREATE INDEX Daten_Punkt ON Daten (Punkt)");
        sqlite3_close(db);
    }
    static void TearDownTestSuite() { dir_.reset(); }
    void TearDown() override { db::CloseAll(); }

    static std::unique_ptr<DbRowSource> Source() {
        return std::make_unique<DbRowSource>(db::Database::Open(path_), "Daten", "Punkt");
    }

    static inline std::unique_ptr<QTemporaryDir> dir_;
    static inline QString path_;
};

TEST_F(MillionsOfPoints, ExactCountAndWindowsAnywhere) {
    Grid grid("GridKooDb");
    grid.BindRowSource(Source());
    ASSERT_EQ(grid.RowCount(), kRows);
    EXPECT_EQ(grid.CellText(1, "Punkt"), Point(1));
    EXPECT_EQ(grid.CellText(kRows, "Punkt"), Point(kRows));
    EXPECT_EQ(grid.CellText(kRows, "sYe"), "5500000.0000");
    EXPECT_EQ(grid.CellText(1'234'567, "Punkt"), Point(1'234'567));
    EXPECT_EQ(grid.CellText(kRows + 1, "Punkt"), "");
}

TEST_F(MillionsOfPoints, SortedWithTheWaitCursorAndReadAnywhere) {
    ScriptedServices services;
    ServicesScope scope(services);
    Grid grid("GridKooDb");
    grid.BindRowSource(Source());
    grid.SetCurrentRow(1'000'000);
    ASSERT_TRUE(grid.SortByColumn(grid.ColumnIndex("sYe"), true));
    EXPECT_EQ(services.waitCursorHistory, (std::vector<bool>{true, false}));
    EXPECT_EQ(grid.CellText(1, "Punkt"), Point(kRows));
    EXPECT_EQ(grid.CellText(kRows, "Punkt"), Point(1));
    EXPECT_EQ(grid.CellText(765'434, "Punkt"), Point(1'234'567));
    EXPECT_EQ(grid.CurrentRow(), 1'000'001);
    EXPECT_EQ(grid.CellText(grid.CurrentRow(), "Punkt"), Point(1'000'000));
}

TEST_F(MillionsOfPoints, ViewScrollsToTheEnd) {
    TestApp();
    Grid grid("GridKooDb");
    GridView view(grid, nullptr);
    view.resize(900, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    grid.BindRowSource(Source());
    ASSERT_EQ(view.Model()->rowCount(), kRows);

    view.Table()->scrollToBottom();
    QCoreApplication::processEvents();
    const QModelIndex last = view.Table()->indexAt(QPoint(5, view.Table()->viewport()->height() - 5));
    ASSERT_TRUE(last.isValid());
    EXPECT_GT(last.row(), kRows - 50);
    EXPECT_EQ(view.Model()->data(view.Model()->index(kRows - 1, 0)).toString(), Point(kRows));

    grid.SetCurrentRow(1'000'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Table()->currentIndex().row(), 999'999);
    grid.Unbind();
    EXPECT_EQ(view.Model()->rowCount(), 0);
}

}  // namespace
}  // namespace vermalto
