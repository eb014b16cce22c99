// The point table "Daten" at its working size, through the API its users take, each beside its floor:
//   1. Append: the import's road (empty, compact, reopen) and 1,000,000 records of 40 fields each, appended
//      one by one through the declared append of all fields of "Daten" (AppendToDaten) with texts in UTF-8.
//      Point numbers ascend as in a surveyor's point file; a second run takes them in scattered order, the
//      hardest case for the index on Punkt.
//   2. Walk and rewrite: a run over all records in stored order through the declared walk of the cursor
//      (Recordset::Walk), reading three start-side fields as numbers and writing 18 target-side fields per
//      record.
//   3. Sorted windows: "SELECT * FROM Daten ORDER BY Punkt" opened once, then windows of 50 rows with all 40
//      fields read as text at positions spread over the whole table, the way a bound grid reads them.
//   4. Edits: 2,000 cells of the point grid (bound to "Daten" in Punkt order, as after an import) edited one
//      by one through the grid's row source (DbRowSource::WriteText), each committed at once, at rows spread
//      over the whole table.
// The benchmarks run in this order; the walk works on the first table, the windows and the edits on the
// scattered one.
//
// The floor of each is bare SQLite through its C API on the same rows in the same run: a file with the same
// schema (copied from the point database), page size and pragmas, prepared statements and texts already in
// UTF-8. Append inserts the same 40 values in one transaction; rewrite walks in rowid order and updates the
// same 18 distinct fields with the values the program leaves, committing every 1024 records; the windows
// read the program's own file by rowids collected in Punkt order; the edits update the same field of the same
// records by rowid, each in a transaction of its own, in a copy of the program's file. The floor's file keeps
// the engine's former settings for its temporary databases: the journal in memory, no waiting for the disk.
// Figures: records per second of the program and of the floor, and `rate_vs_floor` = the program's rate over
// the floor's, from CPU time (steadier on a shared machine; `rate_vs_floor_wall` from elapsed time) (1, 2);
// the slowest and the mean window and `time_vs_floor` = the program's time over the floor's (3); edits per
// second and `rate_vs_floor` as for 1 and 2, the shortest of three turns each (4); the peak resident memory
// of the program's part. Run with --benchmark_repetitions=3 for several figures.
//
// Every file lives in one temporary folder that goes, with all it holds, when the run ends; a benchmark that
// fails is reported as skipped with its error, so that the run still comes to its end.

#include "base/numtext.h"
#include "bench/support/memory.h"
#include "bench/support/records.h"
#include "bench/support/sqlite.h"
#include "bench/support/stopwatch.h"
#include "foundation/dao.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "platform/db/filelocks.h"
#include "platform/grid/dbrowsource.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vermalto {
namespace {

constexpr int kRecords = VERMALTO_BENCH_RECORDS;
constexpr int kWindow = 50;
constexpr int kTargetWrites = 20;
constexpr int kFields = static_cast<int>(kDatenFields.size());
constexpr int kIdField = 38;
constexpr int kZeileField = 39;
constexpr std::size_t kPool =
    256;  // distinct values per field, small enough to stay in the cache like fresh texts

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Records per second of the program and of the floor, and their ratio (by CPU time and by elapsed time).
void ReportRates(benchmark::State& state, double records, const Span& program, const Span& floor) {
    state.counters["records_per_s"] = records / program.wall;
    state.counters["floor_records_per_s"] = records / floor.wall;
    state.counters["rate_vs_floor"] = floor.cpu / program.cpu;
    state.counters["rate_vs_floor_wall"] = floor.wall / program.wall;
}

QTemporaryDir& Folder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vermalto_pointdb_bench_XXXXXX"));
    return folder;
}

// Runs a benchmark; a failure skips it with its message instead of ending the process, which would leave the
// folder and its files of hundreds of megabytes behind.
template <void (*Run)(benchmark::State&)>
void Guarded(benchmark::State& state) {
    try {
        Run(state);
    } catch (const std::exception& failure) {
        state.SkipWithError(failure.what());
    }
}

