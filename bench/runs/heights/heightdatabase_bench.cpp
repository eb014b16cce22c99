// Heights from a height database at working size: 1,000,000 points in "Daten" against a height database
// of 1,000,000 rows (a 1000 x 1000 grid of 200 m, like DGM200), beside its floor:
//   1. Index: the one-time build of the program's index of the height database in the temporary folder.
//   2. Run: Hoehenberechnung (mode 4, window half-size 200 m) over all points with the index in place: the
//      walk over "Daten", the window of every point, sZeZiel written for the points inside.
// The floor does the run's work with bare SQLite: the rows of the height database read into cells in memory
// (the cells of the window's width, laid out one after another over the rows' bounding box), then one walk
// over "Daten" reading sYe, sXe and sZe, summing the window of every point from its cells and rewriting
// sZeZiel of the points inside (prepared statements, texts bound as bytes, batches as the engine's). For
// information, bare SQLite answering the same windows from an R*Tree of the same rows (coordinates kept
// exactly beside the tree's boxes, so it finds the same rows), one prepared query per point on the points'
// coordinates held in memory, without reading or writing "Daten"; its build is reported beside the index
// build.
// The points lie at random over the grid and a margin around it (about 17 % outside), the hardest order
// for any cache. The program, the floor and the R*Tree must find the same number of points inside; the
// benchmark fails otherwise.
// Figures: points per second of the program, the floor and the R*Tree queries; `rate_vs_floor` = program /
// floor by CPU time and `rate_vs_floor_wall` by elapsed time, with the floor's two parts; rows per second of
// both builds; the program's peak resident memory.

