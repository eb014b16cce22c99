// The NTv2 grid at working size, each beside a floor measured in the same run on the same data:
//   1. Cache build (NTv2DatenbankErstellen) of a synthetic grid of 1000 x 1000 = 1,000,000 nodes. Floor:
//      the same .gsa file read in blocks, the two shifts of every node line parsed, and the same rows (header
//      text, the two shifts in single precision, the row number) stored with bare multi-row inserts of the
//      same size as the program's into a file made like the program's cache (same tables, index and page
//      size; the grid file's identity row copied as it is). For reference, the parsing alone. `rate_vs_floor`
//      = floor / build by CPU time of this thread, `rate_vs_floor_wall` by elapsed time.
//   2. The run over 1,000,000 points in "Daten" through the shipped BETA2007 entry, "Hin" and "Rück", each
//      with its closing zone change, started as the start button starts it. Floor: bare SQLite on the same
//      file making the same two passes with no geodesy (prepared statements, texts bound as bytes, batches
//      as the engine's): the walk's reads (BgDez, LgDez, BgDezSek, LgDezSek, sZe) and its sixteen writes,
//      then the zone change's reads (radBgZiel, radLgZiel, LgDezZiel, sYeZiel) and four writes, with texts
//      the run wrote (taken from a warm-up run). `rate_vs_floor` = run / floor by CPU time of this thread,
//      `rate_vs_floor_wall` by elapsed time.
//   3. The interpolation alone ("Hin", NTv2GridInMemory over the opened cache, reading included) over the
//      same 1,000,000 points, against PROJ's cct with hgridshift on proj-data's BETA2007.gsb, file to file.
//      Most of cct's time is its start and its text input and output, so cct also runs +proj=noop on the
//      same file: `rate_vs_cct` = (cct hgridshift - cct noop) / program, interpolation against
//      interpolation (cct's CPU time against the program's elapsed time on one thread); `rate_vs_cct_whole`
//      = cct hgridshift / program. For reference, the
//      seeking interpolation (NTv2Transformieren, four index seeks per point) on the first 100,000 points.
// The machine is shared: the program and its floor take turns kRounds times, and each is rated by its
// shortest turn.

#include "base/files.h"
#include "base/numtext.h"
#include "base/services.h"
#include "bench/support/barewalk.h"
#include "bench/support/filelines.h"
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

#include <sys/resource.h>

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
constexpr int kPool = 256;  // texts per field for the floor
constexpr int kRounds = 3;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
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

// The two shifts at the start of a node line, blank-separated.
std::array<double, 2> NodeShifts(const char* p, const char* lineEnd) {
    std::array<double, 2> values{};
    for (double& value : values) {
        while (p < lineEnd && *p == ' ')
            ++p;
        p = std::from_chars(p, lineEnd, value).ptr;
    }
    return values;
}

// The parsing alone, for reference: the file read and the two shifts of every node line parsed.
double ParseOnly(const QString& path, double& sum) {
    const auto started = Clock::now();
    FileLines lines(QFile::encodeName(path).toStdString());
    std::string_view line;
    for (int lineNumber = 1; lines.Next(line); ++lineNumber) {
        if (lineNumber > 22 && !line.empty() && line.front() == ' ') {
            const std::array<double, 2> shifts = NodeShifts(line.data(), line.data() + line.size());
            sum += shifts[0] + shifts[1];
        }
    }
    return Seconds(started);
}

// Rows per insert statement, as the program's cache build batches them.
constexpr int kInsertRows = 250;

// Multi-row inserts into one table of the cache: rows gather until there are kInsertRows of them, which go
// in with one prepared statement.
class BareInserts {
  public:
    BareInserts(bare::Database& database, const std::string& table)
        : database_(database), table_(table), full_(database.Prepare(Sql(kInsertRows))) {}

    // `text` must stay in place until the row has been written.
    void Add(std::string_view text, double lat, double lon, std::int64_t id) {
        pending_[count_++] = {text, lat, lon, id};
        if (count_ == kInsertRows) Write(full_.get());
    }

    // Writes the rows still waiting with a statement of their number.
    void Close() {
        if (count_ > 0) Write(database_.Prepare(Sql(count_)).get());
    }

  private:
    struct Row {
        std::string_view text;
        double lat, lon;
        std::int64_t id;
    };

    std::string Sql(int rows) const {
        std::string sql = "INSERT INTO " + bare::Quoted(table_) + " (Kopfdaten, Zeile1, Zeile2, id) VALUES ";
        for (int i = 0; i < rows; ++i)
            sql += i == 0 ? "(?, ?, ?, ?)" : ", (?, ?, ?, ?)";
        return sql;
    }

    void Write(sqlite3_stmt* s) {
        for (int i = 0; i < count_; ++i) {
            const Row& row = pending_[static_cast<std::size_t>(i)];
            bare::Bind(s, 4 * i + 1, row.text);
            sqlite3_bind_double(s, 4 * i + 2, row.lat);
            sqlite3_bind_double(s, 4 * i + 3, row.lon);
            sqlite3_bind_int64(s, 4 * i + 4, row.id);
        }
        database_.Step(s);
        count_ = 0;
    }

