#pragma once
// Bare SQLite for the benchmarks' floors: a connection of the C API with the settings the engine gives its
// temporary databases, the schema of a database the program made, and reading and binding texts as bytes.

#include "bench/support/sqlite.h"

#include <QStringView>

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vermalto::bare {

class Database {
  public:
    // Opens an existing file (or creates one with SQLITE_OPEN_CREATE in `flags`) with the engine's pragmas:
    // the journal in memory, no waiting for the disk, a 64 MB cache.
    explicit Database(const std::string& path, int flags = SQLITE_OPEN_READWRITE) {
        sqlite3* handle = nullptr;
        const int code = sqlite3_open_v2(path.c_str(), &handle, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        handle_.reset(handle);
        if (code != SQLITE_OK) Fail("open " + path);
        Run("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536");
    }

    sqlite3* get() const { return handle_.get(); }

    void Run(const std::string& sql) {
        if (sqlite3_exec(get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
    }
    Statement Prepare(const std::string& sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(get(), sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &raw, nullptr) != SQLITE_OK)
            Fail(sql);
        return Statement(raw);
    }
    // Steps a statement that must end (or give a row, `expected`), then resets it.
    void Step(sqlite3_stmt* statement, int expected = SQLITE_DONE) {
        if (sqlite3_step(statement) != expected) Fail(sqlite3_sql(statement));
        sqlite3_reset(statement);
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(get()));
    }

  private:
    std::unique_ptr<sqlite3, SqliteCloser> handle_;
};

inline std::string Quoted(std::string_view name) {
    return '"' + std::string(name) + '"';
}

// Field names as the statements take them.
template <std::size_t N>
std::vector<std::string> Names(const std::array<QStringView, N>& fields) {
    std::vector<std::string> names;
    for (const QStringView field : fields)
        names.push_back(field.toUtf8().toStdString());
    return names;
}

// A column of the current row as bytes (the empty text for null).
inline std::string_view Text(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
                : std::string_view();
}

// The leading number of a column's text (0 when there is none).
inline double Number(sqlite3_stmt* row, int column) {
    const std::string_view text = Text(row, column);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Binds bytes that stay in place until the statement has been stepped.
inline void Bind(sqlite3_stmt* statement, int parameter, std::string_view text) {
    sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// The tables and indexes of a database file and its page size, to make an empty file like it.
struct Schema {
    std::vector<std::string> statements;
    int pageSize = 0;
};

inline Schema SchemaOf(const std::string& path) {
    Database source(path, SQLITE_OPEN_READONLY);
    Schema schema;
    const Statement rows = source.Prepare("SELECT sql FROM sqlite_master WHERE sql NOT NULL ORDER BY rowid");
    while (sqlite3_step(rows.get()) == SQLITE_ROW)
        schema.statements.emplace_back(Text(rows.get(), 0));
    const Statement pageSize = source.Prepare("PRAGMA page_size");
    if (sqlite3_step(pageSize.get()) != SQLITE_ROW) source.Fail("PRAGMA page_size");
    schema.pageSize = sqlite3_column_int(pageSize.get(), 0);
    return schema;
}

// Creates a new file at `path` (replacing one there) with the page size and the empty tables of `schema`.
inline Database CreateLike(const std::string& path, const Schema& schema) {
    std::remove(path.c_str());
    Database database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    database.Run("PRAGMA page_size = " + std::to_string(schema.pageSize));
    for (const std::string& statement : schema.statements)
        database.Run(statement);
    return database;
}

}  // namespace vermalto::bare
