// The height conversion through the quasigeoid (UmrechnungHoehe) over 1,000,000 points in "Daten" with the
// shipped ondrel.exe and EGM96 grid, beside a floor measured in the same run on the same points:
//   - the tool's own time: ondrel.exe started on an INPUT.USR of the same positions (written beforehand,
//     untimed) in a folder of its own, from its start to its end;
//   - two walk-and-rewrite passes over the table through the same engine API, with no geodesy and no files:
//     the first reads radBg and radLg and writes Geoidundulation, the second reads Geoidundulation and sZe
//     and writes Geoidundulation and sZeZiel, with texts the conversion wrote (from a warm-up run).
// The table is filled as the import fills it, and the point grid is bound to it as after an import.
// Figures: records per second of the conversion and of the floor, the parts of the floor, and
// `rate_vs_floor` = conversion / floor by elapsed time (the tool runs in a process of its own, so CPU time of
// this thread would leave it out). Run with --benchmark_repetitions=3 for several figures.

#include "base/numtext.h"
#include "base/services.h"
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
constexpr std::size_t kPool = 256;  // texts per written field for the floor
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
        BindPointGrid(c, state);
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

    // The positions of the table as INPUT.USR in the tool's own folder (untimed).
    void WriteToolInput() {
        QFile file(ToolFolder() + kInputUsr);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write INPUT.USR");
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        records.MoveFirst();
        QByteArray text;
        for (int i = 1; i <= kRecords; ++i) {
            text += records.Field(u"radBg").toText().toUtf8() + ' ' +
                    records.Field(u"radLg").toText().toUtf8() + "\r\n";
            if (i != kRecords) records.MoveNext();
        }
        file.write(text);
    }

    // The tool alone on those positions, from its start to its end.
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

    // The two walk-and-rewrite passes with the texts of `pools` (undulation, target height).
    double Walks(const std::array<std::vector<QString>, 2>& pools, double& sum) {
        const auto start = Clock::now();
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        const int latitude = records.FieldIndex(u"radBg"), longitude = records.FieldIndex(u"radLg");
        const int undulation = records.FieldIndex(u"Geoidundulation"), height = records.FieldIndex(u"sZe");
        const int target = records.FieldIndex(u"sZeZiel");
        for (int pass = 1; pass <= 2; ++pass) {
            records.MoveFirst();
            const int count = records.RecordCount();
            for (int i = 1; i <= count; ++i) {
                const QString& text = pools[0][static_cast<std::size_t>(i) % kPool];
                records.Edit();
                if (pass == 1) {
                    sum += Val(records.Field(latitude).textOrEmpty()) +
                           Val(records.Field(longitude).textOrEmpty());
                    records.SetField(undulation, text);
                } else {
                    sum += Val(records.Field(undulation).textOrEmpty()) +
                           Val(records.Field(height).textOrEmpty());
                    records.SetField(undulation, text);
                    records.SetField(target, pools[1][static_cast<std::size_t>(i) % kPool]);
                }
                records.Update();
                if (i != count) records.MoveNext();
            }
        }
        records.Close();
        return SecondsSince(start);
    }

    // Texts the conversion wrote into the first records.
    TextPools<2> Pools() {
        const TextPools<2> pools = FirstTexts(
            state.PunktDatenbank, std::array<QStringView, 2>{u"Geoidundulation", u"sZeZiel"}, kPool);
        // Every position lies inside the grid: a "Fehler" would mean the run measured the wrong thing.
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        records.MoveLast();
        if (pools[0].front() == QStringLiteral("Fehler") ||
            records.Field(u"sZeZiel").toText() == QStringLiteral("Fehler"))
            throw std::runtime_error("the conversion gave no undulations");
        return pools;
    }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;

  private:
    QString ToolFolder() const { return folder_.filePath(QStringLiteral("tool")) + u'/'; }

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

// The machine is shared: the conversion and the floor's parts take turns kRounds times, and each is rated
// by its least disturbed turn (the shortest).
constexpr int kRounds = 3;

void BM_UmrechnungHoehe(benchmark::State& bench) {
    Program program;
    program.Run();  // warm-up: every record gets its undulation and target height
    const std::array<std::vector<QString>, 2> pools = program.Pools();
    program.WriteToolInput();

    constexpr double kNone = 1e300;
    double run = kNone, tool = kNone, walks = kNone, sum = 0;
    for (auto _ : bench) {
        for (int round = 0; round < kRounds; ++round) {
            run = std::min(run, program.Run());
            tool = std::min(tool, program.Tool());
            walks = std::min(walks, program.Walks(pools, sum));
        }
        bench.SetIterationTime(run);
    }
    benchmark::DoNotOptimize(sum);
    const double floor = tool + walks;
    bench.counters["records_per_s"] = kRecords / run;
    bench.counters["floor_records_per_s"] = kRecords / floor;
    bench.counters["run_s"] = run;
    bench.counters["floor_s"] = floor;
    bench.counters["floor_tool_s"] = tool;
    bench.counters["floor_walks_s"] = walks;
    bench.counters["rate_vs_floor"] = floor / run;
}
BENCHMARK(BM_UmrechnungHoehe)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vermalto
