#include "platform/db/database.h"

#include "platform/db/filelocks.h"
#include "platform/db/internal.h"

#include "base/codec.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <string>

namespace vermalto::db {

namespace detail {

// ---------------------------------------------------------------------------------------------------------
// Failures

namespace {

// The failure number of an engine result that SqliteError gives no number of its own.
constexpr int kEngineNumberBase = 10000;
// SqliteError's number for a file that is no database.
constexpr int kNotADatabase = 3343;

}  // namespace

Error SqliteError(sqlite3* handle, int code) {
    const int extended = handle ? sqlite3_extended_errcode(handle) : code;
    const QString text = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code));
    switch (extended) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            return Error::Engine(3022,
                                 QStringLiteral("Doppelter Wert in einem eindeutigen Index (%1).").arg(text));
        default:
            break;
    }
    switch (extended & 0xff) {
        case SQLITE_NOTADB:
            return Error::Engine(kNotADatabase,
                                 QStringLiteral("Nicht erkanntes Datenbankformat (%1).").arg(text));
        case SQLITE_READONLY:
            return Error::Engine(3027, QStringLiteral("Die Datenbank ist schreibgeschützt (%1).").arg(text));
        case SQLITE_FULL:
            return Error::Engine(3183, QStringLiteral("Nicht genügend Speicherplatz auf dem Datenträger."));
        default:
            break;
    }
    return Error::Engine(kEngineNumberBase + extended, QStringLiteral("Datenbankfehler: %1").arg(text));
}

Error ObjectInvalid() {
    return Error::Engine(3420, QStringLiteral("Objekt ungültig oder nicht mehr festgelegt."));
}

