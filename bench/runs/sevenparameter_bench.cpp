// The seven-parameter run ("Hin", the shipped set ETRS89 > DHDN) over 1,000,000 points in "Daten", beside
// two floors measured in the same run on the same points:
//   - the walk-and-rewrite floor: bare SQLite through its C API on the program's own point database (same
//     schema, index, page size, settings and batches; bench/support/barewalk.h): one prepared SELECT of the
//     three start coordinates in rowid order, each read as a number, and one prepared UPDATE by rowid of
//     the same 17 target fields with UTF-8 texts the run wrote (taken from a warm-up run), no geodesy;
//   - cct: the same start coordinates as text through PROJ's cct (Helmert, geographic on Bessel, one
//     Gauss-Krüger strip), file to file.
// The table is filled as the import fills it, and the point grid is bound to it as after an import. A
// warm-up run first gives every record its target texts, so the program and the floor both rewrite values
// of the same size.
// The three take turns three times; each is rated by its shortest turn.
// Figures: records per second of the run, of the floor and of cct; `rate_vs_floor` = run / floor by CPU
// time of this thread (steadier on a shared machine), `rate_vs_floor_wall` by elapsed time, `rate_vs_cct`
// = run / cct by elapsed time.

#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "bench/support/barewalk.h"
#include "bench/support/pointtable.h"
#include "bench/support/records.h"
#include "bench/support/stopwatch.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "geodesy/angles.h"
#include "geodesy/catalogues.h"
#include "geodesy/geocentric.h"
#include "geodesy/parameterset.h"
#include "geodesy/systemlookup.h"
#include "geodesy/systems.h"
#include "runs/sevenparameter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vermalto {
namespace {

constexpr int kRecords = VERMALTO_BENCH_RECORDS;
constexpr int kPool = 256;  // texts per target field for the floor

using Clock = std::chrono::steady_clock;

const std::vector<std::string> kTargetFields = {
    "sXzZiel",   "sYzZiel",   "sZzZiel",      "sHgZiel",      "radBgZiel", "radLgZiel",
    "BgDezZiel", "LgDezZiel", "BgDezSekZiel", "LgDezSekZiel", "sBgZiel",   "sLgZiel",
    "Zone",      "EllipsKO",  "sXeZiel",      "sYeZiel",      "sZeZiel"};
const std::vector<std::string> kStartFields = {"sXz", "sYz", "sZz"};

// A random point of the working area on GRS1980 as the import stores it (the start-side fields the run
// does not read come from small pools: their content does not matter, their size does).
struct StartPoint {
    QString x, y, z;
};

class PointSource {
  public:
    StartPoint Next() {
        const double lat = 47.3 + Unit() * 7.7;
        const double lon = 6.0 + Unit() * 9.0;
        const double h = Unit() * 600;
        const GeoPoint p = EllToGeoZent(lat * kPi / 180, lon * kPi / 180, h, kA, e_);
        return {NumText(p[0]), NumText(p[1]), NumText(p[2])};
    }

  private:
    double Unit() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }
    static constexpr double kA = 6378137;
    const double e_ = std::sqrt(2 / 298.257222101 - 1 / (298.257222101 * 298.257222101));
    std::uint64_t state_ = 12345;
};

// The program as it stands after start-up and an import of kRecords points in ETRS89, with the set
// "ETRS89 > DHDN" chosen forward.
class Program {
  public:
    Program() {
        state.TempVerzeichnis = folder_.path() + u'/';
        CreatePointDatabase(state);
        Fill();
        BindBenchPointGrid(c, state);

        BuildCoordinateSystemTable(c);
        LoadCatalogue(c.GridTrafoSys, Catalogue::SevenParameter,
                      QStringLiteral(VERMALTO_DATA_DIR "/sys_7Parameter.dat"));
        c.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        c.cmbGeoidmodell.SetListIndex(0);
        c.AuswahlTrafoTyp.Select(1);
        state.TrafoTypName = QStringLiteral("7-Parameter");
        state.StartEllipsoidImport = QStringLiteral("GRS1980");
        state.StartSystemName = QStringLiteral("ETRS89");
        c.AuswahlTrafoRichtung.Select(0);
        for (const QString& name : ParameterSetNames(c.GridTrafoSys))
            c.ComboTrafoPara.AddItem(name);
        c.ComboTrafoPara.SetListIndex(0);
        ComboTrafoPara_Click(c, state);
    }

    // The start button's part around the run: ZielEllipsoid emptied, then the run.
    Span Run() {
        services.ClearRecord();
        state.ZielEllipsoid.clear();
        const Stopwatch stopwatch;
        Transformation7Parameter(c, state);
        const Span span = stopwatch.Elapsed();
        for (const QString& message : services.MessageTexts())
            if (!message.startsWith(QStringLiteral("Die Zielkoordinaten")))
                throw std::runtime_error("run refused: " + message.toStdString());
        return span;
    }

    // The floor: the same walk and the same writes in bare SQLite on the same file, the texts taken from
    // `pools`.
    Span Floor(const bare::Pools& pools, double& sum) {
        const PointTableLent lent(c, state);
        return bare::TimedPoolWalks(Path(), {{kStartFields, kTargetFields, pools}}, sum);
    }

    // Texts the run wrote into the first records, per target field.
    bare::Pools TargetPools() {
        const PointTableLent lent(c, state);
        return bare::FirstTextsOf(Path(), kTargetFields, kPool);
    }

    std::string Path() const { return QFile::encodeName(state.PunktDatenbankPfad).toStdString(); }

