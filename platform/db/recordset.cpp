/*
 * Implements the cursors behind a Recordset handle over a SQLite connection: a writable cursor on
 * one table and a read-only cursor over a query. Both borrow prepared statements from the
 * connection under their SQL text and give them back when done, and on close through
 * ReleaseStatements. The table cursor walks records in rowid or index order and holds written
 * fields in a buffer until Update. It rereads the current record by rowid once the connection's
 * generation has moved. The query cursor either keeps the rowids of a plain "SELECT * FROM table"
 * and reads records on demand, a chunk of rows at a time, or copies the whole result. Each
 * Recordset method checks that its state is set and open, then forwards the call to the cursor.
 */
#include "platform/db/database.h"
#include "platform/db/internal.h"

#include "base/codec.h"
#include "base/numtext.h"

#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vermalto::db {

namespace detail {

namespace {

// A statement borrowed from the connection together with its text, under which it goes back.
struct Borrowed {
    // The text the statement was acquired under; GiveBack hands it to Release with the statement.
    QString sql;
    Statement statement;

    sqlite3_stmt* get() const { return statement.get(); }
    // False once given back, so GiveBack on an empty Borrowed does nothing.
    explicit operator bool() const { return statement != nullptr; }
};

// Swallows anything Release throws, so it can run in noexcept ReleaseStatements and on error paths
// before a rethrow. The reset afterwards leaves the Borrowed empty whatever Release did, so a
// second GiveBack is harmless.
void GiveBack(Connection& connection, Borrowed& borrowed) noexcept {
    if (!borrowed) return;
    try {
        connection.Release(borrowed.sql, std::move(borrowed.statement));
    } catch (...) {
    }
    borrowed.statement.reset();
}

// Copies the text so the statement can later be given back under the same key it was acquired
// with.
Borrowed Borrow(Connection& connection, const QString& sql) {
    return Borrowed{sql, connection.Acquire(sql)};
}

// A result column as text, as Value::textOrEmpty gives it (numbers as plain number text, null as the
// empty text), without making a Value first: a window of a grid reads thousands of them.
QString ColumnText(sqlite3_stmt* statement, int column) {
    // Dispatches on the storage class of the value in this row, not on the declared column type.
    // Text and blobs fall through to the default branch and are read as UTF-8 bytes.
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return NumText(sqlite3_column_double(statement, column));
        default:
            break;
    }
    // The text is fetched before its byte count, the order SQLite requires for the count to match
    // the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return FromUtf8Text(QByteArrayView(text, sqlite3_column_bytes(statement, column)));
}

// A value converted to the type of the field that takes it.
Value ForField(Value&& value, FieldType type) {
    // A null passes unchanged whatever the field type, so null written to a Long field stays null
    // rather than becoming zero.
    if (value.isNull()) return std::move(value);
    switch (type) {
        case FieldType::Text:
        case FieldType::Memo:
            // A non-text value becomes its toText form; text is moved through without a copy.
            return value.kind() == Value::Kind::Text ? std::move(value) : Value(value.toText());
        case FieldType::Long:
            return Value(std::int64_t{value.toLong()});
        case FieldType::Single: {
            const double number = value.toDouble();
            // Infinities, NaN and magnitudes past FLT_MAX (about 3.4e38) throw Overflow. Anything
            // else is rounded to float precision and widened again, so 0.1 is stored as
            // 0.100000001490116…, the value a float holds.
            if (!std::isfinite(number) || std::fabs(number) > FLT_MAX) throw Error::Overflow();
            return Value(static_cast<double>(static_cast<float>(number)));
        }
        case FieldType::Double:
        case FieldType::Date: {
            const double number = value.toDouble();
            // Double and Date reject only non-finite numbers and keep full double precision.
            if (!std::isfinite(number)) throw Error::Overflow();
            return Value(number);
        }
        case FieldType::Other:
            break;
    }
    return std::move(value);
}

// ---------------------------------------------------------------------------------------------------------
// Table cursor: direct access to one table. Its statements select the columns [match flag, rowid, fields]
// and it reads the current record straight from the statement that found it, as long as nothing was
// written since; otherwise it fetches the record again by its rowid.

constexpr int kFirstField = 2;

// Keeps a position, the walk statement that reached the current record, a cached fetch-by-rowid
// statement, and an edit buffer with one slot per field. row_ points at whichever of walk_ or
// fetch_ holds the current record's columns.
class TableCursor final : public RecordsetState {
  public:
    // buffer_ and dirty_ hold one slot per field; scratch_ holds one more, the last one kept for
    // seek and resume keys.
    TableCursor(std::shared_ptr<DatabaseState> database, std::shared_ptr<const TableInfo> info)
        : RecordsetState(std::move(database)),
          info_(std::move(info)),
          table_(QuoteName(info_->name)),
          buffer_(info_->fields.size()),
          dirty_(info_->fields.size(), 0),
          scratch_(info_->fields.size() + 1) {}
    ~TableCursor() override { Close(); }

    // Unlike MoveFirst it never throws: an empty table opens with both Bof and Eof true.
    void Start() { PositionFirst(); }

    void MoveFirst() override {
        // Every move drops a pending AddNew or Edit first.
        CancelUpdate();
        if (!PositionFirst()) throw Error::NoCurrentRecord();
    }

    void MoveNext() override {
        CancelUpdate();
        // From a record, or from the place of a deleted one, the walk continues. After Follow no
        // walk stands on the record, so a new walk is built after it. Before acts as MoveFirst.
        // After and None, which a failed Seek leaves, throw.
        switch (position_) {
            case Position::Row:
            case Position::Deleted:
                if (followed_) {
                    ResumeAfterFollowed();
                    return;
                }
                if (!walk_) throw Error::NoCurrentRecord();
                StepWalk();
                return;
            case Position::Before:
                MoveFirst();
                return;
            case Position::After:
            case Position::None:
                break;
        }
        throw Error::NoCurrentRecord();
    }

    void MoveLast() override {
        CancelUpdate();
        // Walks the reverse order with one row allowed: one step lands on the last record. The
        // next MoveNext finds that walk ended and moves past the end.
        StartWalk(Select(QStringLiteral("0")) + OrderBy(true) + QStringLiteral(" LIMIT 1"), nullptr);
        if (!StepWalk()) {
            bof_ = true;
            throw Error::NoCurrentRecord();
        }
    }

