#pragma once
// Owning handles of the SQLite C API for the benchmarks' bare-SQLite floors.

#include "foundation/pointdb.h"

#include <QByteArray>

#include <sqlite3.h>

#include <memory>
#include <string>

namespace vermalto {

struct SqliteCloser {
    void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The rows of table "Daten" in the database at `path`, to reuse a table an earlier run built; -1 when there
// is no such file or table.
inline int ExistingDatenRows(const std::string& path) {
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, SqliteCloser> handle(raw);
    if (opened != SQLITE_OK) return -1;
    sqlite3_stmt* rawStatement = nullptr;
    sqlite3_prepare_v2(raw, "SELECT count(*) FROM Daten", -1, &rawStatement, nullptr);
    const Statement count(rawStatement);
    return count && sqlite3_step(rawStatement) == SQLITE_ROW ? sqlite3_column_int(rawStatement, 0) : -1;
}

// Creates table "Daten" as start-up creates it, its fields in their order with the engine's declared types,
// through bare SQLite. The engine opens such a file with its journal in memory and without holding it, so a
// floor's own connection reads it beside the engine's.
inline void CreateBareDatenTable(sqlite3* db) {
    std::string create = "CREATE TABLE Daten (";
    for (std::size_t f = 0; f < kDatenFields.size(); ++f) {
        if (f > 0) create += ", ";
        create += kDatenFields[f].name.toString().toStdString();
        // As the engine declares them: its texts compare ignoring the case of ASCII letters.
        create += kDatenFields[f].type == dbLong   ? " INTEGER"
                  : kDatenFields[f].type == dbMemo ? " LONGTEXT COLLATE NOCASE"
                                                   : " TEXT COLLATE NOCASE";
    }
    create += ")";
    sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
}

// Writes a new file at `path` with table "Daten" (CreateBareDatenTable, the program's page size) of `rows`
// records the fastest way, then its index on Punkt: `fill(i, insert)` binds the fields of record i (0-based)
// to the INSERT of all fields, by field number from 1; `id` is i + 1.
template <typename Fill>
void BuildBareDatenTable(const std::string& path, int rows, Fill&& fill) {
    sqlite3* raw = nullptr;
    sqlite3_open(path.c_str(), &raw);
    const std::unique_ptr<sqlite3, SqliteCloser> db(raw);
    sqlite3_exec(raw, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=16384", nullptr,
                 nullptr, nullptr);
    CreateBareDatenTable(raw);
    std::string insert = "INSERT INTO Daten VALUES (";
    for (std::size_t f = 0; f < kDatenFields.size(); ++f)
        insert += f ? ",?" : "?";
    insert += ")";
    sqlite3_stmt* rawStatement = nullptr;
    sqlite3_prepare_v2(raw, insert.c_str(), -1, &rawStatement, nullptr);
    const Statement statement(rawStatement);
    const int idField = static_cast<int>(kDatenFields.size()) - 1;  // `id` stands before `Zeile`
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; i < rows; ++i) {
        fill(i, rawStatement);
        sqlite3_bind_int(rawStatement, idField, i + 1);
        sqlite3_step(rawStatement);
        sqlite3_reset(rawStatement);
        sqlite3_clear_bindings(rawStatement);
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(raw, "CREATE INDEX Daten_Punkt ON Daten (Punkt)", nullptr, nullptr, nullptr);
}

// Binds a text to a parameter (from 1) of a statement, copied.
inline void BindText(sqlite3_stmt* statement, int parameter, const QByteArray& text) {
    sqlite3_bind_text(statement, parameter, text.constData(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

}  // namespace vermalto
