#pragma once
// The single-user database engine of the program, over SQLite: databases, table definitions, fields,
// indexes, table cursors with seek, query cursors, simple SQL and compaction.
//
// Handles. `Database` and `Recordset` are handles that share the object they name: copies name the same
// database or cursor. A default-constructed handle names nothing. Every handle on one database file shares
// one engine connection. Closing a database closes its cursors; using a handle whose database or cursor was
// closed fails with an engine error ("Objekt ungültig oder nicht mehr festgelegt"), never with a crash. The
// last handle that goes away closes what it names.
//
// Files. Opening never creates a file: a missing file or one that is not a database is an engine error.
// Paths are used exactly as given. Every file the engine creates is held (filelocks.h) for as long as it
// lives, and readable by its owner only. The program's databases are temporary files and caches that need
// no durability across a crash of the machine: writes go to the file without waiting for the disk and are
// committed in batches; the batch is committed whenever a cursor or database is closed, before a failure is
// reported, and by Flush(). What was written stays written. A write that fails takes back what it began
// (see Rollback): with the batch it belongs to when the failure reaches the commit. Only Flush() and the
// writes report a failed commit; the commit on closing reports nothing, so an operation flushes before it
// counts as done.
//
// Tables. The order of the fields is the field number. Text fields keep their text exactly ("1.50",
// "0017"); a field nothing has written holds null, which differs from the empty text. Texts compare and sort
// ignoring the case of ASCII letters, as the program's sort order for Windows-1252 does. Index names belong
// to their table; two tables may have indexes of the same name.
//
// Failures are vermalto::Error: NoCurrentRecord for a cursor without a current record, TypeMismatch and
// Overflow for values a field cannot take, EngineError for everything else. All of it runs on one thread.

#include "base/errors.h"
#include "platform/db/utf8rows.h"
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUtf8StringView>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vermalto::db {

namespace detail {
struct DatabaseState;
class RecordsetState;
struct TableScanState;
class TableWalkState;
class TableAppendState;
}  // namespace detail

class Recordset;
class TableAppend;
class TableScan;
class TableWalk;

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
};

struct IndexDef {
    QString name;          // the index name, unique within its table
    QString field;         // the one field of the index
    bool primary = false;  // primary: unique, and a record without a value in the field cannot be saved
    bool unique = false;
};

struct FieldInfo {
    QString name;
    FieldType type = FieldType::Other;
};

// Where a database keeps what it needs to take back a commit whose page writes fail part-way, as on a full
// disk or a medium error.
enum class Rollback {
    // In memory: the fastest writes, but such a commit may leave the file damaged. For caches and work files,
    // which are built again when damaged.
    InMemory,
    // In a journal file beside the database ("<file>-journal", with the database file's permissions): after
    // a failed write the file is exactly as it was before the failed commit, at once or, while writing still
    // fails, as soon as it works again (at the latest when the file is next opened). For files that hold the
    // user's work. While the engine has such a file open, no other connection can read or write it.
    OnDisk,
};

class Database {
  public:
    Database() = default;

    // Creates a new database file (the file must not exist) and opens it. The file keeps `rollback`: every
    // later opening of it, and a compacted copy, uses the same.
    static Database Create(const QString& path, Rollback rollback = Rollback::InMemory);
    // Opens an existing database file for reading and writing (reading only when the file is write
    // protected). Shares the connection of handles already open on the same file.
    static Database Open(const QString& path);

    bool IsOpen() const;
    // Closes the database and its cursors. Closing a closed or empty handle does nothing.
    void Close();
    QString Path() const;
    // Commits the pending batch of writes of this database's connection. A commit that fails (a full disk)
    // throws the engine's error, and its batch is taken back.
    void Flush();
    // A count that changes whenever the data may have changed since it was last taken: a write or a change
    // of the tables through this engine (committed or not), or a commit of another connection to the file.
    // Cheap enough to ask on every redraw.
    std::uint64_t ChangeStamp() const;

