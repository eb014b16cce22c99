#pragma once
// The runs' floor: bare SQLite walking table "Daten" with one prepared SELECT of the rowid and the fields
// read, in the order the records were added, and one prepared UPDATE of the fields written per record,
// committed in batches of rewrites as the engine commits them. Texts are bound as UTF-8 bytes.

#include "bench/support/baredb.h"
#include "bench/support/stopwatch.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace vermalto::bare {

// Rewrites per committed batch, as the engine commits them: one transaction over the whole table would
// journal all of it in memory.
constexpr int kRewriteBatch = 1024;

// Walks table "Daten" in the order its records were added. For each record `visit(row, update, i)` reads
// columns 1..reads.size() of `row` (column 0 is the rowid) and binds parameters 1..writes.size() of `update`;
// the walk then rewrites the record, unless `visit` returns a bool and it is false. `i` counts from 1.
// Returns the number of records.
template <class Visit>
std::int64_t Walk(Database& database, const std::vector<std::string>& reads,
                  const std::vector<std::string>& writes, Visit&& visit) {
    std::string select = "SELECT rowid";
    for (const std::string& field : reads)
        select += ", " + Quoted(field);
    select += " FROM Daten ORDER BY rowid";
    std::string update = "UPDATE Daten SET ";
    for (std::size_t w = 0; w < writes.size(); ++w)
        update += (w ? ", " : "") + Quoted(writes[w]) + " = ?" + std::to_string(w + 1);
    const int rowidParameter = static_cast<int>(writes.size()) + 1;
    update += " WHERE rowid = ?" + std::to_string(rowidParameter);
    const Statement rows = database.Prepare(select);
    const Statement rewrite = database.Prepare(update);
    sqlite3_stmt* const r = rows.get();
    sqlite3_stmt* const u = rewrite.get();

    constexpr bool kChooses =
        std::is_same_v<std::invoke_result_t<Visit&, sqlite3_stmt*, sqlite3_stmt*, std::int64_t>, bool>;
    std::int64_t i = 0;
    std::int64_t rewrites = 0;
    database.Run("BEGIN");
    for (int code; (code = sqlite3_step(r)) != SQLITE_DONE;) {
        if (code != SQLITE_ROW) database.Fail(select);
        if constexpr (kChooses) {
            if (!visit(r, u, ++i)) continue;
        } else {
            visit(r, u, ++i);
        }
        sqlite3_bind_int64(u, rowidParameter, sqlite3_column_int64(r, 0));
        database.Step(u);
        if (++rewrites % kRewriteBatch == 0) database.Run("COMMIT; BEGIN");
    }
    database.Run("COMMIT");
    return i;
}

// Texts per written field, taken in turn.
using Pools = std::vector<std::vector<std::string>>;

// The texts in `fields` of the first `count` records of table "Daten", per field.
inline Pools FirstTexts(Database& database, const std::vector<std::string>& fields, int count) {
    std::string select = "SELECT ";
    for (std::size_t f = 0; f < fields.size(); ++f)
        select += (f ? ", " : "") + Quoted(fields[f]);
    select += " FROM Daten ORDER BY rowid LIMIT " + std::to_string(count);
    const Statement rows = database.Prepare(select);
    Pools pools(fields.size());
    while (sqlite3_step(rows.get()) == SQLITE_ROW)
        for (std::size_t f = 0; f < fields.size(); ++f)
            pools[f].emplace_back(Text(rows.get(), static_cast<int>(f)));
    return pools;
}

// A run's walk without its geodesy: the `reads` of every record read as numbers (added to `sum`, so the
// reads are not left out), the `writes` set from `pools` in turn. Returns the number of records.
inline std::int64_t PoolWalk(Database& database, const std::vector<std::string>& reads,
                             const std::vector<std::string>& writes, const Pools& pools, double& sum) {
    const int readCount = static_cast<int>(reads.size());
    return Walk(database, reads, writes, [&](sqlite3_stmt* row, sqlite3_stmt* update, std::int64_t i) {
        for (int c = 1; c <= readCount; ++c)
            sum += Number(row, c);
        for (std::size_t w = 0; w < pools.size(); ++w) {
            const std::vector<std::string>& pool = pools[w];
            Bind(update, static_cast<int>(w) + 1, pool[static_cast<std::size_t>(i) % pool.size()]);
        }
    });
}

// A floor of the runs, timed: PoolWalk on the point table at `path`, once per pass of the run, each pass
// with its reads, writes and pools.
struct WalkPass {
    const std::vector<std::string>& reads;
    const std::vector<std::string>& writes;
    const Pools& pools;
};
inline Span TimedPoolWalks(const std::string& path, std::initializer_list<WalkPass> passes, double& sum) {
    Database database(path);
    const Stopwatch stopwatch;
    for (const WalkPass& pass : passes)
        PoolWalk(database, pass.reads, pass.writes, pass.pools, sum);
    return stopwatch.Elapsed();
}

// FirstTexts of the point table at `path`, opened for reading only.
inline Pools FirstTextsOf(const std::string& path, const std::vector<std::string>& fields, int count) {
    Database database(path, SQLITE_OPEN_READONLY);
    return FirstTexts(database, fields, count);
}

}  // namespace vermalto::bare