    bare::Database& database_;
    std::string table_;
    Statement full_;
    std::array<Row, kInsertRows> pending_{};
    int count_ = 0;
};

// The floor of the cache build: the file read in blocks, every line parsed, the rows the program stores (the
// sub-grid's header text with its first node, the empty text with the others, the end record with its
// text) inserted into a new file made like the program's cache. Returns the number of rows.
// What the floor copies of the program's cache: its tables, and the grid file's identity row when the cache
// keeps one (a row the floor takes as it is; the program computes it from the file's header).
struct CacheShape {
    bare::Schema schema;
    std::vector<std::string> identity;  // Size, Modified, HeaderHash; empty when there is no table GridFile

    explicit CacheShape(const std::string& cache) : schema(bare::SchemaOf(cache)) {
        bare::Database database(cache, SQLITE_OPEN_READONLY);
        const Statement table =
            database.Prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'GridFile'");
        if (sqlite3_step(table.get()) != SQLITE_ROW || sqlite3_column_int(table.get(), 0) == 0) return;
        const Statement row = database.Prepare("SELECT Size, Modified, HeaderHash FROM GridFile");
        if (sqlite3_step(row.get()) != SQLITE_ROW) database.Fail("GridFile");
        for (int c = 0; c < 3; ++c)
            identity.emplace_back(bare::Text(row.get(), c));
    }
};

std::int64_t CacheFloor(const QString& path, const std::string& floorPath, const CacheShape& shape,
                        Span& span) {
    const Stopwatch stopwatch;
    FileLines lines(QFile::encodeName(path).toStdString());
    bare::Database database = bare::CreateLike(floorPath, shape.schema);
    database.Run("BEGIN");
    if (!shape.identity.empty()) {
        const Statement identity =
            database.Prepare("INSERT INTO GridFile (Size, Modified, HeaderHash) VALUES (?1, ?2, ?3)");
        for (int c = 0; c < 3; ++c)
            bare::Bind(identity.get(), c + 1, shape.identity[static_cast<std::size_t>(c)]);
        database.Step(identity.get());
    }
    std::string_view line;
    const auto nextLine = [&lines, &line]() {
        if (!lines.Next(line)) throw std::runtime_error("the grid ends early");
        return line;
    };
    for (int i = 0; i < 11; ++i)
        nextLine();  // the overview header
    std::unique_ptr<BareInserts> inserts;
    std::string header;   // the text of a sub-grid's first row
    std::string endText;  // the end record's
    std::int64_t table = 0, row = 0, rows = 0;
    while (lines.Next(line)) {
        std::string_view text = "";  // the empty text, as the program stores it, not null
        std::array<double, 2> shifts{};
        if (line.starts_with("SUB_NAME")) {
            if (inserts) inserts->Close();
            inserts = std::make_unique<BareInserts>(database, std::to_string(++table));
            header.assign(line).push_back(';');
            for (int i = 0; i < 10; ++i)
                header.append(nextLine()).push_back(';');
            const std::string_view node = nextLine();
            shifts = NodeShifts(node.data(), node.data() + node.size());
            text = header;
            row = 0;
        } else if (line.find("END") != std::string_view::npos) {
            endText = line;
            text = endText;
        } else {
            shifts = NodeShifts(line.data(), line.data() + line.size());
        }
        inserts->Add(text, static_cast<float>(shifts[0]), static_cast<float>(shifts[1]), ++row);
        ++rows;
    }
    inserts->Close();
    database.Run("COMMIT");
    span = stopwatch.Elapsed();
    return rows;
}

