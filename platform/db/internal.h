#pragma once
// Inner parts of the database engine, shared by its source files only.

#include "base/errors.h"
#include "platform/db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vermalto::db::detail {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Failures.
Error SqliteError(sqlite3* handle, int code);
Error ObjectInvalid();                      // a handle whose database or cursor was closed
Error ObjectNotSet();                       // an empty handle
Error NotFound(const QString& name);        // a table, field or index that does not exist
Error TableNotFound(const QString& table);  // a table opened, scanned or appended to that does not exist
Error Unsupported();                        // an operation this kind of cursor does not offer
Error ReadOnly();                           // a change through a read-only cursor
Error NoEdit();                             // Update or a field change without AddNew or Edit
Error RecordDeleted();
Error InvalidArgument(const QString& detail);
Error InvalidUseOfNull();  // a value read as text or number that holds none

QString QuoteName(const QString& name);
FieldType FieldTypeOfDeclaration(const char* declared);

// A text field: the engine stores its values as text (or blobs), never as numbers.
inline bool StoredAsText(FieldType type) {
    return type == FieldType::Text || type == FieldType::Memo;
}

// Binds a value to a statement parameter. Texts go through `scratch` (reused, so no allocation once it has
// grown), which must stay unchanged until the statement has run.
void BindValue(sqlite3_stmt* statement, int parameter, const Value& value, std::string& scratch);
// The value of a result column, read without converting the stored type.
Value ColumnValue(sqlite3_stmt* statement, int column);

// Whether a text reads as a number, and its value: blanks around it allowed, then an optional sign, digits
// with an optional "." and fraction, and an optional exponent ("E", "e", "D" or "d" with digits), as CDbl
// reads numbers; a number too large for a double reads as infinity, one too small as 0.
bool NumberOfText(std::string_view utf8, double& value);

// A result column as UTF-8 text, as Value::textOrEmpty gives it: a number as its plain number text, written
// into `number` (reused); no value as the empty text. `textOnly`: the column's field is a text field, whose
// values the engine never stores as numbers. Valid until the statement steps or `number` changes.
std::string_view ColumnUtf8(sqlite3_stmt* statement, int column, bool textOnly, std::string& number);

// Finds field names ignoring case; the hint makes reading or writing the fields in their order cheap.
class FieldLookup {
  public:
    void Assign(std::vector<QString> names);
    // The field number of the name, or -1.
    int Find(QStringView name, int& hint) const;
    int Count() const { return static_cast<int>(names_.size()); }
    const QString& Name(int index) const { return names_[static_cast<size_t>(index)]; }

  private:
    struct Slot {
        std::size_t hash = 0;
        int index = -1;  // -1: empty
    };
    std::vector<QString> names_;
    std::vector<Slot> slots_;  // open addressing over the names' case-folded hashes
};

struct IndexInfo {
    QString name;     // the index name within its table
    QString sqlName;  // the engine's name, qualified by the table
    int field = -1;   // field number of its first field
    bool unique = false;
    bool primary = false;
};

struct TableInfo {
    QString name;  // as defined
    std::vector<FieldInfo> fields;
    std::vector<IndexInfo> indexes;
    std::vector<int> required;  // fields of the primary index: a record without a value there is refused
    FieldLookup lookup;

    const IndexInfo* FindIndex(const QString& index) const;
};

// The field numbers of the names, looked up ignoring case; a name that is no field of the table fails.
std::vector<int> FieldNumbers(const TableInfo& info, const QStringList& names);

// One engine connection per database file, shared by every handle on it.
class Connection {
  public:
    Connection(sqlite3* handle, QString canonicalPath);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return handle_; }
    // Sets how commits are taken back, for this connection only (see Rollback).
    void UseRollback(Rollback rollback);
    const QString& canonicalPath() const { return canonicalPath_; }

    // Statements are kept for reuse: Acquire gives a prepared statement of that text, Release takes it back.
    Statement Acquire(const QString& sql);
    void Release(const QString& sql, Statement statement);
    // Runs a statement without results; fails with an engine error.
    void Run(const char* sql);

    // Writes are batched in transactions. Call BeginWrite before and EndWrite after each write statement;
    // after a failing write call Salvage, which commits what was written before.
    enum class WriteKind {
        Append,   // a new record: its pages lie behind the old end of the file and need no journal
        Rewrite,  // a change of existing records: every page it touches is journaled in memory
    };
    void BeginWrite();
    void EndWrite(WriteKind kind);
    void Commit();
    void Salvage() noexcept;
    // Changes with every write: values read from a statement before a write may no longer be valid.
    std::uint64_t generation() const { return generation_; }
    // Counts the writes and table changes through this connection, committed or not.
    std::uint64_t writes() const { return writes_; }
    // Counts the commits of other connections to the file seen so far; asks the file each time.
    std::uint64_t ForeignCommits();
    // One read transaction across many reads: BeginRead begins it (true) unless a transaction is open
    // already; EndRead ends it unless writes joined it, which then stay in the batch of writes.
    bool BeginRead();
    void EndRead() noexcept;

    // Table definitions, read once and kept until the schema changes.
    std::shared_ptr<const TableInfo> Table(const QString& table);
    std::shared_ptr<const TableInfo> FindTable(const QString& table);
    void SchemaChanged();

  private:
    std::shared_ptr<const TableInfo> LoadTable(const QString& table);

    sqlite3* handle_;
    QString canonicalPath_;
    struct NameHash {
        std::size_t operator()(const QString& text) const { return qHash(text); }
    };
    std::unordered_map<QString, std::vector<Statement>, NameHash> idle_;
    QHash<QString, std::shared_ptr<const TableInfo>> tables_;  // by lower-case name
    int pendingWrites_ = 0;
    bool ownsLock_ = false;  // keeps its lock on the file between transactions (Rollback::OnDisk)
    std::uint64_t generation_ = 0;
    std::uint64_t writes_ = 0;
    std::int64_t dataVersion_ = -1;
    std::uint64_t foreignCommits_ = 0;
};

