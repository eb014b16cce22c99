// The NTv2 grid at working size, each beside a floor measured in the same run on the same data:
//   1. Cache build (NTv2DatenbankErstellen) of a synthetic grid of 1000 x 1000 = 1,000,000 nodes. Floor:
//      reading the same .gsa file and parsing the two shifts of every node line, with nothing stored.
//      `time_vs_floor` = build / floor (elapsed time).
//   2. The run over 1,000,000 points in "Daten" through the shipped BETA2007 entry, "Hin" and "Rück", each
//      with its closing zone change, started as the start button starts it. Floor: two walk-and-rewrite
//      passes through the same engine API over the same fields with no geodesy: the walk's reads (BgDez,
//      LgDez, BgDezSek, LgDezSek, sZe) and its sixteen writes, then the zone change's reads (radBgZiel,
//      radLgZiel, LgDezZiel, sYeZiel) and four writes, with texts the run wrote (taken from a warm-up run).
//      `rate_vs_floor` = run / floor by CPU time of this thread, `rate_vs_floor_wall` by elapsed time.
//   3. The interpolation alone ("Hin", NTv2GridInMemory over the opened cache, reading included) over the
//      same 1,000,000 points, against PROJ's cct with hgridshift on proj-data's BETA2007.gsb, file to file.
//      `rate_vs_cct` = program / cct by elapsed time. For reference, the seeking interpolation
//      (NTv2Transformieren, four index seeks per point) on the first 100,000 points.
// The machine is shared: the program and its floor take turns kRounds times, and each is rated by its
// shortest turn.

#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "bench/support/pointtable.h"
#include "bench/support/records.h"
#include "bench/support/stopwatch.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "geodesy/catalogues.h"
#include "geodesy/parameterset.h"
#include "geodesy/systemlookup.h"
#include "runs/ntv2/ntv2cache.h"
#include "runs/ntv2/ntv2interpolation.h"
#include "runs/ntv2/ntv2run.h"
#include "runs/runstart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace vermalto {
namespace {

constexpr int kRecords = VERMALTO_BENCH_RECORDS;
constexpr int kGridSide = 1000;  // nodes per axis of the synthetic grid
constexpr int kSeekSample = 100'000;
constexpr std::size_t kPool = 256;  // texts per field for the floor
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

Span Shortest(const Span& a, const Span& b) {
    return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)};
}

constexpr Span kNone{1e300, 1e300};

// --- 1. cache build ---------------------------------------------------------------------------------------

// A grid of kGridSide x kGridSide nodes 30" apart at 50° N, 10° E, with shifts that vary from node to node.
QByteArray SyntheticGrid() {
    const double step = 30;
    const double south = 180000, east = -36000 - (kGridSide - 1) * step;
    std::string text;
    text.reserve(static_cast<std::size_t>(kGridSide) * kGridSide * 52 + 4096);
    const auto line = [&text](const std::string& s) { text += s + "\r\n"; };
    line("NUM_OREC   11");
    line("NUM_SREC   11");
    line("NUM_FILE    1");
    line("GS_TYPE  SECONDS ");
    line("VERSION  NTv2.0  ");
    line("SYSTEM_F DHDN90  ");
    line("SYSTEM_T ETRS89  ");
    line("MAJOR_F      6377397.155");
    line("MINOR_F      6356078.963");
    line("MAJOR_T      6378137.000");
    line("MINOR_T      6356752.314");
    char buffer[160];
    const auto number = [&buffer](const char* format, double value) {
        std::snprintf(buffer, sizeof buffer, format, value);
        return std::string(buffer);
    };
    line("SUB_NAME SYNTH   ");
    line("PARENT   NONE    ");
    line("CREATED  06-11-09");
    line("UPDATED  06-11-09");
    line(number("S_LAT      %.6f", south));
    line(number("N_LAT      %.6f", south + (kGridSide - 1) * step));
    line(number("E_LONG     %.6f", east));
    line(number("W_LONG     %.6f", -36000.0));
    line(number("LAT_INC    %.6f", step));
    line(number("LONG_INC   %.6f", step));
    line("GS_COUNT " + std::to_string(kGridSide * kGridSide));
    for (int r = 0; r < kGridSide; ++r) {
        for (int c = 0; c < kGridSide; ++c) {
            std::snprintf(buffer, sizeof buffer, "  %.9f  %.9f   0.010000000   0.010000000",
                          0.5 + r * 1e-4 - c * 3e-5, -1.5 + c * 7e-5 + r * 2e-5);
            line(buffer);
        }
    }
    line("END              ");
    return QByteArray::fromStdString(text);
}

