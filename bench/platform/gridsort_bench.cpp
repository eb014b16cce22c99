// The point grid sorted by one column over a table "Daten" of 2,000,000 points as start-up creates it (40
// fields, text fields ignoring case, indexes on id and Punkt), and windows of rows after the sort.
// The table is built once in the temporary folder and kept for later runs, in two kinds: point numbers
// that are numbers, and point numbers with letters ("GP12"), each one a distinct text.
//
// Sorting: the grid's sort against bare SQLite ordering the same table on a connection of its own with the
// engine's cache size, in the same iteration:
//   floor_ms   "SELECT rowid FROM Daten NOT INDEXED ORDER BY <column>, rowid" for a text column (the
//              engine's order ignoring case; the grid's collation is more work), and for a column whose
//              values read as numbers (the grid orders them by value) "... ORDER BY CAST(<column> AS REAL),
//              rowid": a sort of the column, the fastest way SQLite does one;
//   text_ms    "SELECT rowid FROM Daten ORDER BY <column>" as it stands, for information (text order; reads
//              the index for Punkt instead of sorting).
//   x_floor    the grid's time over floor_ms.
// Windows: 50 rows of every field at the start, the middle and the end, before and after a sort by easting,
// from cold caches; after_vs_before = the window's time after the sort over its time before.

#include "bench/support/sqlite.h"
#include "foundation/pointdb.h"
#include "platform/db/database.h"
#include "platform/grid/dbrowsource.h"
#include "platform/grid/grid.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <vector>