Error ObjectNotSet() {
    return Error::Engine(91, QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt."));
}

Error NotFound(const QString& name) {
    return Error::Engine(3265, QStringLiteral("Element '%1' in dieser Auflistung nicht gefunden.").arg(name));
}

Error TableNotFound(const QString& table) {
    return Error::Engine(3078,
                         QStringLiteral("Die Tabelle oder Abfrage '%1' wurde nicht gefunden.").arg(table));
}

Error Unsupported() {
    return Error::Engine(3251, QStringLiteral("Dieser Vorgang wird für diesen Objekttyp nicht unterstützt."));
}

Error ReadOnly() {
    return Error::Engine(3027, QStringLiteral("Die Datenbank oder das Objekt ist schreibgeschützt."));
}

Error NoEdit() {
    return Error::Engine(3020, QStringLiteral("Update oder CancelUpdate ohne AddNew oder Edit."));
}

Error RecordDeleted() {
    return Error::Engine(3167, QStringLiteral("Datensatz ist gelöscht."));
}

Error InvalidArgument(const QString& detail) {
    return Error::Engine(3001, QStringLiteral("Ungültiges Argument (%1).").arg(detail));
}

// ---------------------------------------------------------------------------------------------------------
// Names, types and values

QString QuoteName(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

namespace {

// Declared column types. They keep the engine's type affinity (TEXT for both text types, REAL for the
// floating-point types) and let the field type be read back.
const char* Declaration(FieldType type) {
    switch (type) {
        case FieldType::Long:
            return "INTEGER";
        case FieldType::Single:
            return "FLOAT";
        case FieldType::Double:
            return "DOUBLE";
        case FieldType::Date:
            return "DATETIME";
        case FieldType::Text:
            return "TEXT COLLATE NOCASE";
        case FieldType::Memo:
            return "LONGTEXT COLLATE NOCASE";
        case FieldType::Other:
            break;
    }
    return nullptr;
}

}  // namespace

FieldType FieldTypeOfDeclaration(const char* declared) {
    if (declared == nullptr) return FieldType::Other;
    const QByteArray type = QByteArray(declared).trimmed().toUpper();
    if (type == "INTEGER") return FieldType::Long;
    if (type == "FLOAT") return FieldType::Single;
    if (type == "DOUBLE") return FieldType::Double;
    if (type == "DATETIME") return FieldType::Date;
    if (type == "TEXT") return FieldType::Text;
    if (type == "LONGTEXT") return FieldType::Memo;
    return FieldType::Other;
}

void BindValue(sqlite3_stmt* statement, int parameter, const Value& value, std::string& scratch) {
    switch (value.kind()) {
        case Value::Kind::Null:
            sqlite3_bind_null(statement, parameter);
            return;
        case Value::Kind::Integer:
            sqlite3_bind_int64(statement, parameter, value.integer());
            return;
        case Value::Kind::Real:
            sqlite3_bind_double(statement, parameter, value.real());
            return;
        case Value::Kind::Text:
            break;
    }
    const std::size_t size = ToUtf8(value.text(), scratch);
    sqlite3_bind_text(statement, parameter, scratch.data(), static_cast<int>(size), SQLITE_STATIC);
}

Value ColumnValue(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return Value(static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return Value(sqlite3_column_double(statement, column));
        default:
            break;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return Value(FromUtf8Text(QByteArrayView(text, sqlite3_column_bytes(statement, column))));
}

namespace {

// FNV-1a over the name with ASCII letters folded, so that names differing only in case meet.
std::size_t FoldedHash(QStringView name) {
    std::size_t hash = 1469598103934665603ull;
    for (const QChar c : name) {
        char16_t unit = c.unicode();
        if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 32);
        hash = (hash ^ unit) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

void FieldLookup::Assign(std::vector<QString> names) {
    names_ = std::move(names);
    std::size_t size = 8;
    while (size < names_.size() * 2)
        size *= 2;
    slots_.assign(size, Slot{});
    for (std::size_t i = 0; i < names_.size(); ++i) {
        const std::size_t hash = FoldedHash(names_[i]);
        std::size_t slot = hash & (size - 1);
        while (slots_[slot].index >= 0)
            slot = (slot + 1) & (size - 1);
        slots_[slot] = Slot{hash, static_cast<int>(i)};
    }
}

namespace {

// The same UTF-16 units: the common case of a name written as defined, compared without a call into Qt.
bool SameUnits(QStringView a, QStringView b) {
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.size()) * sizeof(QChar)) == 0;
}

}  // namespace

int FieldLookup::Find(QStringView name, int& hint) const {
    const int count = Count();
    if (hint >= 0 && hint < count && SameUnits(names_[static_cast<size_t>(hint)], name)) return hint++;
    if (slots_.empty()) return -1;
    const std::size_t hash = FoldedHash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask; slots_[slot].index >= 0; slot = (slot + 1) & mask) {
        const Slot& entry = slots_[slot];
        if (entry.hash != hash) continue;
        const QString& candidate = names_[static_cast<size_t>(entry.index)];
        if (SameUnits(candidate, name) || QStringView(candidate).compare(name, Qt::CaseInsensitive) == 0) {
            hint = entry.index + 1;
            return entry.index;
        }
    }
    return -1;
}

const IndexInfo* TableInfo::FindIndex(const QString& index) const {
    for (const IndexInfo& info : indexes)
        if (info.name.compare(index, Qt::CaseInsensitive) == 0) return &info;
    return nullptr;
}

std::vector<int> FieldNumbers(const TableInfo& info, const QStringList& names) {
    std::vector<int> fields;
    int hint = 0;
    for (const QString& name : names) {
        const int field = info.lookup.Find(name, hint);
        if (field < 0) throw NotFound(name);
        fields.push_back(field);
    }
    return fields;
}

// ---------------------------------------------------------------------------------------------------------
// Connection

namespace {

// Appends per committed batch: large enough that single-record writes cost almost nothing. Appended records
// fill new pages, which need no journal; but every commit writes out the index pages the batch touched, and
// the next batch journals them again when it touches them: with point numbers in scattered order that is
// most of the index, so appends commit rarely. A rewrite of an existing record counts as many appends,
// because the batch's in-memory journal holds a copy of every page it touched: batches of 1024 rewrites keep
// that journal a few megabytes, reused instead of allocated anew.
constexpr int kBatchWrites = 1 << 20;
constexpr int kRewriteWeight = 1024;

// The user version of a database file whose commits are taken back from a journal on disk.
constexpr int kRollbackOnDiskMark = 1;

}  // namespace

Connection::Connection(sqlite3* handle, QString canonicalPath)
    : handle_(handle), canonicalPath_(std::move(canonicalPath)) {}

void Connection::UseRollback(Rollback rollback) {
    // No waiting for the disk either way: the files are temporary and need not outlive a crash of the
    // machine; the journal on disk is there for a write that fails, and its pages are written before the
    // database's. The journal's file is made once for the connection's life, its header cleared at each
    // commit, and deleted when the connection closes (a journal left by a failed commit stays): the
    // connection keeps its lock on the file between transactions, which no one else reads.
    if (rollback == Rollback::InMemory) {
        sqlite3_exec(handle_, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
        return;
    }
    // The engine answers with the mode in force, which stays as it was when it cannot change.
    QByteArray mode;
    const int code = sqlite3_exec(
        handle_, "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = DELETE",
        [](void* result, int, char** values, char**) {
            *static_cast<QByteArray*>(result) = values[0];
            return 0;
        },
        &mode, nullptr);
    ownsLock_ = true;
    if (code != SQLITE_OK) throw SqliteError(handle_, code);
    if (mode != "delete") throw InvalidArgument(QStringLiteral("Journal ") + QString::fromLatin1(mode));
}

Connection::~Connection() {
    Salvage();
    idle_.clear();
    // A pass or append still out keeps the engine's handle open until its statement goes; the file's lock
    // must not stay with it. Ending a read in the normal locking mode hands the lock back (and deletes the
    // journal, unless a failed commit left it to be rolled back).
    if (ownsLock_)
        sqlite3_exec(handle_, "PRAGMA locking_mode = NORMAL; SELECT count(*) FROM sqlite_master", nullptr,
                     nullptr, nullptr);
    sqlite3_close_v2(handle_);
}

Statement Connection::Acquire(const QString& sql) {
    auto it = idle_.find(sql);
    if (it != idle_.end() && !it->second.empty()) {
        Statement statement = std::move(it->second.back());
        it->second.pop_back();
        return statement;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int code = sqlite3_prepare_v3(handle_, utf8.constData(), static_cast<int>(utf8.size()),
                                        SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    Statement statement(raw);
    if (code != SQLITE_OK) throw SqliteError(handle_, code);
    if (!statement) throw InvalidArgument(QStringLiteral("keine Anweisung"));
    // One statement per call: a second one behind a ";" is refused, never run.
    if (!QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";")
        throw InvalidArgument(QStringLiteral("mehr als eine Anweisung"));
    return statement;
}

void Connection::Release(const QString& sql, Statement statement) {
    if (!statement) return;
    sqlite3_reset(statement.get());
    idle_[sql].push_back(std::move(statement));
}

void Connection::Run(const char* sql) {
    const int code = sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) throw SqliteError(handle_, code);
}

void Connection::BeginWrite() {
    if (sqlite3_get_autocommit(handle_)) Run("BEGIN");
}

void Connection::EndWrite(WriteKind kind) {
    ++generation_;
    ++writes_;
    pendingWrites_ += kind == WriteKind::Rewrite ? kRewriteWeight : 1;
    if (pendingWrites_ >= kBatchWrites) Commit();
}

void Connection::Commit() {
    pendingWrites_ = 0;
    ++generation_;
    if (!sqlite3_get_autocommit(handle_)) Run("COMMIT");
}

std::uint64_t Connection::ForeignCommits() {
    static const QString sql = QStringLiteral("PRAGMA data_version");
    Statement version = Acquire(sql);
    const int code = sqlite3_step(version.get());
    if (code != SQLITE_ROW) {
        const Error error = SqliteError(handle_, code);
        Release(sql, std::move(version));
        throw error;
    }
    const std::int64_t value = sqlite3_column_int64(version.get(), 0);
    Release(sql, std::move(version));
    if (value != dataVersion_) {
        dataVersion_ = value;
        ++foreignCommits_;
    }
    return foreignCommits_;
}

bool Connection::BeginRead() {
    if (!sqlite3_get_autocommit(handle_)) return false;
    Run("BEGIN");
    return true;
}

void Connection::EndRead() noexcept {
    if (pendingWrites_ == 0 && !sqlite3_get_autocommit(handle_))
        sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr);
}

void Connection::Salvage() noexcept {
    pendingWrites_ = 0;
    ++generation_;
    if (!sqlite3_get_autocommit(handle_)) sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, nullptr);
}

void RunWrite(Connection& connection, sqlite3_stmt* statement, Connection::WriteKind kind) {
    connection.BeginWrite();
    const int code = sqlite3_step(statement);
    if (code != SQLITE_DONE) {
        const Error error = SqliteError(connection.handle(), code);
        sqlite3_reset(statement);
        connection.Salvage();
        throw error;
    }
    sqlite3_reset(statement);
    connection.EndWrite(kind);
}

std::shared_ptr<const TableInfo> Connection::FindTable(const QString& table) {
    const QString key = table.toLower();
    auto it = tables_.find(key);
    if (it != tables_.end()) return it.value();
    auto info = LoadTable(table);
    if (info) tables_.insert(key, info);
    return info;
}

std::shared_ptr<const TableInfo> Connection::Table(const QString& table) {
    auto info = FindTable(table);
    if (!info) throw NotFound(table);
    return info;
}

void Connection::SchemaChanged() {
    tables_.clear();
    ++generation_;
    ++writes_;
}

namespace {

QString Utf8Column(sqlite3_stmt* statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// Runs a query of the engine's own catalogue and calls `row` for each result.
template <typename Row>
void Query(sqlite3* handle, const QString& sql, const std::vector<QString>& texts, Row row) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(handle, utf8.constData(), static_cast<int>(utf8.size()), &raw, nullptr);
    Statement statement(raw);
    if (code != SQLITE_OK) throw SqliteError(handle, code);
    std::vector<std::string> scratch(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        BindValue(raw, static_cast<int>(i + 1), Value(texts[i]), scratch[i]);
    while ((code = sqlite3_step(raw)) == SQLITE_ROW)
        row(raw);
    if (code != SQLITE_DONE) throw SqliteError(handle, code);
}

}  // namespace

std::shared_ptr<const TableInfo> Connection::LoadTable(const QString& table) {
    QString name;
    Query(handle_,
          QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
          {table}, [&](sqlite3_stmt* s) { name = Utf8Column(s, 0); });
    if (name.isEmpty()) return nullptr;

    auto info = std::make_shared<TableInfo>();
    info->name = name;
    std::vector<QString> names;
    Query(handle_, QStringLiteral("SELECT name, type FROM pragma_table_info(?1) ORDER BY cid"), {name},
          [&](sqlite3_stmt* s) {
              names.push_back(Utf8Column(s, 0));
              info->fields.push_back(FieldInfo{
                  names.back(),
                  FieldTypeOfDeclaration(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)))});
          });
    info->lookup.Assign(names);

    // Indexes of this program are named "<table>.<index>", primary ones "<table>.<index>.primary" (names
    // hold no "."). Other databases' indexes keep their own names.
    const QString prefix = name + QLatin1Char('.');
    const QString primarySuffix = QStringLiteral(".primary");
    Query(handle_,
          QStringLiteral("SELECT m.name, l.\"unique\", (SELECT i.name FROM pragma_index_info(m.name) AS i "
                         "WHERE i.seqno = 0) FROM sqlite_master AS m JOIN pragma_index_list(?1) AS l "
                         "ON l.name = m.name WHERE m.type = 'index' ORDER BY m.rowid"),
          {name}, [&](sqlite3_stmt* s) {
              IndexInfo index;
              index.sqlName = Utf8Column(s, 0);
              index.name = index.sqlName;
              if (index.sqlName.startsWith(prefix)) {
                  index.name = index.sqlName.mid(prefix.size());
                  index.primary = index.name.endsWith(primarySuffix);
                  if (index.primary) index.name.chop(primarySuffix.size());
              }
              index.unique = sqlite3_column_int(s, 1) != 0;
              int hint = 0;
              index.field = info->lookup.Find(Utf8Column(s, 2), hint);
              if (index.primary && index.field >= 0) info->required.push_back(index.field);
              info->indexes.push_back(index);
          });
    return info;
}

// ---------------------------------------------------------------------------------------------------------
// Registry of open databases and connections

namespace {

struct Registry {
    std::vector<std::weak_ptr<DatabaseState>> databases;  // in order of opening
    std::vector<std::weak_ptr<Connection>> connections;
};

// Never destroyed: handles kept in static variables may close after it would have been.
Registry& TheRegistry() {
    static auto* registry = new Registry;
    return *registry;
}

template <typename T>
void Prune(std::vector<std::weak_ptr<T>>& list) {
    std::erase_if(list, [](const std::weak_ptr<T>& p) { return p.expired(); });
}

std::shared_ptr<Connection> FindConnection(const QString& canonicalPath) {
    auto& connections = TheRegistry().connections;
    Prune(connections);
    for (const auto& weak : connections)
        if (auto connection = weak.lock(); connection && connection->canonicalPath() == canonicalPath)
            return connection;
    return nullptr;
}

Error FileNotFound(const QString& path) {
    return Error::Engine(3024, QStringLiteral("Die Datei '%1' wurde nicht gefunden.").arg(path));
}

Error NotADatabase(const QString& path) {
    return Error::Engine(kNotADatabase, QStringLiteral("Nicht erkanntes Datenbankformat '%1'.").arg(path));
}

bool HasDatabaseHeader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray header = file.read(16);
    return header.size() == 16 && std::memcmp(header.constData(), "SQLite format 3", 16) == 0;
}

std::shared_ptr<Connection> Connect(const QString& path, const QString& canonicalPath, int flags) {
    // No memory statistics: they cost a lock on every allocation. Takes effect only before the library's
    // first use in the process, and is harmless afterwards.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(configured);
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                     flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    if (code != SQLITE_OK) {
        const Error error = SqliteError(handle, code);
        sqlite3_close_v2(handle);
        throw error;
    }
    auto connection = std::make_shared<Connection>(handle, canonicalPath);
    // Temporary databases and caches: no waiting for the disk, a generous cache.
    sqlite3_exec(handle, "PRAGMA synchronous = OFF; PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    // Reading the catalogue proves that the file is a database. A journal left by a commit that failed is
    // rolled back here, before anything is read.
    int code2 = sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (code2 != SQLITE_OK) throw SqliteError(handle, code2);
    // The file says where its commits are taken back from.
    int version = 0;
    code2 = sqlite3_exec(
        handle, "PRAGMA user_version",
        [](void* result, int, char** values, char**) {
            *static_cast<int*>(result) = values[0] ? std::atoi(values[0]) : 0;
            return 0;
        },
        &version, nullptr);
    if (code2 != SQLITE_OK) throw SqliteError(handle, code2);
    connection->UseRollback(version == kRollbackOnDiskMark ? Rollback::OnDisk : Rollback::InMemory);
    TheRegistry().connections.push_back(connection);
    return connection;
}

Database Register(std::shared_ptr<Connection> connection, const QString& path);

}  // namespace

bool IsOpenInEngine(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && FindConnection(canonical) != nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Database and cursor states

DatabaseState::~DatabaseState() {
    Close();
}

void DatabaseState::Close() {
    if (!connection) return;
    const auto keepAlive = weak_from_this().lock();  // a closing cursor may drop the last other reference
    for (auto it = recordsets.rbegin(); it != recordsets.rend(); ++it)
        if (auto recordset = it->lock()) recordset->Close();
    recordsets.clear();
    connection->Salvage();
    connection.reset();
}

Connection& DatabaseState::Use() {
    if (!connection) throw ObjectInvalid();
    return *connection;
}

void DatabaseState::Track(const std::shared_ptr<RecordsetState>& recordset) {
    Prune(recordsets);
    recordsets.push_back(recordset);
}

void RecordsetState::Close() noexcept {
    if (!database_) return;
    ReleaseStatements();
    if (database_->connection) database_->connection->Salvage();
    database_.reset();
}

int RecordsetState::FieldNumber(QStringView name) {
    const int index = Fields().Find(name, hint_);
    if (index < 0) throw NotFound(name.toString());
    return index;
}

namespace {

Database Register(std::shared_ptr<Connection> connection, const QString& path) {
    auto state = std::make_shared<DatabaseState>();
    state->connection = std::move(connection);
    state->path = path;
    auto& databases = TheRegistry().databases;
    Prune(databases);
    databases.push_back(state);
    return Database(std::move(state));
}

}  // namespace

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------------------
// Database

Database Database::Create(const QString& path, Rollback rollback) {
    if (QFileInfo::exists(path))
        throw Error::Engine(3204, QStringLiteral("Die Datenbank '%1' ist bereits vorhanden.").arg(path));
    CreateHeldFile(path);
    try {
        // A journal of an earlier file of this name would be played back into the new one.
        DeleteJournalFiles(path);
        const QString canonical = QFileInfo(path).canonicalFilePath();
        auto connection = Connect(path, canonical, SQLITE_OPEN_READWRITE);
        // Large pages: a record of "Daten" fills a tenth of a default page; bulk appends write fewer pages.
        connection->Run("PRAGMA page_size = 16384");
        // Writing the header makes the new file a database at once, also while it has no table.
        connection->Run("PRAGMA application_id = 1447904340");
        if (rollback == Rollback::OnDisk) {
            connection->Run(("PRAGMA user_version = " + std::to_string(kRollbackOnDiskMark)).c_str());
            connection->UseRollback(Rollback::OnDisk);
        }
        return Register(std::move(connection), path);
    } catch (...) {
        try {
            DeleteDatabaseFile(path);
        } catch (const Error&) {
        }
        throw;
    }
}

Database Database::Open(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) throw FileNotFound(path);
    const QString canonical = info.canonicalFilePath();
    auto connection = FindConnection(canonical);
    if (!connection) {
        if (!HasDatabaseHeader(path)) throw NotADatabase(path);
        try {
            connection = Connect(path, canonical, SQLITE_OPEN_READWRITE);
        } catch (const Error& error) {
            if (error.number() == kNotADatabase) throw NotADatabase(path);
            throw;
        }
    }
    return Register(std::move(connection), path);
}

DatabaseState& Database::Use() const {
    if (!state_) throw ObjectNotSet();
    state_->Use();
    return *state_;
}

bool Database::IsOpen() const {
    return state_ && state_->connection;
}

void Database::Close() {
    if (state_) state_->Close();
}

QString Database::Path() const {
    return Use().path;
}

void Database::Flush() {
    Use().connection->Commit();
}

std::uint64_t Database::ChangeStamp() const {
    Connection& connection = *Use().connection;
    // Both counts only grow, so their sum changes whenever one of them does.
    return connection.writes() + connection.ForeignCommits();
}

QStringList Database::TableNames() const {
    QStringList names;
    Query(Use().connection->handle(),
          QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                         "ESCAPE '\\' ORDER BY rowid"),
          {}, [&](sqlite3_stmt* s) { names << Utf8Column(s, 0); });
    return names;
}