    bool Eof() const override { return eof_; }
    bool Bof() const override { return bof_; }

    // Counts the whole table on every call, whatever the position, and narrows the count to int.
    // The error is built before the statement goes back, and the statement is returned on both
    // paths.
    int RecordCount() override {
        Connection& connection = this->connection();
        Borrowed count = Borrow(connection, QStringLiteral("SELECT count(*) FROM ") + table_);
        const int code = sqlite3_step(count.get());
        if (code != SQLITE_ROW) {
            const Error error = SqliteError(connection.handle(), code);
            GiveBack(connection, count);
            throw error;
        }
        const auto records = sqlite3_column_int64(count.get(), 0);
        GiveBack(connection, count);
        return static_cast<int>(records);
    }

    const FieldLookup& Fields() const override { return info_->lookup; }
    FieldType TypeOf(int field) const override { return info_->fields[static_cast<size_t>(field)].type; }

    // During an edit a written field reads from the buffer. During AddNew an unwritten field reads
    // as null, since no record exists yet. Otherwise the column comes from the current record,
    // shifted past the match flag and rowid: field 0 is column 2.
    Value Read(int field) override {
        if (mode_ != Mode::None) {
            if (dirty_[static_cast<size_t>(field)]) return buffer_[static_cast<size_t>(field)];
            if (mode_ == Mode::Add) return {};
        }
        return ColumnValue(CurrentRow(), kFirstField + field);
    }

    void AddNew() override {
        CancelUpdate();
        // AddNew needs no current record and leaves the position where it was.
        mode_ = Mode::Add;
    }

    void Edit() override {
        CancelUpdate();
        // Called only for its checks: it throws NoCurrentRecord, or RecordDeleted when a refetch
        // finds the rowid gone, before edit mode starts.
        CurrentRow();
        mode_ = Mode::Edit;
    }

    void Write(int field, Value&& value) override {
        // Outside AddNew or Edit, writing throws NoEdit.
        if (mode_ == Mode::None) throw NoEdit();
        const auto f = static_cast<size_t>(field);
        const FieldType type = info_->fields[f].type;
        // A text for a text field, the common case, is taken as it is.
        if (value.kind() == Value::Kind::Text && StoredAsText(type))
            buffer_[f] = std::move(value);
        else
            buffer_[f] = ForField(std::move(value), type);
        // A field counts once in dirtyCount_ however often it is written; the last value wins.
        if (!dirty_[f]) {
            dirty_[f] = 1;
            ++dirtyCount_;
            // Field 3, for example, sets bit 8. The mask is consulted only for tables of up to 64
            // fields, and larger tables rely on dirty_.
            if (f < 64) mask_ |= std::uint64_t{1} << f;
        }
    }

    void Update() override {
        if (mode_ == Mode::None) throw NoEdit();
        // An Edit with nothing written ends without touching the database.
        if (mode_ == Mode::Edit && dirtyCount_ == 0) {
            CancelUpdate();
            return;
        }
        Connection& connection = this->connection();
        const bool adding = mode_ == Mode::Add;
        for (const int field : info_->required) {
            const auto f = static_cast<size_t>(field);
            // Adding: every required field must be written and not null. Editing: only written
            // required fields are checked, because the others keep their stored values. For
            // instance, a required field left alone in Edit passes, but the same field left alone
            // in AddNew throws.
            if ((adding || dirty_[f]) && (!dirty_[f] || buffer_[f].isNull()))
                throw Error::Engine(
                    3058, QStringLiteral("Der Index oder Primärschlüssel kann keinen Nullwert enthalten."));
        }
        // Holds a one-off statement only for tables of more than 64 fields; otherwise it stays
        // empty, and the GiveBack calls on it do nothing.
        Borrowed temporary;
        sqlite3_stmt* statement = WriteStatement(adding, temporary);
        int parameter = 0;
        if (dirty_.size() <= 64) {
            // Binds fields in ascending order, matching the order of the placeholders from
            // WriteSql. countr_zero takes the lowest set bit and bits &= bits - 1 clears it, so
            // mask 0b1010 binds field 1 and then field 3.
            for (std::uint64_t bits = mask_; bits != 0; bits &= bits - 1) {
                const auto f = static_cast<size_t>(std::countr_zero(bits));
                BindValue(statement, ++parameter, buffer_[f], scratch_[f]);
            }
        } else {
            for (size_t f = 0; f < dirty_.size(); ++f)
                if (dirty_[f]) BindValue(statement, ++parameter, buffer_[f], scratch_[f]);
        }
        // For an update the rowid is the last parameter, matching the trailing "WHERE rowid = ?".
        if (!adding) sqlite3_bind_int64(statement, ++parameter, rowid_);

        // BeginWrite comes before the step. On failure the statement is reset, any temporary is
        // given back, and Salvage runs before the error is rethrown. On success EndWrite learns
        // whether a record was appended or rewritten.
        connection.BeginWrite();
        const int code = sqlite3_step(statement);
        if (code != SQLITE_DONE) {
            const Error error = SqliteError(connection.handle(), code);
            sqlite3_reset(statement);
            GiveBack(connection, temporary);
            connection.Salvage();
            throw error;
        }
        // Read right after the step. An update that changed no row means the rowid is gone: the
        // edit is still ended, then the position becomes Deleted and RecordDeleted is thrown.
        const int changed = sqlite3_changes(connection.handle());
        sqlite3_reset(statement);
        GiveBack(connection, temporary);
        connection.EndWrite(adding ? Connection::WriteKind::Append : Connection::WriteKind::Rewrite);
        // The cursor does not move to an added record; it stays on its previous position.
        CancelUpdate();
        if (!adding && changed == 0) {
            position_ = Position::Deleted;
            throw RecordDeleted();
        }
    }

    void CancelUpdate() override {
        mode_ = Mode::None;
        // The mode is reset even when nothing is pending.
        if (dirtyCount_ == 0) return;
        const auto clear = [this](size_t f) {
            dirty_[f] = 0;
            buffer_[f] = Value();
        };
        // Clears only the written slots, by walking the mask bits for tables of up to 64 fields or
        // by a scan otherwise.
        if (dirty_.size() <= 64) {
            for (std::uint64_t bits = mask_; bits != 0; bits &= bits - 1)
                clear(static_cast<size_t>(std::countr_zero(bits)));
        } else {
            for (size_t f = 0; f < dirty_.size(); ++f)
                if (dirty_[f]) clear(f);
        }
        dirtyCount_ = 0;
        mask_ = 0;
    }

