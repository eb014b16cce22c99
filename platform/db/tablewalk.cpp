/*
 * Reads and writes a table row by row through statements acquired from the connection and given
 * back to it when a walk or append ends. TableWalkState selects the rowid plus the read fields in
 * the cursor's order, and moves the cursor to each row it reaches. It writes text fields of the
 * current row back by rowid, using UPDATE statements kept per combination of written fields.
 * TableAppendState prepares one INSERT for the named fields and checks the primary index fields
 * before each append. Both collect values in PendingValues, whose bitmask of set fields decides
 * what is bound; each Update or Append clears it.
 */
#include "platform/db/database.h"
#include "platform/db/internal.h"

#include "base/codec.h"
#include "base/numtext.h"

#include <QStringList>

#include <bit>
#include <cstring>
#include <limits>

namespace vermalto::db {

namespace detail {

namespace {

// Walks only write fields of these three types, and appends only take text for them.
bool IsTextType(FieldType type) {
    return type == FieldType::Text || type == FieldType::Memo || type == FieldType::Other;
}

// Fields written at once: each named once, at most 64 of them (one bit each).
void CheckDistinct(const std::vector<int>& fields, const TableInfo& info) {
    if (fields.size() > 64) throw InvalidArgument(QStringLiteral("mehr als 64 Felder"));
    std::vector<char> named(info.fields.size(), 0);
    for (const int field : fields) {
        // A field named twice throws with its name; for example, writes of A, B and A fail on the
        // second A.
        if (named[static_cast<std::size_t>(field)])
            throw InvalidArgument(info.fields[static_cast<std::size_t>(field)].name);
        named[static_cast<std::size_t>(field)] = 1;
    }
}

}  // namespace

// The values set for one write of named fields: texts as their UTF-8 bytes, whole numbers, or no value. The
// buffers are reused from record to record, so a write allocates nothing once they have grown.
class PendingValues {
  public:
    // Null is both the starting kind and the one SetNull marks; a field whose bit is not set also
    // binds as null.
    enum class Kind : unsigned char { Null, Text, Integer };

    // Every vector has one slot per named field, indexed by the field's place among the named
    // fields, not by its number in the table.
    explicit PendingValues(std::size_t fields)
        : bytes_(fields), sizes_(fields, 0), integers_(fields, 0), kinds_(fields, Kind::Null) {}

    void SetText(int field, std::string_view utf8) {
        const auto f = static_cast<std::size_t>(field);
        std::string& bytes = bytes_[f];
        // The buffer only grows and sizes_ holds the real length: "abcd" followed by "xy" leaves
        // the bytes "xycd" with size 2, and Bind reads only the first two.
        if (bytes.size() < utf8.size()) bytes.resize(utf8.size());
        if (!utf8.empty()) std::memcpy(bytes.data(), utf8.data(), utf8.size());
        Mark(field, Kind::Text, utf8.size());
    }
    void SetText(int field, QStringView text) {
        // ToUtf8 writes into the field's own buffer, and its result is recorded as the size.
        Mark(field, Kind::Text, ToUtf8(text, bytes_[static_cast<std::size_t>(field)]));
    }
    void SetInteger(int field, std::int64_t value) {
        integers_[static_cast<std::size_t>(field)] = value;
        // The size is 0 for an integer; the value lives in integers_, and bytes_ keeps whatever
        // text it held before.
        Mark(field, Kind::Integer, 0);
    }
    void SetNull(int field) { Mark(field, Kind::Null, 0); }

    // The fields set, one bit per field.
    std::uint64_t set() const { return set_; }
    bool IsSet(int field) const { return (set_ >> field) & 1; }
    Kind KindOf(int field) const { return kinds_[static_cast<std::size_t>(field)]; }
    // Only the bits are reset; kinds, sizes and buffers stay until the next Set call overwrites
    // them.
    void Clear() { set_ = 0; }