bool Database::TableExists(const QString& table) const {
    return Use().connection->FindTable(table) != nullptr;
}

std::vector<FieldInfo> Database::Fields(const QString& table) const {
    return Use().connection->Table(table)->fields;
}

QStringList Database::IndexNames(const QString& table) const {
    QStringList names;
    for (const IndexInfo& index : Use().connection->Table(table)->indexes)
        names << index.name;
    return names;
}

namespace {

// Names of tables, fields and indexes: not empty, and without "." (index names are qualified with it).
void CheckName(const QString& name) {
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('.')))
        throw Error::Engine(3125, QStringLiteral("'%1' ist kein zulässiger Name.").arg(name));
}

QString ColumnDefinition(const FieldDef& field) {
    CheckName(field.name);
    const char* declaration = Declaration(field.type);
    if (declaration == nullptr)
        throw Error::Engine(3259,
                            QStringLiteral("Ungültiger Felddatentyp für das Feld '%1'.").arg(field.name));
    return QuoteName(field.name) + QLatin1Char(' ') + QLatin1String(declaration);
}

// Runs a change of the table definitions outside any batch, so that it stands on its own.
void RunSchemaChange(Connection& connection, const QString& sql) {
    connection.Commit();
    const QByteArray utf8 = sql.toUtf8();
    try {
        connection.Run(utf8.constData());
    } catch (...) {
        connection.SchemaChanged();
        throw;
    }
    connection.SchemaChanged();
}

}  // namespace