    // Table definitions.
    QStringList TableNames() const;  // the tables in order of creation; the engine's own tables not included
    bool TableExists(const QString& table) const;
    std::vector<FieldInfo> Fields(const QString& table) const;
    QStringList IndexNames(const QString& table) const;
    void CreateTable(const QString& table, const FieldDef& firstField);
    void AddField(const QString& table, const FieldDef& field);
    void CreateIndex(const QString& table, const IndexDef& index);

    // Runs one statement; values for its "?" placeholders are bound in order, never put into the text.
    // Returns the number of records changed.
    int Execute(const QString& sql, const std::vector<Value>& parameters = {});

    // A cursor on a table: direct table access in the order the records were added, or in index order.
    Recordset OpenTable(const QString& table);
    // A read-only cursor on a query. "SELECT * FROM <table> [WHERE ...] [ORDER BY ...]" keeps the positions
    // of its records and reads their current values each time a record becomes current, so it shows later
    // changes of those records; any other query keeps a copy of its result.
    Recordset OpenRecordset(const QString& sql, const std::vector<Value>& parameters = {});
    // The open cursors of this database, oldest first.
    std::vector<Recordset> Recordsets() const;
    // A forward-only, read-only pass over chosen fields of a table (see TableScan); not a cursor of
    // Recordsets().
    TableScan ScanTable(const QString& table, const QStringList& fields);
    // Adds records to a table with the fields named once (see TableAppend).
    TableAppend AppendTo(const QString& table, const QStringList& fields);

    friend bool operator==(const Database& a, const Database& b) { return a.state_ == b.state_; }

    // For the engine itself.
    explicit Database(std::shared_ptr<detail::DatabaseState> state) : state_(std::move(state)) {}

  private:
    detail::DatabaseState& Use() const;

    std::shared_ptr<detail::DatabaseState> state_;
};

class Recordset {
  public:
    Recordset() = default;

    bool IsOpen() const;
    // Closes the cursor (a pending AddNew or Edit is dropped). Closing a closed or empty handle does nothing.
    void Close();

    // Position. MoveFirst and MoveLast on an empty cursor, and MoveNext past the end, fail with
    // NoCurrentRecord.
    void MoveFirst();
    void MoveNext();
    void MoveLast();
    bool Eof() const;  // after the last record (also when empty)
    bool Bof() const;  // before the first record (also when empty)
    // The number of records: exact for every kind of cursor.
    int RecordCount() const;
    // Query cursors only: the 0-based position of the current record; setting it makes that record current.
    int AbsolutePosition() const;
    void SetAbsolutePosition(int position);
    // Query cursors only: the records at positions [first, first + count) (fewer at the end), each as the
    // texts of its fields in field order as textOrEmpty gives them; a record deleted since the query was
    // opened gives empty texts. Reads a window of records (a screen of a grid) in a few steps under one
    // hold of the file, and leaves nothing open; the current record stays as it was.
    std::vector<QStringList> ReadTexts(int first, int count);
    // The same with only the chosen fields (0-based field numbers, in the order given, a field may come
    // more than once): one statement of those fields, however many the records have.
    std::vector<QStringList> ReadTexts(int first, int count, const std::vector<int>& fields);
    // The same chosen fields as the UTF-8 bytes of those texts, into `rows` (one row per record read):
    // a text as stored, a number or null as the text ReadTexts gives. FromUtf8Text of a cell is the text
    // ReadTexts gives.
    void ReadUtf8(int first, int count, const std::vector<int>& fields, Utf8Rows& rows);
    // Query cursors on a table only ("SELECT * FROM <table> ..."): the row id of the record at a position.
    std::int64_t RowIdAt(int position) const;
    // Query cursors on a table only: orders the cursor's records anew by one field (0-based). Values that
    // read as numbers (as CDbl reads them, blanks around allowed) come first, by value; the other texts
    // follow as a surveyor expects them, whatever the locale: blanks around them and case ignored, digit
    // runs by value (A2 before A10), German letters beside their base letter (Ä with A, ß as ss); no value
    // counts as the empty text. Descending reverses that order (texts first). Ties keep the order in which
    // the records were added, in both directions. Records deleted since the cursor was opened keep their
    // order at the end. Reads the field of every record once.
    void SortBy(int field, bool descending = false);