// The floor: the file read and the two shifts of every node line parsed, nothing stored.
double ParseFloor(const QString& path, double& sum) {
    const auto started = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the grid");
    const QByteArray bytes = file.readAll();
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    int lineNumber = 0;
    while (p < end) {
        const char* lineEnd = std::find(p, end, '\n');
        ++lineNumber;
        if (lineNumber > 22 && *p == ' ') {
            double values[2] = {0, 0};
            const char* q = p;
            for (double& value : values) {
                while (q < lineEnd && *q == ' ')
                    ++q;
                q = std::from_chars(q, lineEnd, value).ptr;
            }
            sum += values[0] + values[1];
        }
        p = lineEnd + 1;
    }
    return Seconds(started);
}

void BM_CacheBuild(benchmark::State& bench) {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vermalto_ntv2_bench_XXXXXX"));
    SharedState state;
    state.TempVerzeichnis = folder.path() + u'/';
    const QString grid = folder.filePath(QStringLiteral("synth.gsa"));
    {
        QFile file(grid);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the grid");
        file.write(SyntheticGrid());
    }
    const QString cache = NTv2CachePfad(grid);
    double build = 1e300, floor = 1e300, sum = 0;
    for (auto _ : bench) {
        for (int round = 0; round < kRounds; ++round) {
            QFile::remove(cache);
            const auto started = Clock::now();
            NTv2DateiKopf kopf;
            NTv2DatenbankErstellen(state, grid, cache, kopf);
            build = std::min(build, Seconds(started));
            floor = std::min(floor, ParseFloor(grid, sum));
        }
        bench.SetIterationTime(build);
    }
    benchmark::DoNotOptimize(sum);
    bench.counters["nodes"] = static_cast<double>(kGridSide) * kGridSide;
    bench.counters["build_s"] = build;
    bench.counters["floor_s"] = floor;
    bench.counters["time_vs_floor"] = build / floor;
}
BENCHMARK(BM_CacheBuild)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// --- 2. and 3. the run and the interpolation ---------------------------------------------------------------

struct Position {
    double lat = 0;
    double lon = 0;
};

// Random points strictly inside BETA2007 (47°..55.3° N, 5.5°..15.667° E), the import's texts of them.
std::vector<Position> Positions() {
    std::mt19937_64 random(2007);
    std::uniform_real_distribution<double> latitudes(47.05, 55.25), longitudes(5.55, 15.6);
    std::vector<Position> points(static_cast<std::size_t>(kRecords));
    for (Position& p : points)
        p = {latitudes(random), longitudes(random)};
    return points;
}

const std::array<QStringView, 16> kWalkWrites = {
    u"BgDezZiel", u"LgDezZiel", u"BgDezSekZiel", u"LgDezSekZiel",   u"radBgZiel", u"radLgZiel",
    u"sBgZiel",   u"sLgZiel",   u"sHgZiel",      u"sXzZiel",        u"sYzZiel",   u"sZzZiel",
    u"sXeZiel",   u"sYeZiel",   u"sZeZiel",      u"Geoidundulation"};
const std::array<QStringView, 5> kWalkReads = {u"BgDez", u"LgDez", u"BgDezSek", u"LgDezSek", u"sZe"};
const std::array<QStringView, 4> kZoneReads = {u"radBgZiel", u"radLgZiel", u"LgDezZiel", u"sYeZiel"};
const std::array<QStringView, 4> kZoneWrites = {u"Zone", u"EllipsKO", u"sYeZiel", u"sXeZiel"};

// The program after start-up and an import of kRecords points, with "DHDN90 BeTA2007" chosen.
class Program {
  public:
    explicit Program(const std::vector<Position>& points) {
        state.TempVerzeichnis = folder_.path() + u'/';
        QDir(folder_.path()).mkdir(QStringLiteral("data"));
        state.DatenVerzeichnis = folder_.path() + QStringLiteral("/data/");
        if (!QFile::copy(QStringLiteral(VERMALTO_DATA_DIR "/BETA2007.gsa"),
                         state.DatenVerzeichnis + QStringLiteral("BETA2007.gsa")))
            throw std::runtime_error("cannot copy BETA2007.gsa");
        CreatePointDatabase(state);
        Fill(points);
        BindPointGrid(c, state);

        BuildCoordinateSystemTable(c);
        LoadCatalogue(c.GridNTv2Sys, Catalogue::NTv2, QStringLiteral(VERMALTO_DATA_DIR "/sys_NTv2.dat"));
        c.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        c.cmbGeoidmodell.SetListIndex(0);
        c.AuswahlTrafoTyp.Select(2);
        state.TrafoTypName = QStringLiteral("NTv2");
        state.ImportDateiGewaehlt = true;
        state.ImportDatei = QStringLiteral("punkte.txt");
        for (const QString& name : ParameterSetNames(c.GridNTv2Sys))
            c.ComboTrafoPara.AddItem(name);
    }
    ~Program() { state.NTv2Datenbank.Close(); }