void Database::CreateTable(const QString& table, const FieldDef& firstField) {
    Connection& connection = *Use().connection;
    CheckName(table);
    if (connection.FindTable(table))
        throw Error::Engine(3010, QStringLiteral("Die Tabelle '%1' ist bereits vorhanden.").arg(table));
    RunSchemaChange(
        connection,
        QStringLiteral("CREATE TABLE %1 (%2)").arg(QuoteName(table), ColumnDefinition(firstField)));
}

void Database::AddField(const QString& table, const FieldDef& field) {
    Connection& connection = *Use().connection;
    const auto info = connection.Table(table);
    int hint = 0;
    if (info->lookup.Find(field.name, hint) >= 0)
        throw Error::Engine(3191, QStringLiteral("Das Feld '%1' ist mehrfach definiert.").arg(field.name));
    RunSchemaChange(
        connection,
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(QuoteName(info->name), ColumnDefinition(field)));
}

void Database::CreateIndex(const QString& table, const IndexDef& index) {
    Connection& connection = *Use().connection;
    const auto info = connection.Table(table);
    CheckName(index.name);
    int hint = 0;
    const int field = info->lookup.Find(index.field, hint);
    if (field < 0) throw NotFound(index.field);
    if (info->FindIndex(index.name))
        throw Error::Engine(3284, QStringLiteral("Der Index '%1' ist bereits vorhanden.").arg(index.name));
    if (index.primary)
        for (const IndexInfo& other : info->indexes)
            if (other.primary)
                throw Error::Engine(3283, QStringLiteral("Ein Primärschlüssel ist bereits vorhanden."));

    const QString sqlName =
        info->name + QLatin1Char('.') + index.name + (index.primary ? QStringLiteral(".primary") : QString());
    const QString column = QuoteName(info->fields[static_cast<size_t>(field)].name);
    RunSchemaChange(connection,
                    QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                        .arg(index.unique || index.primary ? QStringLiteral("UNIQUE ") : QString(),
                             QuoteName(sqlName), QuoteName(info->name), column));
}

