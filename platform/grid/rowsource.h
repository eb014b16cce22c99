#pragma once
// What a bound grid reads: a query result addressed by row number, fetched in windows of rows on demand, so
// the grid never holds more than a few thousand rows of a table of millions.

#include "platform/db/utf8rows.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace vermalto {

class GridRowSource {
  public:
    virtual ~GridRowSource() = default;

    // The field names of the query, in field order; a bound grid makes one column per field.
    virtual QStringList ColumnNames() const = 0;
    // The exact number of rows as of the last Refresh (or construction).
    virtual int RowCount() const = 0;
    // Rows [first, first + count) (0-based) as texts in field order; a missing value reads as the empty
    // text. Fewer rows come back at the end of the result. False when the source failed (detached, database
    // gone); the rows then hold nothing.
    virtual bool FetchRows(int first, int count, std::vector<QStringList>& rows) = 0;
    // The same with only the chosen fields (0-based, in the order given). The rows, their order and their
    // texts are those FetchRows gives.
    virtual bool FetchFields(int first, int count, const std::vector<int>& fields,
                             std::vector<QStringList>& rows) {
        std::vector<QStringList> all;
        rows.clear();
        if (!FetchRows(first, count, all)) return false;
        rows.reserve(all.size());
        for (const QStringList& row : all) {
            QStringList cells;
            cells.reserve(static_cast<qsizetype>(fields.size()));
            for (const int field : fields)
                cells << row.value(field);
            rows.push_back(std::move(cells));
        }
        return true;
    }
    // The same chosen fields as UTF-8 bytes, one row of `rows` per row read: FromUtf8Text of a cell is the
    // text FetchFields gives.
    virtual bool FetchFieldBytes(int first, int count, const std::vector<int>& fields, db::Utf8Rows& rows) {
        std::vector<QStringList> texts;
        rows.Reset(0, static_cast<int>(fields.size()));
        if (!FetchFields(first, count, fields, texts)) return false;
        rows.Assign(texts, static_cast<int>(fields.size()));
        return true;
    }
    // Takes up changes of the underlying data: new values, and rows added or removed. An order set by
    // SortBy stays.
    virtual void Refresh() = 0;
    // Orders the rows anew by a field; false when the source cannot, and the order stays as it was.
    virtual bool SortBy(int /*field*/, bool /*descending*/) { return false; }
    // Whether WriteText takes the field.
    virtual bool CanWrite(int /*field*/) const { return false; }
    // Writes a text into a field of the record of a row (0-based), exactly as given. False when it cannot be
    // stored; `error` then says why.
    virtual bool WriteText(int /*row*/, int /*field*/, const QString& /*text*/, QString& error) {
        error = QStringLiteral("Die Daten können nicht geändert werden.");
        return false;
    }
    // What names the record of a row (0-based) whatever the order of the rows; -1 outside the rows.
    virtual std::int64_t RowKey(int row) const { return row < 0 || row >= RowCount() ? -1 : row; }
    // Lets go of everything that ties the source to its database (statements, connection); afterwards
    // RowCount is 0 and FetchRows fails. Called by the grid when it is unbound, and by a database owner
    // before it closes or compacts the file.
    virtual void Detach() = 0;
};

}  // namespace vermalto