namespace vermalto {
namespace {

constexpr int kRows = 2'000'000;
constexpr int kFields = static_cast<int>(kDatenFields.size());

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

enum class Points { Numbers, Letters };

QString TablePath(Points points) {
    return QDir::temp().filePath(points == Points::Numbers
                                     ? QStringLiteral("vermalto_bench_daten_sort_2m.mdb")
                                     : QStringLiteral("vermalto_bench_daten_sort_2m_gp.mdb"));
}

// The table with the point table's fields and its index on Punkt, filled the fastest way: point numbers
// aligned and scrambled (with letters in front, as "GP12", for Points::Letters), a code from a few words, and
// coordinates as an import writes them.
QString BuildTable(Points points) {
    const QString file = TablePath(points);
    if (ExistingDatenRows(file.toStdString()) == kRows) return file;
    QFile::remove(file);
    const char* const codes[] = {"Baum", "mast", "Grenzstein", "HP", "kanal", "Zaun", "Gebäude", "weg"};
    const char* const letters[] = {"A", "B", "GP", "HP", "Z"};
    BuildBareDatenTable(file.toStdString(), kRows, [&](int i, sqlite3_stmt* insert) {
        const int number = static_cast<int>((static_cast<long long>(i) * 7919) % kRows) + 1;
        const QByteArray punkt = (points == Points::Letters ? letters[number % 5] + QByteArray::number(number)
                                                            : QByteArray::number(number))
                                     .rightJustified(20, ' ');
        BindText(insert, 1, punkt);
        BindText(insert, 2, QByteArray(codes[number % 8]) + QByteArray::number(number % 97));
        BindText(insert, 3, QByteArray::number(32000000.0 + (number * 37 % 100000) * 0.125, 'f', 4));
        BindText(insert, 4, QByteArray::number(5600000.0 + (number * 53 % 100000) * 0.25, 'f', 4));
        BindText(insert, 5, QByteArray::number((number * 13 % 40000) * 0.01, 'f', 4));
        const QByteArray rest = QByteArray::number(0.9 + number * 1e-7, 'f', 12);
        for (int f = 6; f <= 17; ++f)
            BindText(insert, f, rest);
    });
    return file;
}

const QString& Table(Points points) {
    static const QString numbers = BuildTable(Points::Numbers);
    if (points == Points::Numbers) return numbers;
    static const QString letters = BuildTable(Points::Letters);
    return letters;
}

// The floor: bare SQLite on a read-only connection of its own with the engine's cache size.
class BareTable {
  public:
    explicit BareTable(Points points) {
        sqlite3_open_v2(Table(points).toUtf8().constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db_, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    }
    ~BareTable() { sqlite3_close(db_); }
    BareTable(const BareTable&) = delete;
    BareTable& operator=(const BareTable&) = delete;

    std::vector<std::int64_t> Order(const QByteArray& sql) const {
        std::vector<std::int64_t> order;
        order.reserve(kRows);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            order.push_back(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        return order;
    }

  private:
    sqlite3* db_ = nullptr;
};

std::unique_ptr<DbRowSource> Source(const db::Database& database) {
    return std::make_unique<DbRowSource>(database, QStringLiteral("Daten"), QStringLiteral("Punkt"));
}

struct SortCase {
    const char* label;
    const char* field;
    Points points;
    bool numbers;  // the grid orders the column's values by value
};
const SortCase kCases[] = {{"Punkt", "Punkt", Points::Numbers, true},
                           {"sYe", "sYe", Points::Numbers, true},
                           {"C", "C", Points::Numbers, false},
                           {"Punkt GP12", "Punkt", Points::Letters, false}};

void BM_SortTwoMillionRows(benchmark::State& state) {
    const SortCase& sortCase = kCases[state.range(0)];
    state.SetLabel(sortCase.label);
    const BareTable bare(sortCase.points);
    const db::Database database = db::Database::Open(Table(sortCase.points));
    Grid grid(QStringLiteral("GridKooDb"));
    grid.BindRowSource(Source(database));
    const int column = grid.ColumnIndex(QString::fromLatin1(sortCase.field));
    const QByteArray field(sortCase.field);
    const QByteArray floorSql = sortCase.numbers
                                    ? "SELECT rowid FROM Daten ORDER BY CAST(" + field + " AS REAL), rowid"
                                    : "SELECT rowid FROM Daten NOT INDEXED ORDER BY " + field + ", rowid";
    const QByteArray textSql = "SELECT rowid FROM Daten ORDER BY " + field;
    grid.SortByColumn(column);  // warms the caches of both connections alike
    benchmark::DoNotOptimize(bare.Order(floorSql).size());
    double gridTime = 0;
    double floorTime = 0;
    double textTime = 0;
    bool descending = false;
    for (auto _ : state) {
        descending = !descending;
        auto start = Clock::now();
        if (!grid.SortByColumn(column, descending)) state.SkipWithError("sort failed");
        const double seconds = SecondsSince(start);
        gridTime += seconds;
        state.SetIterationTime(seconds);
        start = Clock::now();
        benchmark::DoNotOptimize(bare.Order(floorSql).size());
        floorTime += SecondsSince(start);
        start = Clock::now();
        benchmark::DoNotOptimize(bare.Order(textSql).size());
        textTime += SecondsSince(start);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorTime * 1000 / n;
    state.counters["text_ms"] = textTime * 1000 / n;
    state.counters["x_floor"] = gridTime / floorTime;
}
BENCHMARK(BM_SortTwoMillionRows)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);

// 50 rows of every field as the view asks for them, from cold caches.
double WindowSeconds(Grid& grid, int first) {
    grid.RefreshGrid();  // drops the cached rows (nothing changed, so no new query)
    const auto start = Clock::now();
    for (int row = first; row < first + 50; ++row) {
        for (int column = 1; column <= kFields; ++column)
            benchmark::DoNotOptimize(grid.CellText(row, column));
    }
    return SecondsSince(start);
}

void BM_WindowOf50RowsAfterSort(benchmark::State& state) {
    const db::Database database = db::Database::Open(Table(Points::Numbers));
    Grid bound(QStringLiteral("GridKooDb"));
    bound.BindRowSource(Source(database));
    Grid sorted(QStringLiteral("GridKooDb"));
    sorted.BindRowSource(Source(database));
    sorted.SortByColumn(sorted.ColumnIndex(QStringLiteral("sYe")));
    const int first = static_cast<int>(state.range(0) * (kRows - 50) / 100) + 1;
    double before = 0;
    double after = 0;
    for (auto _ : state) {
        before += WindowSeconds(bound, first);
        const double seconds = WindowSeconds(sorted, first);
        after += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["before_us"] = before * 1e6 / static_cast<double>(state.iterations());
    state.counters["after_vs_before"] = after / before;
}
BENCHMARK(BM_WindowOf50RowsAfterSort)
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vermalto
