// The import run over 1,000,000 lines, from reading the working copy to the bound point grid, beside its
// floor measured in the same run on the same data:
//   - the floor: a plain read of the same point file, then bare SQLite inserts into an empty table "Daten"
//     (same schema, same settings as the program's database engine, one prepared statement, the same
//     batches) of exactly the texts the import stored, read from a file that holds them line by line.
// Two files: a Geograf list of projected ETRS89 coordinates with zone prefix (the hot path: projection
// inverse, geocentric conversion) and a PBLH TAB list of geographic coordinates in decimal degrees.
// Before each turn the point table is emptied and compacted outside the measurement, so the import's own
// DELETE finds an empty table as the floor does. The import and the floor take turns three times; each is
// rated by its shortest turn.
// Figures: lines per second of the import and of the floor; `rate_vs_floor` = import / floor by CPU time of
// this thread (steadier on a shared machine), `rate_vs_floor_wall` by elapsed time; the CPU seconds of both;
// the import's peak resident memory in MiB.
// Beside them, the number and angle texts one projected line costs (formatting and reading back), to show
// how much of the import lies in text rather than in the database.

#include "base/numtext.h"
#include "base/services.h"
#include "bench/support/memory.h"
#include "bench/support/pointtable.h"
#include "bench/support/random.h"
#include "bench/support/sqlite.h"
#include "bench/support/stopwatch.h"
#include "foundation/dao.h"
#include "foundation/maincontrols.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "geodesy/angles.h"
#include "geodesy/systemlookup.h"
#include "platform/db/database.h"
#include "pointfiles/importrun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef VERMALTO_BENCH_LINES
#define VERMALTO_BENCH_LINES 1'000'000
#endif

namespace vermalto {
namespace {

constexpr int kLines = VERMALTO_BENCH_LINES;
constexpr int kRounds = 3;
// The floor commits as often as the program's engine does.
constexpr int kBatch = 1 << 20;
// Separators of the file of stored texts: fields, and the mark of a field without value.
constexpr char kFieldSeparator = '\x1F';
constexpr char kNullMark = '\x01';

enum class Variant { GeografProjected, PblhGeographic };

// One line of the point file.
std::string PointLine(Variant variant, int i, Random& random) {
    const std::string punkt = std::to_string(100000 + i);
    if (variant == Variant::GeografProjected)
        return punkt + " 0 " + Fixed(32280000 + random.Unit() * 440000, 3) + " " +
               Fixed(5250000 + random.Unit() * 850000, 3) + " " + Fixed(random.Unit() * 900, 3) + "\r\n";
    return punkt + "\t" + Fixed(47.3 + random.Unit() * 7.7, 7) + "\t" + Fixed(6.0 + random.Unit() * 9.0, 7) +
           "\t" + Fixed(random.Unit() * 900, 3) + "\r\n";
}

void WritePointFile(const QString& path, Variant variant) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
    Random random;
    std::string chunk;
    for (int i = 1; i <= kLines; ++i) {
        chunk += PointLine(variant, i, random);
        if (chunk.size() > (1 << 20)) {
            file.write(chunk.data(), static_cast<qint64>(chunk.size()));
            chunk.clear();
        }
    }
    file.write(chunk.data(), static_cast<qint64>(chunk.size()));
}

// The program after start-up with the start data of the variant chosen and the file as its working copy.
class Program {
  public:
    explicit Program(Variant variant) {
        state.TempVerzeichnis = folder_.path() + u'/';
        state.DatenVerzeichnis = state.TempVerzeichnis;
        PunktDatenbankErzeugen(state);
        BuildCoordinateSystemTable(c);
        c.Startsys.Select(0);
        StartEllipsoidSetzen(c, state, 0);
        c.orthoNaeherungshoehe.SetText(QStringLiteral("75"));
        const bool projected = variant == Variant::GeografProjected;
        state.StartKoordArt = projected ? 0 : 2;
        state.StartKoordArtText = projected ? QStringLiteral("verebnet") : QStringLiteral("geographisch");
        state.GeoEingabeFormat = 1;
        c.CommonDialog1.filterIndex = projected ? 2 : 6;
        pointFile = folder_.filePath(QStringLiteral("punkte.txt"));
        WritePointFile(pointFile, variant);
        state.ImportDatei = pointFile;
        state.ImportArbeitsDatei = pointFile;
        state.ImportDateiGewaehlt = true;
    }