// What the sub-grid tables of a cache hold, summed: rows, the texts and their bytes, the two shifts and the
// row numbers, per table in order.
std::vector<double> Contents(const std::string& path) {
    bare::Database database(path, SQLITE_OPEN_READONLY);
    std::vector<double> contents;
    const Statement tables = database.Prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT GLOB '*[^0-9]*' ORDER BY name");
    while (sqlite3_step(tables.get()) == SQLITE_ROW) {
        const Statement sums = database.Prepare(
            "SELECT count(*), count(Kopfdaten), total(length(Kopfdaten)), total(Zeile1), "
            "total(Zeile2), total(id) FROM " +
            bare::Quoted(bare::Text(tables.get(), 0)));
        if (sqlite3_step(sums.get()) != SQLITE_ROW) database.Fail("sums");
        for (int c = 0; c < 6; ++c)
            contents.push_back(sqlite3_column_double(sums.get(), c));
    }
    return contents;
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
    const std::string floorPath =
        QFile::encodeName(folder.filePath(QStringLiteral("floor.mdb"))).toStdString();
    std::unique_ptr<CacheShape> shape;
    Span build = kNone, floor = kNone;
    double parse = 1e300, sum = 0;
    std::int64_t floorRows = 0;
    for (auto _ : bench) {
        for (int round = 0; round < kRounds; ++round) {
            QFile::remove(cache);
            const Stopwatch stopwatch;
            NTv2DateiKopf kopf;
            NTv2DatenbankErstellen(state, grid, cache, kopf);
            build = Shortest(build, stopwatch.Elapsed());
            if (!shape) shape = std::make_unique<CacheShape>(QFile::encodeName(cache).toStdString());
            Span span;
            floorRows = CacheFloor(grid, floorPath, *shape, span);
            floor = Shortest(floor, span);
            parse = std::min(parse, ParseOnly(grid, sum));
        }
        bench.SetIterationTime(build.wall);
    }
    benchmark::DoNotOptimize(sum);
    const std::vector<double> contents = Contents(QFile::encodeName(cache).toStdString());
    if (contents.empty() || contents[0] != static_cast<double>(floorRows) || Contents(floorPath) != contents)
        bench.SkipWithError("program and floor disagree");
    bench.counters["nodes"] = static_cast<double>(kGridSide) * kGridSide;
    bench.counters["build_s"] = build.wall;
    bench.counters["floor_s"] = floor.wall;
    bench.counters["parse_only_s"] = parse;
    bench.counters["rate_vs_floor"] = floor.cpu / build.cpu;
    bench.counters["rate_vs_floor_wall"] = floor.wall / build.wall;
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
        BindBenchPointGrid(c, state);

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

    // The floor: the walk's reads and writes, then the zone change's, with no geodesy, through bare SQLite
    // on the same file.
    Span Floor(const bare::Pools& walk, const bare::Pools& zone, double& sum) {
        const PointTableLent lent(c, state);
        return bare::TimedPoolWalks(Path(),
                                    {{walkReads_, walkWrites_, walk}, {zoneReads_, zoneWrites_, zone}}, sum);
    }

    // Texts the run wrote into the first records, per field of the walk and of the zone change.
    std::array<bare::Pools, 2> Pools() {
        const PointTableLent lent(c, state);
        return {bare::FirstTextsOf(Path(), walkWrites_, kPool),
                bare::FirstTextsOf(Path(), zoneWrites_, kPool)};
    }

    std::string Path() const { return QFile::encodeName(state.PunktDatenbankPfad).toStdString(); }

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

    const std::vector<std::string> walkReads_ = bare::Names(kWalkReads),
                                   walkWrites_ = bare::Names(kWalkWrites);
    const std::vector<std::string> zoneReads_ = bare::Names(kZoneReads),
                                   zoneWrites_ = bare::Names(kZoneWrites);
    QTemporaryDir folder_{QDir::tempPath() + QStringLiteral("/vermalto_ntv2run_bench_XXXXXX")};
};

void RunDirection(benchmark::State& bench, bool forward) {
    const std::vector<Position> points = Positions();
    Program program(points);
    program.Run(forward);  // warm-up: the cache is built, every record gets its target texts
    const auto [walk, zone] = program.Pools();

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

// The CPU time (user and system) of the finished child processes so far, in seconds.
double ChildCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// cct over the points as text, file to file, with the operation `operation`: its CPU time, steadier than
// its elapsed time on a shared machine, where the difference of two cct runs is small against either.
double CctSeconds(const QString& folder, const QString& input, const QStringList& operation) {
    QProcess cct;
    const double before = ChildCpuSeconds();
    cct.start(QStringLiteral("cct"), QStringList{QStringLiteral("-d"), QStringLiteral("10"),
                                                 QStringLiteral("-o"), folder + QStringLiteral("/cct.txt")} +
                                         operation + QStringList{input});
    if (!cct.waitForStarted() || !cct.waitForFinished(-1) || cct.exitCode() != 0)
        throw std::runtime_error("cct failed: " + cct.readAllStandardError().toStdString());
    return ChildCpuSeconds() - before;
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

    const QStringList shift = {QStringLiteral("+proj=hgridshift"), QStringLiteral("+grids=BETA2007.gsb")};
    const QStringList noop = {QStringLiteral("+proj=noop")};
    double program = 1e300, cct = 1e300, cctNoop = 1e300, seeking = 1e300, sum = 0;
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
            cct = std::min(cct, CctSeconds(folder.path(), input, shift));
            cctNoop = std::min(cctNoop, CctSeconds(folder.path(), input, noop));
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
    bench.counters["program_s"] = program;
    bench.counters["points_per_s"] = kRecords / program;
    bench.counters["cct_points_per_s"] = kRecords / cct;
    bench.counters["seeking_points_per_s"] = kRecords / seeking;
    bench.counters["cct_noop_s"] = cctNoop;
    bench.counters["cct_interpolation_s"] = cct - cctNoop;
    bench.counters["rate_vs_cct"] = (cct - cctNoop) / program;
    bench.counters["rate_vs_cct_whole"] = cct / program;
}
BENCHMARK(BM_NTv2Interpolation)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vermalto