    bool EditInProgress() const override { return mode_ != Mode::None; }

    // After deleting, rowid_ and the walk stay as they were. Reads then throw RecordDeleted, while
    // MoveNext continues the walk from that place.
    void Delete() override {
        CancelUpdate();
        if (position_ == Position::Deleted) throw RecordDeleted();
        if (position_ != Position::Row) throw Error::NoCurrentRecord();
        Connection& connection = this->connection();
        // Borrowed on the first delete and kept until the statements are released.
        if (!delete_)
            delete_ = Borrow(connection, QStringLiteral("DELETE FROM ") + table_ + " WHERE rowid = ?1");
        sqlite3_bind_int64(delete_.get(), 1, rowid_);
        RunWrite(connection, delete_.get(), Connection::WriteKind::Rewrite);
        position_ = Position::Deleted;
    }

    // An empty name returns to rowid order. An unknown name throws an engine error, and an index
    // without a single field is Unsupported.
    void SetIndex(const QString& index) override {
        CancelUpdate();
        if (index.isEmpty()) {
            index_ = nullptr;
        } else {
            const IndexInfo* found = info_->FindIndex(index);
            if (!found)
                throw Error::Engine(3800,
                                    QStringLiteral("'%1' ist kein Index in dieser Tabelle.").arg(index));
            if (found->field < 0) throw Unsupported();
            index_ = found;
        }
        // Repositions on the first record in the new order; on an empty table this does not throw.
        PositionFirst();
    }

    QString Index() const override { return index_ ? index_->name : QString(); }

    bool Seek(QStringView comparison, const Value& key) override {
        CancelUpdate();
        if (!index_)
            throw Error::Engine(3019, QStringLiteral("Der Vorgang ist ohne aktuellen Index nicht zulässig."));
        // Only "=" is accepted, with surrounding blanks ignored.
        if (comparison.trimmed() != u"=") throw InvalidArgument(comparison.toString());
        const QString field = IndexField();
        // Starts at the first record whose key is at least the one sought, in index order. Key ?1
        // is used twice. The match flag is 1 only when that record's key equals the key. For keys
        // 3, 5, 7, a seek of 4 lands on 5 with flag 0, so there is no match. Null keys fail ">="
        // and are never found.
        StartWalk(Select(field + QStringLiteral(" = ?1")) + QStringLiteral(" WHERE ") + field +
                      QStringLiteral(" >= ?1") + OrderBy(false),
                  &key);
        noMatch_ = !StepWalk() || sqlite3_column_int(walk_.get(), 0) != 1;
        // On no match the walk is dropped and the position is None, neither Bof nor Eof, so
        // MoveNext throws. On a match the walk stays, and MoveNext continues in index order.
        if (noMatch_) {
            GiveBack(connection(), walk_);
            row_ = nullptr;
            position_ = Position::None;
            bof_ = eof_ = false;
        }
        return !noMatch_;
    }

    bool NoMatch() const override { return noMatch_; }

    std::shared_ptr<const TableInfo> Table() const override { return info_; }
    QString OrderClause() const override { return OrderBy(false); }

    // Puts the cursor on a rowid without reading it. A missing rowid shows only when the record is
    // read, and CurrentRow then throws RecordDeleted.
    void Follow(std::int64_t rowid) override {
        CancelUpdate();
        if (walk_) GiveBack(connection(), walk_);
        row_ = nullptr;
        rowid_ = rowid;
        position_ = Position::Row;
        bof_ = eof_ = false;
        noMatch_ = false;
        followed_ = true;
    }

  protected:
    // lastWrite_ is cleared because its pointer belonged to the statements just given back. row_
    // is cleared because it pointed into walk_ or fetch_.
    void ReleaseStatements() noexcept override {
        Connection& connection = this->connection();
        GiveBack(connection, walk_);
        GiveBack(connection, fetch_);
        GiveBack(connection, delete_);
        for (auto& [mask, borrowed] : inserts_)
            GiveBack(connection, borrowed);
        for (auto& [mask, borrowed] : updates_)
            GiveBack(connection, borrowed);
        lastWrite_ = LastWrite{};
        row_ = nullptr;
    }

  private:
    // Row: on a record. After: past the end. None: before any positioning, or after a failed Seek.
    // Deleted: on a record deleted here or found missing.
    enum class Position { Row, Before, After, None, Deleted };
    enum class Mode { None, Edit, Add };

    // Requires index_ to be set.
    QString IndexField() const { return QuoteName(info_->fields[static_cast<size_t>(index_->field)].name); }

    // Columns: 0 is the match flag, 1 the rowid, kFirstField onward the table's fields. With "0"
    // as the flag, every row reports no match.
    QString Select(const QString& matchFlag) const {
        return QStringLiteral("SELECT ") + matchFlag + QStringLiteral(", rowid, * FROM ") + table_;
    }

    // rowid breaks ties after the index field, so records with equal keys keep a fixed order;
    // ResumeAfterFollowed continues in that same order. The direction applies to both terms, and
    // SQLite's ascending order puts nulls first.
    QString OrderBy(bool descending) const {
        const QString direction = descending ? QStringLiteral(" DESC") : QString();
        if (!index_) return QStringLiteral(" ORDER BY rowid") + direction;
        return QStringLiteral(" ORDER BY ") + IndexField() + direction + QStringLiteral(", rowid") +
               direction;
    }

    // The previous walk goes back first, and row_, which may point into it, is dropped. Starting a
    // walk also ends following.
    void StartWalk(const QString& sql, const Value* key) {
        Connection& connection = this->connection();
        GiveBack(connection, walk_);
        row_ = nullptr;
        followed_ = false;
        walk_ = Borrow(connection, sql);
        // A key binds to ?1 through the last scratch slot, the one kept for keys.
        if (key) BindValue(walk_.get(), 1, *key, scratch_.back());
    }

