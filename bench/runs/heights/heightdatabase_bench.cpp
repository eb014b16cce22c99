// Heights from a height database at working size: 1,000,000 points in "Daten" against a height database
// of 1,000,000 rows (a 1000 x 1000 grid of 200 m, like DGM200), beside its floor:
//   1. Index: the one-time build of the program's index of the height database in the temporary folder.
//   2. Run: Hoehenberechnung (mode 4, window half-size 200 m) over all points with the index in place: the
//      walk over "Daten", the window of every point, sZeZiel written for the points inside.
// The floor is bare SQLite answering the same window queries from an R*Tree of the same rows (coordinates
// kept exactly beside the tree's boxes, so it finds the same rows), one prepared query per point on the
// points' coordinates held in memory; it neither reads nor writes "Daten". Its own R*Tree build is reported
// beside the index build.
// The points lie at random over the grid and a margin around it (about 17 % outside), the hardest order
// for any cache. Both sides must find the same number of points inside; the benchmark fails otherwise.
// Figures: points per second of the program and of the floor, `rate_vs_floor` = program / floor by CPU
// time and `rate_vs_floor_wall` by elapsed time; rows per second of both builds; the program's peak
// resident memory.

#include "base/numtext.h"
#include "base/services.h"
#include "bench/support/memory.h"
#include "bench/support/pointtable.h"
#include "bench/support/records.h"
#include "bench/support/sqlite.h"
#include "bench/support/stopwatch.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "runs/heights/heightdatabase.h"
#include "runs/heights/heightdbindex.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vermalto {
namespace {

constexpr int kPoints = VERMALTO_BENCH_RECORDS;
constexpr int kGridSide = 1000;  // rows: kGridSide²
constexpr double kSpacing = 200;
constexpr double kEast0 = 32'300'000;  // UTM easting with the zone digit
constexpr double kNorth0 = 5'500'000;
constexpr double kMargin = 10'000;
constexpr double kHalfSize = 200;  // mode 4

using Clock = std::chrono::steady_clock;

// --- bare SQLite ------------------------------------------------------------------------------------------

class BareDatabase {
  public:
    explicit BareDatabase(const QString& path) {
        sqlite3* handle = nullptr;
        const int code =
            sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        handle_.reset(handle);
        if (code != SQLITE_OK) Fail("open");
    }
    void Run(const char* sql) {
        if (sqlite3_exec(handle_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
    }
    Statement Prepare(const char* sql) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(handle_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) Fail(sql);
        return Statement(raw);
    }
    void Done(sqlite3_stmt* statement) {
        if (sqlite3_step(statement) != SQLITE_DONE) Fail(sqlite3_sql(statement));
        sqlite3_reset(statement);
    }
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(handle_.get()));
    }

  private:
    std::unique_ptr<sqlite3, SqliteCloser> handle_;
};

// --- data -------------------------------------------------------------------------------------------------

struct Row {
    double east;
    double north;
    double z;
};

std::vector<Row> GridRows() {
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(kGridSide) * kGridSide);
    for (int i = 0; i < kGridSide; ++i)
        for (int j = 0; j < kGridSide; ++j)
            rows.push_back({kEast0 + i * kSpacing, kNorth0 + j * kSpacing,
                            Round(100 + 0.37 * i + 0.11 * j + (i * j % 17) * 0.01, 2)});
    return rows;
}

struct Points {
    std::vector<double> east;
    std::vector<double> north;
};

// Random points over the grid and a margin, as the import writes them ("0.0000"), and their values as the
// run reads them.
Points RandomPoints(std::vector<QString>& eastTexts, std::vector<QString>& northTexts) {
    std::mt19937_64 random(42);
    const double extent = (kGridSide - 1) * kSpacing;
    std::uniform_real_distribution<double> east(kEast0 - kMargin, kEast0 + extent + kMargin);
    std::uniform_real_distribution<double> north(kNorth0 - kMargin, kNorth0 + extent + kMargin);
    Points points;
    for (int i = 0; i < kPoints; ++i) {
        eastTexts.push_back(FormatFixed(east(random), 4));
        northTexts.push_back(FormatFixed(north(random), 4));
        points.east.push_back(CDbl(eastTexts.back()));
        points.north.push_back(CDbl(northTexts.back()));
    }
    return points;
}