int Database::Execute(const QString& sql, const std::vector<Value>& parameters) {
    Connection& connection = *Use().connection;
    Statement statement = connection.Acquire(sql);
    sqlite3_stmt* raw = statement.get();
    std::vector<std::string> scratch(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i)
        BindValue(raw, static_cast<int>(i + 1), parameters[i], scratch[i]);
    const bool writes = !sqlite3_stmt_readonly(raw);
    if (writes) connection.BeginWrite();
    int code;
    while ((code = sqlite3_step(raw)) == SQLITE_ROW) {
    }
    if (code != SQLITE_DONE) {
        const Error error = SqliteError(connection.handle(), code);
        connection.Release(sql, std::move(statement));
        connection.Salvage();
        throw error;
    }
    const int changed = writes ? sqlite3_changes(connection.handle()) : 0;
    connection.Release(sql, std::move(statement));
    if (writes) {
        connection.EndWrite(Connection::WriteKind::Rewrite);
        connection.SchemaChanged();
    }
    return changed;
}

Recordset Database::OpenTable(const QString& table) {
    Use();
    auto recordset = MakeTableCursor(state_, table);
    state_->Track(recordset);
    return Recordset(std::move(recordset));
}

Recordset Database::OpenRecordset(const QString& sql, const std::vector<Value>& parameters) {
    Use();
    auto recordset = MakeQueryCursor(state_, sql, parameters);
    state_->Track(recordset);
    return Recordset(std::move(recordset));
}