    // Steps the walk; true when it reached a record, false at its end.
    bool StepWalk() {
        // On a row, the walk becomes the current row, stamped with the connection generation.
        // CurrentRow then reads it directly until a write moves the generation. An error throws
        // without changing the position.
        const int code = sqlite3_step(walk_.get());
        if (code == SQLITE_ROW) {
            rowid_ = sqlite3_column_int64(walk_.get(), 1);
            row_ = walk_.get();
            rowGeneration_ = connection().generation();
            position_ = Position::Row;
            bof_ = eof_ = false;
            return true;
        }
        if (code != SQLITE_DONE) throw SqliteError(connection().handle(), code);
        // A finished statement would start again when stepped: give it back.
        GiveBack(connection(), walk_);
        row_ = nullptr;
        position_ = Position::After;
        eof_ = true;
        return false;
    }

    bool PositionFirst() {
        StartWalk(Select(QStringLiteral("0")) + OrderBy(false), nullptr);
        if (StepWalk()) return true;
        bof_ = true;
        return false;
    }

    // MoveNext from a record a walk reached: a walk of its own from the record after it in the cursor's
    // order (after its key and then its rowid; records without a key come first).
    void ResumeAfterFollowed() {
        // In rowid order the next record is the next larger rowid.
        const std::int64_t rowid = rowid_;
        const Value self(static_cast<long long>(rowid));
        if (!index_) {
            StartWalk(Select(QStringLiteral("0")) + QStringLiteral(" WHERE rowid > ?1") + OrderBy(false),
                      &self);
        } else {
            // Reads the current key through CurrentRow, which refetches by rowid and throws if the
            // record is gone.
            const Value key = ColumnValue(CurrentRow(), kFirstField + index_->field);
            const QString field = IndexField();
            // Nulls sort first. After a null key come any record with a key, and null-keyed
            // records with a larger rowid. Otherwise the row-value comparison is used: with key 5
            // and rowid 10, the walk takes key 5 with rowid above 10, then keys above 5.
            const QString after = key.isNull()
                                      ? field + QStringLiteral(" IS NOT NULL OR (") + field +
                                            QStringLiteral(" IS NULL AND rowid > ?1)")
                                      : QStringLiteral("(") + field + QStringLiteral(", rowid) > (?2, ?1)");
            StartWalk(Select(QStringLiteral("0")) + QStringLiteral(" WHERE ") + after + OrderBy(false),
                      &self);
            if (!key.isNull()) BindValue(walk_.get(), 2, key, scratch_.back());
        }
        StepWalk();
    }

    // Returns the row_ the walk reached while the generation is unchanged. Otherwise it refetches
    // by rowid through a kept statement, which is reset before rebinding. A refetch points row_
    // into fetch_ and leaves walk_ at its own place, so a later MoveNext still steps the walk.
    sqlite3_stmt* CurrentRow() {
        if (position_ == Position::Deleted) throw RecordDeleted();
        if (position_ != Position::Row) throw Error::NoCurrentRecord();
        Connection& connection = this->connection();
        if (row_ && rowGeneration_ == connection.generation()) return row_;
        if (!fetch_)
            fetch_ = Borrow(connection, Select(QStringLiteral("0")) + QStringLiteral(" WHERE rowid = ?1"));
        sqlite3_reset(fetch_.get());
        sqlite3_bind_int64(fetch_.get(), 1, rowid_);
        const int code = sqlite3_step(fetch_.get());
        // A rowid that no longer exists turns the position to Deleted.
        if (code == SQLITE_DONE) {
            position_ = Position::Deleted;
            throw RecordDeleted();
        }
        if (code != SQLITE_ROW) throw SqliteError(connection.handle(), code);
        row_ = fetch_.get();
        rowGeneration_ = connection.generation();
        return row_;
    }

    // The INSERT or UPDATE statement for the fields set. Kept per set of fields for tables of up to 64
    // fields; otherwise borrowed into `temporary` for this one write.
    sqlite3_stmt* WriteStatement(bool adding, Borrowed& temporary) {
        // Statements are keyed by the written-field mask and kept borrowed until
        // ReleaseStatements. Update resets each statement after its step, so a cached statement is
        // ready to rebind.
        if (dirty_.size() <= 64) {
            // A run of writes sets the same fields record after record: the last statement serves again.
            if (lastWrite_.statement && lastWrite_.mask == mask_ && lastWrite_.adding == adding)
                return lastWrite_.statement;
            // Inserts and updates with the same mask need different SQL, so they have separate
            // caches.
            auto& cache = adding ? inserts_ : updates_;
            auto it = cache.find(mask_);
            sqlite3_stmt* statement = it != cache.end()
                                          ? it->second.get()
                                          : (cache[mask_] = Borrow(connection(), WriteSql(adding))).get();
            lastWrite_ = LastWrite{mask_, adding, statement};
            return statement;
        }
        // A table of more than 64 fields has no mask to key on, so the statement is prepared anew
        // for each write.
        temporary = Borrow(connection(), WriteSql(adding));
        return temporary.get();
    }

    // Lists written fields in ascending order with unnumbered placeholders, which SQLite numbers
    // 1, 2, … in order. With fields 1 and 3 written this gives "INSERT INTO t (a, c) VALUES (?,
    // ?)" or "UPDATE t SET a = ?, c = ? WHERE rowid = ?".
    QString WriteSql(bool adding) const {
        QString columns;
        QString values;
        for (size_t f = 0; f < dirty_.size(); ++f) {
            if (!dirty_[f]) continue;
            const QString name = QuoteName(info_->fields[f].name);
            if (!columns.isEmpty()) {
                columns += QStringLiteral(", ");
                values += QStringLiteral(", ");
            }
            columns += adding ? name : name + QStringLiteral(" = ?");
            values += QLatin1Char('?');
        }
        if (adding) {
            // An add with nothing written takes every column's default. An update never reaches
            // here without a written field, because Update returns early.
            if (columns.isEmpty())
                return QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" DEFAULT VALUES");
            return QStringLiteral("INSERT INTO ") + table_ + QStringLiteral(" (") + columns +
                   QStringLiteral(") VALUES (") + values + QLatin1Char(')');
        }
        return QStringLiteral("UPDATE ") + table_ + QStringLiteral(" SET ") + columns +
               QStringLiteral(" WHERE rowid = ?");
    }

