#pragma once
// Owning handles of the SQLite C API for the benchmarks' bare-SQLite floors.

#include "foundation/pointdb.h"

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

// Creates table "Daten" with the point table's fields in their order (`id` a whole number, the others text)
// through bare SQLite. The engine opens such a file with its journal in memory and without holding it, so a
// floor's own connection reads it beside the engine's.
inline void CreateBareDatenTable(sqlite3* db) {
    std::string create = "CREATE TABLE Daten (";
    for (std::size_t f = 0; f < kDatenFields.size(); ++f) {
        if (f > 0) create += ", ";
        create += kDatenFields[f].name.toString().toStdString();
        create += kDatenFields[f].type == dbLong ? " INTEGER" : " TEXT";
    }
    create += ")";
    sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace vermalto