// Steps a write statement inside the connection's batch, then resets it; a failure commits what was written
// before and throws the engine's error.
void RunWrite(Connection& connection, sqlite3_stmt* statement, Connection::WriteKind kind);

// Orders the row ids of a keyset of `table` (a quoted name) by `field`: values that read as numbers by
// value, before the other texts in a German numeric collation ignoring case and the blanks around them (no
// value reads as the empty text); descending reverses that order. Ties keep the order of the row ids. Row
// ids no longer in the table keep their order at the end.
void SortKeyset(Connection& connection, const QString& table, const QString& field,
                std::vector<std::int64_t>& rowids, bool descending);

class RecordsetState;

struct DatabaseState : std::enable_shared_from_this<DatabaseState> {
    std::shared_ptr<Connection> connection;  // null once closed
    QString path;
    std::vector<std::weak_ptr<RecordsetState>> recordsets;

    ~DatabaseState();
    void Close();
    Connection& Use();
    void Track(const std::shared_ptr<RecordsetState>& recordset);
};

// A statement borrowed from the connection for as long as a pass, a walk or an append lives.
struct HeldStatement {
    QString sql;
    Statement statement;

    void GiveBack(const std::shared_ptr<DatabaseState>& database) noexcept {
        if (!statement) return;
        if (database && database->connection) {
            try {
                database->connection->Release(sql, std::move(statement));
            } catch (...) {
            }
        }
        statement.reset();
    }
};

// A cursor. The base class answers every operation with "not offered"; the table and query cursors
// override what they offer.
class RecordsetState {
  public:
    explicit RecordsetState(std::shared_ptr<DatabaseState> database) : database_(std::move(database)) {}
    virtual ~RecordsetState() = default;

    bool isOpen() const { return database_ != nullptr; }
    void Close() noexcept;

    virtual void MoveFirst() = 0;
    virtual void MoveNext() = 0;
    virtual void MoveLast() = 0;
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual int RecordCount() = 0;
    virtual int AbsolutePosition() const { throw Unsupported(); }
    virtual void SetAbsolutePosition(int) { throw Unsupported(); }
    // All fields when `fields` is null.
    virtual std::vector<QStringList> ReadTexts(int, int, const std::vector<int>* /*fields*/) {
        throw Unsupported();
    }
    virtual void ReadUtf8(int, int, const std::vector<int>&, Utf8Rows&) { throw Unsupported(); }
    virtual std::int64_t RowIdAt(int) const { throw Unsupported(); }
    virtual void SortBy(int, bool) { throw Unsupported(); }

    virtual const FieldLookup& Fields() const = 0;
    virtual FieldType TypeOf(int field) const = 0;
    virtual Value Read(int field) = 0;
    int FieldNumber(QStringView name);

    virtual void AddNew() { throw ReadOnly(); }
    virtual void Edit() { throw ReadOnly(); }
    virtual void Write(int, Value&&) { throw ReadOnly(); }
    virtual void Update() { throw ReadOnly(); }
    virtual void CancelUpdate() {}
    virtual bool EditInProgress() const { return false; }
    virtual void Delete() { throw ReadOnly(); }
    virtual void SetIndex(const QString&) { throw Unsupported(); }
    virtual QString Index() const { return {}; }
    virtual bool Seek(QStringView, const Value&) { throw Unsupported(); }
    virtual bool NoMatch() const { return false; }

    // Table cursors only: what a declared walk of the cursor needs. The table, and the order of the cursor
    // as an ORDER BY clause over the table's columns and rowid.
    virtual std::shared_ptr<const TableInfo> Table() const { throw Unsupported(); }
    virtual QString OrderClause() const { throw Unsupported(); }
    // Makes the record of that rowid current, as a walk of the cursor reached it: a pending change is
    // dropped, reads fetch the record by its rowid, and the next move goes on after it.
    virtual void Follow(std::int64_t) { throw Unsupported(); }

    Connection& Engine() const { return connection(); }
    const std::shared_ptr<DatabaseState>& Database() const { return database_; }

  protected:
    Connection& connection() const { return *database_->connection; }
    // Gives the cursor's statements back to the connection.
    virtual void ReleaseStatements() noexcept = 0;

  private:
    std::shared_ptr<DatabaseState> database_;
    int hint_ = 0;
};

std::shared_ptr<RecordsetState> MakeTableCursor(std::shared_ptr<DatabaseState> database,
                                                const QString& table);
std::shared_ptr<RecordsetState> MakeQueryCursor(std::shared_ptr<DatabaseState> database, const QString& sql,
                                                const std::vector<Value>& parameters);

// True when the file at the path is open in this process's engine.
bool IsOpenInEngine(const QString& path);

}  // namespace vermalto::db::detail