    // Binds the field's value as it was set (no value when it was not).
    void Bind(sqlite3_stmt* statement, int parameter, int field) const {
        const auto f = static_cast<std::size_t>(field);
        // A clear bit binds null even when the kind is still Text from an earlier record.
        if (!IsSet(field) || kinds_[f] == Kind::Null) {
            sqlite3_bind_null(statement, parameter);
        } else if (kinds_[f] == Kind::Integer) {
            sqlite3_bind_int64(statement, parameter, integers_[f]);
        } else {
            // An empty text is a text, not a missing value: bound with a pointer of its own.
            static const char kEmpty = 0;
            const char* bytes = sizes_[f] == 0 ? &kEmpty : bytes_[f].data();
            // With SQLITE_STATIC the engine reads the buffer in place, so it must not change until
            // the statement has run; Update and Append bind and run with no Set call in between.
            sqlite3_bind_text(statement, parameter, bytes, static_cast<int>(sizes_[f]), SQLITE_STATIC);
        }
    }

  private:
    void Mark(int field, Kind kind, std::size_t size) {
        const auto f = static_cast<std::size_t>(field);
        kinds_[f] = kind;
        sizes_[f] = size;
        // The field is below 64 because CheckDistinct caps the named fields, so the shift stays in
        // range.
        set_ |= std::uint64_t{1} << field;
    }

    std::vector<std::string> bytes_;
    std::vector<std::size_t> sizes_;
    std::vector<std::int64_t> integers_;
    std::vector<Kind> kinds_;
    std::uint64_t set_ = 0;
};

// Column 0 of the select is the rowid, so read i is column i + 1 throughout.
class TableWalkState {
  public:
    TableWalkState(std::shared_ptr<RecordsetState> cursor, const QStringList& reads,
                   const QStringList& writes)
        : cursor_(std::move(cursor)),
          database_(cursor_->Database()),
          info_(cursor_->Table()),
          reads_(FieldNumbers(*info_, reads)),
          writes_(FieldNumbers(*info_, writes)),
          numbers_(reads_.size()),
          pending_(writes_.size()) {
        // The checks of the writes run before any statement is acquired, so a constructor that
        // throws holds no statement.
        CheckDistinct(writes_, *info_);
        for (const int field : writes_)
            if (!IsTextType(info_->fields[static_cast<std::size_t>(field)].type))
                throw Error::TypeMismatch(info_->fields[static_cast<std::size_t>(field)].name);
        // The rowid comes first so that each row's id is known for Follow and for the UPDATE's
        // WHERE clause.
        QString columns = QStringLiteral("rowid");
        for (const int field : reads_) {
            textOnly_.push_back(StoredAsText(info_->fields[static_cast<std::size_t>(field)].type));
            columns += QStringLiteral(", ") + QuoteName(info_->fields[static_cast<std::size_t>(field)].name);
        }
        select_.sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") +
                      QuoteName(info_->name) + cursor_->OrderClause();
        select_.statement = Use().Acquire(select_.sql);
    }

    ~TableWalkState() { End(); }

    // After End the select's statement is null, so Next returns false; every kept UPDATE goes back
    // too.
    void End() noexcept {
        onRecord_ = false;
        select_.GiveBack(database_);
        for (HeldUpdate& update : updates_)
            update.held.GiveBack(database_);
        updates_.clear();
    }

    bool Next() {
        Connection& connection = Use();
        // Values set on the previous record are dropped unwritten here, so Update must come before
        // Next.
        pending_.Clear();
        if (!select_.statement) return false;
        const int code = sqlite3_step(select_.statement.get());
        if (code == SQLITE_ROW) {
            rowid_ = sqlite3_column_int64(select_.statement.get(), 0);
            onRecord_ = true;
            // Follow moves the cursor onto the row the walk has reached.
            cursor_->Follow(rowid_);
            return true;
        }
        // Any result other than a row leaves no current record, both at the end of the rows and on
        // an error.
        onRecord_ = false;
        if (code == SQLITE_DONE) {
            End();
            return false;
        }
        const Error error = SqliteError(connection.handle(), code);
        End();
        throw error;
    }

    // read + 1 skips the rowid column.
    bool IsNull(int read) { return sqlite3_column_type(Current(read), read + 1) == SQLITE_NULL; }

    std::string_view Utf8(int read) { return Utf8At(Current(read), read); }

    std::string_view Text(int read) {
        sqlite3_stmt* row = Current(read);
        // Utf8 gives no text for a null value; Text throws instead.
        if (sqlite3_column_type(row, read + 1) == SQLITE_NULL) throw InvalidUseOfNull();
        return Utf8At(row, read);
    }

