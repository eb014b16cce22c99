// The height conversion through the quasigeoid (UmrechnungHoehe) over 1,000,000 points in "Daten" with the
// shipped ondrel.exe and EGM96 grid, beside a floor measured in the same run on the same points: the
// program's own passes done with bare SQLite (prepared statements, texts bound as bytes, batches as the
// engine's) and plain file I/O, in a folder of the floor's own with the same tool and grid:
//   1. one read pass over radBg and radLg writing INPUT.USR;
//   2. the tool, from its start to its end;
//   3. one rewrite pass pairing OUTPUT.USR line i with record i: the undulation parsed, sZe read, and
//      Geoidundulation and sZeZiel (start height plus undulation) written with four decimals.
// The table is filled as the import fills it, and the point grid is bound to it as after an import.
// Figures: records per second of the conversion and of the floor, the parts of the floor, and
// `rate_vs_floor` = conversion / floor by elapsed time (the tool runs in a process of its own, so CPU time of
// this thread would leave it out). Run with --benchmark_repetitions=3 for several figures.

#include "base/numtext.h"
#include "base/services.h"
#include "bench/support/barewalk.h"
#include "bench/support/filelines.h"
#include "bench/support/pointtable.h"
#include "bench/support/records.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "runs/heights/geoidheights.h"
#include "runs/heights/geoidtool.h"
#include "tests/support/realprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vermalto {
namespace {

constexpr int kRecords = VERMALTO_BENCH_RECORDS;
constexpr std::size_t kBlock = std::size_t{1} << 20;  // bytes the floor writes at a time
constexpr double kRho = 57.29577951;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using testing::RunForReal;

// Random positions over the EGM96 window of the shipped grid (47° to 56° N, 5° to 16° E), in radians.
class PositionSource {
  public:
    std::array<QString, 2> Next() {
        const double lat = 47.2 + Unit() * 8.6;
        const double lon = 5.2 + Unit() * 10.6;
        return {NumText(lat / kRho), NumText(lon / kRho)};
    }

  private:
    double Unit() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
    std::uint64_t state_ = 4711;
};

void CopyShipped(const QString& name, const QString& folder) {
    std::filesystem::copy_file(std::filesystem::path(VERMALTO_DATA_DIR) / name.toStdString(),
                               std::filesystem::path(folder.toStdString()) / name.toStdString(),
                               std::filesystem::copy_options::overwrite_existing);
}

// The program as it stands after an import of kRecords points with the shipped model chosen.
class Program {
  public:
    Program() {
        QDir(folder_.path()).mkpath(QStringLiteral("data"));
        QDir(folder_.path()).mkpath(QStringLiteral("tool"));
        state.DatenVerzeichnis = folder_.filePath(QStringLiteral("data")) + u'/';
        state.TempVerzeichnis = folder_.path() + u'/';
        for (const QString& folder : {state.DatenVerzeichnis, ToolFolder()}) {
            CopyShipped(QStringLiteral("ondrel.exe"), folder);
            CopyShipped(QStringLiteral("EGM96_Deutschland.ogr"), folder);
            if (!WriteGeoidGridCopy(folder + QStringLiteral("EGM96_Deutschland.ogr"),
                                    folder + QStringLiteral("ondrel"), false))
                throw std::runtime_error("cannot write the grid copy");
        }
        services.processHandler = RunForReal;

        CreatePointDatabase(state);
        Fill();
        BindBenchPointGrid(c, state);
        c.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        c.cmbGeoidmodell.AddItem(QStringLiteral("EGM96 Deutschland"));
        c.cmbGeoidmodell.SetListIndex(1);
        state.GeoidApp = QStringLiteral("ondrel.exe");
        state.GeoidModellDatei = QStringLiteral("EGM96_Deutschland.ogr");
        state.GeoidName = QStringLiteral("ondrel");
        state.GeoidBereit = true;
    }

