// The bound point grid over a table "Daten" of 2,000,000 points with its 40 fields: binding, windows of rows
// anywhere, refreshes, and a view scrolled from top to bottom.
// The table is built once in the temporary folder (about 0.5 GB) and kept for later runs.

#include "platform/grid/dbrowsource.h"
#include "platform/grid/grid.h"
#include "platform/grid/gridview.h"
#include "platform/grid/sqliterowsource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace vermalto {
namespace {

constexpr int kRows = 2'000'000;

const char* const kFields[] = {"Punkt",
                               "C",
                               "sYe",
                               "sXe",
                               "sZe",
                               "sXz",
                               "sYz",
                               "sZz",
                               "sBg",
                               "sLg",
                               "BgDez",
                               "LgDez",
                               "BgDezSek",
                               "LgDezSek",
                               "sHg",
                               "radBg",
                               "radLg",
                               "sYeZiel",
                               "sXeZiel",
                               "sZeZiel",
                               "sXzZiel",
                               "sYzZiel",
                               "sZzZiel",
                               "sBgZiel",
                               "sLgZiel",
                               "sHgZiel",
                               "radBgZiel",
                               "radLgZiel",
                               "BgDezZiel",
                               "LgDezZiel",
                               "BgDezSekZiel",
                               "LgDezSekZiel",
                               "Geoidundulation",
                               "Zone",
                               "EllipsKO",
                               "sYori",
                               "sXori",
                               "sZori",
                               "id",
                               "Zeile"};
constexpr int kFieldCount = 40;
// Fields an import fills (the start side); the target side stays empty until a run.
constexpr int kFilled = 17;

QString TablePath() {
    return QDir::temp().filePath("vermalto_bench_daten_2m.mdb");
}

int ExistingRows(const QString& path) {
    if (!QFile::exists(path)) return -1;
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Daten", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            count = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

// Builds the table once: point numbers right-aligned in 20 characters, stored in scrambled order.
const QString& Table() {
    static const QString path = [] {
        const QString file = TablePath();
        if (ExistingRows(file) == kRows) return file;
        QFile::remove(file);
        sqlite3* db = nullptr;
        sqlite3_open(file.toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        QByteArray create = "CREATE TABLE Daten (";
        for (int f = 0; f < kFieldCount; ++f) {
            create += QByteArray(f ? ", " : "") + kFields[f] + (f == 38 ? " INTEGER" : " TEXT");
        }
        create += ")";
        sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
        QByteArray insert = "INSERT INTO Daten VALUES (";
        for (int f = 0; f < kFieldCount; ++f)
            insert += f ? ",?" : "?";
        insert += ")";
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, insert.constData(), -1, &stmt, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRows; ++i) {
            const int number = static_cast<int>((static_cast<long long>(i) * 7919) % kRows) + 1;
            const QByteArray punkt = QByteArray::number(number).rightJustified(20, ' ');
            const QByteArray value = QByteArray::number(5000000.0 + number * 0.125, 'f', 4);
            sqlite3_bind_text(stmt, 1, punkt.constData(), static_cast<int>(punkt.size()), SQLITE_TRANSIENT);
            for (int f = 1; f < kFilled; ++f) {
                sqlite3_bind_text(stmt, f + 1, value.constData(), static_cast<int>(value.size()),
                                  SQLITE_TRANSIENT);
            }
            sqlite3_bind_int(stmt, 39, i + 1);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE INDEX Daten_Punkt ON Daten (Punkt)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return file;
    }();
    return path;
}

std::unique_ptr<SqliteRowSource> Source() {
    return SqliteRowSource::OpenFile(Table(), "Daten", "Punkt");
}

// Binding: the exact count and the order of two million rows.
void BM_BindTwoMillionRows(benchmark::State& state) {
    Table();
    for (auto _ : state) {
        Grid grid("GridKooDb");
        grid.BindRowSource(Source());
        benchmark::DoNotOptimize(grid.RowCount());
    }
}
BENCHMARK(BM_BindTwoMillionRows)->Unit(benchmark::kMillisecond);

// A window of 50 rows as the view asks for them, at the start, the middle and the end, from cold caches.
void BM_WindowOf50Rows(benchmark::State& state) {
    Grid grid("GridKooDb");
    grid.BindRowSource(Source());
    const int first = static_cast<int>(state.range(0) * (kRows - 50) / 100) + 1;
    for (auto _ : state) {
        state.PauseTiming();
        grid.RefreshGrid();  // drops the cached rows (nothing changed, so no new query)
        state.ResumeTiming();
        for (int row = first; row < first + 50; ++row) {
            for (int column = 1; column <= kFieldCount; ++column)
                benchmark::DoNotOptimize(grid.CellText(row, column));
        }
    }
}
BENCHMARK(BM_WindowOf50Rows)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

// RefreshGrid when the table did not change (the window's resize handler calls it for every grid).
void BM_RefreshUnchanged(benchmark::State& state) {
    Grid grid("GridKooDb");
    grid.BindRowSource(Source());
    for (auto _ : state)
        grid.RefreshGrid();
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMicrosecond);

// RefreshGrid after a run changed the table: the order is taken again.
void BM_RefreshAfterChange(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(Table().toUtf8().constData(), &db);
    Grid grid("GridKooDb");
    grid.BindRowSource(std::make_unique<SqliteRowSource>(db, "Daten", "Punkt"));
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray sql = "UPDATE Daten SET sYeZiel = '" + QByteArray::number(++n) + "' WHERE rowid = 1";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        state.ResumeTiming();
        grid.RefreshGrid();
    }
    grid.Unbind();
    sqlite3_close(db);
}
BENCHMARK(BM_RefreshAfterChange)->Unit(benchmark::kMillisecond)->Iterations(5);

// The view scrolled from top to bottom in 200 jumps of the scroll bar, each drawn at once.
void BM_ScrollViewTopToBottom(benchmark::State& state) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "grid_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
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
    grid.BindRowSource(Source());
    QApplication::processEvents();
    QScrollBar* bar = view.Table()->verticalScrollBar();
    if (view.Table()->viewport()->height() < 100 || bar->maximum() < kRows / 2) {
        state.SkipWithError("view not laid out");
        return;
    }
    int painted = 0;
    grid.onRowDisplay = [&painted, display = grid.onRowDisplay](GridRowDisplay& row) {
        ++painted;
        display(row);
    };
    constexpr int kJumps = 200;
    for (auto _ : state) {
        for (int step = 0; step <= kJumps; ++step) {
            bar->setValue(static_cast<int>(static_cast<long long>(bar->maximum()) * step / kJumps));
            view.Table()->viewport()->repaint();
        }
        grid.RefreshGrid();  // the next pass draws from cold caches again
    }
    state.counters["rows_drawn"] = painted;
    state.counters["jumps"] = kJumps + 1;
    grid.Unbind();
}
BENCHMARK(BM_ScrollViewTopToBottom)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same through the program's database engine.
void BM_DbBindAndWindowAtEnd(benchmark::State& state) {
    Table();
    for (auto _ : state) {
        db::Database database = db::Database::Open(Table());
        Grid grid("GridKooDb");
        grid.BindRowSource(std::make_unique<DbRowSource>(database, "Daten", "Punkt"));
        for (int row = kRows - 49; row <= kRows; ++row)
            benchmark::DoNotOptimize(grid.CellText(row, 1));
        grid.Unbind();
        database.Close();
    }
}
BENCHMARK(BM_DbBindAndWindowAtEnd)->Unit(benchmark::kMillisecond);

void BM_DbRefreshUnchanged(benchmark::State& state) {
    db::Database database = db::Database::Open(Table());
    Grid grid("GridKooDb");
    grid.BindRowSource(std::make_unique<DbRowSource>(database, "Daten", "Punkt"));
    for (auto _ : state)
        grid.RefreshGrid();
    grid.Unbind();
    database.Close();
}
BENCHMARK(BM_DbRefreshUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vermalto
