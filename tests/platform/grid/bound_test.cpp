// The grid bound to a table of an SQLite database through SqliteRowSource.

#include "platform/grid/grid.h"
#include "platform/grid/gridview.h"
#include "platform/grid/sqliterowsource.h"
#include "tests/platform/ui/test_app.h"

#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace vermalto {
namespace {

class Db {
  public:
    explicit Db(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db_); }
    ~Db() { Close(); }
    int Close() {
        const int rc = db_ ? sqlite3_close(db_) : SQLITE_OK;
        if (rc == SQLITE_OK) db_ = nullptr;
        return rc;
    }
    sqlite3* get() const { return db_; }
    void Exec(const char* sql) {
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }

  private:
    sqlite3* db_ = nullptr;
};

QString Point(int number) {
    return QString::number(number).rightJustified(20, u' ');
}

class BoundGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("tmp_dao_vermalto_test.mdb");
        db_ = std::make_unique<Db>(path_);
        db_->Exec("CREATE TABLE Daten (Punkt TEXT, C TEXT, sYe TEXT, sYori TEXT, id INTEGER)");
        db_->Exec(
            "INSERT INTO Daten VALUES "
            "('                  30', 'a', '3500000.0000', '500000.0000', 1),"
            "('                  10', NULL, '1.5', '1.5', 2),"
            "('                  20', '', '0017', '0017', 3)");
    }
    void Bind(const QString& orderBy = QStringLiteral("Punkt")) {
        auto source = std::make_unique<SqliteRowSource>(db_->get(), "Daten", orderBy);
        ASSERT_TRUE(source->Ok()) << source->ErrorText().toStdString();
        grid_.BindRowSource(std::move(source));
    }
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<Db> db_;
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

    db_->Exec("UPDATE Daten SET sYe = '2.25' WHERE id = 2");
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.CellText(1, "sYe"), "2.25");

    db_->Exec("INSERT INTO Daten VALUES ('                  15', 'n', '', '', 4)");
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.RowCount(), 4);
    EXPECT_EQ(grid_.CellText(2, "Punkt"), Point(15));

    // A change committed by another connection shows too.
    {
        Db other(path_);
        other.Exec("UPDATE Daten SET C = 'fremd' WHERE id = 1");
    }
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.CellText(4, "C"), "fremd");

    db_->Exec("DELETE FROM Daten WHERE id >= 3");
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.RowCount(), 2);
    EXPECT_EQ(grid_.CurrentRow(), 2);  // kept inside the rows
    EXPECT_EQ(grid_.CellText(2, "Punkt"), Point(30));

    db_->Exec("DELETE FROM Daten");
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.RowCount(), 0);
    EXPECT_EQ(grid_.CurrentRow(), 0);
}

TEST_F(BoundGrid, KeepsNoStatementOpenAndLetsGoWhenUnbound) {
    Bind();
    EXPECT_EQ(grid_.CellText(2, "Punkt"), Point(20));
    // Between fetches nothing holds the database: it can be compacted in place.
    db_->Exec("VACUUM");
    grid_.ClearGrid(false);  // unbinds, keeps the columns
    EXPECT_FALSE(grid_.IsBound());
    EXPECT_EQ(grid_.ColumnCount(), 5);
    EXPECT_EQ(grid_.RowCount(), 0);
    EXPECT_EQ(db_->Close(), SQLITE_OK);  // no statement of the grid is left on the connection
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

TEST(SqliteRowSource, RefusesWhatItCannotRead) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("fehlt.mdb");
    auto source = SqliteRowSource::OpenFile(missing, "Daten");
    EXPECT_FALSE(source->Ok());
    EXPECT_FALSE(QFile::exists(missing));  // opening never creates a database

    const QString other = dir.filePath("andere.mdb");
    {
        Db db(other);
        db.Exec("CREATE TABLE X (a TEXT)");
    }
    source = SqliteRowSource::OpenFile(other, "Daten");
    EXPECT_FALSE(source->Ok());
    std::vector<QStringList> rows;
    EXPECT_FALSE(source->FetchRows(0, 10, rows));

    Grid grid("g");
    grid.BindRowSource(std::move(source));
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.ColumnCount(), 0);

    // A table name with a quote is taken as a name, not as SQL.
    source = SqliteRowSource::OpenFile(other, "X\"; DROP TABLE X; --");
    EXPECT_FALSE(source->Ok());
    source = SqliteRowSource::OpenFile(other, "X");
    EXPECT_TRUE(source->Ok());
}

// Two million points: exact count, any window at once, and a view that scrolls to the end.
class MillionsOfPoints : public ::testing::Test {
  protected:
    static constexpr int kRows = 2'000'000;

    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        path_ = dir_->filePath("tmp_dao_vermalto_gross.mdb");
        Db db(path_);
        db.Exec("PRAGMA journal_mode=OFF");
        db.Exec("PRAGMA synchronous=OFF");
        db.Exec("CREATE TABLE Daten (Punkt TEXT, C TEXT, sYe TEXT, id INTEGER)");
        db.Exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db.get(), "INSERT INTO Daten VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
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
        db.Exec("COMMIT");
        db.Exec("CREATE INDEX Daten_Punkt ON Daten (Punkt)");
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static QTemporaryDir* dir_;
    static QString path_;
};
QTemporaryDir* MillionsOfPoints::dir_ = nullptr;
QString MillionsOfPoints::path_;

TEST_F(MillionsOfPoints, ExactCountAndWindowsAnywhere) {
    Grid grid("GridKooDb");
    grid.BindRowSource(SqliteRowSource::OpenFile(path_, "Daten", "Punkt"));
    ASSERT_EQ(grid.RowCount(), kRows);
    EXPECT_EQ(grid.CellText(1, "Punkt"), Point(1));
    EXPECT_EQ(grid.CellText(kRows, "Punkt"), Point(kRows));
    EXPECT_EQ(grid.CellText(kRows, "sYe"), "5500000.0000");
    EXPECT_EQ(grid.CellText(1'234'567, "Punkt"), Point(1'234'567));
    EXPECT_EQ(grid.CellText(kRows + 1, "Punkt"), "");
}

TEST_F(MillionsOfPoints, ViewScrollsToTheEnd) {
    TestApp();
    Grid grid("GridKooDb");
    GridView view(grid, nullptr);
    view.resize(900, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    grid.BindRowSource(SqliteRowSource::OpenFile(path_, "Daten", "Punkt"));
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
