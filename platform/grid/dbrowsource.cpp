/*
 * Serves a grid's rows from one table by keeping a single engine cursor over "SELECT * FROM table
 * [ORDER BY field]", opened in Open. The fetch methods read windows of that cursor by 0-based row
 * and field and return false, with the message in error_, on any failure. Refresh compares the
 * database's change stamp and the table's row count and newest row id with what Open saw, and
 * reopens the cursor only when rows were added or removed. Writes go straight to the table by row
 * id. Detach releases cursor and database, after which ok_ is false and every read and write is
 * refused.
 */
#include "platform/grid/dbrowsource.h"

#include "base/errors.h"

#include <QRegularExpression>

namespace vermalto {

namespace {

// The pattern needs a letter or "_" first and then only letters, digits and "_": "Orders_2"
// passes, "2x", "a b" and "a;b" fail. These names are pasted into SQL text, so this check is what
// keeps them plain names.
bool PlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

}  // namespace

DbRowSource::DbRowSource(db::Database database, const QString& table, const QString& orderBy)
    : database_(std::move(database)), table_(table), orderBy_(orderBy) {
    // An empty order field is allowed. On refusal Open never runs, ok_ stays false and every fetch
    // returns false.
    if (!PlainName(table_) || (!orderBy_.isEmpty() && !PlainName(orderBy_))) {
        error_ = QStringLiteral("Ungültiger Tabellen- oder Feldname");
        return;
    }
    Open();
}

DbRowSource::~DbRowSource() {
    Detach();
}

// Reads field 0 of the result's current row and closes the cursor before returning, so no
// statement stays open between calls.
db::Value DbRowSource::Single(const QString& sql) {
    db::Recordset result = database_.OpenRecordset(sql);
    db::Value value = result.Field(0);
    result.Close();
    return value;
}

// An empty list passes.
bool DbRowSource::FieldsInRange(const std::vector<int>& fields) const {
    for (const int field : fields) {
        if (field < 0 || field >= names_.size()) return false;
    }
    return true;
}

// ok_ and count_ are cleared first so that a failure anywhere below leaves the source reading as
// empty. The stamp is taken before the query opens: a write landing in between shows in the rows
// and also makes the next stamp differ, which costs one extra reload but never misses a change.
void DbRowSource::Open() {
    ok_ = false;
    count_ = 0;
    try {
        QString sql = QStringLiteral("SELECT * FROM ") + table_;
        if (!orderBy_.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy_;
        stamp_ = database_.ChangeStamp();
        records_ = database_.OpenRecordset(sql);
        names_.clear();
        writable_.clear();
        for (int i = 0; i < records_.FieldCount(); ++i) {
            names_ << records_.FieldName(i);
            const db::FieldType type = records_.FieldTypeAt(i);
            // Only text and memo columns are writable; numbers, dates and foreign columns stay
            // read-only.
            writable_.push_back(type == db::FieldType::Text || type == db::FieldType::Memo);
        }
        count_ = records_.RecordCount();
        // The cursor holds every row of the table: its count is the table's.
        shape_ = {db::Value(std::int64_t{count_}),
                  Single(QStringLiteral("SELECT max(rowid) FROM ") + table_)};
        // Puts back the order of the last successful SortBy, so a reopen by Refresh keeps the
        // user's sort.
        if (sortField_ >= 0) records_.SortBy(sortField_, sortDescending_);
        ok_ = true;
    } catch (const Error& error) {
        error_ = error.description();
        if (records_.IsOpen()) records_.Close();
        count_ = 0;
    }
}

// `first` is 0-based; `rows` is emptied on every failure path.
bool DbRowSource::FetchRows(int first, int count, std::vector<QStringList>& rows) {
    rows.clear();
    if (!ok_ || first < 0 || count <= 0) return false;
    try {
        rows = records_.ReadTexts(first, count);
    } catch (const Error& error) {
        error_ = error.description();
        rows.clear();
        return false;
    }
    return true;
}

bool DbRowSource::FetchFields(int first, int count, const std::vector<int>& fields,
                              std::vector<QStringList>& rows) {
    rows.clear();
    if (!ok_ || first < 0 || count <= 0 || !FieldsInRange(fields)) return false;
    try {
        rows = records_.ReadTexts(first, count, fields);
    } catch (const Error& error) {
        error_ = error.description();
        rows.clear();
        return false;
    }
    return true;
}

// `rows` is reset to no rows with one field per requested column before any check, so a refusal or
// a failure leaves an empty window of the right width.
bool DbRowSource::FetchFieldBytes(int first, int count, const std::vector<int>& fields, db::Utf8Rows& rows) {
    rows.Reset(0, static_cast<int>(fields.size()));
    if (!ok_ || first < 0 || count <= 0 || !FieldsInRange(fields)) return false;
    try {
        records_.ReadUtf8(first, count, fields, rows);
    } catch (const Error& error) {
        error_ = error.description();
        rows.Reset(0, static_cast<int>(fields.size()));
        return false;
    }
    return true;
}

// Three cases. A closed database detaches the source. An unchanged stamp on an open cursor returns
// without reading anything. A changed stamp with equal count and newest id also returns, since
// in-place changes come through the cursor's reads. When ok_ is false, or a check query throws,
// the cursor is reopened.
void DbRowSource::Refresh() {
    if (!database_.IsOpen()) {
        Detach();
        return;
    }
    try {
        const std::uint64_t stamp = database_.ChangeStamp();
        if (ok_ && stamp == stamp_) return;
        stamp_ = stamp;
        // Two queries: together SQLite would scan the table instead of its smallest index.
        const Shape shape{Single(QStringLiteral("SELECT count(*) FROM ") + table_),
                          Single(QStringLiteral("SELECT max(rowid) FROM ") + table_)};
        if (ok_ && shape == shape_) return;
    } catch (const Error& error) {
        error_ = error.description();
    }
    if (records_.IsOpen()) records_.Close();
    Open();
}

// The sort is remembered only after the cursor accepted it, so a failed sort leaves the previous
// order in place for later reopens.
bool DbRowSource::SortBy(int field, bool descending) {
    if (!ok_ || field < 0 || field >= names_.size()) return false;
    try {
        records_.SortBy(field, descending);
    } catch (const Error& error) {
        error_ = error.description();
        return false;
    }
    sortField_ = field;
    sortDescending_ = descending;
    return true;
}

// Gives -1 for a row outside the cursor or when the lookup throws; callers treat -1 as no key.
std::int64_t DbRowSource::RowKey(int row) const {
    if (!ok_ || row < 0 || row >= count_) return -1;
    try {
        return records_.RowIdAt(row);
    } catch (const Error&) {
        return -1;
    }
}

bool DbRowSource::CanWrite(int field) const {
    return ok_ && field >= 0 && field < static_cast<int>(writable_.size()) &&
           writable_[static_cast<std::size_t>(field)];
}

// The field name is quoted with its double quotes doubled, the table name was already limited by
// PlainName, and the text and row id are bound as parameters. No changed row means the row id no
// longer exists, so nothing is flushed.
bool DbRowSource::WriteText(int row, int field, const QString& text, QString& error) {
    if (!CanWrite(field) || row < 0 || row >= count_) {
        error = QStringLiteral("Die Daten können nicht geändert werden.");
        return false;
    }
    try {
        QString name = names_[field];
        name.replace(u'"', QStringLiteral("\"\""));
        const int changed = database_.Execute(QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET \"") +
                                                  name + QStringLiteral("\" = ? WHERE rowid = ?"),
                                              {text, db::Value(records_.RowIdAt(row))});
        if (changed == 0) {
            error = QStringLiteral("Der Datensatz ist nicht mehr vorhanden.");
            return false;
        }
        database_.Flush();
    } catch (const Error& failure) {
        error = failure.description();
        return false;
    }
    return true;
}

// Emptying the cursor and database handles drops this source's hold on them. ok_ false then makes
// every fetch, sort and write return false.
void DbRowSource::Detach() {
    if (records_.IsOpen()) records_.Close();
    records_ = {};
    database_ = {};
    ok_ = false;
    count_ = 0;
}

}  // namespace vermalto