    // Shared ownership keeps the table description, and so the IndexInfo that index_ points into,
    // alive as long as the cursor.
    std::shared_ptr<const TableInfo> info_;
    QString table_;
    const IndexInfo* index_ = nullptr;

    Position position_ = Position::None;
    bool bof_ = false;
    bool eof_ = false;
    bool noMatch_ = false;
    bool followed_ = false;  // the current record is one a walk reached; walk_ is not on it
    std::int64_t rowid_ = 0;
    Borrowed walk_;
    // Null when the current record must be fetched again.
    sqlite3_stmt* row_ = nullptr;
    // The generation in which row_ was read; a different current generation makes row_ stale.
    std::uint64_t rowGeneration_ = 0;
    Borrowed fetch_;
    Borrowed delete_;

    Mode mode_ = Mode::None;
    std::vector<Value> buffer_;
    // Nonzero for each field written since AddNew or Edit began.
    std::vector<char> dirty_;
    int dirtyCount_ = 0;
    std::uint64_t mask_ = 0;            // the fields set, for tables of up to 64 fields
    std::vector<std::string> scratch_;  // one per field, and the last one for a seek key
    // Keyed by mask_, one statement per distinct set of written fields.
    std::unordered_map<std::uint64_t, Borrowed> inserts_;
    std::unordered_map<std::uint64_t, Borrowed> updates_;
    struct LastWrite {
        std::uint64_t mask = 0;
        bool adding = false;
        sqlite3_stmt* statement = nullptr;  // owned by inserts_ or updates_
    };
    LastWrite lastWrite_;
};

// ---------------------------------------------------------------------------------------------------------
// Query cursor, read-only. "SELECT * FROM <table> ..." keeps the rowids of its result in query order and
// reads a record's current values when it is read (so later changes show); every other query keeps a copy.

class QueryCursor final : public RecordsetState {
  public:
    // In keyset mode the rowids taken at open fix which records appear and in what order, while
    // values are read live. position_ runs from 0 to count_, where count_ means past the end, and
    // is -1 only for an empty result.
    explicit QueryCursor(std::shared_ptr<DatabaseState> database) : RecordsetState(std::move(database)) {}
    ~QueryCursor() override { Close(); }