    double Run() {
        services.ClearRecord();
        const auto start = Clock::now();
        UmrechnungHoehe(c, state);
        const double seconds = SecondsSince(start);
        if (!services.messages.empty())
            throw std::runtime_error("conversion refused: " + services.messages[0].prompt.toStdString());
        return seconds;
    }

    // The floor's parts, elapsed seconds each.
    struct FloorParts {
        double read = 0, tool = 0, rewrite = 0;
    };

    FloorParts Floor(double& sum) {
        const PointTableLent lent(c, state);
        FloorParts parts;
        bare::Database database(QFile::encodeName(state.PunktDatenbankPfad).toStdString());
        const std::string folder = QFile::encodeName(ToolFolder()).toStdString();
        auto start = Clock::now();
        WriteInput(database, folder + "INPUT.USR");
        parts.read = SecondsSince(start);
        parts.tool = Tool();
        start = Clock::now();
        Rewrite(database, folder + "OUTPUT.USR", sum);
        parts.rewrite = SecondsSince(start);
        return parts;
    }

    // The texts of the written fields in the first records.
    bare::Pools Written() {
        const PointTableLent lent(c, state);
        bare::Database database(QFile::encodeName(state.PunktDatenbankPfad).toStdString(),
                                SQLITE_OPEN_READONLY);
        return bare::FirstTexts(database, {"Geoidundulation", "sZeZiel"}, 1000);
    }

    // Every position lies inside the grid: a "Fehler" would mean the run measured the wrong thing.
    void CheckUndulations() {
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        records.MoveFirst();
        const QString first = records.Field(u"Geoidundulation").toText();
        records.MoveLast();
        if (first == QStringLiteral("Fehler") ||
            records.Field(u"sZeZiel").toText() == QStringLiteral("Fehler"))
            throw std::runtime_error("the conversion gave no undulations");
    }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;

  private:
    QString ToolFolder() const { return folder_.filePath(QStringLiteral("tool")) + u'/'; }

    // The tool alone on the floor's INPUT.USR, from its start to its end.
    double Tool() {
        QProcess tool;
        tool.setProgram(ToolFolder() + QStringLiteral("ondrel.exe"));
        tool.setWorkingDirectory(ToolFolder());
        const auto start = Clock::now();
        tool.start();
        if (!tool.waitForStarted(-1) || !tool.waitForFinished(-1) || tool.exitCode() != 0)
            throw std::runtime_error("ondrel failed");
        return SecondsSince(start);
    }

    // The read pass: the positions as INPUT.USR lines, written in blocks of a megabyte.
    static void WriteInput(bare::Database& database, const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) throw std::runtime_error("cannot write " + path);
        const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
        const Statement rows = database.Prepare("SELECT radBg, radLg FROM Daten ORDER BY rowid");
        std::string block;
        block.reserve(kBlock + 256);
        database.Run("BEGIN");
        while (sqlite3_step(rows.get()) == SQLITE_ROW) {
            block.append(bare::Text(rows.get(), 0)).push_back(' ');
            block.append(bare::Text(rows.get(), 1)).append("\r\n");
            if (block.size() >= kBlock) {
                std::fwrite(block.data(), 1, block.size(), file);
                block.clear();
            }
        }
        database.Run("COMMIT");
        if (std::fwrite(block.data(), 1, block.size(), file) != block.size())
            throw std::runtime_error("cannot write " + path);
    }

    // The rewrite pass: OUTPUT.USR read in blocks, line i's leading number the undulation of record i.
    static void Rewrite(bare::Database& database, const std::string& path, double& sum) {
        FileLines lines(path);
        std::string_view line;
        char undulation[32];
        char height[32];
        bare::Walk(
            database, {"sZe"}, {"Geoidundulation", "sZeZiel"},
            [&](sqlite3_stmt* row, sqlite3_stmt* update, std::int64_t) {
                if (!lines.Next(line)) throw std::runtime_error("OUTPUT.USR ends early");
                const char* p = line.data();
                const char* const end = p + line.size();
                while (p < end && *p == ' ')
                    ++p;
                double n = 0;
                std::from_chars(p, end, n);
                const double h = bare::Number(row, 1) + n;
                sum += h;
                const char* nEnd =
                    std::to_chars(undulation, undulation + sizeof undulation, n, std::chars_format::fixed, 4)
                        .ptr;
                const char* hEnd =
                    std::to_chars(height, height + sizeof height, h, std::chars_format::fixed, 4).ptr;
                bare::Bind(update, 1,
                           std::string_view(undulation, static_cast<std::size_t>(nEnd - undulation)));
                bare::Bind(update, 2, std::string_view(height, static_cast<std::size_t>(hEnd - height)));
            });
    }