// Everything both benchmarks work on, made once.
struct Setup {
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/vermalto_heightdb_bench_XXXXXX")};
    SharedState state;
    Points points;
    QString heightDatabase;
    QString floorDatabase;
    double floorBuildSeconds = 0;
    std::int64_t rows = 0;

    Setup() {
        QDir(folder.path()).mkpath(QStringLiteral("data"));
        QDir(folder.path()).mkpath(QStringLiteral("tmp"));
        state.DatenVerzeichnis = folder.path() + QStringLiteral("/data/");
        state.TempVerzeichnis = folder.path() + QStringLiteral("/tmp/");
        heightDatabase = state.DatenVerzeichnis + QStringLiteral("DGM200.mdb");
        floorDatabase = folder.path() + QStringLiteral("/floor_rtree.sqlite");
        const std::vector<Row> grid = GridRows();
        rows = static_cast<std::int64_t>(grid.size());
        WriteHeightDatabase(grid);
        WriteFloor(grid);
        FillPointTable();
    }

    void WriteHeightDatabase(const std::vector<Row>& grid) const {
        BareDatabase database(heightDatabase);
        database.Run("CREATE TABLE SchwerpktH (X REAL, Y REAL, Z REAL); BEGIN");
        const Statement insert = database.Prepare("INSERT INTO SchwerpktH VALUES (?1, ?2, ?3)");
        for (const Row& row : grid) {
            sqlite3_bind_double(insert.get(), 1, row.north);
            sqlite3_bind_double(insert.get(), 2, row.east);
            sqlite3_bind_double(insert.get(), 3, row.z);
            database.Done(insert.get());
        }
        database.Run("COMMIT");
    }

    void WriteFloor(const std::vector<Row>& grid) {
        const Stopwatch stopwatch;
        BareDatabase database(floorDatabase);
        database.Run(
            "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536; BEGIN");
        database.Run("CREATE VIRTUAL TABLE heights USING rtree(id, minE, maxE, minN, maxN, +e, +n, +z)");
        const Statement insert =
            database.Prepare("INSERT INTO heights VALUES (NULL, ?1, ?1, ?2, ?2, ?1, ?2, ?3)");
        for (const Row& row : grid) {
            sqlite3_bind_double(insert.get(), 1, row.east);
            sqlite3_bind_double(insert.get(), 2, row.north);
            sqlite3_bind_double(insert.get(), 3, row.z);
            database.Done(insert.get());
        }
        database.Run("COMMIT");
        floorBuildSeconds = stopwatch.Elapsed().wall;
    }

