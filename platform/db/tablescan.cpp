#include "platform/db/database.h"
#include "platform/db/internal.h"

#include "base/codec.h"
#include "base/numtext.h"

#include <charconv>

namespace vermalto::db {

namespace detail {

std::string_view ColumnUtf8(sqlite3_stmt* statement, int column, bool textOnly, std::string& number) {
    const auto text = [statement, column] {
        return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    };
    // A text field needs no look at the type: its text, or no text for no value.
    if (textOnly) return text();
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER: {
            // The digits of QString::number, written into the reused buffer.
            number.resize(24);
            const auto end =
                std::to_chars(number.data(), number.data() + number.size(),
                              static_cast<std::int64_t>(sqlite3_column_int64(statement, column)));
            number.resize(static_cast<size_t>(end.ptr - number.data()));
            return number;
        }
        case SQLITE_FLOAT: {
            const NumberText plain = NumTextOf(sqlite3_column_double(statement, column));
            number.assign(plain.text());
            return number;
        }
        default:
            break;
    }
    return text();
}

// One pass: its statement selects the chosen fields in rowid order; it goes back to the connection for
// reuse when the pass ends.
struct TableScanState {
    std::shared_ptr<DatabaseState> database;
    HeldStatement select;  // its statement null once the pass has ended
    int fields = 0;
    // Per field: a text field, whose values the engine stores as text (or blobs) and never as numbers.
    std::vector<char> textOnly;
    bool onRecord = false;
    std::vector<std::string> numbers;  // per field: the text of a number, reused from record to record

    ~TableScanState() { End(); }

    void End() noexcept {
        onRecord = false;
        select.GiveBack(database);
    }

    void CheckOpen() const {
        if (!database->connection) throw ObjectInvalid();
    }

    sqlite3_stmt* Current(int field) const {
        CheckOpen();
        if (!onRecord) throw Error::NoCurrentRecord();
        if (field < 0 || field >= fields) throw NotFound(QString::number(field));
        return select.statement.get();
    }
};

}  // namespace detail

using namespace detail;

TableScan Database::ScanTable(const QString& table, const QStringList& fields) {
    Connection& connection = *Use().connection;
    const auto info = connection.FindTable(table);
    if (!info) throw TableNotFound(table);
    auto state = std::make_unique<TableScanState>();
    QString columns;
    for (const int field : FieldNumbers(*info, fields)) {
        const FieldInfo& definition = info->fields[static_cast<size_t>(field)];
        if (!columns.isEmpty()) columns += QStringLiteral(", ");
        columns += QuoteName(definition.name);
        state->textOnly.push_back(StoredAsText(definition.type));
    }
    state->database = state_;
    state->select.sql = QStringLiteral("SELECT ") + (columns.isEmpty() ? QStringLiteral("NULL") : columns) +
                        QStringLiteral(" FROM ") + QuoteName(info->name) + QStringLiteral(" ORDER BY rowid");
    state->select.statement = connection.Acquire(state->select.sql);
    state->fields = static_cast<int>(fields.size());
    state->numbers.resize(static_cast<size_t>(fields.size()));
    return TableScan(std::move(state));
}

TableScan::TableScan() = default;
TableScan::~TableScan() = default;
TableScan::TableScan(TableScan&&) noexcept = default;
TableScan& TableScan::operator=(TableScan&&) noexcept = default;
TableScan::TableScan(std::unique_ptr<detail::TableScanState> state) : state_(std::move(state)) {}

TableScanState& TableScan::Use() const {
    if (!state_) throw ObjectNotSet();
    return *state_;
}

bool TableScan::Next() {
    TableScanState& state = Use();
    if (!state.database->connection) {
        state.End();
        throw ObjectInvalid();
    }
    if (!state.select.statement) return false;
    const int code = sqlite3_step(state.select.statement.get());
    if (code == SQLITE_ROW) {
        state.onRecord = true;
        return true;
    }
    if (code == SQLITE_DONE) {
        state.End();
        return false;
    }
    const Error error = SqliteError(state.database->connection->handle(), code);
    state.End();
    throw error;
}

int TableScan::FieldCount() const {
    return Use().fields;
}

bool TableScan::IsNull(int field) const {
    return sqlite3_column_type(Use().Current(field), field) == SQLITE_NULL;
}

QUtf8StringView TableScan::Utf8(int field) {
    TableScanState& state = Use();
    sqlite3_stmt* row = state.Current(field);
    const std::string_view text = ColumnUtf8(row, field, state.textOnly[static_cast<size_t>(field)],
                                             state.numbers[static_cast<size_t>(field)]);
    return QUtf8StringView(text.data(), static_cast<qsizetype>(text.size()));
}

qsizetype TableScan::AppendText(int field, QString& text) {
    const QUtf8StringView utf8 = Utf8(field);
    const char* bytes = utf8.data();
    const qsizetype size = utf8.size();
    const qsizetype start = text.size();
    text.resize(start + size);
    char16_t* out = reinterpret_cast<char16_t*>(text.data()) + start;
    // Texts are mostly ASCII: widened unit by unit in place; from the first other byte on, decoded.
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) {
            text.truncate(start + i);
            text += FromUtf8Text(QByteArrayView(bytes + i, size - i));
            return text.size() - start;
        }
        out[i] = byte;
    }
    return size;
}

void TableScan::Close() noexcept {
    if (state_) state_->End();
}

}  // namespace vermalto::db