    // The run in a direction from the start button, as after an import in the direction's start system.
    Span Run(bool forward) {
        state.StartEllipsoidImport = forward ? QStringLiteral("Bessel") : QStringLiteral("GRS1980");
        state.StartSystemName = forward ? QStringLiteral("RD83") : QStringLiteral("ETRS89");
        c.AuswahlTrafoRichtung.Select(forward ? 0 : 1);
        c.ComboTrafoPara.SetListIndex(0);
        ComboTrafoPara_Click(c, state);
        services.ClearRecord();
        const Stopwatch stopwatch;
        cmdTrafoStart_Click(c, state, ProgramRunOperations(c, state));
        const Span span = stopwatch.Elapsed();
        for (const QString& message : services.MessageTexts())
            throw std::runtime_error("run refused: " + message.toStdString());
        return span;
    }

    // The floor: the walk's reads and writes, then the zone change's, with no geodesy.
    Span Floor(const TextPools<16>& walk, const TextPools<4>& zone, double& sum) {
        const Stopwatch stopwatch;
        FloorWalk(state.PunktDatenbank, kWalkReads, kWalkWrites, walk, sum);
        FloorWalk(state.PunktDatenbank, kZoneReads, kZoneWrites, zone, sum);
        return stopwatch.Elapsed();
    }

    // Texts the run wrote into the first records, per field.
    template <std::size_t N>
    TextPools<N> TextsOf(const std::array<QStringView, N>& fields) {
        return FirstTexts(state.PunktDatenbank, fields, kPool);
    }

    QString Folder() const { return folder_.path(); }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;

  private:
    void Fill(const std::vector<Position>& points) {
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        const QString angle = QStringLiteral("51°30'12.34567\"");
        for (int i = 1; i <= kRecords; ++i) {
            const Position& p = points[static_cast<std::size_t>(i - 1)];
            records.AddNew();
            records.SetField(u"Punkt", AlignedPointNumber(NumText(1000 + i)));
            records.SetField(u"C", QStringLiteral("0"));
            records.SetField(u"sYe", QStringLiteral("4512345.6789"));
            records.SetField(u"sXe", QStringLiteral("5712345.6789"));
            records.SetField(u"sZe", QStringLiteral("123.4567"));
            records.SetField(u"sXz", QStringLiteral("3987654.1234"));
            records.SetField(u"sYz", QStringLiteral("712345.1234"));
            records.SetField(u"sZz", QStringLiteral("4912345.1234"));
            records.SetField(u"sBg", angle);
            records.SetField(u"sLg", angle);
            records.SetField(u"BgDez", NumText(p.lat));
            records.SetField(u"LgDez", NumText(p.lon));
            records.SetField(u"BgDezSek", NumText(p.lat * 3600));
            records.SetField(u"LgDezSek", NumText(p.lon * 3600));
            records.SetField(u"sHg", QStringLiteral("170.1234"));
            records.SetField(u"radBg", NumText(p.lat * 3.14159265358979 / 180));
            records.SetField(u"radLg", NumText(p.lon * 3.14159265358979 / 180));
            records.SetField(u"Zone", QStringLiteral("12"));
            records.SetField(u"EllipsKO", QStringLiteral("4500000"));
            records.SetField(u"id", i);
            records.Update();
        }
        records.Close();
    }

    QTemporaryDir folder_{QDir::tempPath() + QStringLiteral("/vermalto_ntv2run_bench_XXXXXX")};
};

