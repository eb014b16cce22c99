#include "platform/grid/sqliterowsource.h"

#include <sqlite3.h>

#include <unordered_map>

namespace vermalto {

namespace {

// Rows per fetch statement. The statement always has this many placeholders; the unused ones are
// bound to NULL.
constexpr int kFetchChunk = 128;

// An identifier in double quotes, inner quotes doubled.
QString Quoted(const QString& name) {
    // A name a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

class Statement {
  public:
    // Prepares on construction and finalizes on destruction. ok() is false when preparation failed
    // or when the text held no statement and stmt_ stayed null.
    Statement(sqlite3* db, const QString& sql) {
        const QByteArray utf8 = sql.toUtf8();
        rc_ = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_ERROR;
};

// SQL NULL gives a null pointer and reads as an empty QString. The byte count is taken after the
// text, so it counts the UTF-8 form.
QString ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

}  // namespace

SqliteRowSource::SqliteRowSource(sqlite3* db, const QString& table, const QString& orderBy)
    : SqliteRowSource(db, false, table, orderBy) {}

SqliteRowSource::SqliteRowSource(sqlite3* db, bool ownsDb, const QString& table, const QString& orderBy)
    : db_(db), ownsDb_(ownsDb), table_(table), orderBy_(orderBy) {
    if (!db_) {
        error_ = QStringLiteral("Keine Datenbank geöffnet.");
        return;
    }
    // ok_ becomes true only when both the statement and the snapshot succeed.
    ok_ = Prepare() && TakeSnapshot();
}

std::unique_ptr<SqliteRowSource> SqliteRowSource::OpenFile(const QString& path, const QString& table,
                                                           const QString& orderBy) {
    sqlite3* db = nullptr;
    // The file is opened read-only. On failure SQLite may still hand out a handle that carries the
    // message and must be closed; a null handle means allocation failed.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        // A failed open still yields a source, one without a database, carrying the error text.
        auto failed = std::unique_ptr<SqliteRowSource>(new SqliteRowSource(nullptr, false, table, orderBy));
        failed->error_ = message;
        return failed;
    }
    return std::unique_ptr<SqliteRowSource>(new SqliteRowSource(db, true, table, orderBy));
}

SqliteRowSource::~SqliteRowSource() {
    Detach();
}

void SqliteRowSource::Fail(const QString& what) {
    // The SQLite message is appended only when a database is open.
    error_ = what + QStringLiteral(": ") + (db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString());
    ok_ = false;
}

bool SqliteRowSource::Prepare() {
    // LIMIT 0 reads no rows, but the prepared statement still reports the table's column names.
    Statement names(db_, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Quoted(table_)));
    if (!names.ok()) {
        Fail(QStringLiteral("Tabelle %1 nicht lesbar").arg(table_));
        return false;
    }
    names_.clear();
    for (int i = 0; i < sqlite3_column_count(names.get()); ++i) {
        names_ << QString::fromUtf8(sqlite3_column_name(names.get(), i));
    }
    // One statement reads a chunk of rows by their ids, so a window costs one lock, not one per row.
    QString placeholders;
    for (int i = 0; i < kFetchChunk; ++i)
        placeholders += i ? QStringLiteral(",?") : QStringLiteral("?");
    const QByteArray sql = QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid IN (%2)")
                               .arg(Quoted(table_), placeholders)
                               .toUtf8();
    // SQLITE_PREPARE_PERSISTENT: prepared once and reused for every chunk until Detach.
    if (sqlite3_prepare_v3(db_, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &fetch_, nullptr) != SQLITE_OK) {
        Fail(QStringLiteral("Tabelle %1 nicht lesbar").arg(table_));
        return false;
    }
    return true;
}

std::int64_t SqliteRowSource::ChangeStamp() {
    // Our own connection's writes show in total_changes, other connections' commits in data_version.
    std::int64_t version = 0;
    Statement pragma(db_, QStringLiteral("PRAGMA data_version"));
    if (pragma.ok() && sqlite3_step(pragma.get()) == SQLITE_ROW)
        version = sqlite3_column_int64(pragma.get(), 0);
    dataVersion_ = version;
    return sqlite3_total_changes64(db_);
}

bool SqliteRowSource::TakeSnapshot() {
    totalChanges_ = ChangeStamp();
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(Quoted(table_));
    // rowid breaks ties, so rows with equal sort values keep one fixed order from one snapshot to
    // the next.
    if (!orderBy_.isEmpty()) sql += QStringLiteral(" ORDER BY %1, rowid").arg(Quoted(orderBy_));
    Statement ids(db_, sql);
    if (!ids.ok()) {
        Fail(QStringLiteral("Abfrage von %1 fehlgeschlagen").arg(table_));
        rowids_.clear();
        return false;
    }
    std::vector<std::int64_t> rowids;
    // Reserves the previous snapshot's size as a guess of the new one.
    rowids.reserve(rowids_.size());
    int rc;
    while ((rc = sqlite3_step(ids.get())) == SQLITE_ROW)
        rowids.push_back(sqlite3_column_int64(ids.get(), 0));
    // Any end of stepping other than DONE is an error, and the rowid list is then emptied.
    if (rc != SQLITE_DONE) {
        Fail(QStringLiteral("Abfrage von %1 fehlgeschlagen").arg(table_));
        rowids_.clear();
        return false;
    }
    rowids_ = std::move(rowids);
    return true;
}

bool SqliteRowSource::FetchRows(int first, int count, std::vector<QStringList>& rows) {
    rows.clear();
    if (!db_ || !fetch_ || first < 0 || count <= 0) return false;
    // The window is clipped to the snapshot, computed in 64 bits so that first + count cannot
    // overflow. For example, first 90 and count 50 on 100 rows give end 100 and 10 rows; a first
    // past the end gives none.
    const int end = static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(first) + count,
                                                            static_cast<std::int64_t>(rowids_.size())));
    const int columns = static_cast<int>(names_.size());
    // A row deleted since the snapshot shows empty until the next refresh.
    rows.assign(static_cast<std::size_t>(std::max(0, end - first)), QStringList());
    std::vector<char> found(rows.size(), 0);
    for (int chunk = first; chunk < end; chunk += kFetchChunk) {
        const int chunkEnd = std::min(end, chunk + kFetchChunk);
        // Where each row id of the chunk goes in the window.
        std::unordered_map<std::int64_t, int> positions;
        positions.reserve(static_cast<std::size_t>(chunkEnd - chunk));
        for (int i = chunk; i < chunkEnd; ++i) {
            const std::int64_t rowid = rowids_[static_cast<std::size_t>(i)];
            // Maps each rowid to its slot in the window and binds it to parameter i - chunk + 1.
            // With first 0, the rowid at index 130 lands in slot 130 and binds parameter 3 of the
            // second chunk.
            positions.emplace(rowid, i - first);
            sqlite3_bind_int64(fetch_, i - chunk + 1, rowid);
        }
        // The unused placeholders of a short last chunk get NULL, which matches no rowid.
        for (int p = chunkEnd - chunk; p < kFetchChunk; ++p)
            sqlite3_bind_null(fetch_, p + 1);
        int rc;
        while ((rc = sqlite3_step(fetch_)) == SQLITE_ROW) {
            const auto place = positions.find(sqlite3_column_int64(fetch_, 0));
            // A row whose rowid was not asked for is skipped.
            if (place == positions.end()) continue;
            QStringList& cells = rows[static_cast<std::size_t>(place->second)];
            cells.reserve(columns);
            for (int c = 0; c < columns; ++c)
                cells << ColumnText(fetch_, c + 1);
            found[static_cast<std::size_t>(place->second)] = 1;
        }
        sqlite3_reset(fetch_);  // no statement stays open: the owner may write, commit or compact
        if (rc != SQLITE_DONE) {
            Fail(QStringLiteral("Lesen von %1 fehlgeschlagen").arg(table_));
            rows.clear();
            return false;
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A slot with no row found is filled with one empty text per column, so every row has the
        // same width.
        if (!found[i]) {
            for (int c = 0; c < columns; ++c)
                rows[i] << QString();
        }
    }
    return true;
}

void SqliteRowSource::Refresh() {
    if (!db_) return;
    const std::int64_t previousVersion = dataVersion_;
    const std::int64_t changes = ChangeStamp();
    // If nothing changed and the last snapshot succeeded, the rowid list stays as it is.
    if (changes == totalChanges_ && dataVersion_ == previousVersion && ok_) return;
    // After a failed Prepare, fetch_ may be null; it is prepared again before the snapshot.
    if (!fetch_ && !Prepare()) return;
    ok_ = TakeSnapshot();
}

void SqliteRowSource::Detach() {
    if (fetch_) {
        // Finalized before the close, since sqlite3_close refuses a connection that still has
        // statements open.
        sqlite3_finalize(fetch_);
        fetch_ = nullptr;
    }
    // A database passed in by the caller is left open; only one opened by OpenFile is closed.
    if (db_ && ownsDb_) sqlite3_close(db_);
    db_ = nullptr;
    rowids_.clear();
    // shrink_to_fit gives back the memory of the rowid list, not just its contents.
    rowids_.shrink_to_fit();
}

}  // namespace vermalto