    void Open(const QString& sql, const std::vector<Value>& parameters) {
        // Matches "SELECT * FROM" and a table name with optional WHERE or ORDER BY text, ignoring
        // case, spanning lines and allowing one trailing semicolon. The name may be double-quoted
        // (with "" inside), bracketed, or a plain identifier. Capture 1 is the name; capture 2 is
        // the tail, taken as written.
        static const QRegularExpression simple(
            QStringLiteral(R"(^\s*SELECT\s+\*\s+FROM\s+("(?:[^"]|"")+"|\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_]*))"
                           R"(((?:\s+(?:WHERE|ORDER\s+BY)\b.*?)?)\s*;?\s*$)"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        const auto match = simple.match(sql);
        if (match.hasMatch()) {
            try {
                // Any Error while opening the keyset falls back to copying the result.
                OpenKeyset(match.captured(1), match.captured(2), parameters);
                return;
            } catch (const Error&) {
                // A view or a table without rowids: keep a copy of the result instead.
                rowids_.clear();
                // The partial keyset is undone; keyset_ is still false because it is set only at
                // the end of OpenKeyset.
                GiveBack(connection(), fetch_);
            }
        }
        OpenCopy(sql, parameters);
    }

    void MoveFirst() override {
        // Every move on an empty result throws. MoveNext from the last record goes to count_, so
        // Eof is true; from count_ it throws.
        if (count_ == 0) throw Error::NoCurrentRecord();
        MoveTo(0);
    }

    void MoveNext() override {
        if (count_ == 0 || position_ >= count_) throw Error::NoCurrentRecord();
        MoveTo(position_ + 1);
    }

    void MoveLast() override {
        if (count_ == 0) throw Error::NoCurrentRecord();
        MoveTo(count_ - 1);
    }

    bool Eof() const override { return count_ == 0 || position_ >= count_; }
    // Once records exist, position_ never drops below 0, since every move targets 0, position + 1,
    // count_ - 1 or a checked position. Bof is therefore true only for an empty result.
    bool Bof() const override { return count_ == 0 || position_ < 0; }
    int RecordCount() override { return count_; }

    // -1 past the end or on an empty result.
    int AbsolutePosition() const override { return position_ >= 0 && position_ < count_ ? position_ : -1; }

    void SetAbsolutePosition(int position) override {
        if (position < 0 || position >= count_) throw InvalidArgument(QString::number(position));
        MoveTo(position);
    }

    std::vector<QStringList> ReadTexts(int first, int count, const std::vector<int>* chosen) override {
        const int end = WindowEnd(first, count);
        // A first past the records makes end fall below first, which gives no rows.
        std::vector<QStringList> rows(static_cast<size_t>(std::max(0, end - first)));
        const int stored = lookup_.Count();
        const int fields = chosen ? static_cast<int>(chosen->size()) : stored;
        if (chosen) CheckChosen(*chosen);
        // Maps output column f to a field number; without a chosen list, fields are taken in
        // order.
        const auto field = [chosen](int f) { return chosen ? (*chosen)[static_cast<size_t>(f)] : f; };
        // Copy mode: cells_ is row-major, so record i, field j sits at i * stored + j. With 3
        // fields, record 2 field 1 is cell 7.
        if (!keyset_) {
            for (int i = first; i < end; ++i) {
                QStringList& cells = rows[static_cast<size_t>(i - first)];
                for (int f = 0; f < fields; ++f)
                    cells << cells_[static_cast<size_t>(i * stored + field(f))].textOrEmpty();
            }
            return rows;
        }
        // Window statements put rowid in column 0, so output column f reads statement column f +
        // 1.
        ReadKeyset(chosen ? ChosenWindow(*chosen) : AllWindow(), first, end,
                   [&rows, fields](int row, sqlite3_stmt* statement) {
                       QStringList& cells = rows[static_cast<size_t>(row)];
                       cells.reserve(fields);
                       for (int f = 0; f < fields; ++f)
                           cells << ColumnText(statement, f + 1);
                   });
        // A record deleted since the query was opened.
        for (QStringList& cells : rows) {
            // Rows left empty are padded, so every row has as many cells as columns.
            if (cells.isEmpty())
                for (int f = 0; f < fields; ++f)
                    cells << QString();
        }
        return rows;
    }

    void ReadUtf8(int first, int count, const std::vector<int>& chosen, Utf8Rows& rows) override {
        const int end = WindowEnd(first, count);
        const int stored = lookup_.Count();
        const int fields = static_cast<int>(chosen.size());
        CheckChosen(chosen);
        // A record deleted since the query was opened keeps its empty cells.
        rows.Reset(std::max(0, end - first), fields);
        // One scratch buffer is reused for each cell's UTF-8 conversion.
        std::string scratch;
        if (!keyset_) {
            for (int i = first; i < end; ++i) {
                for (int f = 0; f < fields; ++f) {
                    const QString text =
                        cells_[static_cast<size_t>(i * stored + chosen[static_cast<size_t>(f)])]
                            .textOrEmpty();
                    const std::size_t size = ToUtf8(text, scratch);
                    rows.Set(i - first, f, std::string_view(scratch.data(), size));
                }
            }
            return;
        }
        // A text field's bytes are its text (or none); others are looked at by type.
        std::vector<char> textOnly;
        // Flags, per chosen column, whether the field's declared type is stored as text.
        for (const int field : chosen)
            textOnly.push_back(StoredAsText(types_[static_cast<size_t>(field)]));
        ReadKeyset(ChosenWindow(chosen), first, end,
                   [&rows, &scratch, &textOnly, fields](int row, sqlite3_stmt* statement) {
                       for (int f = 0; f < fields; ++f)
                           rows.Set(row, f,
                                    ColumnUtf8(statement, f + 1, textOnly[static_cast<size_t>(f)], scratch));
                   });
    }

    // Only a keyset has rowids; a copied result throws Unsupported.
    std::int64_t RowIdAt(int position) const override {
        if (!keyset_) throw Unsupported();
        if (position < 0 || position >= count_) throw InvalidArgument(QString::number(position));
        return rowids_[static_cast<size_t>(position)];
    }

    void SortBy(int field, bool descending) override {
        if (!keyset_) throw Unsupported();
        // The keyset goes to SortKeyset with the table and the field's name.
        SortKeyset(connection(), table_, lookup_.Name(field), rowids_, descending);
        // The record at the current position may now be a different one, so the fetched record is
        // no longer valid.
        fetchedPosition_ = -1;
    }

    const FieldLookup& Fields() const override { return lookup_; }
    FieldType TypeOf(int field) const override { return types_[static_cast<size_t>(field)]; }

    // Copy mode returns the stored cell. Keyset mode runs fetch_ only when the position or the
    // generation changed, so reading several fields of one record costs one query.
    Value Read(int field) override {
        if (position_ < 0 || position_ >= count_) throw Error::NoCurrentRecord();
        if (!keyset_) return cells_[static_cast<size_t>(position_ * lookup_.Count() + field)];
        Connection& connection = this->connection();
        if (fetchedPosition_ != position_ || fetchedGeneration_ != connection.generation()) {
            // Invalidated before stepping, so a deleted record or an error leaves nothing cached.
            fetchedPosition_ = -1;
            sqlite3_reset(fetch_.get());
            sqlite3_bind_int64(fetch_.get(), 1, rowids_[static_cast<size_t>(position_)]);
            const int code = sqlite3_step(fetch_.get());
            if (code == SQLITE_DONE) throw RecordDeleted();
            if (code != SQLITE_ROW) throw SqliteError(connection.handle(), code);
            fetchedPosition_ = position_;
            fetchedGeneration_ = connection.generation();
        }
        // fetch_ selects * with no rowid column in front, so field numbers map straight onto
        // columns, unlike the window statements.
        return ColumnValue(fetch_.get(), field);
    }

  protected:
    void ReleaseStatements() noexcept override {
        GiveBack(connection(), fetch_);
        GiveBackWindow(window_);
        GiveBackWindow(chosenWindow_);
    }

  private:
    // Records read by one statement of a window: one lock and one cursor for all of them.
    static constexpr int kWindowChunk = 256;

    // Moving reads nothing; a keyset record is fetched on the first Read.
    void MoveTo(int position) { position_ = position; }

    // The statements of a window over the same columns: "SELECT rowid, <columns> FROM <table>" for the
    // rowids of a chunk as a list ("WHERE rowid IN (?, ...)", one parameter per record of a chunk), or as
    // the range they lie in ("WHERE rowid BETWEEN ?1 AND ?2") when they lie close together.
    struct Window {
        // A list statement with kWindowChunk placeholders, and a BETWEEN range statement. A Window
        // counts as made when its list statement is held.
        Borrowed list;
        Borrowed range;
        explicit operator bool() const { return static_cast<bool>(list); }
    };

    Window MakeWindow(const QString& columns) {
        const QString select = QStringLiteral("SELECT rowid, ") + columns + QStringLiteral(" FROM ") + table_;
        // kWindowChunk placeholders in all, one per record of a chunk.
        QString list = select + QStringLiteral(" WHERE rowid IN (?");
        for (int i = 1; i < kWindowChunk; ++i)
            list += QStringLiteral(",?");
        Window window;
        window.list = Borrow(connection(), list + QLatin1Char(')'));
        window.range = Borrow(connection(), select + QStringLiteral(" WHERE rowid BETWEEN ?1 AND ?2"));
        return window;
    }

    void GiveBackWindow(Window& window) noexcept {
        GiveBack(connection(), window.list);
        GiveBack(connection(), window.range);
    }

    // All columns, made on first use and kept until the statements are released.
    Window& AllWindow() {
        if (!window_) window_ = MakeWindow(QStringLiteral("*"));
        return window_;
    }

    // The window statements of the chosen fields, kept while the same fields are asked for.
    Window& ChosenWindow(const std::vector<int>& chosen) {
        // Reused only for the same field numbers in the same order; any other list replaces the
        // statements.
        if (chosenWindow_ && chosen == chosenFields_) return chosenWindow_;
        QString columns;
        for (const int field : chosen) {
            if (!columns.isEmpty()) columns += QStringLiteral(", ");
            columns += QuoteName(lookup_.Name(field));
        }
        GiveBackWindow(chosenWindow_);
        // No chosen fields selects NULL, so the SQL stays valid.
        chosenWindow_ = MakeWindow(columns.isEmpty() ? QStringLiteral("NULL") : columns);
        chosenFields_ = chosen;
        return chosenWindow_;
    }

    // Fails unless every chosen field number is a field of the query.
    void CheckChosen(const std::vector<int>& chosen) const {
        // Field numbers run from 0 to the query's field count minus 1; anything else throws
        // NotFound.
        const int stored = lookup_.Count();
        for (const int field : chosen)
            if (field < 0 || field >= stored) throw NotFound(QString::number(field));
    }

    // The end of the window [first, first + count) within the records.
    int WindowEnd(int first, int count) const {
        // Negative first or count throws, and the message names first.
        if (first < 0 || count < 0) throw InvalidArgument(QString::number(first));
        // Adds in 64 bits so first + count cannot overflow int before clipping to count_.
        return static_cast<int>(std::min<std::int64_t>(std::int64_t{first} + count, count_));
    }

    // Reads the records at positions [first, end) through a window statement, a chunk at a time, handing
    // each record found to `take` with its row (position - first) while the statement stands on it.
    template <typename Take>
    void ReadKeyset(Window& statement, int first, int end, const Take& take) {
        // Reads [first, end) in chunks of kWindowChunk: 600 records from 0 take chunks of 256, 256
        // and 88.
        Connection& connection = this->connection();
        // One statement holds the file for its records; more of them share one read transaction.
        const bool began = end - first > kWindowChunk && connection.BeginRead();
        // With more than one chunk, a single read transaction spans them. EndRead runs on both the
        // normal and the throwing path, and only when BeginRead reported that it began one.
        try {
            for (int chunk = first; chunk < end; chunk += kWindowChunk)
                ReadChunk(statement, chunk, std::min(end, chunk + kWindowChunk), first, take);
        } catch (...) {
            if (began) connection.EndRead();
            throw;
        }
        if (began) connection.EndRead();
    }

    // Reads the records at positions [from, to); a record not found is not handed on. Nothing stays open.
    template <typename Take>
    void ReadChunk(Window& window, int from, int to, int first, const Take& take) {
        // Pairs each rowid with its output row and sorts by rowid, so each returned row can be
        // placed by binary search.
        Connection& connection = this->connection();
        // Where each record goes: (rowid, row) sorted by rowid; a keyset holds every rowid once.
        std::vector<std::pair<std::int64_t, int>> places;
        places.reserve(static_cast<size_t>(to - from));
        for (int i = from; i < to; ++i)
            places.emplace_back(rowids_[static_cast<size_t>(i)], i - first);
        std::sort(places.begin(), places.end());
        // Rowids that lie close together (a table's own order, or one sorted alike) are read as one
        // range; the records of the range outside the chunk are passed over.
        const bool close = static_cast<std::uint64_t>(places.back().first) -
                               static_cast<std::uint64_t>(places.front().first) <
                           2 * places.size();
        // Range when the rowid span is under twice the count: 256 rowids from 1000 to 1300 span
        // 300 < 512. The same 256 spread over 1 to 100000 use the list. Subtracting as unsigned
        // keeps the difference defined for far-apart rowids. Records in a range that are not in
        // the chunk fail the lookup and are skipped.
        sqlite3_stmt* statement = close ? window.range.get() : window.list.get();
        if (close) {
            sqlite3_bind_int64(statement, 1, places.front().first);
            sqlite3_bind_int64(statement, 2, places.back().first);
        } else {
            // Unused placeholders get NULL, which no rowid equals, so they add no rows.
            for (int p = 0; p < kWindowChunk; ++p) {
                if (p < to - from)
                    sqlite3_bind_int64(statement, p + 1, places[static_cast<size_t>(p)].first);
                else
                    sqlite3_bind_null(statement, p + 1);
            }
        }
        int code;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            const std::int64_t rowid = sqlite3_column_int64(statement, 0);
            // Each rowid appears once, so pairing it with INT_MIN finds its entry whatever the
            // row.
            const auto place = std::lower_bound(places.begin(), places.end(), std::pair{rowid, INT_MIN});
            if (place == places.end() || place->first != rowid) continue;
            take(place->second, statement);
        }
        // Reset on both paths so the statement can be rebound for the next chunk; errors are
        // thrown only after the reset.
        sqlite3_reset(statement);
        if (code != SQLITE_DONE) throw SqliteError(connection.handle(), code);
    }