    // Fields, by name (ignoring case) or by 0-based number. Reading without a current record fails with
    // NoCurrentRecord; an unknown name is an engine error.
    int FieldCount() const;
    QString FieldName(int index) const;
    FieldType FieldTypeAt(int index) const;
    int FieldIndex(QStringView name) const;
    Value Field(QStringView name) const;
    Value Field(int index) const;

    // Table cursors only. AddNew begins a new record whose fields hold null; Edit begins changing the
    // current record; SetField sets a field of that record (converted to the field's type: numbers become
    // plain number text in text fields, texts must be numbers in number fields); Update saves it. After
    // Update the current record is the one that was current before. CancelUpdate drops the changes. Delete
    // removes the current record; the next move goes on from its place.
    void AddNew();
    void Edit();
    void SetField(QStringView name, Value value);
    void SetField(int index, Value value);
    void Update();
    void CancelUpdate();
    bool EditInProgress() const;
    void Delete();

    // Table cursors only. The current index by name; an empty name returns to the order of addition. Setting
    // it makes the first record in the new order current.
    void SetIndex(const QString& index);
    QString Index() const;
    // Seeks the first record, in index order, whose index field equals the key. The comparison must be "=".
    // Returns false (and NoMatch() is then true) when none matches; there is then no current record.
    bool Seek(QStringView comparison, const Value& key);
    bool NoMatch() const;

    // Table cursors only. A walk over every record in the cursor's order, from the first, that reads the
    // fields `reads` and rewrites the fields `writes` (see TableWalk). The cursor follows the walk: each
    // record the walk reaches becomes the cursor's current record.
    TableWalk Walk(const QStringList& reads, const QStringList& writes);

    friend bool operator==(const Recordset& a, const Recordset& b) { return a.state_ == b.state_; }

    // For the engine itself.
    explicit Recordset(std::shared_ptr<detail::RecordsetState> state) : state_(std::move(state)) {}

  private:
    detail::RecordsetState& Use() const;

    std::shared_ptr<detail::RecordsetState> state_;
};

// A forward-only, read-only pass over a table in the order its records were added (a table cursor's order
// without an index) that reads only the chosen fields: the way to read a whole table fast. A step costs
// about what the engine's own step of those fields costs, and reading texts allocates nothing per record.
// It sees the writes of the batch not yet committed, as every cursor does; records written through the same
// database while a pass is under way may or may not be seen by it.
//
// The fields are named as for Recordset::Field (ignoring case; a name may come more than once) and read by
// their 0-based position in that list. Unknown tables and fields are engine errors, as for OpenTable.
// Reading a field without a current record (before the first Next, after the last) fails with
// NoCurrentRecord; a pass whose database was closed fails with the engine error of a closed handle.
class TableScan {
  public:
    TableScan();
    ~TableScan();
    TableScan(TableScan&&) noexcept;
    TableScan& operator=(TableScan&&) noexcept;

    // Makes the next record current (the first one on the first call): false when there is none, then and
    // on every later call.
    bool Next();
    int FieldCount() const;
    // The field of the current record holds no value.
    bool IsNull(int field) const;
    // The field of the current record as text in UTF-8, as Value::textOrEmpty gives it (numbers as plain
    // number text, no value as the empty text). Valid until the next step.
    QUtf8StringView Utf8(int field);
    // Appends the same text to `text`, converted without a temporary copy; returns the number of characters
    // appended (0 for no value and for the empty text).
    qsizetype AppendText(int field, QString& text);
    // Ends the pass early; Next then returns false. Closing a closed or empty pass does nothing.
    void Close() noexcept;

    // For the engine itself.
    explicit TableScan(std::unique_ptr<detail::TableScanState> state);

  private:
    detail::TableScanState& Use() const;

    std::unique_ptr<detail::TableScanState> state_;
};

// Whether a failure is the engine's own on a database file: the file's content is damaged or is no
// database, or the system failed to read or write it. A table, field or record that is not there, a value
// of the wrong type, a closed handle or a full disk is no such failure.
bool IsFileFault(const vermalto::Error& failure);