    void FillPointTable() {
        std::vector<QString> eastTexts;
        std::vector<QString> northTexts;
        points = RandomPoints(eastTexts, northTexts);
        CreatePointDatabase(state);
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        for (int i = 0; i < kPoints; ++i) {
            records.AddNew();
            records.SetField(u"id", i + 1);
            records.SetField(u"Punkt", AlignedPointNumber(NumText(i + 1)));
            records.SetField(u"sYe", eastTexts[static_cast<std::size_t>(i)]);
            records.SetField(u"sXe", northTexts[static_cast<std::size_t>(i)]);
            records.SetField(u"sZe", QStringLiteral("123.4560"));
            records.Update();
        }
        records.Close();
        state.PunktDatenbank.Flush();
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// The floor: one R*Tree query per point, the rows checked against the exact coordinates, Z summed. Returns
// the number of points with at least one row.
int FloorRun(const Setup& setup, Span& span) {
    BareDatabase database(setup.floorDatabase);
    // One read transaction, so that a query takes no lock of its own.
    database.Run("PRAGMA cache_size = -65536; BEGIN");
    const Statement query = database.Prepare(
        "SELECT e, n, z FROM heights WHERE maxE >= ?1 AND minE <= ?2 AND maxN >= ?3 AND minN <= ?4");
    sqlite3_stmt* const q = query.get();
    const Stopwatch stopwatch;
    int inside = 0;
    double total = 0;
    for (std::size_t i = 0; i < setup.points.east.size(); ++i) {
        const double eLow = setup.points.east[i] - kHalfSize;
        const double eHigh = setup.points.east[i] + kHalfSize;
        const double nLow = setup.points.north[i] - kHalfSize;
        const double nHigh = setup.points.north[i] + kHalfSize;
        sqlite3_bind_double(q, 1, eLow);
        sqlite3_bind_double(q, 2, eHigh);
        sqlite3_bind_double(q, 3, nLow);
        sqlite3_bind_double(q, 4, nHigh);
        int count = 0;
        double sum = 0;
        while (sqlite3_step(q) == SQLITE_ROW) {
            const double e = sqlite3_column_double(q, 0);
            const double n = sqlite3_column_double(q, 1);
            if (e < eLow || e > eHigh || n < nLow || n > nHigh) continue;
            sum += sqlite3_column_double(q, 2);
            ++count;
        }
        sqlite3_reset(q);
        if (count > 0) {
            ++inside;
            total += sum / count;
        }
    }
    span = stopwatch.Elapsed();
    database.Run("COMMIT");
    benchmark::DoNotOptimize(total);
    return inside;
}

// --- 1. Index ---------------------------------------------------------------------------------------------

void BM_IndexBuild(benchmark::State& state) {
    Setup& setup = Shared();
    Span build;
    for (auto _ : state) {
        QFile::remove(HeightIndexPath(setup.heightDatabase, setup.state.TempVerzeichnis));
        const Stopwatch stopwatch;
        HeightIndex index =
            HeightIndex::Open(setup.heightDatabase, setup.state.TempVerzeichnis, 2 * kHalfSize);
        build = stopwatch.Elapsed();
        if (!index.Rebuilt() || index.PointCount() != setup.rows) state.SkipWithError("index not built");
        state.SetIterationTime(build.wall);
    }
    state.counters["rows"] = static_cast<double>(setup.rows);
    state.counters["rows_per_s"] = static_cast<double>(setup.rows) / build.wall;
    state.counters["floor_rtree_build_s"] = setup.floorBuildSeconds;
    state.counters["floor_rows_per_s"] = static_cast<double>(setup.rows) / setup.floorBuildSeconds;
}

// --- 2. Run -----------------------------------------------------------------------------------------------

void BM_Hoehenberechnung(benchmark::State& state) {
    Setup& setup = Shared();
    ScriptedServices services;
    const ServicesScope scope(services);
    MainWindowControls controls;
    Span program;
    Span floor;
    double peak = 0;
    for (auto _ : state) {
        // The index in place, as after the first run.
        HeightIndex::Open(setup.heightDatabase, setup.state.TempVerzeichnis, 2 * kHalfSize).Close();
        ResetPeakMemory();
        const Stopwatch stopwatch;
        Hoehenberechnung(controls, setup.state, 4);
        const Span span = stopwatch.Elapsed();
        peak = PeakMemoryMiB();
        if (!services.messages.empty())
            state.SkipWithError(services.messages[0].prompt.toStdString().c_str());

        Span floorSpan;
        const int floorInside = FloorRun(setup, floorSpan);
        const QString expected =
            QStringLiteral("Punkte ausserhalb Modell: ") + NumText(kPoints - floorInside);
        if (controls.xpStatusBar1.PanelText(10) != expected)
            state.SkipWithError("program and floor disagree");
        state.counters["outside"] = kPoints - floorInside;

        state.SetIterationTime(span.wall);
        program.wall += span.wall;
        program.cpu += span.cpu;
        floor.wall += floorSpan.wall;
        floor.cpu += floorSpan.cpu;
    }
    const double points = kPoints * static_cast<double>(state.iterations());
    state.counters["points_per_s"] = points / program.wall;
    state.counters["floor_points_per_s"] = points / floor.wall;
    state.counters["rate_vs_floor"] = floor.cpu / program.cpu;
    state.counters["rate_vs_floor_wall"] = floor.wall / program.wall;
    state.counters["peak_MiB"] = peak;
}

BENCHMARK(BM_IndexBuild)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hoehenberechnung)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vermalto