    // Names and declared types come from a prepared statement and need no step.
    void TakeColumns(sqlite3_stmt* statement) {
        std::vector<QString> names;
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            names.push_back(QString::fromUtf8(sqlite3_column_name(statement, c)));
            types_.push_back(FieldTypeOfDeclaration(sqlite3_column_decltype(statement, c)));
        }
        lookup_.Assign(std::move(names));
    }

    // Runs a statement with its parameters, calling `row` for every result.
    template <typename Row>
    void Run(Borrowed& borrowed, const std::vector<Value>& parameters, Row row) {
        // Parameters bind to ?1, ?2, … in order, each with its own scratch string that lives until
        // stepping ends. The statement is given back on both paths.
        Connection& connection = this->connection();
        std::vector<std::string> scratch(parameters.size());
        for (size_t i = 0; i < parameters.size(); ++i)
            BindValue(borrowed.get(), static_cast<int>(i + 1), parameters[i], scratch[i]);
        int code;
        while ((code = sqlite3_step(borrowed.get())) == SQLITE_ROW)
            row(borrowed.get());
        if (code != SQLITE_DONE) {
            const Error error = SqliteError(connection.handle(), code);
            GiveBack(connection, borrowed);
            throw error;
        }
        GiveBack(connection, borrowed);
    }

    void OpenKeyset(const QString& table, const QString& rest, const std::vector<Value>& parameters) {
        Connection& connection = this->connection();
        // Set first, so window statements can be built for the same table later.
        table_ = table;
        fetch_ = Borrow(connection,
                        QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE rowid = ?1"));
        // The query's own WHERE and ORDER BY choose and order the rowids.
        Borrowed keys = Borrow(connection, QStringLiteral("SELECT rowid FROM ") + table + rest);
        Run(keys, parameters, [&](sqlite3_stmt* s) { rowids_.push_back(sqlite3_column_int64(s, 0)); });
        // Columns come from fetch_, which selects * from the same table, so they match the query's
        // columns.
        TakeColumns(fetch_.get());
        keyset_ = true;
        count_ = static_cast<int>(rowids_.size());
        position_ = count_ > 0 ? 0 : -1;
    }

    void OpenCopy(const QString& sql, const std::vector<Value>& parameters) {
        Borrowed query = Borrow(connection(), sql);
        TakeColumns(query.get());
        const int columns = lookup_.Count();
        Run(query, parameters, [&](sqlite3_stmt* s) {
            for (int c = 0; c < columns; ++c)
                cells_.push_back(ColumnValue(s, c));
        });
        keyset_ = false;
        // 12 cells of 3 columns make 4 records; a statement without columns yields none.
        count_ = columns > 0 ? static_cast<int>(cells_.size() / static_cast<size_t>(columns)) : 0;
        position_ = count_ > 0 ? 0 : -1;
    }

    FieldLookup lookup_;
    std::vector<FieldType> types_;
    bool keyset_ = false;
    QString table_;
    std::vector<std::int64_t> rowids_;
    Borrowed fetch_;
    Window window_;
    Window chosenWindow_;
    std::vector<int> chosenFields_;
    // -1 when no record is cached in fetch_.
    int fetchedPosition_ = -1;
    std::uint64_t fetchedGeneration_ = 0;
    std::vector<Value> cells_;
    int count_ = 0;
    // -1 only for an empty result.
    int position_ = -1;
};

}  // namespace

