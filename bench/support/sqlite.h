#pragma once
// Owning handles of the SQLite C API for the benchmarks' bare-SQLite floors.

#include <sqlite3.h>

#include <memory>

namespace vermalto {

struct SqliteCloser {
    void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

}  // namespace vermalto
