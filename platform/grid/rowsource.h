#pragma once
// What a bound grid reads: a query result addressed by row number, fetched in windows of rows on demand, so
// the grid never holds more than a few thousand rows of a table of millions.

#include <QString>
#include <QStringList>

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
    // Takes up changes of the underlying data: new values, and rows added or removed.
    virtual void Refresh() = 0;
    // Lets go of everything that ties the source to its database (statements, connection); afterwards
    // RowCount is 0 and FetchRows fails. Called by the grid when it is unbound, and by a database owner
    // before it closes or compacts the file.
    virtual void Detach() = 0;
};

}  // namespace vermalto
