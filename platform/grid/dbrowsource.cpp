#include "platform/grid/dbrowsource.h"

#include "foundation/errors.h"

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

QString DbRowSource::Fingerprint() {
    // Two queries: together SQLite would scan the table instead of its smallest index.
    const auto single = [this](const QString& sql) {
        db::Recordset result = database_.OpenRecordset(sql);
        const QString text = result.Field(0).textOrEmpty();
        result.Close();
        return text;
    };
    return single(QStringLiteral("SELECT count(*) FROM ") + table_) + u'/' +
           single(QStringLiteral("SELECT max(rowid) FROM ") + table_);
}

void DbRowSource::Open() {
    ok_ = false;
    count_ = 0;
    try {
        QString sql = QStringLiteral("SELECT * FROM ") + table_;
        if (!orderBy_.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy_;
        fingerprint_ = Fingerprint();
        records_ = database_.OpenRecordset(sql);
        names_.clear();
        for (int i = 0; i < records_.FieldCount(); ++i)
            names_ << records_.FieldName(i);
        count_ = records_.RecordCount();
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
    const int end = std::min(first + count, count_);
    const int fields = static_cast<int>(names_.size());
    try {
        for (int i = first; i < end; ++i) {
            records_.SetAbsolutePosition(i);
            QStringList cells;
            cells.reserve(fields);
            try {
                for (int f = 0; f < fields; ++f)
                    cells << records_.Field(f).textOrEmpty();
            } catch (const Error& error) {
                if (error.kind() != ErrorKind::NoCurrentRecord && error.kind() != ErrorKind::EngineError)
                    throw;
                // A record deleted since the query was opened shows empty until the next refresh.
                cells.clear();
                for (int f = 0; f < fields; ++f)
                    cells << QString();
            }
            rows.push_back(std::move(cells));
        }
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
        if (ok_ && Fingerprint() == fingerprint_) return;
    } catch (const Error& error) {
        error_ = error.description();
    }
    if (records_.IsOpen()) records_.Close();
    Open();
}

void DbRowSource::Detach() {
    if (records_.IsOpen()) records_.Close();
    records_ = {};
    database_ = {};
    ok_ = false;
    count_ = 0;
}

}  // namespace vermalto
