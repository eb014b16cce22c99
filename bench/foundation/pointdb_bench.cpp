// The point table "Daten" at its working size, through the API its users take:
//   1. Append: the import's road (empty, compact, reopen) and 1,000,000 records of 40 fields each, written
//   one
//      by one with AddNew / SetField by name / Update. Point numbers ascend as in a surveyor's point file;
//      a second run takes them in scattered order, the hardest case for the index on Punkt.
//   2. Walk and rewrite: a run over all records in stored order, reading three start-side fields and writing
//      20 target-side values per record with Edit / SetField / Update.
//   3. Sorted windows: "SELECT * FROM Daten ORDER BY Punkt" opened once, then windows of 50 rows with all 40
//      fields read as text at positions spread over the whole table, the way a bound grid reads them.
// The benchmarks run in this order; the walk works on the first table, the windows on the scattered one.
// Figures: records per second (1, 2), the slowest and the mean window (3), and the peak resident memory.

#include "foundation/dao.h"
#include "foundation/numtext.h"
#include "foundation/pointdb.h"
#include "platform/db/filelocks.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#ifndef VERMALTO_BENCH_RECORDS
#define VERMALTO_BENCH_RECORDS 1'000'000
#endif

namespace vermalto {
namespace {

constexpr int kRecords = VERMALTO_BENCH_RECORDS;
constexpr int kWindow = 50;
constexpr int kTargetWrites = 20;
constexpr std::size_t kPool =
    256;  // distinct values per field, small enough to stay in the cache like fresh texts

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Peak resident memory of the process (VmHWM) in MiB.
double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

QTemporaryDir& Folder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vermalto_pointdb_bench_XXXXXX"));
    return folder;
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

struct FieldPools {
    std::array<std::vector<QString>, 40> values;
    explicit FieldPools(std::uint64_t seed) {
        for (int f = 0; f < 40; ++f)
            values[static_cast<size_t>(f)] = Pool(f, seed);
    }
    const QString& At(int field, int record) const {
        return values[static_cast<size_t>(field)][static_cast<std::size_t>(record) % kPool];
    }
};

void ReportMemory(benchmark::State& state) {
    state.counters["peak_MiB"] = PeakMemoryMiB();
}

void BM_Append(benchmark::State& state) {
    const bool scattered = state.range(0) != 0;
    DAO_CloseAll(true);
    if (!PunktDatenbankPfad.isEmpty()) db::DeleteDatabaseFile(PunktDatenbankPfad);
    TempVerzeichnis = Folder().path() + u'/';
    PunktDatenbankErzeugen();
    const FieldPools pools(1);
    const QString daten = QStringLiteral("Daten");
    for (auto _ : state) {
        // The import's preparation: open, empty, close, compact, reopen.
        PunktDatenbank = db::Database::Open(PunktDatenbankPfad);
        PunktDatenbank.Execute(QStringLiteral("DELETE FROM Daten"));
        PunktDatenbank.Close();
        DAO_CompactDB(PunktDatenbankPfad);
        PunktDatenbank = db::Database::Open(PunktDatenbankPfad);
        PunktRecordset = PunktDatenbank.OpenTable(daten);

        const auto start = Clock::now();
        for (int i = 1; i <= kRecords; ++i) {
            PunktRecordset.AddNew();
            PunktRecordset.SetField(u"id", i);
            const auto number = scattered
                                    ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(i) * 2654435761u)
                                    : 1000u + i;
            PunktRecordset.SetField(u"Punkt", PunktnummerAusgerichtet(QString::number(number)));
            for (int f = 1; f < 38; ++f)
                PunktRecordset.SetField(DatenFelder[static_cast<size_t>(f)].name, pools.At(f, i));
            PunktRecordset.SetField(u"Zeile", pools.At(39, i));
            PunktRecordset.Update();
        }
        PunktRecordset.Close();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        state.counters["records_per_s"] = kRecords / seconds;
    }
    ReportMemory(state);
}

// The run's field sequence: three start-side fields read, 20 target-side values written.
constexpr QStringView kTargetFields[kTargetWrites] = {
    u"sXzZiel",   u"sYzZiel",   u"sZzZiel",   u"sHgZiel",         u"radBgZiel",
    u"radLgZiel", u"BgDezZiel", u"LgDezZiel", u"BgDezSekZiel",    u"LgDezSekZiel",
    u"sBgZiel",   u"sLgZiel",   u"Zone",      u"EllipsKO",        u"sXeZiel",
    u"sYeZiel",   u"sZeZiel",   u"sYeZiel",   u"Geoidundulation", u"sZeZiel"};

void BM_WalkAndRewrite(benchmark::State& state) {
    const FieldPools pools(2);
    for (auto _ : state) {
        const auto start = Clock::now();
        PunktRecordset = PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        PunktRecordset.MoveFirst();
        ZeilenAnzahl = PunktRecordset.RecordCount();
        double sum = 0;
        for (int i = 1; i <= ZeilenAnzahl; ++i) {
            PunktRecordset.Edit();
            sum += Val(PunktRecordset.Field(u"sXz").toText()) + Val(PunktRecordset.Field(u"sYz").toText()) +
                   Val(PunktRecordset.Field(u"sZz").toText());
            for (int f = 0; f < kTargetWrites; ++f)
                PunktRecordset.SetField(kTargetFields[f], pools.At(f, i));
            PunktRecordset.Update();
            if (i < ZeilenAnzahl) PunktRecordset.MoveNext();
        }
        PunktRecordset.Close();
        benchmark::DoNotOptimize(sum);
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        state.counters["records_per_s"] = ZeilenAnzahl / seconds;
    }
    ReportMemory(state);
}

void BM_SortedWindows(benchmark::State& state) {
    for (auto _ : state) {
        auto start = Clock::now();
        db::Recordset grid =
            PunktDatenbank.OpenRecordset(QStringLiteral("SELECT * FROM Daten ORDER BY Punkt"));
        const double openSeconds = Seconds(start);
        const int rows = grid.RecordCount();
        const int fields = grid.FieldCount();

        std::vector<int> positions = {0, rows / 4, rows / 2, 3 * rows / 4, rows - kWindow};
        std::uint64_t seed = 12345;
        for (int i = 0; i < 45; ++i) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            positions.push_back(static_cast<int>((seed >> 33) % static_cast<std::uint64_t>(rows - kWindow)));
        }
        double slowest = 0;
        double total = 0;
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
            slowest = std::max(slowest, seconds);
            total += seconds;
        }
        benchmark::DoNotOptimize(characters);
        grid.Close();
        state.SetIterationTime(total);
        state.counters["open_ms"] = openSeconds * 1000;
        state.counters["window_max_ms"] = slowest * 1000;
        state.counters["window_mean_ms"] = total / static_cast<double>(positions.size()) * 1000;
    }
    ReportMemory(state);
    DAO_CloseAll(true);
    PunktRecordset = db::Recordset();
    PunktDatenbank = db::Database();
    db::DeleteDatabaseFile(PunktDatenbankPfad);
}

BENCHMARK(BM_Append)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkAndRewrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Append)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedWindows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vermalto