// Texts as the import and the runs write them: coordinates with four decimals, angles, radians.
std::vector<QString> Pool(int field, std::uint64_t seed) {
    std::vector<QString> values;
    values.reserve(kPool);
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(field);
    for (std::size_t i = 0; i < kPool; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;
        switch (field % 4) {
            case 0:
                values.push_back(FormatFixed(5'000'000 + unit * 900'000, 4));
                break;
            case 1:
                values.push_back(NumText(unit * 0.2 + 0.8));
                break;
            case 2:
                values.push_back(QStringLiteral("52°%1'%2\"")
                                     .arg(static_cast<int>(unit * 60), 2, 10, QLatin1Char('0'))
                                     .arg(FormatFixed(unit * 59.99999, 5)));
                break;
            default:
                values.push_back(FormatFixed(unit * 400, 4));
                break;
        }
    }
    return values;
}

// The texts of every field, and the same texts in UTF-8 for the floor.
struct FieldPools {
    std::array<std::vector<QString>, 40> values;
    std::array<std::vector<std::string>, 40> utf8;
    explicit FieldPools(std::uint64_t seed) {
        for (int f = 0; f < 40; ++f) {
            const auto field = static_cast<std::size_t>(f);
            values[field] = Pool(f, seed);
            for (const QString& value : values[field])
                utf8[field].push_back(value.toStdString());
        }
    }
    const QString& At(int field, int record) const {
        return values[static_cast<size_t>(field)][static_cast<std::size_t>(record) % kPool];
    }
    const std::string& Utf8At(int field, int record) const {
        return utf8[static_cast<size_t>(field)][static_cast<std::size_t>(record) % kPool];
    }
};

std::uint32_t PointNumber(int record, bool scattered) {
    return scattered ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(record) * 2654435761u)
                     : 1000u + static_cast<std::uint32_t>(record);
}

// ---------------------------------------------------------------------------------------------------------
// The program's side: the point database as start-up creates it; the benchmarks then work through handles of
// their own, which behave like the shared state's.

// The path of the point database that the last append filled; the later benchmarks work on it.
QString& PointDatabasePath() {
    static QString path;
    return path;
}

QString CreatePointDatabase() {
    DAO_CloseAll(true);
    if (!PointDatabasePath().isEmpty()) db::DeleteDatabaseFile(PointDatabasePath());
    SharedState shared;
    shared.TempVerzeichnis = Folder().path() + u'/';
    PunktDatenbankErzeugen(shared);
    return shared.PunktDatenbankPfad;
}

// ---------------------------------------------------------------------------------------------------------
// The floor's side: bare SQLite.

class BareDatabase {
  public:
    BareDatabase(const std::string& path, int flags) {
        sqlite3* handle = nullptr;
        const int code = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
        handle_.reset(handle);
        if (code != SQLITE_OK) Fail("open " + path);
    }
    sqlite3* get() const { return handle_.get(); }

    void Run(const std::string& sql) {
        if (sqlite3_exec(get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
    }
    Statement Prepare(const std::string& sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(get(), sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
            Fail(sql);
        return Statement(raw);
    }
    void Step(sqlite3_stmt* statement, int expected) {
        if (sqlite3_step(statement) != expected) Fail(sqlite3_sql(statement));
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(get()));
    }

  private:
    std::unique_ptr<sqlite3, SqliteCloser> handle_;
};

// The schema and page size of the point database as created by the program.
struct Schema {
    std::vector<std::string> statements;
    int pageSize = 0;
};

Schema SchemaOf(const QString& path) {
    BareDatabase source(path.toStdString(), SQLITE_OPEN_READONLY);
    Schema schema;
    const Statement rows = source.Prepare("SELECT sql FROM sqlite_master WHERE sql NOT NULL ORDER BY rowid");
    while (sqlite3_step(rows.get()) == SQLITE_ROW)
        schema.statements.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0)));
    const Statement pageSize = source.Prepare("PRAGMA page_size");
    source.Step(pageSize.get(), SQLITE_ROW);
    schema.pageSize = sqlite3_column_int(pageSize.get(), 0);
    return schema;
}

std::string FloorPath(const char* name) {
    return (Folder().path() + u'/').toStdString() + name;
}

// Opens the floor's file with the settings the engine gives its temporary databases.
BareDatabase OpenFloor(const std::string& path) {
    BareDatabase database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    database.Run("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536");
    return database;
}