std::shared_ptr<RecordsetState> MakeTableCursor(std::shared_ptr<DatabaseState> database,
                                                const QString& table) {
    // A null result from FindTable throws TableNotFound.
    auto info = database->Use().FindTable(table);
    if (!info) throw TableNotFound(table);
    auto cursor = std::make_shared<TableCursor>(std::move(database), std::move(info));
    // Starts on the first record; an empty table does not throw here.
    cursor->Start();
    return cursor;
}

std::shared_ptr<RecordsetState> MakeQueryCursor(std::shared_ptr<DatabaseState> database, const QString& sql,
                                                const std::vector<Value>& parameters) {
    // Runs before the cursor is made, so anything it throws comes before any statement is
    // borrowed.
    database->Use();
    auto cursor = std::make_shared<QueryCursor>(std::move(database));
    cursor->Open(sql, parameters);
    return cursor;
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------------------
// Recordset handle

RecordsetState& Recordset::Use() const {
    // No state throws ObjectNotSet and a closed state throws ObjectInvalid. Every handle method
    // except IsOpen and Close goes through this check.
    if (!state_) throw ObjectNotSet();
    if (!state_->isOpen()) throw ObjectInvalid();
    return *state_;
}

bool Recordset::IsOpen() const {
    return state_ && state_->isOpen();
}

// Closing a handle without state does nothing.
void Recordset::Close() {
    if (state_) state_->Close();
}

void Recordset::MoveFirst() {
    Use().MoveFirst();
}

void Recordset::MoveNext() {
    Use().MoveNext();
}

void Recordset::MoveLast() {
    Use().MoveLast();
}

bool Recordset::Eof() const {
    return Use().Eof();
}

bool Recordset::Bof() const {
    return Use().Bof();
}

int Recordset::RecordCount() const {
    return Use().RecordCount();
}

int Recordset::AbsolutePosition() const {
    return Use().AbsolutePosition();
}

void Recordset::SetAbsolutePosition(int position) {
    Use().SetAbsolutePosition(position);
}

std::vector<QStringList> Recordset::ReadTexts(int first, int count) {
    return Use().ReadTexts(first, count, nullptr);
}

std::vector<QStringList> Recordset::ReadTexts(int first, int count, const std::vector<int>& fields) {
    return Use().ReadTexts(first, count, &fields);
}

void Recordset::ReadUtf8(int first, int count, const std::vector<int>& fields, Utf8Rows& rows) {
    Use().ReadUtf8(first, count, fields, rows);
}

std::int64_t Recordset::RowIdAt(int position) const {
    return Use().RowIdAt(position);
}

int Recordset::FieldCount() const {
    return Use().Fields().Count();
}

namespace {

// Access by number is checked here against the field count; access by name relies on FieldNumber
// instead.
int CheckedField(RecordsetState& state, int index) {
    if (index < 0 || index >= state.Fields().Count()) throw NotFound(QString::number(index));
    return index;
}

}  // namespace

QString Recordset::FieldName(int index) const {
    RecordsetState& state = Use();
    return state.Fields().Name(CheckedField(state, index));
}

FieldType Recordset::FieldTypeAt(int index) const {
    RecordsetState& state = Use();
    return state.TypeOf(CheckedField(state, index));
}

int Recordset::FieldIndex(QStringView name) const {
    return Use().FieldNumber(name);
}

// The name goes through FieldNumber before the read.
Value Recordset::Field(QStringView name) const {
    RecordsetState& state = Use();
    return state.Read(state.FieldNumber(name));
}

Value Recordset::Field(int index) const {
    RecordsetState& state = Use();
    return state.Read(CheckedField(state, index));
}

void Recordset::SortBy(int field, bool descending) {
    RecordsetState& state = Use();
    state.SortBy(CheckedField(state, field), descending);
}

void Recordset::AddNew() {
    Use().AddNew();
}

void Recordset::Edit() {
    Use().Edit();
}

// The value is taken by value and moved into Write, which converts it to the field's type.
void Recordset::SetField(QStringView name, Value value) {
    RecordsetState& state = Use();
    state.Write(state.FieldNumber(name), std::move(value));
}

void Recordset::SetField(int index, Value value) {
    RecordsetState& state = Use();
    state.Write(CheckedField(state, index), std::move(value));
}

void Recordset::Update() {
    Use().Update();
}

void Recordset::CancelUpdate() {
    Use().CancelUpdate();
}

bool Recordset::EditInProgress() const {
    return Use().EditInProgress();
}

void Recordset::Delete() {
    Use().Delete();
}

void Recordset::SetIndex(const QString& index) {
    Use().SetIndex(index);
}

QString Recordset::Index() const {
    return Use().Index();
}

bool Recordset::Seek(QStringView comparison, const Value& key) {
    return Use().Seek(comparison, key);
}

bool Recordset::NoMatch() const {
    return Use().NoMatch();
}

}  // namespace vermalto::db
