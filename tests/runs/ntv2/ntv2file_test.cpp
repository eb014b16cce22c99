// NTv2 grid files and their cache: the line reader, the overview header, the cache path, the cache build on
// small grids written here and on the shipped BETA2007.gsa, damaged files, and the freshness test.

#include "runs/ntv2/ntv2file.h"
#include "runs/ntv2/ntv2cache.h"

#include "base/errors.h"
#include "platform/db/database.h"
#include "tests/runs/ntv2/gsafixture.h"
#include "tests/support/currentfolder.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <cmath>
#include <tuple>

namespace vermalto {
namespace {

using testing::GsaBytes;
using testing::GsaLines;
using testing::GsaSubGrid;
using testing::TempFolder;

// VERMALTO_DATA_DIR is set by the build and points to the shipped data.
const QString kBeta = QStringLiteral(VERMALTO_DATA_DIR "/BETA2007.gsa");

// Two sub-grids of 4 (2 x 2) and 6 (3 columns x 2 rows) nodes.
std::vector<GsaSubGrid> TwoSmallGrids() {
    // The bounds are in seconds of arc, and each axis spans 60 with an increment of 60, giving 2
    // nodes per axis: ((180060 - 180000) / 60 + 0.5) truncates to 1, plus 1.
    GsaSubGrid first;
    first.name = QStringLiteral("ONE");
    first.sLat = 180000, first.nLat = 180060, first.eLong = -36000, first.wLong = -35940;
    first.latInc = 60, first.longInc = 60;
    // The second grid copies the first and widens the west bound to -35880, giving (120 / 60 +
    // 0.5) truncated to 2, plus 1, so 3 columns and 6 nodes.
    GsaSubGrid second = first;
    second.name = QStringLiteral("TWO");
    second.parent = QStringLiteral("ONE");
    second.wLong = -35880;
    second.offset = 0.1;  // not exact in single precision
    return {first, second};
}

// Keeps the temporary folder alive together with the state and paths that point into it.
struct Built {
    TempFolder folder;
    SharedState state;
    QString grid;
    QString cache;
};

// Writes bytes as grid.gsa, makes "tmp/" the state's temporary folder (with a trailing '/'), and
// derives the cache path from the grid path.
std::unique_ptr<Built> Prepare(const QByteArray& bytes) {
    auto built = std::make_unique<Built>();
    QDir(built->folder.Path()).mkdir(QStringLiteral("tmp"));
    built->state.TempVerzeichnis = built->folder.PathOf(QStringLiteral("tmp/"));
    built->grid = built->folder.Write(QStringLiteral("grid.gsa"), bytes);
    built->cache = NTv2CachePfad(built->grid);
    return built;
}

// "\r\n" counts as one line end, while a lone "\r" or "\n" each ends a line; "\r\n\r\n" thus gives
// the line "d" and then an empty line.
TEST(NTv2File, LinesEndAtCrLfCrOrLf) {
    TempFolder folder;
    const QString path = folder.Write(QStringLiteral("lines.gsa"), QByteArray("a\r\nb\nc\rd\r\n\r\ne"));
    GsaFile file(path);
    QStringList lines;
    while (!file.AtEnd())
        lines << file.ReadLine();
    EXPECT_EQ(lines, (QStringList{"a", "b", "c", "d", "", "e"}));
    // Reading past the last line throws instead of returning an empty string.
    EXPECT_THROW(file.ReadLine(), Error);
    // A file that does not exist fails when the reader is constructed.
    EXPECT_THROW(GsaFile(folder.PathOf(QStringLiteral("missing.gsa"))), Error);
}

// Line ends that fall on the border between two reads of the file, whatever the size of a read.
TEST(NTv2File, LinesEndAtCrLfCrOrLfAcrossReads) {
    TempFolder folder;
    const QByteArray bytes("a\r\nbb\ncc\rd\r\n\r\n\r\re\r\nlong line of text\n\rlast");
    const QStringList expected{"a", "bb", "cc", "d", "", "", "", "e", "long line of text", "", "last"};
    const QString path = folder.Write(QStringLiteral("lines.gsa"), bytes);
    // With a chunk of 1, every CR and LF falls on a border between reads; with 64, the whole file
    // fits in one read.
    for (const qsizetype chunk : {1, 2, 3, 5, 64}) {
        GsaFile file(path, chunk);
        QStringList lines;
        while (!file.AtEnd())
            lines << file.ReadLine();
        EXPECT_EQ(lines, expected) << chunk;
        // The line number after the last read equals the number of lines returned.
        EXPECT_EQ(file.LineNumber(), expected.size());
    }
}

// Bytes this process has read from files so far; -1 where the system does not tell.
qint64 BytesReadSoFar() {
    // /proc/self/io exists only on Linux; its "rchar" is the number of bytes this process has
    // passed through read calls.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Every run reads the overview header, and only that: a national grid file is hundreds of megabytes.
TEST(NTv2File, OverviewHeaderIsReadWithoutTheRestOfTheFile) {
    TempFolder folder;
    // Only the eleven overview lines and END; no sub-grid is written.
    const QString path = folder.Write(QStringLiteral("big.gsa"), GsaBytes(GsaLines({})));
    // Growing the file with resize adds 64 MiB without writing them, so the test stays cheap while
    // reading the whole file would show up in the count.
    ASSERT_TRUE(QFile::resize(path, qint64{64} << 20));  // the rest: 64 MiB that are never written
    const qint64 before = BytesReadSoFar();
    if (before < 0) GTEST_SKIP() << "no count of bytes read";
    GsaFile file(path);
    NTv2DateiKopf kopf;
    NTv2DateiKopfLesen(file, kopf);
    EXPECT_EQ(kopf.SYSTEM_T, u"ETRS89");
    // Less than 1 MiB read shows that the reader stopped long before the end of the 64 MiB.
    EXPECT_LT(BytesReadSoFar() - before, qint64{1} << 20);
}

TEST(NTv2File, OverviewHeaderOfTheShippedGrid) {
    GsaFile file(kBeta);
    NTv2DateiKopf kopf;
    std::int32_t teilgitter = 0;
    // The optional third argument receives the number of sub-grids.
    NTv2DateiKopfLesen(file, kopf, &teilgitter);
    EXPECT_EQ(kopf.NUM_OREC, 11);
    EXPECT_EQ(kopf.NUM_FILE, 1);
    EXPECT_EQ(teilgitter, 1);
    EXPECT_EQ(kopf.GS_TYPE, u"SECONDS");
    EXPECT_EQ(kopf.SYSTEM_F, u"DHDN90");
    EXPECT_EQ(kopf.SYSTEM_T, u"ETRS89");
    EXPECT_EQ(kopf.MAJOR_F, 6377397.155);
    EXPECT_EQ(kopf.MINOR_T, 6356752.314);
    // The header reader consumes exactly the eleven overview lines, so the next line read is the
    // first sub-grid's name.
    EXPECT_EQ(file.ReadLine(), u"SUB_NAME DHDN90  ");
}

TEST(NTv2File, OverviewHeaderIsElevenLinesWhateverItSays) {
    TempFolder folder;
    QStringList lines = GsaLines({});
    // NUM_OREC says 12 records, yet still only eleven lines are read, as the END check below
    // shows.
    lines[0] = QStringLiteral("NUM_OREC   12");
    lines[5] = QStringLiteral("SYSTEM_F PD83");
    GsaFile file(folder.Write(QStringLiteral("h.gsa"), GsaBytes(lines, QStringLiteral("\n"))));
    NTv2DateiKopf kopf;
    NTv2DateiKopfLesen(file, kopf);
    EXPECT_EQ(kopf.NUM_OREC, 12);
    // The upper-case "PD83" is stored as "RD-83".
    EXPECT_EQ(kopf.SYSTEM_F, u"RD-83");
    EXPECT_EQ(file.ReadLine(), u"END              ");

    // The lower-case "pd83" is kept as written, so the mapping is case-sensitive.
    lines[5] = QStringLiteral("SYSTEM_F pd83");
    GsaFile lower(folder.Write(QStringLiteral("l.gsa"), GsaBytes(lines)));
    NTv2DateiKopfLesen(lower, kopf);
    EXPECT_EQ(kopf.SYSTEM_F, u"pd83");
}

TEST(NTv2File, DamagedOverviewHeaderFails) {
    TempFolder folder;
    const QStringList lines = GsaLines({});
    QStringList notNumber = lines;
    notNumber[7] = QStringLiteral("MAJOR_F      6377397,155x");
    // The cases are only five of the eleven lines, a MAJOR_F with a decimal comma and a trailing
    // letter, and an empty file.
    for (const QByteArray& bytes : {GsaBytes(lines.mid(0, 5)), GsaBytes(notNumber), QByteArray()}) {
        GsaFile file(folder.Write(QStringLiteral("d.gsa"), bytes));
        NTv2DateiKopf kopf;
        EXPECT_THROW(NTv2DateiKopfLesen(file, kopf), Error) << bytes.toStdString();
    }
}

// Only a final extension is replaced, whatever its case; a grid already ending in ".mdb" gets
// ".mdb" appended, so its cache path can never be the grid's own path.
TEST(NTv2Cache, PathReplacesTheFinalExtensionOnly) {
    const std::vector<std::pair<QString, QString>> cases{
        {"/d/BETA2007.gsa", "/d/BETA2007.mdb"},
        {"/d/BETA2007.GSA", "/d/BETA2007.mdb"},
        {"/d/grid", "/d/grid.mdb"},
        {"/d.v2/grid", "/d.v2/grid.mdb"},
        {"/d/a.gsa.gsa", "/d/a.gsa.mdb"},
        {"/d/grid.mdb", "/d/grid.mdb.mdb"},
        {"/d/grid.MDB", "/d/grid.MDB.mdb"},
        {"c:\\d.x\\grid", "c:\\d.x\\grid.mdb"},
    };
    // "/d.v2/grid" and "c:\\d.x\\grid" show that a dot in a folder name is not taken as the
    // extension.
    for (const auto& [grid, cache] : cases)
        EXPECT_EQ(NTv2CachePfad(grid), cache) << grid.toStdString();
}

// What the cache holds, row by row: Kopfdaten, Zeile1, Zeile2, id.
using Row = std::tuple<QString, double, double, std::int64_t>;
// Reads a whole sub-grid table in id order, with an empty string where the header text is null.
std::vector<Row> Rows(db::Database& database, const QString& table) {
    std::vector<Row> rows;
    db::Recordset recordset =
        database.OpenRecordset(QStringLiteral("SELECT * FROM \"%1\" ORDER BY id").arg(table));
    for (; !recordset.Eof(); recordset.MoveNext()) {
        rows.emplace_back(recordset.Field(u"Kopfdaten").textOrEmpty(), recordset.Field(u"Zeile1").toDouble(),
                          recordset.Field(u"Zeile2").toDouble(), recordset.Field(u"id").toLong());
    }
    return rows;
}

TEST(NTv2Cache, BuildsOneTablePerSubGrid) {
    // The same grid is built once with each line ending that the reader accepts.
    for (const QString& lineEnd : {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")}) {
        const std::vector<GsaSubGrid> grids = TwoSmallGrids();
        QStringList lines = GsaLines(grids);
        lines[15] = QStringLiteral("S_LAT      180000.000000   ");  // kept as read, blanks included
        const auto b = Prepare(GsaBytes(lines, lineEnd));
        NTv2DateiKopf kopf;
        NTv2DatenbankErstellen(b->state, b->grid, b->cache, kopf);
        EXPECT_EQ(kopf.NUM_FILE, 2);
        // Building the cache leaves NTv2DatenbankPfad untouched and the temporary folder empty.
        EXPECT_TRUE(b->state.NTv2DatenbankPfad.isEmpty());
        EXPECT_TRUE(QDir(b->state.TempVerzeichnis).isEmpty());
        EXPECT_EQ(TempFolder::Bytes(b->grid), GsaBytes(lines, lineEnd));

        db::Database database = db::Database::Open(b->cache);
        // Tables "1" and "2" are numbered by sub-grid, and "GridFile" holds the identity of the
        // grid the cache was built from.
        EXPECT_EQ(database.TableNames(), (QStringList{"1", "2", "GridFile"}));  // and the grid's identity
        EXPECT_EQ(database.IndexNames(QStringLiteral("1")), QStringList{"id"});
        const std::vector<Row> one = Rows(database, QStringLiteral("1"));
        const std::vector<Row> two = Rows(database, QStringLiteral("2"));
        ASSERT_EQ(one.size(), 4u);
        // Table 2 has its six nodes plus a seventh row for the END line; table 1 has only its four
        // nodes.
        ASSERT_EQ(two.size(), 7u);
        EXPECT_EQ(std::get<0>(one[0]), lines.mid(11, 11).join(u';') + u';');
        EXPECT_TRUE(std::get<0>(one[0]).contains(u"S_LAT      180000.000000   ;"));
        EXPECT_EQ(std::get<0>(one[1]), QString());
        // row 4 of table 1: node in row 1, column 1
        EXPECT_EQ(std::get<1>(one[3]), grids[0].LatShift(1, 1));
        EXPECT_EQ(std::get<2>(one[3]), grids[0].LonShift(1, 1));
        EXPECT_EQ(std::get<3>(one[3]), 4);
        // single precision: 0.1 + 0.25 is stored as the float the format holds
        EXPECT_EQ(std::get<1>(two[1]), static_cast<double>(static_cast<float>(grids[1].LatShift(0, 1))));
        EXPECT_NE(std::get<1>(two[1]), grids[1].LatShift(0, 1));
        // The END line is stored with both values 0 and the next id.
        EXPECT_EQ(two[6], (Row{QStringLiteral("END              "), 0.0, 0.0, 7}));
        database.Close();
    }
}

TEST(NTv2Cache, NodeRecordKeepsItsFirstTwoValues) {
    std::vector<GsaSubGrid> grids = TwoSmallGrids();
    grids.resize(1);
    QStringList lines = GsaLines(grids);
    lines[22] = QStringLiteral("  0.125     -0.5  0.01    0.01");
    const auto b = Prepare(GsaBytes(lines));
    NTv2DateiKopf kopf;
    NTv2DatenbankErstellen(b->state, b->grid, b->cache, kopf);
    db::Database database = db::Database::Open(b->cache);
    const std::vector<Row> rows = Rows(database, QStringLiteral("1"));
    // The four nodes plus the END row.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(std::get<1>(rows[0]), 0.125);
    EXPECT_EQ(std::get<2>(rows[0]), -0.5);
    database.Close();
}

// Without a temporary folder (start-up could not make one) the cache is not built in the current folder.
TEST(NTv2Cache, NotBuiltWithoutATemporaryFolder) {
    TempFolder folder;
    SharedState state;
    // The state holds only the start-up error; TempVerzeichnis stays empty.
    state.TempVerzeichnisFehler =
        QStringLiteral("Der temporäre Ordner /nirgends/vermalto-1 kann nicht angelegt werden: Grund");
    QDir(folder.Path()).mkdir(QStringLiteral("data"));
    const QString grid = folder.PathOf(QStringLiteral("data/BETA2007.gsa"));
    ASSERT_TRUE(QFile::copy(kBeta, grid));
    const QString cache = NTv2CachePfad(grid);
    // An empty current folder, so any file written relative to it would be seen by the check
    // below.
    const testing::CurrentFolder current;
    NTv2DateiKopf kopf;
    try {
        NTv2DatenbankErstellen(state, grid, cache, kopf);
        ADD_FAILURE() << "built without a temporary folder";
    } catch (const Error& failure) {
        // The error comes out with number 76 and the start-up message as its text.
        EXPECT_EQ(failure.number(), 76);
        EXPECT_EQ(failure.description(), state.TempVerzeichnisFehler);
    }
    EXPECT_TRUE(current.IsEmpty());
    EXPECT_FALSE(QFileInfo::exists(cache));
}

TEST(NTv2Cache, ShippedGridIsCached) {
    TempFolder folder;
    SharedState state;
    state.TempVerzeichnis = folder.Path() + u'/';
    QDir(folder.Path()).mkdir(QStringLiteral("data"));
    const QString grid = folder.PathOf(QStringLiteral("data/BETA2007.gsa"));
    ASSERT_TRUE(QFile::copy(kBeta, grid));
    const QString cache = NTv2CachePfad(grid);
    // There is no cache yet, so it cannot be fresh.
    EXPECT_FALSE(NTv2CacheIstAktuell(grid, cache, 1));
    NTv2DateiKopf kopf;
    NTv2DatenbankErstellen(state, grid, cache, kopf);
    EXPECT_TRUE(NTv2CacheIstAktuell(grid, cache, 1));

    db::Database database = db::Database::Open(cache);
    const std::vector<Row> rows = Rows(database, QStringLiteral("1"));
    // 5209 rows; the last one, id 5209, holds the END line and all before it are nodes.
    ASSERT_EQ(rows.size(), 5209u);
    // Shifts are compared as the floats the format holds, widened to double.
    EXPECT_EQ(std::get<1>(rows[0]), static_cast<double>(-2.749746084f));
    EXPECT_EQ(std::get<2>(rows[0]), static_cast<double>(7.165791988f));
    EXPECT_EQ(std::get<1>(rows[5207]), static_cast<double>(-6.345754147f));
    EXPECT_EQ(std::get<3>(rows[5208]), 5209);
    database.Close();
}

// Each damaged grid must make the build throw, leave no cache and no work file, and leave the grid
// file unchanged.
TEST(NTv2Cache, DamagedGridsFailAndLeaveNoCache) {
    const std::vector<GsaSubGrid> good = TwoSmallGrids();
    const QStringList lines = GsaLines(good);
    // Returns the lines of the good grids after change has edited a copy of them, with numFile
    // written as NUM_FILE when it is not negative.
    auto with = [&good](auto change, int numFile = -1) {
        std::vector<GsaSubGrid> grids = good;
        change(grids);
        return GsaLines(grids, numFile);
    };
    QStringList leadingBlank = lines;
    leadingBlank[11] = u' ' + leadingBlank[11];
    QStringList oneValue = lines;
    oneValue[23] = QStringLiteral("  0.5");
    QStringList emptyLine = lines;
    emptyLine.insert(24, QString());
    QStringList afterEnd = lines;
    afterEnd << QStringLiteral("  0.5 0.5 0 0");
    QStringList notNumber = lines;
    // 1e99 is far beyond the largest float.
    notNumber[22] = QStringLiteral("  1e99 0.5 0 0");
    const std::vector<std::pair<const char*, QStringList>> cases{
        {"short overview header", lines.mid(0, 6)},
        {"cut inside a sub-grid header", lines.mid(0, 16)},
        {"cut inside the nodes", lines.mid(0, 24)},
        {"GS_COUNT not the node count", with([](auto& g) { g[0].countOverride = 5; })},
        {"fewer nodes than GS_COUNT", with([](auto& g) { g[1].nodesOverride = 5; })},
        {"more nodes than GS_COUNT", with([](auto& g) { g[0].nodesOverride = 5; })},
        {"zero increment", with([](auto& g) { g[0].latInc = 0; })},
        {"bounds the wrong way round", with([](auto& g) {
             // With the bounds swapped, AxisNodes computes (-60 / 60 + 0.5) = -0.5, which
             // truncates to 0, plus 1, so one node per axis; GS_COUNT is set to the 4 of the
             // unswapped grid.
             std::swap(g[0].eLong, g[0].wLong);
             std::swap(g[0].sLat, g[0].nLat);
             g[0].countOverride = 4;
         })},
        {"NUM_FILE above the sub-grids", with([](auto&) {}, 3)},
        {"NUM_FILE below the sub-grids", with([](auto&) {}, 1)},
        {"NUM_FILE 0", with([](auto&) {}, 0)},
        {"blank before SUB_NAME", leadingBlank},
        {"node with one value", oneValue},
        {"empty line", emptyLine},
        {"line after END", afterEnd},
        {"shift beyond single precision", notNumber},
    };
    for (const auto& [name, damaged] : cases) {
        // Each damage is tried with both CR LF and LF line ends.
        for (const QString& lineEnd : {QStringLiteral("\r\n"), QStringLiteral("\n")}) {
            const auto b = Prepare(GsaBytes(damaged, lineEnd));
            NTv2DateiKopf kopf;
            EXPECT_THROW(NTv2DatenbankErstellen(b->state, b->grid, b->cache, kopf), Error) << name;
            EXPECT_FALSE(QFile::exists(b->cache)) << name;
            EXPECT_TRUE(QDir(b->state.TempVerzeichnis).isEmpty()) << name;
            EXPECT_TRUE(b->state.NTv2DatenbankPfad.isEmpty()) << name;
            EXPECT_EQ(TempFolder::Bytes(b->grid), GsaBytes(damaged, lineEnd)) << name;
        }
    }
}

TEST(NTv2Cache, MovesIntoPlaceAcrossFileSystems) {
    // /dev/shm is usually a memory file system separate from the one the test folder is on, so
    // moving the finished cache from there cannot be a plain rename.
    QTemporaryDir otherFileSystem(QStringLiteral("/dev/shm/vermalto-ntv2-XXXXXX"));
    TempFolder folder;
    if (!otherFileSystem.isValid() ||
        QStorageInfo(otherFileSystem.path()).device() == QStorageInfo(folder.Path()).device()) {
        GTEST_SKIP() << "no second file system for the temporary folder";
    }
    SharedState state;
    state.TempVerzeichnis = otherFileSystem.path() + u'/';
    const QString grid = folder.Write(QStringLiteral("grid.gsa"), GsaBytes(GsaLines(TwoSmallGrids())));
    NTv2DateiKopf kopf;
    NTv2DatenbankErstellen(state, grid, NTv2CachePfad(grid), kopf);
    EXPECT_TRUE(NTv2CacheIstAktuell(grid, NTv2CachePfad(grid), 2));
    // The temporary folder is empty again once the cache has been moved.
    EXPECT_TRUE(QDir(otherFileSystem.path()).isEmpty());
}

// Checks freshness before and after a build, against the sub-grid count, the file times and a file
// that is not a database.
TEST(NTv2Cache, FreshnessNeverCreatesACache) {
    const auto b = Prepare(GsaBytes(GsaLines(TwoSmallGrids())));
    EXPECT_FALSE(NTv2CacheIstAktuell(b->grid, b->cache, 2));
    EXPECT_FALSE(QFile::exists(b->cache));
    NTv2DateiKopf kopf;
    NTv2DatenbankErstellen(b->state, b->grid, b->cache, kopf);
    // The grid's modification time as it was when the cache was built, kept so it can be restored
    // later.
    const QDateTime built = QFileInfo(b->grid).lastModified();
    EXPECT_TRUE(NTv2CacheIstAktuell(b->grid, b->cache, 2));
    // Asking for 3 sub-grids fails because table "3" is missing.
    EXPECT_FALSE(NTv2CacheIstAktuell(b->grid, b->cache, 3));  // lacks table "3"

    QFile grid(b->grid);
    ASSERT_TRUE(grid.open(QIODevice::ReadWrite));
    QFile cache(b->cache);
    ASSERT_TRUE(cache.open(QIODevice::ReadWrite));
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_TRUE(grid.setFileTime(now.addSecs(-20), QFileDevice::FileModificationTime));
    ASSERT_TRUE(cache.setFileTime(now.addSecs(-30), QFileDevice::FileModificationTime));
    EXPECT_FALSE(NTv2CacheIstAktuell(b->grid, b->cache, 2));  // grid newer than its cache
    ASSERT_TRUE(
        grid.setFileTime(QDateTime(QDate(2020, 6, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    ASSERT_TRUE(
        cache.setFileTime(QDateTime(QDate(2020, 12, 31), QTime(12, 0)), QFileDevice::FileModificationTime));
    // The cache is newer than the grid here and still counts as stale.
    EXPECT_FALSE(NTv2CacheIstAktuell(b->grid, b->cache, 2));  // before 2021
    ASSERT_TRUE(
        cache.setFileTime(QDateTime(QDate(2021, 1, 2), QTime(12, 0)), QFileDevice::FileModificationTime));
    // With the grid's time restored and the cache dated later, the cache is fresh again.
    ASSERT_TRUE(grid.setFileTime(built, QFileDevice::FileModificationTime));  // the grid as it was built from
    EXPECT_TRUE(NTv2CacheIstAktuell(b->grid, b->cache, 2));
    cache.close();

    const QString junk = b->folder.Write(QStringLiteral("junk.mdb"), QByteArray("not a database"));
    // A file that cannot be opened as a database counts as stale.
    EXPECT_FALSE(NTv2CacheIstAktuell(b->grid, junk, 1));
}

// The cache belongs to the grid file it was built from: a change of the grid file's size, of its
// modification time (to an older one as well) or of its overview header makes the cache stale, and so does
// a cache that holds nothing but the sub-grid tables, as caches of earlier versions do.
TEST(NTv2Cache, GridIdentityDecidesFreshness) {
    const QByteArray bytes = GsaBytes(GsaLines(TwoSmallGrids()));
    QByteArray otherHeader = bytes;
    otherHeader.replace("SYSTEM_T ETRS89", "SYSTEM_T ETRS90");
    // The header differs in a single character, so the size stays the same and only the header can
    // decide.
    ASSERT_EQ(otherHeader.size(), bytes.size());
    const struct {
        const char* name;
        QByteArray gridBytes;  // written with the modification time of the built grid
        QDateTime gridTime;    // when valid, the grid's modification time afterwards
        bool onlySubGrids;
        bool fresh;
    } cases[] = {
        {"unchanged", bytes, {}, false, true},
        {"older modification time", bytes, QDateTime(QDate(2022, 3, 1), QTime(9, 0)), false, false},
        {"newer modification time", bytes, QDateTime::currentDateTime().addSecs(3600), false, false},
        {"one byte more", bytes + "\r\n", {}, false, false},
        {"other overview header", otherHeader, {}, false, false},
        {"only the sub-grid tables", bytes, {}, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const auto b = Prepare(bytes);
        NTv2DateiKopf kopf;
        NTv2DatenbankErstellen(b->state, b->grid, b->cache, kopf);
        ASSERT_TRUE(NTv2CacheIstAktuell(b->grid, b->cache, 2));
        const QDateTime built = QFileInfo(b->grid).lastModified();
        // Overwrites the grid and then restores the built modification time, unless the case sets
        // its own.
        b->folder.Write(QStringLiteral("grid.gsa"), k.gridBytes);
        QFile grid(b->grid);
        ASSERT_TRUE(grid.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            grid.setFileTime(k.gridTime.isValid() ? k.gridTime : built, QFileDevice::FileModificationTime));
        grid.close();
        // Dropping every table except "1" and "2" leaves a cache without the grid's identity.
        if (k.onlySubGrids) {
            db::Database database = db::Database::Open(b->cache);
            for (const QString& table : database.TableNames())
                if (table != u"1" && table != u"2")
                    database.Execute(QStringLiteral("DROP TABLE \"%1\"").arg(table));
            database.Close();
        }
        EXPECT_EQ(NTv2CacheIstAktuell(b->grid, b->cache, 2), k.fresh);
    }
}

TEST(NTv2Cache, NeverBuildsOverTheGridFile) {
    const QByteArray bytes = GsaBytes(GsaLines(TwoSmallGrids()));
    const auto b = Prepare(bytes);
    NTv2DateiKopf kopf;
    // Both the grid path itself and its upper-case spelling are refused as cache paths.
    for (const QString& cache : {b->grid, b->grid.toUpper()}) {
        EXPECT_THROW(NTv2DatenbankErstellen(b->state, b->grid, cache, kopf), Error);
    }
    EXPECT_EQ(TempFolder::Bytes(b->grid), bytes);
    EXPECT_TRUE(QDir(b->state.TempVerzeichnis).isEmpty());
}

// A junk file at the cache path is stale, and a build replaces it with a working cache.
TEST(NTv2Cache, BuildReplacesAnUnusableCache) {
    const auto b = Prepare(GsaBytes(GsaLines(TwoSmallGrids())));
    b->folder.Write(QStringLiteral("grid.mdb"), QByteArray("not a database"));
    ASSERT_FALSE(NTv2CacheIstAktuell(b->grid, b->cache, 2));
    NTv2DateiKopf kopf;
    NTv2DatenbankErstellen(b->state, b->grid, b->cache, kopf);
    EXPECT_TRUE(NTv2CacheIstAktuell(b->grid, b->cache, 2));
}

}  // namespace
}  // namespace vermalto