    // The start coordinates as cct reads them, one point per line.
    QString WriteStartText() {
        const QString path = folder_.filePath(QStringLiteral("start.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        records.MoveFirst();
        QByteArray text;
        for (int i = 1; i <= kRecords; ++i) {
            text += records.Field(u"sXz").toText().toLatin1() + ' ' +
                    records.Field(u"sYz").toText().toLatin1() + ' ' +
                    records.Field(u"sZz").toText().toLatin1() + '\n';
            if (i != kRecords) records.MoveNext();
        }
        file.write(text);
        return path;
    }

    QString Folder() const { return folder_.path(); }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;

  private:
    void Fill() {
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        PointSource source;
        const QString angle = QStringLiteral("51°30'12.34567\"");
        for (int i = 1; i <= kRecords; ++i) {
            const StartPoint p = source.Next();
            records.AddNew();
            records.SetField(u"Punkt", AlignedPointNumber(NumText(1000 + i)));
            records.SetField(u"C", QStringLiteral("0"));
            records.SetField(u"sYe", QStringLiteral("32512345.6789"));
            records.SetField(u"sXe", QStringLiteral("5712345.6789"));
            records.SetField(u"sZe", QStringLiteral("123.4567"));
            records.SetField(u"sXz", p.x);
            records.SetField(u"sYz", p.y);
            records.SetField(u"sZz", p.z);
            records.SetField(u"sBg", angle);
            records.SetField(u"sLg", angle);
            records.SetField(u"BgDez", QStringLiteral("51.5034293527778"));
            records.SetField(u"LgDez", QStringLiteral("10.5034293527778"));
            records.SetField(u"BgDezSek", QStringLiteral("185412.34567"));
            records.SetField(u"LgDezSek", QStringLiteral("37812.34567"));
            records.SetField(u"sHg", QStringLiteral("170.1234"));
            records.SetField(u"radBg", QStringLiteral("0.898906554203627"));
            records.SetField(u"radLg", QStringLiteral("0.183319874427561"));
            records.SetField(u"Zone", QStringLiteral("9"));
            records.SetField(u"EllipsKO", QStringLiteral("500000"));
            records.SetField(u"id", i);
            records.Update();
        }
        records.Close();
    }

    QTemporaryDir folder_{QDir::tempPath() + QStringLiteral("/vermalto_sevenparameter_bench_XXXXXX")};
};

// cct over the start text, file to file: Helmert of the set, geographic on Bessel, Gauss-Krüger strip 3.
double CctSeconds(const Program& program, const QString& input) {
    const QString output = program.Folder() + QStringLiteral("/cct.txt");
    const QStringList arguments = {
        QStringLiteral("-d"),
        QStringLiteral("4"),
        QStringLiteral("-o"),
        output,
        QStringLiteral("+proj=pipeline"),
        QStringLiteral("+step"),
        QStringLiteral("+proj=helmert"),
        QStringLiteral("+x=-598.1"),
        QStringLiteral("+y=-73.7"),
        QStringLiteral("+z=-418.2"),
        QStringLiteral("+rx=0.202"),
        QStringLiteral("+ry=0.045"),
        QStringLiteral("+rz=-2.455"),
        QStringLiteral("+s=-6.7"),
        QStringLiteral("+convention=coordinate_frame"),
        QStringLiteral("+step"),
        QStringLiteral("+inv"),
        QStringLiteral("+proj=cart"),
        QStringLiteral("+ellps=bessel"),
        QStringLiteral("+step"),
        QStringLiteral("+proj=tmerc"),
        QStringLiteral("+lon_0=9"),
        QStringLiteral("+k=1"),
        QStringLiteral("+x_0=3500000"),
        QStringLiteral("+ellps=bessel"),
        input,
    };
    QProcess cct;
    const auto started = Clock::now();
    cct.start(QStringLiteral("cct"), arguments);
    if (!cct.waitForStarted() || !cct.waitForFinished(-1) || cct.exitCode() != 0)
        throw std::runtime_error("cct failed: " + cct.readAllStandardError().toStdString());
    return std::chrono::duration<double>(Clock::now() - started).count();
}

// The machine is shared: the run, the floor and cct take turns kRounds times, and each is rated by its
// least disturbed turn (the shortest).
constexpr int kRounds = 3;

void BM_SevenParameterRun(benchmark::State& bench) {
    Program program;
    program.Run();  // warm-up: every record gets its target texts
    const bare::Pools pools = program.TargetPools();
    const QString startText = program.WriteStartText();

    constexpr double kNone = 1e300;
    Span run{kNone, kNone};
    Span floor{kNone, kNone};
    double cctSeconds = kNone;
    double sum = 0;
    for (auto _ : bench) {
        for (int round = 0; round < kRounds; ++round) {
            run = Shortest(run, program.Run());
            floor = Shortest(floor, program.Floor(pools, sum));
            cctSeconds = std::min(cctSeconds, CctSeconds(program, startText));
        }
        bench.SetIterationTime(run.wall);
    }
    benchmark::DoNotOptimize(sum);
    bench.counters["records_per_s"] = kRecords / run.wall;
    bench.counters["floor_records_per_s"] = kRecords / floor.wall;
    bench.counters["cct_records_per_s"] = kRecords / cctSeconds;
    bench.counters["rate_vs_floor"] = floor.cpu / run.cpu;
    bench.counters["rate_vs_floor_wall"] = floor.wall / run.wall;
    bench.counters["rate_vs_cct"] = cctSeconds / run.wall;
}
BENCHMARK(BM_SevenParameterRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vermalto