    // Empties and compacts the point table, outside the measurement.
    void EmptyTable() { EmptyPointTable(c, state); }

    Span Import() {
        services.ClearRecord();
        const Stopwatch stopwatch;
        DatenEinlesen(c, state);
        const Span span = stopwatch.Elapsed();
        if (!services.messages.empty())
            throw std::runtime_error("import refused: " + services.messages.front().prompt.toStdString());
        if (c.GridKooDb.RowCount() != kLines) throw std::runtime_error("the grid does not show every line");
        return span;
    }

    // The stored texts, one record a line in id order, for the floor.
    QString WriteStoredTexts() {
        const QString path = folder_.filePath(QStringLiteral("texte.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        records.MoveFirst();
        QByteArray chunk;
        for (int i = 1; i <= kLines; ++i) {
            if (i > 1) records.MoveNext();
            for (int f = 0; f < records.FieldCount(); ++f) {
                if (f > 0) chunk += kFieldSeparator;
                const db::Value value = records.Field(f);
                chunk += value.isNull() ? QByteArray(1, kNullMark) : value.toText().toUtf8();
            }
            chunk += '\n';
            if (chunk.size() > (1 << 20)) {
                file.write(chunk);
                chunk.clear();
            }
        }
        file.write(chunk);
        records.Close();
        return path;
    }

    QString Folder() const { return folder_.path(); }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
    QString pointFile;

  private:
    QTemporaryDir folder_{QDir::tempPath() + QStringLiteral("/vermalto_import_bench_XXXXXX")};
};

// An empty point table for the floor, made as start-up makes it.
QString EmptyFloorTable(const QString& folder) {
    SharedState state;
    state.TempVerzeichnis = folder + u'/';
    PunktDatenbankErzeugen(state);
    return state.PunktDatenbankPfad;
}

void Check(int code, sqlite3* handle) {
    if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW)
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(handle));
}

// The floor: the point file read plainly, then the stored texts inserted with one prepared statement.
Span Floor(const QString& pointFile, const QString& texts, const QString& databasePath,
           std::uint64_t& bytes) {
    const Stopwatch stopwatch;
    {
        QFile file(pointFile);
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the point file");
        std::vector<char> buffer(1 << 20);
        for (qint64 got; (got = file.read(buffer.data(), static_cast<qint64>(buffer.size()))) > 0;)
            bytes += static_cast<std::uint64_t>(std::count(buffer.data(), buffer.data() + got, '\n'));
    }
    sqlite3* raw = nullptr;
    Check(sqlite3_open_v2(databasePath.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), raw);
    const std::unique_ptr<sqlite3, SqliteCloser> handle(raw);
    Check(sqlite3_exec(raw,
                       "PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA cache_size = -65536",
                       nullptr, nullptr, nullptr),
          raw);
    std::string sql = "INSERT INTO Daten VALUES (?";
    for (int f = 1; f < 40; ++f)
        sql += ", ?";
    sql += ")";
    sqlite3_stmt* prepared = nullptr;
    Check(sqlite3_prepare_v3(raw, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr), raw);
    const Statement insert(prepared);

    QFile file(texts);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the texts");
    std::vector<char> buffer(1 << 20);
    std::string carry;
    int rows = 0;
    Check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw);
    const auto insertLine = [&](const char* begin, const char* end) {
        int parameter = 1;
        for (const char* field = begin;; ++parameter) {
            const char* stop = std::find(field, end, kFieldSeparator);
            if (stop - field == 1 && *field == kNullMark)
                sqlite3_bind_null(prepared, parameter);
            else if (parameter == 39)
                sqlite3_bind_int64(prepared, parameter,
                                   std::strtoll(std::string(field, stop).c_str(), nullptr, 10));
            else
                sqlite3_bind_text(prepared, parameter, field, static_cast<int>(stop - field), SQLITE_STATIC);
            if (stop == end) break;
            field = stop + 1;
        }
        Check(sqlite3_step(prepared), raw);
        sqlite3_reset(prepared);
        if (++rows % kBatch == 0) {
            Check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);
            Check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw);
        }
    };
    for (qint64 got; (got = file.read(buffer.data(), static_cast<qint64>(buffer.size()))) > 0;) {
        const char* data = buffer.data();
        const char* end = data + got;
        for (const char* line = data; line < end;) {
            const char* newline = std::find(line, end, '\n');
            if (newline == end) {
                carry.append(line, end);
                break;
            }
            if (!carry.empty()) {
                carry.append(line, newline);
                insertLine(carry.data(), carry.data() + carry.size());
                carry.clear();
            } else {
                insertLine(line, newline);
            }
            line = newline + 1;
        }
    }
    Check(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), raw);
    if (rows != kLines) throw std::runtime_error("the floor inserted " + std::to_string(rows) + " rows");
    return stopwatch.Elapsed();
}