    double Number(int read) {
        sqlite3_stmt* row = Current(read);
        switch (sqlite3_column_type(row, read + 1)) {
            case SQLITE_NULL:
                throw InvalidUseOfNull();
            case SQLITE_INTEGER:
                return static_cast<double>(sqlite3_column_int64(row, read + 1));
            case SQLITE_FLOAT:
                return sqlite3_column_double(row, read + 1);
            default:
                // Text and blob values are parsed by CDbl.
                return CDbl(Utf8At(row, read));
        }
    }

    PendingValues& Pending(int write) {
        Use();
        if (!onRecord_) throw Error::NoCurrentRecord();
        // The index is the place among the writes; it is checked here before the shared pending
        // values are handed out.
        if (write < 0 || write >= static_cast<int>(writes_.size())) throw NotFound(QString::number(write));
        return pending_;
    }

    void Update() {
        Connection& connection = Use();
        if (!onRecord_) throw Error::NoCurrentRecord();
        const std::uint64_t set = pending_.set();
        // With nothing set nothing is written, and there is no check that the row still exists.
        if (set == 0) return;
        sqlite3_stmt* statement = UpdateFor(set);
        int parameter = 0;
        // bits &= bits - 1 clears the lowest set bit, so writes bind lowest first: for set 0b101,
        // write 0 binds as ?1, write 2 as ?2 and the rowid as ?3, the same numbering UpdateFor
        // builds.
        for (std::uint64_t bits = set; bits != 0; bits &= bits - 1)
            pending_.Bind(statement, ++parameter, std::countr_zero(bits));
        sqlite3_bind_int64(statement, ++parameter, rowid_);
        // The values are cleared before the write runs, so they are gone whether it succeeds or
        // throws.
        pending_.Clear();
        RunWrite(connection, statement, Connection::WriteKind::Rewrite);
        // No changed row means no row with this rowid exists any more.
        if (sqlite3_changes(connection.handle()) == 0) throw RecordDeleted();
    }

  private:
    struct HeldUpdate {
        std::uint64_t set = 0;
        HeldStatement held;
    };

    // The connection; a walk whose cursor or database was closed gives its statements back and fails.
    Connection& Use() {
        if (!cursor_->isOpen() || !database_->connection) {
            // End runs before the throw, so the statements go back even though the caller sees
            // only the error.
            End();
            throw ObjectInvalid();
        }
        return *database_->connection;
    }

    sqlite3_stmt* Current(int read) {
        Use();
        if (!onRecord_) throw Error::NoCurrentRecord();
        if (read < 0 || read >= static_cast<int>(reads_.size())) throw NotFound(QString::number(read));
        return select_.statement.get();
    }

    // The read's column of the current row, which Current checked.
    std::string_view Utf8At(sqlite3_stmt* row, int read) {
        const auto r = static_cast<std::size_t>(read);
        return ColumnUtf8(row, read + 1, textOnly_[r], numbers_[r]);
    }

    // The UPDATE of the fields set: one per set of fields, kept for the walk; a run sets the same fields
    // record after record, so the last one serves again.
    sqlite3_stmt* UpdateFor(std::uint64_t set) {
        // last_ starts at 0 with no updates kept; the size check guards that case.
        if (last_ < updates_.size() && updates_[last_].set == set)
            return updates_[last_].held.statement.get();
        for (std::size_t u = 0; u < updates_.size(); ++u) {
            if (updates_[u].set == set) {
                last_ = u;
                return updates_[u].held.statement.get();
            }
        }
        QString assignments;
        int parameter = 0;
        for (std::uint64_t bits = set; bits != 0; bits &= bits - 1) {
            // The bit number is a place in writes_, mapped here to the field's number in the
            // table.
            const int field = writes_[static_cast<std::size_t>(std::countr_zero(bits))];
            if (parameter > 0) assignments += QStringLiteral(", ");
            assignments += QuoteName(info_->fields[static_cast<std::size_t>(field)].name) +
                           QStringLiteral(" = ?") + QString::number(++parameter);
        }
        HeldUpdate update;
        update.set = set;
        update.held.sql = QStringLiteral("UPDATE ") + QuoteName(info_->name) + QStringLiteral(" SET ") +
                          assignments + QStringLiteral(" WHERE rowid = ?") + QString::number(parameter + 1);
        update.held.statement = Use().Acquire(update.held.sql);
        updates_.push_back(std::move(update));
        last_ = updates_.size() - 1;
        return updates_.back().held.statement.get();
    }

