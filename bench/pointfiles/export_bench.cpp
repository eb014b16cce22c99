// The text exports of 1,000,000 points, each beside its floors in the same run:
//   - the program: AsciiExport (blank-separated), ExcelCsvExport and GeografIn on table "Daten" through the
//     database engine, written through a work file in Windows-1252, with the progress display;
//   - bare SQLite: the same fields read through the C API in stored order, the same line built from the UTF-8
//     texts (the point number without its alignment blanks) and written with plain buffered file output;
//   - the sqlite3 command-line tool writing the same fields of the same table as csv, where it is installed.
// The table holds the fields an export after a transformation reads: point number (aligned as the import
// stores it), code, target easting, northing and height, and id; the columns are "1,2,18,19,20".
// Figures: records per second of the program and of each floor; `rate_vs_floor` = the program's rate over the
// bare floor's (CPU time of this thread; `rate_vs_floor_wall` by elapsed time); `rate_vs_cli` = the
// program's rate over the command-line tool's (elapsed time); the file size in MB.
//
// The workbook: 65,000 points of the same kind, with source coordinates (the workbook's row filter needs
// them), as .xls (ExcelXlsExport from the point grid, bound to the table as the import leaves it) beside
// ExcelCsvExport of the same table in the same run, three times each. Figures: rows per second of both and
// `xls_vs_csv` = the workbook's time over the csv export's (elapsed; `xls_vs_csv_cpu` by CPU time of this
// thread).

#include "base/numtext.h"
#include "base/services.h"
#include "bench/support/records.h"
#include "bench/support/sqlite.h"
#include "bench/support/stopwatch.h"
#include "foundation/maincontrols.h"
#include "foundation/pointdb.h"
#include "foundation/sharedstate.h"
#include "platform/db/database.h"
#include "platform/grid/dbrowsource.h"
#include "pointfiles/exportwriters.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vermalto {
namespace {

constexpr int kRecords = VERMALTO_BENCH_RECORDS;
// The rows of the workbook case: just below the most one sheet holds.
constexpr int kXlsRows = 65'000;
const QString kColumns = QStringLiteral("1,2,18,19,20");

QTemporaryDir& Folder() {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/vermalto_export_bench_XXXXXX"));
    return folder;
}

void Check(sqlite3* handle, int code, int expected, const char* what) {
    if (code != expected) throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(handle));
}