std::vector<Recordset> Database::Recordsets() const {
    std::vector<Recordset> result;
    for (const auto& weak : Use().recordsets)
        if (auto recordset = weak.lock(); recordset && recordset->isOpen())
            result.push_back(Recordset(recordset));
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Engine-wide operations

bool IsFileFault(const Error& failure) {
    if (failure.kind() != ErrorKind::EngineError) return false;
    const int number = failure.number();
    if (number == kNotADatabase) return true;
    if (number < kEngineNumberBase) return false;
    switch ((number - kEngineNumberBase) & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_IOERR:
        case SQLITE_FORMAT:
            return true;
        default:
            return false;
    }
}

void CloseAll() {
    auto& databases = TheRegistry().databases;
    // Closing may release states and shrink the list: work on a copy.
    const auto snapshot = databases;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (auto state = it->lock()) state->Close();
    Prune(databases);
}

std::vector<Database> OpenDatabases() {
    std::vector<Database> result;
    for (const auto& weak : TheRegistry().databases)
        if (auto state = weak.lock(); state && state->connection) result.push_back(Database(state));
    return result;
}

void CompactDatabase(const QString& source, const QString& target) {
    const QFileInfo info(source);
    if (!info.exists() || info.isDir()) throw FileNotFound(source);
    if (IsOpenInEngine(source))
        throw Error::Engine(3045, QStringLiteral("Die Datei '%1' wird bereits verwendet.").arg(source));
    if (!HasDatabaseHeader(source)) throw NotADatabase(source);
    if (QFileInfo::exists(target))
        throw Error::Engine(3204, QStringLiteral("Die Datenbank '%1' ist bereits vorhanden.").arg(target));

    CreateHeldFile(target);
    sqlite3* handle = nullptr;
    try {
        int code =
            sqlite3_open_v2(QFile::encodeName(source).constData(), &handle,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
        if (code != SQLITE_OK) throw SqliteError(handle, code);
        sqlite3_stmt* raw = nullptr;
        code = sqlite3_prepare_v2(handle, "VACUUM INTO ?1", -1, &raw, nullptr);
        Statement statement(raw);
        if (code != SQLITE_OK) throw SqliteError(handle, code);
        const QByteArray name = QFile::encodeName(target);
        sqlite3_bind_text(raw, 1, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
        code = sqlite3_step(raw);
        if (code != SQLITE_DONE) throw SqliteError(handle, code);
        statement.reset();
        sqlite3_close_v2(handle);
    } catch (...) {
        sqlite3_close_v2(handle);
        try {
            DeleteDatabaseFile(target);
        } catch (const Error&) {
        }
        throw;
    }
}

}  // namespace vermalto::db
