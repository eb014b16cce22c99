#include "platform/grid/dbrowsource.h"

#include "base/errors.h"

#include <QRegularExpression>

namespace vermalto {

namespace {

bool PlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

}  // namespace

DbRowSource::DbRowSource(db::Database database, const QString& table, const QString& orderBy)
    : database_(std::move(database)), table_(table), orderBy_(orderBy) {
    if (!PlainName(table_) || (!orderBy_.isEmpty() && !PlainName(orderBy_))) {
        error_ = QStringLiteral("Ungültiger Tabellen- oder Feldname");
        return;
    }
    Open();
}

DbRowSource::~DbRowSource() {
    Detach();
}

db::Value DbRowSource::Single(const QString& sql) {
    db::Recordset result = database_.OpenRecordset(sql);
    db::Value value = result.Field(0);
    result.Close();
    return value;
}

void DbRowSource::Open() {
    ok_ = false;
    count_ = 0;
    try {
        QString sql = QStringLiteral("SELECT * FROM ") + table_;
        if (!orderBy_.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy_;
        stamp_ = database_.ChangeStamp();
        records_ = database_.OpenRecordset(sql);
        names_.clear();
        for (int i = 0; i < records_.FieldCount(); ++i)
            names_ << records_.FieldName(i);
        count_ = records_.RecordCount();
        // The cursor holds every row of the table: its count is the table's.
        shape_ = {db::Value(std::int64_t{count_}),
                  Single(QStringLiteral("SELECT max(rowid) FROM ") + table_)};
        if (sortField_ >= 0) records_.SortBy(sortField_, sortDescending_);
        ok_ = true;
    } catch (const Error& error) {
        error_ = error.description();
        if (records_.IsOpen()) records_.Close();
        count_ = 0;
    }
}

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

std::int64_t DbRowSource::RowKey(int row) const {
    if (!ok_ || row < 0 || row >= count_) return -1;
    try {
        return records_.RowIdAt(row);
    } catch (const Error&) {
        return -1;
    }
}

void DbRowSource::Detach() {
    if (records_.IsOpen()) records_.Close();
    records_ = {};
    database_ = {};
    ok_ = false;
    count_ = 0;
}

}  // namespace vermalto