#include "base/numtext.h"
#include "base/services.h"
#include "bench/support/barewalk.h"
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

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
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
        bare::Database database(heightDatabase.toStdString(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        database.Run("CREATE TABLE SchwerpktH (X REAL, Y REAL, Z REAL); BEGIN");
        const Statement insert = database.Prepare("INSERT INTO SchwerpktH VALUES (?1, ?2, ?3)");
        for (const Row& row : grid) {
            sqlite3_bind_double(insert.get(), 1, row.north);
            sqlite3_bind_double(insert.get(), 2, row.east);
            sqlite3_bind_double(insert.get(), 3, row.z);
            database.Step(insert.get());
        }
        database.Run("COMMIT");
    }

    void WriteFloor(const std::vector<Row>& grid) {
        const Stopwatch stopwatch;
        bare::Database database(floorDatabase.toStdString(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        database.Run("PRAGMA journal_mode = OFF; BEGIN");
        database.Run("CREATE VIRTUAL TABLE heights USING rtree(id, minE, maxE, minN, maxN, +e, +n, +z)");
        const Statement insert =
            database.Prepare("INSERT INTO heights VALUES (NULL, ?1, ?1, ?2, ?2, ?1, ?2, ?3)");
        for (const Row& row : grid) {
            sqlite3_bind_double(insert.get(), 1, row.east);
            sqlite3_bind_double(insert.get(), 2, row.north);
            sqlite3_bind_double(insert.get(), 3, row.z);
            database.Step(insert.get());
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

// The floor's cells: the rows of the height database grouped by square cells of the window's width over
// their bounding box, the rows of each cell one after another.
class Cells {
  public:
    // Reads the rows of SchwerpktH (northing X, easting Y, value Z).
    Cells(const std::string& heightDatabase, double cellSize) : size_(cellSize) {
        bare::Database database(heightDatabase, SQLITE_OPEN_READONLY);
        const Statement rows = database.Prepare("SELECT Y, X, Z FROM SchwerpktH");
        std::vector<Row> read;
        double eastLow = kFar, eastHigh = -kFar, northLow = kFar, northHigh = -kFar;
        while (sqlite3_step(rows.get()) == SQLITE_ROW) {
            const Row row{sqlite3_column_double(rows.get(), 0), sqlite3_column_double(rows.get(), 1),
                          sqlite3_column_double(rows.get(), 2)};
            eastLow = std::min(eastLow, row.east);
            eastHigh = std::max(eastHigh, row.east);
            northLow = std::min(northLow, row.north);
            northHigh = std::max(northHigh, row.north);
            read.push_back(row);
        }
        east0_ = std::floor(eastLow / size_);
        north0_ = std::floor(northLow / size_);
        columns_ = static_cast<std::int64_t>(std::floor(eastHigh / size_) - east0_) + 1;
        rows_ = static_cast<std::int64_t>(std::floor(northHigh / size_) - north0_) + 1;
        if (read.empty() || columns_ * rows_ > (std::int64_t{1} << 26))
            throw std::runtime_error("the floor's cells do not fit this database");
        // Counting sort by cell: first[c] .. first[c + 1] are the rows of cell c.
        first_.assign(static_cast<std::size_t>(columns_ * rows_ + 1), 0);
        std::vector<std::uint32_t> cellOf(read.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            cellOf[i] = static_cast<std::uint32_t>(Cell(read[i].east, read[i].north));
            ++first_[cellOf[i] + 1];
        }
        for (std::size_t c = 1; c < first_.size(); ++c)
            first_[c] += first_[c - 1];
        rowsByCell_.resize(read.size());
        std::vector<std::uint32_t> next(first_.begin(), first_.end() - 1);
        for (std::size_t i = 0; i < read.size(); ++i)
            rowsByCell_[next[cellOf[i]]++] = read[i];
    }

    // The rows with eastLow <= east <= eastHigh and northLow <= north <= northHigh: their number and Z sum.
    std::pair<int, double> Sum(double eastLow, double eastHigh, double northLow, double northHigh) const {
        const std::int64_t e0 = std::max<std::int64_t>(Column(eastLow), 0);
        const std::int64_t e1 = std::min<std::int64_t>(Column(eastHigh), columns_ - 1);
        const std::int64_t n0 = std::max<std::int64_t>(Line(northLow), 0);
        const std::int64_t n1 = std::min<std::int64_t>(Line(northHigh), rows_ - 1);
        int count = 0;
        double sum = 0;
        for (std::int64_t n = n0; n <= n1; ++n)
            for (std::int64_t e = e0; e <= e1; ++e) {
                const std::size_t cell = static_cast<std::size_t>(n * columns_ + e);
                for (std::uint32_t i = first_[cell]; i < first_[cell + 1]; ++i) {
                    const Row& row = rowsByCell_[i];
                    if (row.east < eastLow || row.east > eastHigh || row.north < northLow ||
                        row.north > northHigh)
                        continue;
                    sum += row.z;
                    ++count;
                }
            }
        return {count, sum};
    }

  private:
    struct Row {
        double east, north, z;
    };
    static constexpr double kFar = 1e300;

    std::int64_t Column(double east) const {
        return static_cast<std::int64_t>(std::floor(east / size_) - east0_);
    }
    std::int64_t Line(double north) const {
        return static_cast<std::int64_t>(std::floor(north / size_) - north0_);
    }
    std::int64_t Cell(double east, double north) const { return Line(north) * columns_ + Column(east); }

    double size_;
    double east0_ = 0, north0_ = 0;  // the first cell's numbers
    std::int64_t columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> first_;
    std::vector<Row> rowsByCell_;
};

// The floor: the height database read into cells, then one walk over "Daten" that rewrites sZeZiel of the
// points inside with the mean of their window, one decimal. Returns the number of points inside.
int FloorRun(const Setup& setup, Span& load, Span& walk) {
    bare::Database database(setup.state.PunktDatenbankPfad.toStdString());
    const Stopwatch loadWatch;
    const Cells cells(setup.heightDatabase.toStdString(), 2 * kHalfSize);
    load = loadWatch.Elapsed();
    const Stopwatch walkWatch;
    int inside = 0;
    double heights = 0;
    char text[32];
    bare::Walk(database, {"sYe", "sXe", "sZe"}, {"sZeZiel"},
               [&](sqlite3_stmt* row, sqlite3_stmt* update, std::int64_t) {
                   const double e = bare::Number(row, 1);
                   const double n = bare::Number(row, 2);
                   heights += bare::Number(row, 3);
                   const auto [count, sum] =
                       cells.Sum(e - kHalfSize, e + kHalfSize, n - kHalfSize, n + kHalfSize);
                   if (count == 0) return false;
                   ++inside;
                   const char* end =
                       std::to_chars(text, text + sizeof text, sum / count, std::chars_format::fixed, 1).ptr;
                   bare::Bind(update, 1, std::string_view(text, static_cast<std::size_t>(end - text)));
                   return true;
               });
    walk = walkWatch.Elapsed();
    benchmark::DoNotOptimize(heights);
    return inside;
}

// For information: one R*Tree query per point, the rows checked against the exact coordinates, Z summed.
// Returns the number of points with at least one row.
int RTreeQueries(const Setup& setup, Span& span) {
    bare::Database database(setup.floorDatabase.toStdString());
    // One read transaction, so that a query takes no lock of its own.
    database.Run("BEGIN");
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
    Span program, floor, floorLoad, rtree;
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

        Span load, walk, rtreeSpan;
        // The floor works on the program's file through a connection of its own: the engine keeps the file
        // locked while it has it open.
        setup.state.PunktDatenbank.Close();
        const int floorInside = FloorRun(setup, load, walk);
        setup.state.PunktDatenbank = db::Database::Open(setup.state.PunktDatenbankPfad);
        const int rtreeInside = RTreeQueries(setup, rtreeSpan);
        const QString expected =
            QStringLiteral("Punkte ausserhalb Modell: ") + NumText(kPoints - floorInside);
        if (controls.xpStatusBar1.PanelText(10) != expected || rtreeInside != floorInside)
            state.SkipWithError("program and floor disagree");
        state.counters["outside"] = kPoints - floorInside;

        state.SetIterationTime(span.wall);
        program.wall += span.wall;
        program.cpu += span.cpu;
        floorLoad += load;
        floor += load;
        floor += walk;
        rtree += rtreeSpan;
    }
    const double points = kPoints * static_cast<double>(state.iterations());
    state.counters["points_per_s"] = points / program.wall;
    state.counters["floor_points_per_s"] = points / floor.wall;
    state.counters["rate_vs_floor"] = floor.cpu / program.cpu;
    state.counters["rate_vs_floor_wall"] = floor.wall / program.wall;
    state.counters["floor_load_s"] = floorLoad.wall / static_cast<double>(state.iterations());
    state.counters["floor_walk_s"] = (floor.wall - floorLoad.wall) / static_cast<double>(state.iterations());
    state.counters["rtree_points_per_s"] = points / rtree.wall;
    state.counters["rate_vs_rtree"] = rtree.cpu / program.cpu;
    state.counters["peak_MiB"] = peak;
}

BENCHMARK(BM_IndexBuild)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hoehenberechnung)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vermalto