    std::shared_ptr<RecordsetState> cursor_;
    std::shared_ptr<DatabaseState> database_;
    std::shared_ptr<const TableInfo> info_;
    std::vector<int> reads_;
    std::vector<int> writes_;
    std::vector<char> textOnly_;
    std::vector<std::string> numbers_;
    PendingValues pending_;
    HeldStatement select_;
    std::vector<HeldUpdate> updates_;
    std::size_t last_ = 0;
    bool onRecord_ = false;
    std::int64_t rowid_ = 0;
};

// Inserts new rows with values for the named fields through one INSERT prepared at construction.
class TableAppendState {
  public:
    TableAppendState(std::shared_ptr<DatabaseState> database, std::shared_ptr<const TableInfo> info,
                     const QStringList& fields)
        : database_(std::move(database)),
          info_(std::move(info)),
          fields_(FieldNumbers(*info_, fields)),
          pending_(fields_.size()) {
        CheckDistinct(fields_, *info_);
        QString columns;
        QString values;
        for (std::size_t f = 0; f < fields_.size(); ++f) {
            if (f > 0) {
                columns += QStringLiteral(", ");
                values += QStringLiteral(", ");
            }
            columns += QuoteName(info_->fields[static_cast<std::size_t>(fields_[f])].name);
            values += QLatin1Char('?') + QString::number(f + 1);
        }
        // With no named fields the insert uses DEFAULT VALUES, because an empty column list is not
        // valid SQL.
        insert_.sql =
            fields_.empty()
                ? QStringLiteral("INSERT INTO ") + QuoteName(info_->name) + QStringLiteral(" DEFAULT VALUES")
                : QStringLiteral("INSERT INTO ") + QuoteName(info_->name) + QStringLiteral(" (") + columns +
                      QStringLiteral(") VALUES (") + values + QLatin1Char(')');
        if (!database_->connection) throw ObjectInvalid();
        insert_.statement = database_->connection->Acquire(insert_.sql);
        // The fields of the primary index, by their place in the named fields (-1: not named).
        for (const int required : info_->required) {
            int place = -1;
            for (std::size_t f = 0; f < fields_.size(); ++f)
                if (fields_[f] == required) place = static_cast<int>(f);
            // A primary index field that is not among the named fields gets -1, which makes every
            // Append throw.
            required_.push_back(place);
        }
    }

    ~TableAppendState() { End(); }

    void End() noexcept { insert_.GiveBack(database_); }

    int FieldCount() const { return static_cast<int>(fields_.size()); }

    FieldType TypeOf(int field) const {
        Use();
        if (field < 0 || field >= FieldCount()) throw NotFound(QString::number(field));
        return info_->fields[static_cast<std::size_t>(fields_[static_cast<std::size_t>(field)])].type;
    }

    PendingValues& Pending() { return pending_; }

    void Append() {
        Connection& connection = Use();
        for (const int place : required_) {
            // Each primary index field must be named, set and not null for this record; otherwise
            // the engine error below is thrown before anything is bound.
            if (place < 0 || !pending_.IsSet(place) || pending_.KindOf(place) == PendingValues::Kind::Null)
                throw Error::Engine(
                    3058, QStringLiteral("Der Index oder Primärschlüssel kann keinen Nullwert enthalten."));
        }
        sqlite3_stmt* statement = insert_.statement.get();
        // Every named field is bound in the order of the placeholders ?1 to ?n, and unset ones
        // bind as null.
        for (int f = 0; f < FieldCount(); ++f)
            pending_.Bind(statement, f + 1, f);
        // The values are cleared before the write, so a failing append drops them as well.
        pending_.Clear();
        RunWrite(connection, statement, Connection::WriteKind::Append);
    }

  private:
    Connection& Use() const {
        // After End the insert statement is null, so a closed append throws here.
        if (!database_->connection || !insert_.statement) throw ObjectInvalid();
        return *database_->connection;
    }

