// The whole road over 1,000,000 points, each step timed, beside PROJ's cct doing the same pipeline as text
// in the same run:
//   1. the import of a Geograf *.in file of ETRS89/UTM coordinates in zone 32 with the zone digit (the
//      import run, from the working copy to the bound point grid);
//   2. the seven-parameter run "ETRS89 > DHDN Deutschland (EPSG 1776)", "Hin", from the start button;
//   3. the Geograf export of the columns "1,2,18,19,20" (point number, code, target easting, northing and
//      height).
// cct reads the same coordinates as text (easting without the zone digit, northing, height) and writes
// Gauss-Krüger coordinates on Bessel: UTM zone 32 inverse, geocentric on GRS80, the set's Helmert
// transformation as the shipped catalogue gives it, geographic on Bessel, one Gauss-Krüger strip; file to
// file.
// Before each turn but the first the point table is emptied and compacted outside the measurement, so the
// import's own DELETE finds an empty table, as after start-up. The road and cct take turns kRounds times;
// each step and cct are rated by their shortest turn.
// Figures: seconds of each step, of the road (its shortest turn as a whole) and of cct; `road_vs_cct` = road
// / cct by elapsed time.

#include "base/files.h"
#include "base/services.h"
#include "bench/support/pointtable.h"
#include "bench/support/random.h"
#include "bench/support/records.h"
#include "bench/support/stopwatch.h"
#include "foundation/dao.h"
#include "foundation/maincontrols.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "geodesy/catalogues.h"
#include "geodesy/parameterset.h"
#include "geodesy/systemlookup.h"
#include "pointfiles/exportwriters.h"
#include "pointfiles/importclean.h"
#include "pointfiles/importrun.h"
#include "runs/runstart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace vermalto {
namespace {

constexpr int kPoints = VERMALTO_BENCH_RECORDS;
constexpr int kRounds = 3;
const QString kSetName = QStringLiteral("ETRS89 > DHDN Deutschland (EPSG 1776)");

// The Geograf file and the same coordinates as cct reads them, written side by side.
void WritePointFiles(const QString& geograf, const QString& text) {
    QFile in(geograf), plain(text);
    if (!in.open(QIODevice::WriteOnly) || !plain.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the point files");
    Random random;
    std::string inChunk, plainChunk;
    const auto flush = [&] {
        in.write(inChunk.data(), static_cast<qint64>(inChunk.size()));
        plain.write(plainChunk.data(), static_cast<qint64>(plainChunk.size()));
        inChunk.clear();
        plainChunk.clear();
    };
    for (int i = 1; i <= kPoints; ++i) {
        const std::string east = Fixed(280000 + random.Unit() * 440000, 3);
        const std::string north = Fixed(5250000 + random.Unit() * 850000, 3);
        const std::string height = Fixed(random.Unit() * 900, 3);
        inChunk += std::to_string(100000 + i) + " 0 32" + east + ' ' + north + ' ' + height + "\r\n";
        plainChunk += east + ' ' + north + ' ' + height + '\n';
        if (inChunk.size() > (1 << 20)) flush();
    }
    flush();
}

// The set's line of the shipped catalogue as PROJ's Helmert step: dx, dy, dz [m], rx, ry, rz ["], scale
// [ppm], rotations of the coordinate frame.
QStringList HelmertStep() {
    for (const QString& line : ReadFileText(QStringLiteral(VERMALTO_DATA_DIR "/sys_7Parameter.dat"))
                                   .split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.trimmed().split(u';');
        if (fields.size() < 13 || fields[0] != kSetName) continue;
        return {QStringLiteral("+proj=helmert"),
                QStringLiteral("+x=") + fields[6],
                QStringLiteral("+y=") + fields[7],
                QStringLiteral("+z=") + fields[8],
                QStringLiteral("+rx=") + fields[9],
                QStringLiteral("+ry=") + fields[10],
                QStringLiteral("+rz=") + fields[11],
                QStringLiteral("+s=") + fields[12],
                QStringLiteral("+convention=coordinate_frame")};
    }
    throw std::runtime_error("the set is not in the shipped catalogue");
}

struct RoadTimes {
    double import = 0, run = 0, exportFile = 0;
    double Total() const { return import + run + exportFile; }
};

// The program after start-up with the start data "ETRS89, projected" chosen for a Geograf *.in file, the
// shipped seven-parameter catalogue loaded.
class Program {
  public:
    Program() {
        state.TempVerzeichnis = folder_.path() + u'/';
        state.DatenVerzeichnis = state.TempVerzeichnis;
        PunktDatenbankErzeugen(state);
        BuildCoordinateSystemTable(c);
        LoadCatalogue(c.GridTrafoSys, Catalogue::SevenParameter,
                      QStringLiteral(VERMALTO_DATA_DIR "/sys_7Parameter.dat"));
        c.cmbGeoidmodell.AddItem(QStringLiteral("ohne"));
        c.cmbGeoidmodell.SetListIndex(0);
        c.Startsys.Select(0);
        StartEllipsoidSetzen(c, state, 0);
        c.orthoNaeherungshoehe.SetText(QStringLiteral("75"));
        state.StartKoordArt = 0;
        state.StartKoordArtText = QStringLiteral("verebnet");
        c.CommonDialog1.filterIndex = kFormatGeografIn;
        pointFile = folder_.filePath(QStringLiteral("punkte.in"));
        cctInput = folder_.filePath(QStringLiteral("punkte.txt"));
        exportFile = folder_.filePath(QStringLiteral("export.in"));
        WritePointFiles(pointFile, cctInput);
    }

    // Empties and compacts the point table, outside the measurement.
    void EmptyTable() { EmptyPointTable(c, state); }

    RoadTimes Road() {
        RoadTimes times;
        services.ClearRecord();
        state.ImportDatei = pointFile;
        state.ImportArbeitsDatei = pointFile;
        state.ImportDateiGewaehlt = true;
        state.StartEllipsoidImport = state.StartEllipsoid;  // as the import road does
        Stopwatch stopwatch;
        DatenEinlesen(c, state);
        times.import = stopwatch.Elapsed().wall;
        Expect(u"import");
        if (c.GridKooDb.RowCount() != kPoints) throw std::runtime_error("the grid does not show every point");

        ChooseSet();
        stopwatch = Stopwatch();
        cmdTrafoStart_Click(c, state, ProgramRunOperations(c, state));
        times.run = stopwatch.Elapsed().wall;
        Expect(u"run");

        state.ExportSpaltenNr = QStringLiteral("1,2,18,19,20");
        state.ExportDatei = exportFile;
        stopwatch = Stopwatch();
        GeografIn(c, state);
        times.exportFile = stopwatch.Elapsed().wall;
        Expect(u"export");
        return times;
    }

    QString Folder() const { return folder_.path(); }

    ScriptedServices services;
    ServicesScope scope{services};
    MainWindowControls c;
    SharedState state;
    QString pointFile, cctInput, exportFile;

  private:
    // The set chosen forward, as after the user's choice on the seven-parameter tab.
    void ChooseSet() {
        c.AuswahlTrafoTyp.Select(1);
        state.TrafoTypName = QStringLiteral("7-Parameter");
        c.AuswahlTrafoRichtung.Select(0);
        c.ComboTrafoPara.Clear();
        for (const QString& name : ParameterSetNames(c.GridTrafoSys))
            c.ComboTrafoPara.AddItem(name);
        c.ComboTrafoPara.SetListIndex(static_cast<int>(c.ComboTrafoPara.Items().indexOf(kSetName)));
        ComboTrafoPara_Click(c, state);
    }

    // A step that showed a message other than the run's closing note measured the wrong thing.
    void Expect(QStringView step) {
        for (const QString& message : services.MessageTexts())
            if (!message.startsWith(QStringLiteral("Die Zielkoordinaten")))
                throw std::runtime_error(step.toString().toStdString() + ": " + message.toStdString());
        services.ClearRecord();
    }

    QTemporaryDir folder_{QDir::tempPath() + QStringLiteral("/vermalto_road_bench_XXXXXX")};
};

// cct over the same coordinates, file to file.
double CctSeconds(const Program& program, const QStringList& helmert) {
    const QString output = program.Folder() + QStringLiteral("/cct.txt");
    const QStringList arguments =
        QStringList{QStringLiteral("-d"),
                    QStringLiteral("4"),
                    QStringLiteral("-o"),
                    output,
                    QStringLiteral("+proj=pipeline"),
                    QStringLiteral("+step"),
                    QStringLiteral("+inv"),
                    QStringLiteral("+proj=utm"),
                    QStringLiteral("+zone=32"),
                    QStringLiteral("+ellps=GRS80"),
                    QStringLiteral("+step"),
                    QStringLiteral("+proj=cart"),
                    QStringLiteral("+ellps=GRS80"),
                    QStringLiteral("+step")} +
        helmert +
        QStringList{QStringLiteral("+step"),         QStringLiteral("+inv"),  QStringLiteral("+proj=cart"),
                    QStringLiteral("+ellps=bessel"), QStringLiteral("+step"), QStringLiteral("+proj=tmerc"),
                    QStringLiteral("+lon_0=9"),      QStringLiteral("+k=1"),  QStringLiteral("+x_0=3500000"),
                    QStringLiteral("+ellps=bessel"), program.cctInput};
    QProcess cct;
    const Stopwatch stopwatch;
    cct.start(QStringLiteral("cct"), arguments);
    if (!cct.waitForStarted() || !cct.waitForFinished(-1) || cct.exitCode() != 0)
        throw std::runtime_error("cct failed: " + cct.readAllStandardError().toStdString());
    return stopwatch.Elapsed().wall;
}

std::int64_t LinesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    std::int64_t lines = 0;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        lines += std::count(block.cbegin(), block.cend(), '\n');
    }
    return lines;
}

void BM_Road(benchmark::State& bench) {
    Program program;
    const QStringList helmert = HelmertStep();
    constexpr double kNone = 1e300;
    RoadTimes best{kNone, kNone, kNone};
    double road = kNone, cct = kNone;
    for (auto _ : bench) {
        for (int round = 0; round < kRounds; ++round) {
            if (round > 0) program.EmptyTable();
            const RoadTimes times = program.Road();
            best = {std::min(best.import, times.import), std::min(best.run, times.run),
                    std::min(best.exportFile, times.exportFile)};
            road = std::min(road, times.Total());
            cct = std::min(cct, CctSeconds(program, helmert));
        }
        bench.SetIterationTime(road);
    }
    if (LinesOf(program.exportFile) != kPoints ||
        LinesOf(program.Folder() + QStringLiteral("/cct.txt")) != kPoints)
        bench.SkipWithError("the road or cct did not write every point");
    bench.counters["import_s"] = best.import;
    bench.counters["run_s"] = best.run;
    bench.counters["export_s"] = best.exportFile;
    bench.counters["road_s"] = road;
    bench.counters["cct_s"] = cct;
    bench.counters["road_vs_cct"] = road / cct;
}
BENCHMARK(BM_Road)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vermalto
