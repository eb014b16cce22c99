#pragma once
// A bound grid's rows from a table of an open database of the program's database engine, through the
// engine's own query cursor: "SELECT * FROM <table> [ORDER BY <field>]" on the database's one connection, so
// the grid also sees writes that are not committed yet. The cursor keeps the order as row ids, so a window
// of rows anywhere in millions is read at once, in the query's order or in the order a sort gave it;
// nothing stays open between windows.

#include "platform/db/database.h"
#include "platform/grid/rowsource.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vermalto {

class DbRowSource : public GridRowSource {
  public:
    // Table and field are names of the program (letters, digits, "_"); anything else is refused (Ok() false).
    DbRowSource(db::Database database, const QString& table, const QString& orderBy = {});
    ~DbRowSource() override;
    DbRowSource(const DbRowSource&) = delete;
    DbRowSource& operator=(const DbRowSource&) = delete;

    bool Ok() const { return ok_; }
    const QString& ErrorText() const { return error_; }

    QStringList ColumnNames() const override { return names_; }
    int RowCount() const override { return count_; }
    bool FetchRows(int first, int count, std::vector<QStringList>& rows) override;
    // One statement of the chosen fields only.
    bool FetchFields(int first, int count, const std::vector<int>& fields,
                     std::vector<QStringList>& rows) override;
    bool FetchFieldBytes(int first, int count, const std::vector<int>& fields, db::Utf8Rows& rows) override;
    // Values changed in place show without a refresh; rows added or removed are taken up here. Nothing is
    // read when nothing was written since (ChangeStamp); the query is opened again only when the table's
    // count or newest row changed.
    void Refresh() override;
    // Numbers by value before texts, ties in the table's order (see db::Recordset::SortBy). The order is
    // kept when a refresh opens the query again.
    bool SortBy(int field, bool descending) override;
    // The record's row id.
    std::int64_t RowKey(int row) const override;
    // Text fields of the table; the record is found by its row id, and the change is committed at once.
    bool CanWrite(int field) const override;
    bool WriteText(int row, int field, const QString& text, QString& error) override;
    void Detach() override;

  private:
    // What tells rows added or removed: the number of rows and the newest row id.
    struct Shape {
        db::Value count;
        db::Value newest;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    void Open();
    db::Value Single(const QString& sql);
    // Every field number names a column of the table.
    bool FieldsInRange(const std::vector<int>& fields) const;

    db::Database database_;
    db::Recordset records_;
    QString table_;
    QString orderBy_;
    QStringList names_;
    std::vector<char> writable_;
    int count_ = 0;
    std::uint64_t stamp_ = 0;
    Shape shape_;
    bool ok_ = false;
    QString error_;
    int sortField_ = -1;
    bool sortDescending_ = false;
};

}  // namespace vermalto
