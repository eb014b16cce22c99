// The bound point grid over a table "Daten" of 2,000,000 points with its 40 fields: binding, windows of rows
// anywhere, refreshes, and a view scrolled from top to bottom.
// The table is built once in the temporary folder (about 0.5 GB) and kept for later runs.
// Every figure comes with its floor, measured in the same iteration: bare SQLite reading the same rows on a
// connection of its own (x_floor: the grid's time over the floor's).

#include "bench/support/baredb.h"
#include "bench/support/sqlite.h"
#include "platform/grid/dbrowsource.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vermalto {
namespace {

constexpr int kRows = 2'000'000;

constexpr int kFieldCount = static_cast<int>(kDatenFields.size());
// Fields an import fills (the start side); the target side stays empty until a run.
constexpr int kFilled = 17;

QString TablePath() {
    return QDir::temp().filePath("vermalto_bench_daten_2m.mdb");
}

// Builds the table once: point numbers right-aligned in 20 characters, stored in scrambled order.
const QString& Table() {
    static const QString path = [] {
        const QString file = TablePath();
        if (ExistingDatenRows(file.toStdString()) == kRows) return file;
        QFile::remove(file);
        BuildBareDatenTable(file.toStdString(), kRows, [](int i, sqlite3_stmt* insert) {
            const int number = static_cast<int>((static_cast<long long>(i) * 7919) % kRows) + 1;
            BindText(insert, 1, QByteArray::number(number).rightJustified(20, ' '));
            const QByteArray value = QByteArray::number(5000000.0 + number * 0.125, 'f', 4);
            for (int f = 1; f < kFilled; ++f)
                BindText(insert, f + 1, value);
        });
        return file;
    }();
    return path;
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The floor: bare SQLite on a read-only connection of its own, every field read as text.
class BareTable {
  public:
    BareTable() {
        sqlite3_open_v2(Table().toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db_, "SELECT * FROM Daten WHERE rowid = ?1", -1, &fetch_, nullptr);
        sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &version_, nullptr);
    }
    ~BareTable() {
        sqlite3_finalize(fetch_);
        sqlite3_finalize(version_);
        sqlite3_close(db_);
    }
    BareTable(const BareTable&) = delete;
    BareTable& operator=(const BareTable&) = delete;

    // The row ids in the grid's order.
    std::vector<std::int64_t> ReadOrder() const {
        std::vector<std::int64_t> order;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "SELECT rowid FROM Daten ORDER BY Punkt", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            order.push_back(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        return order;
    }
    // Rows [first, first + count) of the order, every field, in one read transaction; returns the bytes
    // read.
    std::size_t ReadRows(const std::vector<std::int64_t>& order, int first, int count) const {
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        std::size_t bytes = 0;
        const int end = std::min(first + count, static_cast<int>(order.size()));
        for (int i = std::max(first, 0); i < end; ++i) {
            sqlite3_bind_int64(fetch_, 1, order[static_cast<std::size_t>(i)]);
            if (sqlite3_step(fetch_) == SQLITE_ROW) {
                for (int c = 0; c < kFieldCount; ++c) {
                    benchmark::DoNotOptimize(sqlite3_column_text(fetch_, c));
                    bytes += static_cast<std::size_t>(sqlite3_column_bytes(fetch_, c));
                }
            }
            sqlite3_reset(fetch_);
        }
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        return bytes;
    }
    // The cheapest question whether the file changed.
    std::int64_t DataVersion() const {
        sqlite3_step(version_);
        const std::int64_t version = sqlite3_column_int64(version_, 0);
        sqlite3_reset(version_);
        return version;
    }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* fetch_ = nullptr;
    sqlite3_stmt* version_ = nullptr;
};

// A copy of the table for the floor that changes it: a change through another connection would empty the
// engine's page cache, and the engine's change the floor's.
const QString& TableCopy() {
    static const QString path = [] {
        const QString copy = QDir::temp().filePath("vermalto_bench_daten_2m_floor.mdb");
        if (ExistingDatenRows(copy.toStdString()) != kRows) {
            QFile::remove(copy);
            if (!QFile::copy(Table(), copy)) throw std::runtime_error("cannot copy the table");
        }
        return copy;
    }();
    return path;
}

const std::vector<std::int64_t>& Order() {
    static const std::vector<std::int64_t> order = BareTable().ReadOrder();
    return order;
}

// Grid and floor times of a benchmark: the grid's time is the benchmark's, the ratio a counter.
class FloorRatio {
  public:
    explicit FloorRatio(benchmark::State& state) : state_(state) {}
    ~FloorRatio() {
        if (floor_ <= 0) return;
        state_.counters["floor_ms"] = floor_ * 1000 / static_cast<double>(state_.iterations());
        state_.counters["x_floor"] = grid_ / floor_;
    }
    void AddGrid(double seconds) {
        grid_ += seconds;
        state_.SetIterationTime(seconds);
    }
    void AddFloor(double seconds) { floor_ += seconds; }

  private:
    benchmark::State& state_;
    double grid_ = 0;
    double floor_ = 0;
};

// The grid's row source as the program binds it: the engine's query cursor on the table of an open
// database.
std::unique_ptr<DbRowSource> Source(const db::Database& database) {
    return std::make_unique<DbRowSource>(database, "Daten", "Punkt");
}

db::Database OpenDatabase() {
    return db::Database::Open(Table());
}

// Binding to the open database, as the program binds its point table again (after a run, on a refresh that
// found rows added or removed): the exact count and the order of two million rows. Floor: reading the order
// on an open connection.
void BM_BindTwoMillionRows(benchmark::State& state) {
    const BareTable bare;
    const db::Database database = OpenDatabase();
    Grid("GridKooDb").BindRowSource(Source(database));  // the first bind, which fills the database's cache
    FloorRatio ratio(state);
    for (auto _ : state) {
        auto start = Clock::now();
        {
            Grid grid("GridKooDb");
            grid.BindRowSource(Source(database));
            benchmark::DoNotOptimize(grid.RowCount());
        }
        ratio.AddGrid(SecondsSince(start));
        start = Clock::now();
        benchmark::DoNotOptimize(bare.ReadOrder().size());
        ratio.AddFloor(SecondsSince(start));
    }
}
BENCHMARK(BM_BindTwoMillionRows)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening the database and binding, cold: the database's cache (64 MB) fills while the order is read.
// Floor: opening a connection (2 MB cache) and reading the order.
void BM_OpenAndBind(benchmark::State& state) {
    Table();
    FloorRatio ratio(state);
    for (auto _ : state) {
        auto start = Clock::now();
        {
            Grid grid("GridKooDb");
            grid.BindRowSource(Source(OpenDatabase()));
            benchmark::DoNotOptimize(grid.RowCount());
        }
        ratio.AddGrid(SecondsSince(start));
        start = Clock::now();
        benchmark::DoNotOptimize(BareTable().ReadOrder().size());
        ratio.AddFloor(SecondsSince(start));
    }
}
BENCHMARK(BM_OpenAndBind)->UseManualTime()->Unit(benchmark::kMillisecond);

// A window of 50 rows as the view asks for them, at the start, the middle and the end, from cold caches.
// Floor: the same 50 rows read by their ids.
void BM_WindowOf50Rows(benchmark::State& state) {
    const BareTable bare;
    const db::Database database = OpenDatabase();
    Grid grid("GridKooDb");
    grid.BindRowSource(Source(database));
    const int first = static_cast<int>(state.range(0) * (kRows - 50) / 100) + 1;
    FloorRatio ratio(state);
    for (auto _ : state) {
        grid.RefreshGrid();  // drops the cached rows (nothing changed, so no new query)
        auto start = Clock::now();
        for (int row = first; row < first + 50; ++row) {
            for (int column = 1; column <= kFieldCount; ++column)
                benchmark::DoNotOptimize(grid.CellText(row, column));
        }
        ratio.AddGrid(SecondsSince(start));
        start = Clock::now();
        benchmark::DoNotOptimize(bare.ReadRows(Order(), first - 1, 50));
        ratio.AddFloor(SecondsSince(start));
    }
}
BENCHMARK(BM_WindowOf50Rows)->Arg(0)->Arg(50)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

// RefreshGrid when the table did not change (the window's resize handler calls it for every grid).
// Floor: asking SQLite whether the file changed.
void BM_RefreshUnchanged(benchmark::State& state) {
    const BareTable bare;
    const db::Database database = OpenDatabase();
    Grid grid("GridKooDb");
    grid.BindRowSource(Source(database));
    FloorRatio ratio(state);
    for (auto _ : state) {
        auto start = Clock::now();
        grid.RefreshGrid();
        ratio.AddGrid(SecondsSince(start));
        start = Clock::now();
        benchmark::DoNotOptimize(bare.DataVersion());
        ratio.AddFloor(SecondsSince(start));
    }
}
BENCHMARK(BM_RefreshUnchanged)->UseManualTime()->Unit(benchmark::kMicrosecond);

// RefreshGrid after a run changed a value of the table. Floor: what the grid needs to know then, the number
// of rows and the highest rowid (rows added or removed make it bind again), asked on a connection with the
// engine's settings right after it changed a value of a copy of the table (the change is not timed).
void BM_RefreshAfterChange(benchmark::State& state) {
    bare::Database floorSide(TableCopy().toStdString());
    const Statement change = floorSide.Prepare("UPDATE Daten SET sYeZiel = ?1 WHERE rowid = 1");
    // Two statements: together SQLite would scan the table instead of its smallest index.
    const Statement count = floorSide.Prepare("SELECT count(*) FROM Daten");
    const Statement lastRow = floorSide.Prepare("SELECT max(rowid) FROM Daten");
    const auto single = [&floorSide](sqlite3_stmt* statement) {
        if (sqlite3_step(statement) != SQLITE_ROW) floorSide.Fail(sqlite3_sql(statement));
        const std::int64_t value = sqlite3_column_int64(statement, 0);
        sqlite3_reset(statement);
        return value;
    };
    single(count.get());  // the first question fills the cache, as the grid's first bind does
    db::Database database = OpenDatabase();
    Grid grid("GridKooDb");
    grid.BindRowSource(Source(database));
    FloorRatio ratio(state);
    int n = 0;
    for (auto _ : state) {
        const QString text = QString::number(++n);
        database.Execute("UPDATE Daten SET sYeZiel = ? WHERE rowid = 1", {text});
        auto start = Clock::now();
        grid.RefreshGrid();
        ratio.AddGrid(SecondsSince(start));
        const QByteArray bytes = text.toUtf8();
        bare::Bind(change.get(), 1,
                   std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        floorSide.Step(change.get());
        start = Clock::now();
        benchmark::DoNotOptimize(single(count.get()) + single(lastRow.get()));
        ratio.AddFloor(SecondsSince(start));
    }
    grid.Unbind();
    database.Close();
}
BENCHMARK(BM_RefreshAfterChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// The view scrolled from top to bottom in 200 jumps of the scroll bar, each drawn at once. Floor: the rows
// shown at each jump read by their ids.
void BM_ScrollViewTopToBottom(benchmark::State& state) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "grid_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const BareTable bare;
    Grid grid("GridKooDb");
    grid.onRowDisplay = [](GridRowDisplay& row) {  // as the rounding marker: reads six cells a row
        const bool marked = row.CellText("sYe") != row.CellText("sYori");
        row.SetBackColor("sYe", marked ? 0xFF : 0xFFFFFF);
        benchmark::DoNotOptimize(row.CellText("sXe") + row.CellText("sXori") + row.CellText("sZe") +
                                 row.CellText("sZori"));
    };
    GridView view(grid, nullptr);
    view.resize(1400, 800);
    view.show();
    const db::Database database = OpenDatabase();
    grid.BindRowSource(Source(database));
    QApplication::processEvents();
    QScrollBar* bar = view.Table()->verticalScrollBar();
    if (view.Table()->viewport()->height() < 100 || bar->maximum() < kRows / 2) {
        state.SkipWithError("view not laid out");
        return;
    }
    const int shown = view.Table()->rowAt(view.Table()->viewport()->height() - 1) + 1;
    int painted = 0;
    grid.onRowDisplay = [&painted, display = grid.onRowDisplay](GridRowDisplay& row) {
        ++painted;
        display(row);
    };
    constexpr int kJumps = 200;
    FloorRatio ratio(state);
    std::vector<int> tops;
    for (auto _ : state) {
        tops.clear();
        auto start = Clock::now();
        for (int step = 0; step <= kJumps; ++step) {
            bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * step / kJumps));
            view.Table()->viewport()->repaint();
            tops.push_back(bar->value());
        }
        ratio.AddGrid(SecondsSince(start));
        start = Clock::now();
        for (const int top : tops)
            benchmark::DoNotOptimize(bare.ReadRows(Order(), top, shown));
        ratio.AddFloor(SecondsSince(start));
        grid.RefreshGrid();  // the next pass draws from cold caches again
    }
    state.counters["rows_drawn"] = painted;
    state.counters["jumps"] = kJumps + 1;
    grid.Unbind();
}
BENCHMARK(BM_ScrollViewTopToBottom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vermalto