void CreateFloor(const std::string& path, const Schema& schema) {
    std::remove(path.c_str());
    BareDatabase database(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    database.Run("PRAGMA page_size = " + std::to_string(schema.pageSize));
    for (const std::string& statement : schema.statements)
        database.Run(statement);
}

std::string Quoted(QStringView name) {
    return '"' + name.toString().toStdString() + '"';
}

// Point number text as AlignedPointNumber makes it: padded on the left with blanks to 20 characters.
void AlignNumber(std::uint32_t number, char (&text)[20]) {
    char digits[12];
    char* const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    const auto length = end - digits;
    std::fill(text, text + 20 - length, ' ');
    std::copy(digits, end, text + 20 - length);
}

Span FloorAppend(const std::string& path, const FieldPools& pools, bool scattered) {
    BareDatabase database = OpenFloor(path);
    std::string columns;
    std::string values;
    for (int f = 0; f < kFields; ++f) {
        columns += (f ? ", " : "") + Quoted(kDatenFields[static_cast<size_t>(f)].name);
        values += (f ? ", ?" : "?") + std::to_string(f + 1);
    }
    const Statement insert = database.Prepare("INSERT INTO Daten (" + columns + ") VALUES (" + values + ")");
    sqlite3_stmt* const s = insert.get();
    char number[20];

    const Stopwatch stopwatch;
    database.Run("BEGIN");
    for (int i = 1; i <= kRecords; ++i) {
        AlignNumber(PointNumber(i, scattered), number);
        sqlite3_bind_text(s, 1, number, sizeof number, SQLITE_STATIC);
        for (int f = 1; f < kIdField; ++f) {
            const std::string& text = pools.Utf8At(f, i);
            sqlite3_bind_text(s, f + 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        sqlite3_bind_int(s, kIdField + 1, i);
        const std::string& zeile = pools.Utf8At(kZeileField, i);
        sqlite3_bind_text(s, kZeileField + 1, zeile.data(), static_cast<int>(zeile.size()), SQLITE_STATIC);
        database.Step(s, SQLITE_DONE);
        sqlite3_reset(s);
    }
    database.Run("COMMIT");
    return stopwatch.Elapsed();
}

// ---------------------------------------------------------------------------------------------------------
// 1. Append

void Append(benchmark::State& state) {
    const bool scattered = state.range(0) != 0;
    // A new table replaces the one before, and with it the floor's copy that the walk rewrote.
    std::remove(FloorPath("floor_ascending.db").c_str());
    const QString path = CreatePointDatabase();
    PointDatabasePath() = path;
    const Schema schema = SchemaOf(path);
    const std::string floorPath = FloorPath(scattered ? "floor_scattered.db" : "floor_ascending.db");
    const FieldPools pools(1);
    const QString daten = QStringLiteral("Daten");
    Span program;
    Span floor;
    double peak = 0;
    for (auto _ : state) {
        // The import's preparation: open, empty, close, compact, reopen.
        db::Database database = db::Database::Open(path);
        database.Execute(QStringLiteral("DELETE FROM Daten"));
        database.Close();
        DAO_CompactDB(path);
        database = db::Database::Open(path);
        db::Recordset recordset = database.OpenTable(daten);

        ResetPeakMemory();
        const Stopwatch stopwatch;
        db::TableAppend append = AppendToDaten(database);
        char number[20];
        for (int i = 1; i <= kRecords; ++i) {
            append.SetInteger(kIdField, i);
            AlignNumber(PointNumber(i, scattered), number);
            append.SetText(0, std::string_view(number, sizeof number));
            for (int f = 1; f < kIdField; ++f)
                append.SetText(f, pools.Utf8At(f, i));
            append.SetText(kZeileField, pools.Utf8At(kZeileField, i));
            append.Append();
        }
        append.Close();
        recordset.Close();
        const Span span = stopwatch.Elapsed();
        peak = PeakMemoryMiB();
        database.Close();

        CreateFloor(floorPath, schema);
        floor += FloorAppend(floorPath, pools, scattered);
        state.SetIterationTime(span.wall);
        program += span;
    }
    if (scattered) std::remove(floorPath.c_str());
    ReportRates(state, kRecords * static_cast<double>(state.iterations()), program, floor);
    state.counters["peak_MiB"] = peak;
}

// ---------------------------------------------------------------------------------------------------------
// 2. Walk and rewrite

// The run's field sequence: three start-side fields read, 20 target-side values written (two fields twice).
constexpr QStringView kTargetFields[kTargetWrites] = {
    u"sXzZiel",   u"sYzZiel",   u"sZzZiel",   u"sHgZiel",         u"radBgZiel",
    u"radLgZiel", u"BgDezZiel", u"LgDezZiel", u"BgDezSekZiel",    u"LgDezSekZiel",
    u"sBgZiel",   u"sLgZiel",   u"Zone",      u"EllipsKO",        u"sXeZiel",
    u"sYeZiel",   u"sZeZiel",   u"sYeZiel",   u"Geoidundulation", u"sZeZiel"};

// For the floor: the write of kTargetFields whose value each distinct field keeps (the last one).
std::vector<int> FinalWrites() {
    std::vector<int> writes;
    for (int f = 0; f < kTargetWrites; ++f) {
        const auto later =
            std::find(std::begin(kTargetFields) + f + 1, std::end(kTargetFields), kTargetFields[f]);
        if (later == std::end(kTargetFields)) writes.push_back(f);
    }
    return writes;
}

double LeadingNumber(const unsigned char* text, int bytes) {
    double value = 0;
    const char* begin = reinterpret_cast<const char*>(text);
    std::from_chars(begin, begin + bytes, value);
    return value;
}

// Rewrites commit every kFloorRewriteBatch records: one transaction over the whole table would journal all
// of it in memory and take far longer (about 175,000 against 295,000 records per second here).
constexpr int kFloorRewriteBatch = 1024;

Span FloorRewrite(const std::string& path, const FieldPools& pools, double& sum) {
    BareDatabase database = OpenFloor(path);
    const std::vector<int> writes = FinalWrites();
    std::string assignments;
    for (std::size_t w = 0; w < writes.size(); ++w)
        assignments += (w ? ", " : "") + Quoted(kTargetFields[writes[w]]) + " = ?" + std::to_string(w + 1);
    const auto rowidParameter = static_cast<int>(writes.size()) + 1;
    const Statement update = database.Prepare("UPDATE Daten SET " + assignments + " WHERE rowid = ?" +
                                              std::to_string(rowidParameter));
    const Statement walk = database.Prepare("SELECT rowid, sXz, sYz, sZz FROM Daten ORDER BY rowid");
    sqlite3_stmt* const u = update.get();
    sqlite3_stmt* const r = walk.get();

    const Stopwatch stopwatch;
    database.Run("BEGIN");
    for (int i = 1; sqlite3_step(r) == SQLITE_ROW; ++i) {
        for (int c = 1; c <= 3; ++c)
            sum += LeadingNumber(sqlite3_column_text(r, c), sqlite3_column_bytes(r, c));
        for (std::size_t w = 0; w < writes.size(); ++w) {
            const std::string& text = pools.Utf8At(writes[w], i);
            sqlite3_bind_text(u, static_cast<int>(w + 1), text.data(), static_cast<int>(text.size()),
                              SQLITE_STATIC);
        }
        sqlite3_bind_int64(u, rowidParameter, sqlite3_column_int64(r, 0));
        database.Step(u, SQLITE_DONE);
        sqlite3_reset(u);
        if (i % kFloorRewriteBatch == 0) database.Run("COMMIT; BEGIN");
    }
    database.Run("COMMIT");
    return stopwatch.Elapsed();
}

void WalkAndRewrite(benchmark::State& state) {
    const FieldPools pools(2);
    const std::string floorPath = FloorPath("floor_ascending.db");
    Span program;
    Span floor;
    double peak = 0;
    int records = 0;
    for (auto _ : state) {
        db::Database database = db::Database::Open(PointDatabasePath());
        ResetPeakMemory();
        const Stopwatch stopwatch;
        db::Recordset recordset = database.OpenTable(QStringLiteral("Daten"));
        recordset.MoveFirst();
        records = recordset.RecordCount();
        const std::vector<int> writes = FinalWrites();
        QStringList written;
        for (const int w : writes)
            written << kTargetFields[w].toString();
        db::TableWalk walk =
            recordset.Walk({QStringLiteral("sXz"), QStringLiteral("sYz"), QStringLiteral("sZz")}, written);
        double sum = 0;
        for (int i = 1; i <= records; ++i) {
            if (!walk.Next()) throw std::runtime_error("the walk ended early");
            sum += Val(walk.Utf8(0)) + Val(walk.Utf8(1)) + Val(walk.Utf8(2));
            for (std::size_t w = 0; w < writes.size(); ++w)
                walk.SetText(static_cast<int>(w), pools.Utf8At(writes[w], i));
            walk.Update();
        }
        walk.Close();
        recordset.Close();
        const Span span = stopwatch.Elapsed();
        peak = PeakMemoryMiB();
        database.Close();

        double floorSum = 0;
        floor += FloorRewrite(floorPath, pools, floorSum);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(floorSum);
        state.SetIterationTime(span.wall);
        program += span;
    }
    // The floor's file stays for the next repetition; the next table or the end of the run removes it.
    ReportRates(state, records * static_cast<double>(state.iterations()), program, floor);
    state.counters["peak_MiB"] = peak;
}

// ---------------------------------------------------------------------------------------------------------
// 3. Sorted windows

std::vector<int> WindowPositions(int rows) {
    std::vector<int> positions = {0, rows / 4, rows / 2, 3 * rows / 4, rows - kWindow};
    std::uint64_t seed = 12345;
    for (int i = 0; i < 45; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        positions.push_back(static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(rows - kWindow)));
    }
    return positions;
}

struct WindowTimes {
    double open = 0;
    double slowest = 0;
    double total = 0;
};

WindowTimes FloorWindows(const QString& path, std::size_t& characters) {
    BareDatabase database(path.toStdString(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    database.Run("PRAGMA cache_size = -65536");
    WindowTimes times;
    auto start = Clock::now();
    std::vector<std::int64_t> rowids;
    const Statement keys = database.Prepare("SELECT rowid FROM Daten ORDER BY Punkt");
    while (sqlite3_step(keys.get()) == SQLITE_ROW)
        rowids.push_back(sqlite3_column_int64(keys.get(), 0));
    const Statement fetch = database.Prepare("SELECT * FROM Daten WHERE rowid = ?1");
    sqlite3_stmt* const s = fetch.get();
    const int fields = sqlite3_column_count(s);
    times.open = Seconds(start);

    for (const int position : WindowPositions(static_cast<int>(rowids.size()))) {
        start = Clock::now();
        for (int r = 0; r < kWindow; ++r) {
            sqlite3_bind_int64(s, 1, rowids[static_cast<std::size_t>(position + r)]);
            database.Step(s, SQLITE_ROW);
            for (int f = 0; f < fields; ++f) {
                benchmark::DoNotOptimize(sqlite3_column_text(s, f));
                characters += static_cast<std::size_t>(sqlite3_column_bytes(s, f));
            }
            sqlite3_reset(s);
        }
        const double seconds = Seconds(start);
        times.slowest = std::max(times.slowest, seconds);
        times.total += seconds;
    }
    return times;
}

void SortedWindows(benchmark::State& state) {
    WindowTimes program;
    WindowTimes floor;
    std::size_t positionCount = 0;
    for (auto _ : state) {
        db::Database database = db::Database::Open(PointDatabasePath());
        ResetPeakMemory();
        auto start = Clock::now();
        db::Recordset grid = database.OpenRecordset(QStringLiteral("SELECT * FROM Daten ORDER BY Punkt"));
        program = {};
        program.open = Seconds(start);
        const int fields = grid.FieldCount();
        const std::vector<int> positions = WindowPositions(grid.RecordCount());
        positionCount = positions.size();
        std::size_t characters = 0;
        for (const int position : positions) {
            start = Clock::now();
            grid.SetAbsolutePosition(position);
            for (int r = 0; r < kWindow; ++r) {
                for (int f = 0; f < fields; ++f)
                    characters += static_cast<std::size_t>(grid.Field(f).textOrEmpty().size());
                if (r + 1 < kWindow) grid.MoveNext();
            }
            const double seconds = Seconds(start);
            program.slowest = std::max(program.slowest, seconds);
            program.total += seconds;
        }
        grid.Close();
        state.counters["peak_MiB"] = PeakMemoryMiB();
        database.Close();

        std::size_t floorCharacters = 0;
        floor = FloorWindows(PointDatabasePath(), floorCharacters);
        benchmark::DoNotOptimize(characters);
        benchmark::DoNotOptimize(floorCharacters);
        state.SetIterationTime(program.total);
    }
    const double windows = static_cast<double>(positionCount);
    state.counters["open_ms"] = program.open * 1000;
    state.counters["floor_open_ms"] = floor.open * 1000;
    state.counters["window_max_ms"] = program.slowest * 1000;
    state.counters["window_mean_ms"] = program.total / windows * 1000;
    state.counters["floor_window_mean_ms"] = floor.total / windows * 1000;
    state.counters["time_vs_floor"] = program.total / floor.total;
    state.counters["open_vs_floor"] = program.open / floor.open;
}

// ---------------------------------------------------------------------------------------------------------
// 4. Edits

constexpr int kEdits = 2000;
constexpr int kEditTurns = 3;
constexpr int kEditedField = 2;  // sYe

// Rows spread over the whole table, in no order.
std::vector<int> EditedRows(int rows) {
    std::vector<int> positions;
    std::uint64_t seed = 4711;
    for (int i = 0; i < kEdits; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        positions.push_back(static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(rows)));
    }
    return positions;
}

Span FloorEdits(BareDatabase& database, const std::vector<std::int64_t>& rowids, const FieldPools& pools,
                int turn) {
    const Statement update = database.Prepare("UPDATE Daten SET " + Quoted(kDatenFields[kEditedField].name) +
                                              " = ?1 WHERE rowid = ?2");
    sqlite3_stmt* const u = update.get();
    const Stopwatch stopwatch;
    for (std::size_t i = 0; i < rowids.size(); ++i) {
        const std::string& text = pools.Utf8At(kEditedField, static_cast<int>(i) + turn);
        sqlite3_bind_text(u, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        sqlite3_bind_int64(u, 2, rowids[i]);
        database.Step(u, SQLITE_DONE);
        if (sqlite3_changes(database.get()) != 1) database.Fail("no record edited");
        sqlite3_reset(u);
    }
    return stopwatch.Elapsed();
}

void EditCells(benchmark::State& state) {
    const FieldPools pools(3);
    const std::string floorPath = FloorPath("floor_edits.db");
    std::remove(floorPath.c_str());
    if (!QFile::copy(PointDatabasePath(), QString::fromStdString(floorPath)))
        throw std::runtime_error("cannot copy the point database for the floor");
    Span program{1e9, 1e9};
    Span floor{1e9, 1e9};
    for (auto _ : state) {
        db::Database database = db::Database::Open(PointDatabasePath());
        DbRowSource grid(database, QStringLiteral("Daten"), QStringLiteral("Punkt"));
        if (!grid.Ok()) throw std::runtime_error(grid.ErrorText().toStdString());
        const std::vector<int> rows = EditedRows(grid.RowCount());
        std::vector<std::int64_t> rowids;
        for (const int row : rows)
            rowids.push_back(grid.RowKey(row));
        BareDatabase floorDatabase = OpenFloor(floorPath);
        QString error;
        for (int turn = 0; turn < kEditTurns; ++turn) {
            const Stopwatch stopwatch;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (!grid.WriteText(rows[i], kEditedField, pools.At(kEditedField, static_cast<int>(i) + turn),
                                    error))
                    throw std::runtime_error(error.toStdString());
            }
            program = Shortest(program, stopwatch.Elapsed());
            floor = Shortest(floor, FloorEdits(floorDatabase, rowids, pools, turn));
        }
        grid.Detach();
        database.Close();
        state.SetIterationTime(program.wall);
    }
    std::remove(floorPath.c_str());
    state.counters["edits_per_s"] = kEdits / program.wall;
    state.counters["floor_edits_per_s"] = kEdits / floor.wall;
    state.counters["rate_vs_floor"] = floor.cpu / program.cpu;
    state.counters["rate_vs_floor_wall"] = floor.wall / program.wall;
}

// Each benchmark runs once per repetition and is timed by hand.
void Once(benchmark::internal::Benchmark* registered) {
    registered->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(Guarded<Append>)->Name("BM_Append")->Arg(0)->Apply(Once);
BENCHMARK(Guarded<WalkAndRewrite>)->Name("BM_WalkAndRewrite")->Apply(Once);
BENCHMARK(Guarded<Append>)->Name("BM_Append")->Arg(1)->Apply(Once);
BENCHMARK(Guarded<SortedWindows>)->Name("BM_SortedWindows")->Apply(Once);
BENCHMARK(Guarded<EditCells>)->Name("BM_EditCells")->Apply(Once);

}  // namespace
}  // namespace vermalto