void RunDirection(benchmark::State& bench, bool forward) {
    const std::vector<Position> points = Positions();
    Program program(points);
    program.Run(forward);  // warm-up: the cache is built, every record gets its target texts
    const TextPools<16> walk = program.TextsOf(kWalkWrites);
    const TextPools<4> zone = program.TextsOf(kZoneWrites);

    Span run = kNone, floor = kNone;
    double sum = 0;
    for (auto _ : bench) {
        for (int round = 0; round < kRounds; ++round) {
            run = Shortest(run, program.Run(forward));
            floor = Shortest(floor, program.Floor(walk, zone, sum));
        }
        bench.SetIterationTime(run.wall);
    }
    benchmark::DoNotOptimize(sum);
    bench.counters["records_per_s"] = kRecords / run.wall;
    bench.counters["floor_records_per_s"] = kRecords / floor.wall;
    bench.counters["rate_vs_floor"] = floor.cpu / run.cpu;
    bench.counters["rate_vs_floor_wall"] = floor.wall / run.wall;
}

void BM_NTv2RunHin(benchmark::State& bench) {
    RunDirection(bench, true);
}
BENCHMARK(BM_NTv2RunHin)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_NTv2RunRueck(benchmark::State& bench) {
    RunDirection(bench, false);
}
BENCHMARK(BM_NTv2RunRueck)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// cct with hgridshift over the points as text, file to file.
double CctSeconds(const QString& folder, const QString& input) {
    QProcess cct;
    const auto started = Clock::now();
    cct.start(QStringLiteral("cct"), {QStringLiteral("-d"), QStringLiteral("10"), QStringLiteral("-o"),
                                      folder + QStringLiteral("/cct.txt"), QStringLiteral("+proj=hgridshift"),
                                      QStringLiteral("+grids=BETA2007.gsb"), input});
    if (!cct.waitForStarted() || !cct.waitForFinished(-1) || cct.exitCode() != 0)
        throw std::runtime_error("cct failed: " + cct.readAllStandardError().toStdString());
    return Seconds(started);
}

void BM_NTv2Interpolation(benchmark::State& bench) {
    const std::vector<Position> points = Positions();
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vermalto_ntv2interp_bench_XXXXXX"));
    SharedState state;
    state.TempVerzeichnis = folder.path() + u'/';
    const QString grid = folder.filePath(QStringLiteral("BETA2007.gsa"));
    if (!QFile::copy(QStringLiteral(VERMALTO_DATA_DIR "/BETA2007.gsa"), grid))
        throw std::runtime_error("cannot copy BETA2007.gsa");
    NTv2DateiKopf header;
    NTv2DatenbankErstellen(state, grid, NTv2CachePfad(grid), header);
    state.NTv2Datenbank = db::Database::Open(NTv2CachePfad(grid));
    state.NTv2Teilgitter = header.NUM_FILE;

    const QString input = folder.filePath(QStringLiteral("points.txt"));
    {
        std::string text;
        char buffer[64];
        for (const Position& p : points) {
            std::snprintf(buffer, sizeof buffer, "%.12f %.12f 0 0\n", p.lon, p.lat);
            text += buffer;
        }
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the points");
        file.write(text.data(), static_cast<qint64>(text.size()));
    }

    double program = 1e300, cct = 1e300, seeking = 1e300, sum = 0;
    for (auto _ : bench) {
        for (int round = 0; round < kRounds; ++round) {
            const auto started = Clock::now();
            NTv2GridInMemory memory(state.NTv2Datenbank, state.NTv2Teilgitter);
            NTv2Kopf kopf;
            for (const Position& p : points) {
                const auto shifted = memory.Transformieren(kopf, p.lat, p.lon);
                if (!shifted) throw std::runtime_error("point outside the grid");
                sum += shifted->Bg + shifted->Lg;
            }
            program = std::min(program, Seconds(started));
            cct = std::min(cct, CctSeconds(folder.path(), input));
        }
        const auto started = Clock::now();
        NTv2Kopf kopf;
        for (int i = 0; i < std::min(kSeekSample, kRecords); ++i) {
            const Position& p = points[static_cast<std::size_t>(i)];
            const auto shifted = NTv2Transformieren(state, kopf, p.lat, p.lon);
            if (shifted) sum += shifted->Bg;
        }
        seeking = Seconds(started) / std::min(kSeekSample, kRecords) * kRecords;
        bench.SetIterationTime(program);
    }
    benchmark::DoNotOptimize(sum);
    state.NTv2Datenbank.Close();
    bench.counters["points_per_s"] = kRecords / program;
    bench.counters["cct_points_per_s"] = kRecords / cct;
    bench.counters["seeking_points_per_s"] = kRecords / seeking;
    bench.counters["rate_vs_cct"] = cct / program;
}
BENCHMARK(BM_NTv2Interpolation)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vermalto