void EmptyFloor(const QString& databasePath) {
    sqlite3* raw = nullptr;
    Check(sqlite3_open_v2(databasePath.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), raw);
    const std::unique_ptr<sqlite3, SqliteCloser> handle(raw);
    Check(sqlite3_exec(raw, "DELETE FROM Daten; VACUUM", nullptr, nullptr, nullptr), raw);
}

void RunImportBenchmark(benchmark::State& bench, Variant variant) {
    Program program(variant);
    const QString floorFolder = program.Folder() + QStringLiteral("/floor");
    QDir().mkpath(floorFolder);
    const QString floorTable = EmptyFloorTable(floorFolder);
    constexpr double kNone = 1e300;
    Span run{kNone, kNone};
    Span floor{kNone, kNone};
    double peakMiB = 0;
    std::uint64_t lines = 0;
    QString texts;
    for (auto _ : bench) {
        for (int round = 0; round < kRounds; ++round) {
            program.EmptyTable();
            ResetPeakMemory();
            run = Shortest(run, program.Import());
            peakMiB = std::max(peakMiB, PeakMemoryMiB());
            if (texts.isEmpty()) texts = program.WriteStoredTexts();
            EmptyFloor(floorTable);
            floor = Shortest(floor, Floor(program.pointFile, texts, floorTable, lines));
        }
        bench.SetIterationTime(run.wall);
    }
    benchmark::DoNotOptimize(lines);
    bench.counters["lines_per_s"] = kLines / run.wall;
    bench.counters["floor_lines_per_s"] = kLines / floor.wall;
    bench.counters["rate_vs_floor"] = floor.cpu / run.cpu;
    bench.counters["rate_vs_floor_wall"] = floor.wall / run.wall;
    bench.counters["cpu_s"] = run.cpu;
    bench.counters["floor_cpu_s"] = floor.cpu;
    bench.counters["peak_MiB"] = peakMiB;
}

void BM_ImportGeografProjected(benchmark::State& bench) {
    RunImportBenchmark(bench, Variant::GeografProjected);
}
void BM_ImportPblhGeographic(benchmark::State& bench) {
    RunImportBenchmark(bench, Variant::PblhGeographic);
}
// The number and angle texts that the projected branch and the completion write per line, one call each,
// and the numbers the branch reads back: the share of the import that lies in text rather than in the
// database.
void BM_TextsOfOneLine(benchmark::State& bench) {
    qsizetype size = 0;
    for (auto _ : bench) {
        const QString texts[] = {
            FormatFixed(2500123.456, 4),   FormatFixed(5600123.789, 4),   FormatFixed(80.5, 4),
            NumText(0.898906554203627),    NumText(0.183319874427561),    RadInGrad(0.898906554203627),
            RadInGrad(0.183319874427561),  FormatFixed(3913123.12345, 5), FormatFixed(653123.12345, 5),
            FormatFixed(4970123.12345, 5), NumText(51.5034293527778),     NumText(10.5034293527778),
            NumText(185412.34567),         NumText(37812.34567),          FormatFixed(2500123.456, 4)};
        for (const QString& text : texts)
            size += text.size();
    }
    benchmark::DoNotOptimize(size);
}
BENCHMARK(BM_TextsOfOneLine);

void BM_ReadBackOfOneLine(benchmark::State& bench) {
    const QString texts[] = {QStringLiteral("32500123.456"),
                             QStringLiteral("5600123.789"),
                             QStringLiteral("80.5"),
                             QStringLiteral("500123.456"),
                             QStringLiteral("0.898906554203627"),
                             QStringLiteral("0.183319874427561"),
                             QStringLiteral("2500123.4560")};
    double sum = 0;
    for (auto _ : bench)
        for (const QString& text : texts)
            sum += Val(text);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ReadBackOfOneLine);

BENCHMARK(BM_ImportGeografProjected)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ImportPblhGeographic)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vermalto