    void Fill() {
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        PositionSource source;
        const QString angle = QStringLiteral("51°30'12.34567\"");
        for (int i = 1; i <= kRecords; ++i) {
            const std::array<QString, 2> position = source.Next();
            records.AddNew();
            records.SetField(u"Punkt", AlignedPointNumber(NumText(1000 + i)));
            records.SetField(u"C", QStringLiteral("0"));
            records.SetField(u"sYe", QStringLiteral("32512345.6789"));
            records.SetField(u"sXe", QStringLiteral("5712345.6789"));
            records.SetField(u"sZe", QStringLiteral("123.4567"));
            records.SetField(u"sXz", QStringLiteral("3987654.3210"));
            records.SetField(u"sYz", QStringLiteral("712345.6789"));
            records.SetField(u"sZz", QStringLiteral("4965432.1098"));
            records.SetField(u"sBg", angle);
            records.SetField(u"sLg", angle);
            records.SetField(u"BgDez", QStringLiteral("51.5034293527778"));
            records.SetField(u"LgDez", QStringLiteral("10.5034293527778"));
            records.SetField(u"BgDezSek", QStringLiteral("185412.34567"));
            records.SetField(u"LgDezSek", QStringLiteral("37812.34567"));
            records.SetField(u"sHg", QStringLiteral("170.1234"));
            records.SetField(u"radBg", position[0]);
            records.SetField(u"radLg", position[1]);
            records.SetField(u"Zone", QStringLiteral("9"));
            records.SetField(u"EllipsKO", QStringLiteral("500000"));
            records.SetField(u"id", i);
            records.Update();
        }
        records.Close();
    }

    QTemporaryDir folder_{QDir::tempPath() + QStringLiteral("/vermalto_geoidheights_bench_XXXXXX")};
};

// The machine is shared: the conversion and the floor take turns kRounds times, and each is rated by its
// least disturbed turn (the shortest).
constexpr int kRounds = 3;

void BM_UmrechnungHoehe(benchmark::State& bench) {
    Program program;
    program.Run();  // warm-up: every record gets its undulation and target height
    program.CheckUndulations();

    constexpr double kNone = 1e300;
    double run = kNone, floor = kNone, sum = 0;
    Program::FloorParts parts;
    for (auto _ : bench) {
        for (int round = 0; round < kRounds; ++round) {
            run = std::min(run, program.Run());
            const Program::FloorParts turn = program.Floor(sum);
            if (turn.read + turn.tool + turn.rewrite < floor) {
                floor = turn.read + turn.tool + turn.rewrite;
                parts = turn;
            }
        }
        bench.SetIterationTime(run);
    }
    benchmark::DoNotOptimize(sum);
    // The floor ran last: it must have written what the conversion writes.
    const bare::Pools floorTexts = program.Written();
    program.Run();
    if (program.Written() != floorTexts) bench.SkipWithError("program and floor disagree");
    bench.counters["records_per_s"] = kRecords / run;
    bench.counters["floor_records_per_s"] = kRecords / floor;
    bench.counters["run_s"] = run;
    bench.counters["floor_s"] = floor;
    bench.counters["floor_read_s"] = parts.read;
    bench.counters["floor_tool_s"] = parts.tool;
    bench.counters["floor_rewrite_s"] = parts.rewrite;
    bench.counters["rate_vs_floor"] = floor / run;
}
BENCHMARK(BM_UmrechnungHoehe)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vermalto
