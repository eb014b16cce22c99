// The grid bound to a table of the program's database engine.

#include "platform/grid/dbrowsource.h"
#include "platform/grid/grid.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vermalto {
namespace {

class DbBoundGrid : public ::testing::Test {
  protected:
    // Each test gets a fresh database file in its own temporary folder, holding table Daten with
    // two rows; the padded Punkt values sort "10" before "20", so row 1 of the bound grid is the
    // row inserted second.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath("tmp_dao_vermalto_grid.mdb");
        database_ = db::Database::Create(path_);
        database_.CreateTable("Daten", {"Punkt", db::FieldType::Text});
        database_.AddField("Daten", {"sYe", db::FieldType::Text});
        database_.AddField("Daten", {"id", db::FieldType::Long});
        Insert("                  20", "0017", 1);
        Insert("                  10", "1.50", 2);
    }
    // Every open database is closed after each test, also one the test did not close itself.
    void TearDown() override { db::CloseAll(); }
    void Insert(const QString& punkt, const QString& east, int id) {
        database_.Execute("INSERT INTO Daten (Punkt, sYe, id) VALUES (?, ?, ?)", {punkt, east, id});
    }
    // Binds a row source over Daten ordered by Punkt; if the source reports a failure, the test
    // stops and shows the source's error text.
    void Bind() {
        auto source = std::make_unique<DbRowSource>(database_, "Daten", "Punkt");
        ASSERT_TRUE(source->Ok()) << source->ErrorText().toStdString();
        grid_.BindRowSource(std::move(source));
    }

    QTemporaryDir dir_;
    QString path_;
    db::Database database_;
    Grid grid_{"GridKooDb"};
};

// Changes made through SQL show only after RefreshGrid: the update of id 2 changes row 1, the
// padded "15" sorts between 10 and 20 as row 2, and deleting everything leaves zero rows.
TEST_F(DbBoundGrid, ShowsTheSortedQueryAndFollowsChanges) {
    Bind();
    ASSERT_EQ(grid_.RowCount(), 2);
    ASSERT_EQ(grid_.ColumnCount(), 3);
    EXPECT_EQ(grid_.ColumnAt(2).key, "sYe");
    EXPECT_EQ(grid_.CellText(1, "sYe"), "1.50");
    EXPECT_EQ(grid_.CellText(2, "id"), "1");

    database_.Execute("UPDATE Daten SET sYe = ? WHERE id = ?", {QStringLiteral("2.25"), 2});
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.CellText(1, "sYe"), "2.25");

    Insert("                  15", "", 3);
    grid_.RefreshGrid();
    ASSERT_EQ(grid_.RowCount(), 3);
    EXPECT_EQ(grid_.CellText(2, "Punkt"), "                  15");

    database_.Execute("DELETE FROM Daten");
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.RowCount(), 0);
}

// The grid lets go of its source before the database is closed, and the closed file can then be
// compacted into a second file.
TEST_F(DbBoundGrid, DetachedBeforeTheDatabaseIsClosedAndCompacted) {
    Bind();
    EXPECT_EQ(grid_.CellText(2, "Punkt"), "                  20");
    grid_.Unbind();
    database_.Close();
    const QString compacted = dir_.filePath("kompakt.mdb");
    db::CompactDatabase(path_, compacted);
    EXPECT_TRUE(QFile::exists(compacted));
}

// Closing the database while it is still bound makes cell reads return empty text and a refresh
// report zero rows.
TEST_F(DbBoundGrid, ADatabaseClosedUnderneathGivesAnEmptyGridNotACrash) {
    Bind();
    database_.Close();
    EXPECT_EQ(grid_.CellText(1, "Punkt"), "");
    grid_.RefreshGrid();
    EXPECT_EQ(grid_.RowCount(), 0);
}

TEST_F(DbBoundGrid, RefusesNamesThatAreNoPlainNames) {
    // A table name carrying a statement separator is rejected, and the surviving Daten table shows
    // that nothing was run; an unknown table also fails and reports zero rows.
    DbRowSource source(database_, "Daten; DROP TABLE Daten", "Punkt");
    EXPECT_FALSE(source.Ok());
    EXPECT_TRUE(database_.TableExists("Daten"));
    DbRowSource missing(database_, "Fehlt");
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.RowCount(), 0);
}

}  // namespace
}  // namespace vermalto