// A point database as start-up creates it in a folder of its own, filled with `records` points (filled
// through bare SQLite: the filling is not measured); `withSource` adds the source easting and northing.
QString FilledPointDatabase(const QString& name, int records, bool withSource) {
    SharedState shared;
    if (!QDir(Folder().path()).mkpath(name)) throw std::runtime_error("cannot create a folder");
    shared.TempVerzeichnis = Folder().filePath(name) + u'/';
    PunktDatenbankErzeugen(shared);
    sqlite3* raw = nullptr;
    Check(
        raw,
        sqlite3_open_v2(shared.PunktDatenbankPfad.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
        SQLITE_OK, "open");
    const std::unique_ptr<sqlite3, SqliteCloser> handle(raw);
    Check(raw, sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK, "begin");
    sqlite3_stmt* insert = nullptr;
    Check(raw,
          sqlite3_prepare_v2(raw,
                             withSource
                                 ? "INSERT INTO Daten (Punkt, C, sYeZiel, sXeZiel, sZeZiel, id, sYe, sXe) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
                                 : "INSERT INTO Daten (Punkt, C, sYeZiel, sXeZiel, sZeZiel, id) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                             -1, &insert, nullptr),
          SQLITE_OK, "prepare");
    const Statement statement(insert);
    for (int i = 1; i <= records; ++i) {
        const std::string values[] = {
            AlignedPointNumber(QString::number(100000 + i)).toStdString(),
            std::to_string(i % 100),
            FormatFixed(32'500'000.0 + i * 0.0731, 4).toStdString(),
            FormatFixed(5'700'000.0 + i * 0.0417, 4).toStdString(),
            FormatFixed(40.0 + (i % 5000) * 0.013, 4).toStdString(),
        };
        for (int v = 0; v < 5; ++v)
            sqlite3_bind_text(insert, v + 1, values[v].c_str(), static_cast<int>(values[v].size()),
                              SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 6, i);
        if (withSource) {
            const std::string source[] = {
                FormatFixed(4'500'000.0 + i * 0.0731, 3).toStdString(),
                FormatFixed(5'700'100.0 + i * 0.0417, 3).toStdString(),
            };
            for (int v = 0; v < 2; ++v)
                sqlite3_bind_text(insert, v + 7, source[v].c_str(), static_cast<int>(source[v].size()),
                                  SQLITE_TRANSIENT);
        }
        Check(raw, sqlite3_step(insert), SQLITE_DONE, "insert");
        sqlite3_reset(insert);
    }
    Check(raw, sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK, "commit");
    return shared.PunktDatenbankPfad;
}

const QString& PointDatabase() {
    static const QString path = FilledPointDatabase(QStringLiteral("text"), kRecords, false);
    return path;
}

const QString& XlsPointDatabase() {
    static const QString path = FilledPointDatabase(QStringLiteral("xls"), kXlsRows, true);
    return path;
}

// The floor: the same fields in stored order, the same lines, plain buffered output.
std::int64_t BareExport(const std::string& database, const std::string& file, char separator) {
    sqlite3* raw = nullptr;
    Check(raw, sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK, "open");
    const std::unique_ptr<sqlite3, SqliteCloser> handle(raw);
    sqlite3_stmt* select = nullptr;
    Check(raw,
          sqlite3_prepare_v2(raw, "SELECT Punkt, C, sYeZiel, sXeZiel, sZeZiel FROM Daten", -1, &select,
                             nullptr),
          SQLITE_OK, "prepare");
    const Statement statement(select);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + file);
    std::vector<char> buffer(1 << 16);
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    std::string line;
    std::int64_t records = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        line.clear();
        for (int column = 0; column < 5; ++column) {
            if (column > 0) line += separator;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
            if (text) line.append(text, static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
        }
        const std::size_t first = line.find_first_not_of(' ');
        line.erase(0, first == std::string::npos ? line.size() : first);
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
        ++records;
    }
    std::fclose(out);
    return records;
}

// The command-line tool's csv of the same fields; elapsed seconds, or a negative value without the tool.
double CliExport(const QString& database, const QString& file) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (program.isEmpty()) return -1;
    QProcess process;
    process.setStandardOutputFile(file);
    const Stopwatch watch;
    process.start(program, {QStringLiteral("-readonly"), QStringLiteral("-csv"), database,
                            QStringLiteral("SELECT Punkt, C, sYeZiel, sXeZiel, sZeZiel FROM Daten")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) return -1;
    return watch.Elapsed().wall;
}

using Writer = std::function<void(MainWindowControls&, SharedState&)>;

void RunExport(benchmark::State& bench, const Writer& writer, char floorSeparator) {
    const QString database = PointDatabase();
    const QString programFile = Folder().filePath(QStringLiteral("program.txt"));
    const QString floorFile = Folder().filePath(QStringLiteral("floor.txt"));
    const QString cliFile = Folder().filePath(QStringLiteral("cli.csv"));
    ScriptedServices services;
    const ServicesScope scope(services);
    MainWindowControls controls;
    SharedState shared;
    shared.ExportSpaltenNr = kColumns;
    shared.ExportDatei = programFile;

    Span program, floor;
    double cli = 0;
    for (auto _ : bench) {
        shared.PunktDatenbank = db::Database::Open(database);
        const Stopwatch programWatch;
        writer(controls, shared);
        program = programWatch.Elapsed();
        shared.PunktDatenbank.Close();

        const Stopwatch floorWatch;
        BareExport(database.toStdString(), floorFile.toStdString(), floorSeparator);
        floor = floorWatch.Elapsed();
        cli = CliExport(database, cliFile);
        bench.SetIterationTime(program.wall);
    }
    if (!services.messages.empty()) bench.SkipWithError("the export showed a message");
    bench.counters["records_per_s"] = kRecords / program.wall;
    bench.counters["floor_records_per_s"] = kRecords / floor.wall;
    bench.counters["rate_vs_floor"] = floor.cpu / program.cpu;
    bench.counters["rate_vs_floor_wall"] = floor.wall / program.wall;
    if (cli > 0) {
        bench.counters["cli_records_per_s"] = kRecords / cli;
        bench.counters["rate_vs_cli"] = cli / program.wall;
    }
    bench.counters["file_MB"] = static_cast<double>(QFileInfo(programFile).size()) / 1e6;
}

void BM_AsciiExport(benchmark::State& bench) {
    RunExport(
        bench, [](MainWindowControls& c, SharedState& s) { AsciiExport(c, s, QStringLiteral(" ")); }, ' ');
}
void BM_CsvExport(benchmark::State& bench) {
    RunExport(
        bench, [](MainWindowControls& c, SharedState& s) { ExcelCsvExport(c, s); }, ';');
}
// The floor writes the plain blank-separated line; the fixed columns are the program's extra work.
void BM_GeografExport(benchmark::State& bench) {
    RunExport(
        bench, [](MainWindowControls& c, SharedState& s) { GeografIn(c, s); }, ' ');
}

// The workbook from the bound point grid, then the csv export of the same table; the grid is bound before
// the clock starts, as the import leaves it.
void BM_XlsExport(benchmark::State& bench) {
    const QString database = XlsPointDatabase();
    ScriptedServices services;
    const ServicesScope scope(services);
    MainWindowControls controls;
    SharedState shared;
    shared.ExportSpaltenNr = kColumns;

    Span xls, csv;  // summed over the iterations
    double rows = 0;
    for (auto _ : bench) {
        shared.PunktDatenbank = db::Database::Open(database);
        controls.GridKooDb.BindRowSource(std::make_unique<DbRowSource>(
            shared.PunktDatenbank, QStringLiteral("Daten"), QStringLiteral("Punkt")));
        shared.ExportDatei = Folder().filePath(QStringLiteral("program.xls"));
        const Stopwatch xlsWatch;
        ExcelXlsExport(controls, shared);
        const Span xlsSpan = xlsWatch.Elapsed();
        xls += xlsSpan;
        controls.GridKooDb.Unbind();
        shared.PunktDatenbank.Close();

        shared.PunktDatenbank = db::Database::Open(database);
        shared.ExportDatei = Folder().filePath(QStringLiteral("program.csv"));
        const Stopwatch csvWatch;
        ExcelCsvExport(controls, shared);
        csv += csvWatch.Elapsed();
        shared.PunktDatenbank.Close();
        rows += kXlsRows;
        bench.SetIterationTime(xlsSpan.wall);
    }
    if (!services.messages.empty()) bench.SkipWithError("the export showed a message");
    bench.counters["xls_rows_per_s"] = rows / xls.wall;
    bench.counters["csv_rows_per_s"] = rows / csv.wall;
    bench.counters["xls_vs_csv"] = xls.wall / csv.wall;
    bench.counters["xls_vs_csv_cpu"] = xls.cpu / csv.cpu;
    bench.counters["file_MB"] =
        static_cast<double>(QFileInfo(Folder().filePath(QStringLiteral("program.xls"))).size()) / 1e6;
}

BENCHMARK(BM_AsciiExport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeografExport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsExport)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vermalto