// A declared walk of a table cursor: the way to rewrite every record of a table fast. The fields it reads
// and the fields it writes are named once; the walk reads the current record's read fields and writes the
// fields set since the last Update, with their texts bound as the UTF-8 bytes they are, and moves on
// without seeking the record again. A step and a write cost about what the engine's own statements cost.
//
// Order: the cursor's order when the walk was made (the order of addition, or its index's), from the first
// record. A walk that writes the field of that index may meet a record twice.
//
// Fields are named as for Recordset::Field (ignoring case); read fields by their 0-based position in the
// reads, written ones by their position in the writes. Reads may name a field twice, writes may not, and
// only text fields can be written (more than 64 are refused). Unknown fields are engine errors.
//
// The cursor: while the walk is on a record, the cursor stands on it too, so reading any field, Edit and
// Update through the cursor work on that record, and MoveNext moves on after it. Closing the cursor or its
// database ends the walk; using it then fails with the engine error of a closed handle. Writes join the
// database's batch of writes, as the cursor's do.
class TableWalk {
  public:
    TableWalk();
    ~TableWalk();
    TableWalk(TableWalk&&) noexcept;
    TableWalk& operator=(TableWalk&&) noexcept;

    // Makes the next record current (the first one on the first call): false when there is none, then and
    // on every later call. Changes set and not saved are dropped.
    bool Next();

    // The read field of the current record holds no value.
    bool IsNull(int read) const;
    // The read field of the current record as UTF-8 text, as Value::textOrEmpty gives it (numbers as plain
    // number text, no value as the empty text). Valid until the next step or Update.
    std::string_view Utf8(int read);
    // The same as Value::toText and Value::toDouble give it: no value fails with "Ungültige Verwendung von
    // Null"; a text must be a number (CDbl).
    std::string_view Text(int read);
    double Number(int read);

    // Sets a written field of the current record: to the text of these UTF-8 bytes (copied), to a text, or
    // to no value. A field not set keeps its stored value.
    void SetText(int write, std::string_view utf8);
    void SetText(int write, QStringView text);
    void SetNull(int write);
    // Saves the fields set since the last Update (nothing, when none was set). A record deleted meanwhile
    // fails with "Datensatz ist gelöscht".
    void Update();

    // Ends the walk early; Next then returns false. Closing a closed or empty walk does nothing.
    void Close() noexcept;

    // For the engine itself.
    explicit TableWalk(std::unique_ptr<detail::TableWalkState> state);

  private:
    detail::TableWalkState& Use() const;

    std::unique_ptr<detail::TableWalkState> state_;
};

// Appends records to a table with the fields named once, their texts bound as the UTF-8 bytes they are:
// the way to fill a table fast. Each record holds the values set since the last Append; the other fields
// hold no value. A field of the primary index must be set, as for Recordset::Update. Texts go to text
// fields, whole numbers to whole-number fields (32 bit; outside that range they overflow); other kinds are
// a type mismatch. Closing the database ends it, as it closes cursors. Writes join the batch of writes.
class TableAppend {
  public:
    TableAppend();
    ~TableAppend();
    TableAppend(TableAppend&&) noexcept;
    TableAppend& operator=(TableAppend&&) noexcept;

    int FieldCount() const;
    // Sets a field (by its 0-based position in the named fields) of the record being built.
    void SetText(int field, std::string_view utf8);
    void SetText(int field, QStringView text);
    void SetInteger(int field, std::int64_t value);
    void SetNull(int field);
    // Adds the record; the next one starts with no field set.
    void Append();
    void Close() noexcept;

    // For the engine itself.
    explicit TableAppend(std::unique_ptr<detail::TableAppendState> state);

  private:
    detail::TableAppendState& Use() const;

    std::unique_ptr<detail::TableAppendState> state_;
};

// Closes every open cursor and database, newest first.
void CloseAll();
// The open databases, oldest first.
std::vector<Database> OpenDatabases();

// Compacts the database file at `source` into a new file at `target`, which must not exist. The source must
// not be open in this process. The new file is held like every file the engine creates.
void CompactDatabase(const QString& source, const QString& target);

}  // namespace vermalto::db
