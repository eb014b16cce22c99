#pragma once
// A bound grid's rows from a table of an SQLite database: "SELECT * FROM <table> [ORDER BY <field>]".
// The order is taken once per refresh as a list of row ids (8 bytes a row), so any window of rows, also at
// the end of two million, is read by id at once instead of skipping an offset.

#include "platform/grid/rowsource.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vermalto {

class SqliteRowSource : public GridRowSource {
  public:
    // Reads through a connection that the caller keeps open at least until Detach (the grid detaches the
    // source when it is unbound or cleared). Table and field names are the program's own, never user input.
    SqliteRowSource(sqlite3* db, const QString& table, const QString& orderBy = {});
    // Opens a database file read-only (never creates one) with a connection of its own.
    static std::unique_ptr<SqliteRowSource> OpenFile(const QString& path, const QString& table,
                                                     const QString& orderBy = {});
    ~SqliteRowSource() override;
    SqliteRowSource(const SqliteRowSource&) = delete;
    SqliteRowSource& operator=(const SqliteRowSource&) = delete;

    // False when the table could not be read; ErrorText says why.
    bool Ok() const { return ok_; }
    const QString& ErrorText() const { return error_; }

    QStringList ColumnNames() const override { return names_; }
    int RowCount() const override { return static_cast<int>(rowids_.size()); }
    bool FetchRows(int first, int count, std::vector<QStringList>& rows) override;
    void Refresh() override;
    void Detach() override;

  private:
    SqliteRowSource(sqlite3* db, bool ownsDb, const QString& table, const QString& orderBy);
    bool Prepare();
    bool TakeSnapshot();
    std::int64_t ChangeStamp();
    void Fail(const QString& what);

    sqlite3* db_;
    bool ownsDb_;
    QString table_;
    QString orderBy_;
    bool ok_ = false;
    QString error_;
    QStringList names_;
    sqlite3_stmt* fetch_ = nullptr;
    std::vector<std::int64_t> rowids_;
    std::int64_t totalChanges_ = -1;
    std::int64_t dataVersion_ = -1;
};

}  // namespace vermalto
