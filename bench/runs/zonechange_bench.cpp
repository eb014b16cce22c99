// The zone change ("Zone-Start", each point in the zone of its own longitude) over 1,000,000 ETRS89 points
// in "Daten", beside its floor measured in the same run on the same points: bare SQLite through its C API
// on the program's own point database (same schema, index, page size, settings and batches;
// bench/support/barewalk.h), one prepared SELECT of the three fields the zone change reads (latitude and
// longitude in radians, longitude in degrees) in rowid order, each read as a number, and one prepared UPDATE
// by rowid of the four fields it writes (zone, false easting, easting, northing) with UTF-8 texts it wrote
// (taken from a warm-up run), with no geodesy. The points lie in the zones 32 and 33. The program and the
// floor take turns three times; each is rated by its shortest turn.
// Figures: records per second of the program and of the floor; `rate_vs_floor` = program / floor by CPU
// time of this thread (steadier on a shared machine), `rate_vs_floor_wall` by elapsed time.

#include "base/numtext.h"
#include "base/services.h"
#include "bench/support/barewalk.h"
#include "bench/support/pointtable.h"
#include "bench/support/random.h"
#include "bench/support/records.h"
#include "bench/support/stopwatch.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "geodesy/angles.h"
#include "geodesy/systemlookup.h"
#include "runs/zonechange.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vermalto {
namespace {

constexpr int kRecords = VERMALTO_BENCH_RECORDS;
constexpr int kPool = 256;  // texts per written field for the floor
constexpr int kRounds = 3;

const std::vector<std::string> kReads = {"radBg", "radLg", "LgDez"};
const std::vector<std::string> kWrites = {"Zone", "EllipsKO", "sYe", "sXe"};

// The program after an import of kRecords ETRS89 points, with the per-point zone mode chosen.
class Program {
  public:
    Program() {
        state.TempVerzeichnis = folder_.path() + u'/';
        CreatePointDatabase(state);
        Fill();
        BindBenchPointGrid(c, state);
        BuildCoordinateSystemTable(c);
        c.Startsys.Select(0);
        StartEllipsoidSetzen(c, state, 0);
        state.StartEllipsoidImport = state.StartEllipsoid;
        state.ImportDatei = QStringLiteral("punkte.txt");
        state.ImportDateiGewaehlt = true;
        c.chkZoneIndividuell.SetValue(1);
    }

    Span Run() {
        services.ClearRecord();
        const Stopwatch stopwatch;
        ZoneUmrechnen(c, state);
        const Span span = stopwatch.Elapsed();
        for (const QString& message : services.MessageTexts())
            throw std::runtime_error("zone change refused: " + message.toStdString());
        return span;
    }

    // The floor: the same reads and writes in bare SQLite on the same file, the texts taken from `pools`.
    Span Floor(const bare::Pools& pools, double& sum) {
        const PointTableLent lent(c, state);
        return bare::TimedPoolWalks(Path(), {{kReads, kWrites, pools}}, sum);
    }

    // Texts the zone change wrote into the first records, per written field.
    bare::Pools Pools() {
        const PointTableLent lent(c, state);
        return bare::FirstTextsOf(Path(), kWrites, kPool);
    }

    std::string Path() const { return QFile::encodeName(state.PunktDatenbankPfad).toStdString(); }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;

  private:
    // Points between 6° and 15° east, as the import stores them; the fields the zone change does not touch
    // hold texts of their usual size.
    void Fill() {
        db::Recordset records = state.PunktDatenbank.OpenTable(QStringLiteral("Daten"));
        Random random;
        for (int i = 1; i <= kRecords; ++i) {
            const double lat = 47.3 + random.Unit() * 7.7;
            const double lon = 6.0 + random.Unit() * 9.0;
            records.AddNew();
            records.SetField(u"Punkt", AlignedPointNumber(NumText(1000 + i)));
            records.SetField(u"C", QStringLiteral("0"));
            records.SetField(u"sYe", QStringLiteral("32512345.6789"));
            records.SetField(u"sXe", QStringLiteral("5712345.6789"));
            records.SetField(u"sZe", QStringLiteral("123.4567"));
            records.SetField(u"sXz", QStringLiteral("3913123.12345"));
            records.SetField(u"sYz", QStringLiteral("653123.12345"));
            records.SetField(u"sZz", QStringLiteral("4970123.12345"));
            records.SetField(u"sBg", DezGradInGrad(lat));
            records.SetField(u"sLg", DezGradInGrad(lon));
            records.SetField(u"BgDez", NumText(lat));
            records.SetField(u"LgDez", NumText(lon));
            records.SetField(u"BgDezSek", NumText(3600 * lat));
            records.SetField(u"LgDezSek", NumText(3600 * lon));
            records.SetField(u"sHg", QStringLiteral("170.1234"));
            records.SetField(u"radBg", NumText(lat * kPi / 180));
            records.SetField(u"radLg", NumText(lon * kPi / 180));
            records.SetField(u"Zone", QStringLiteral("9"));
            records.SetField(u"EllipsKO", QStringLiteral("500000"));
            records.SetField(u"id", i);
            records.Update();
        }
        records.Close();
    }

    QTemporaryDir folder_{QDir::tempPath() + QStringLiteral("/vermalto_zonechange_bench_XXXXXX")};
};

void BM_ZoneChangeStart(benchmark::State& bench) {
    Program program;
    program.Run();  // warm-up: every record gets the texts of its zone
    const bare::Pools pools = program.Pools();
    constexpr double kNone = 1e300;
    Span run{kNone, kNone};
    Span floor{kNone, kNone};
    double sum = 0;
    for (auto _ : bench) {
        for (int round = 0; round < kRounds; ++round) {
            run = Shortest(run, program.Run());
            floor = Shortest(floor, program.Floor(pools, sum));
        }
        bench.SetIterationTime(run.wall);
    }
    benchmark::DoNotOptimize(sum);
    bench.counters["records_per_s"] = kRecords / run.wall;
    bench.counters["floor_records_per_s"] = kRecords / floor.wall;
    bench.counters["rate_vs_floor"] = floor.cpu / run.cpu;
    bench.counters["rate_vs_floor_wall"] = floor.wall / run.wall;
}
BENCHMARK(BM_ZoneChangeStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vermalto