    std::shared_ptr<DatabaseState> database_;
    std::shared_ptr<const TableInfo> info_;
    std::vector<int> fields_;
    std::vector<int> required_;
    PendingValues pending_;
    HeldStatement insert_;
};

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------------------
// TableWalk

TableWalk Recordset::Walk(const QStringList& reads, const QStringList& writes) {
    // The recordset is checked before the walk state is built.
    Use();
    return TableWalk(std::make_unique<TableWalkState>(state_, reads, writes));
}

TableWalk::TableWalk() = default;
TableWalk::~TableWalk() = default;
TableWalk::TableWalk(TableWalk&&) noexcept = default;
TableWalk& TableWalk::operator=(TableWalk&&) noexcept = default;
TableWalk::TableWalk(std::unique_ptr<TableWalkState> state) : state_(std::move(state)) {}

// A default-constructed or moved-from walk has no state and throws ObjectNotSet.
TableWalkState& TableWalk::Use() const {
    if (!state_) throw ObjectNotSet();
    return *state_;
}

bool TableWalk::Next() {
    return Use().Next();
}

bool TableWalk::IsNull(int read) const {
    return Use().IsNull(read);
}

std::string_view TableWalk::Utf8(int read) {
    return Use().Utf8(read);
}

std::string_view TableWalk::Text(int read) {
    return Use().Text(read);
}

double TableWalk::Number(int read) {
    return Use().Number(read);
}

void TableWalk::SetText(int write, std::string_view utf8) {
    // Pending checks the index against the writes, then the same index selects the slot in
    // PendingValues.
    Use().Pending(write).SetText(write, utf8);
}

void TableWalk::SetText(int write, QStringView text) {
    Use().Pending(write).SetText(write, text);
}

void TableWalk::SetNull(int write) {
    Use().Pending(write).SetNull(write);
}

void TableWalk::Update() {
    Use().Update();
}

void TableWalk::Close() noexcept {
    // A closed walk keeps its state: after this, Next returns false and reads throw
    // NoCurrentRecord.
    if (state_) state_->End();
}

// ---------------------------------------------------------------------------------------------------------
// TableAppend

TableAppend Database::AppendTo(const QString& table, const QStringList& fields) {
    Connection& connection = *Use().connection;
    auto info = connection.FindTable(table);
    if (!info) throw TableNotFound(table);
    // The table info found here is shared with the append state, which keeps it for type checks
    // and SQL.
    return TableAppend(std::make_unique<TableAppendState>(state_, std::move(info), fields));
}

TableAppend::TableAppend() = default;
TableAppend::~TableAppend() = default;
TableAppend::TableAppend(TableAppend&&) noexcept = default;
TableAppend& TableAppend::operator=(TableAppend&&) noexcept = default;
TableAppend::TableAppend(std::unique_ptr<TableAppendState> state) : state_(std::move(state)) {}

TableAppendState& TableAppend::Use() const {
    if (!state_) throw ObjectNotSet();
    return *state_;
}

int TableAppend::FieldCount() const {
    return Use().FieldCount();
}

void TableAppend::SetText(int field, std::string_view utf8) {
    TableAppendState& state = Use();
    // TypeOf also checks the index range and that the append is still open.
    if (!IsTextType(state.TypeOf(field))) throw Error::TypeMismatch();
    state.Pending().SetText(field, utf8);
}

void TableAppend::SetText(int field, QStringView text) {
    TableAppendState& state = Use();
    if (!IsTextType(state.TypeOf(field))) throw Error::TypeMismatch();
    state.Pending().SetText(field, text);
}

void TableAppend::SetInteger(int field, std::int64_t value) {
    TableAppendState& state = Use();
    const FieldType type = state.TypeOf(field);
    // Long takes only the 32-bit range, so 3000000000 throws Overflow; Other takes any 64-bit
    // value, and every other type is rejected.
    if (type == FieldType::Long) {
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            throw Error::Overflow();
    } else if (type != FieldType::Other) {
        throw Error::TypeMismatch();
    }
    state.Pending().SetInteger(field, value);
}

void TableAppend::SetNull(int field) {
    TableAppendState& state = Use();
    // This is called only for its checks of range and open state; the type itself is not needed.
    state.TypeOf(field);
    state.Pending().SetNull(field);
}

void TableAppend::Append() {
    Use().Append();
}

void TableAppend::Close() noexcept {
    // After Close, the setters and Append throw ObjectInvalid through TypeOf or Use.
    if (state_) state_->End();
}

}  // namespace vermalto::db
