#include "runs/heights/heightdbindex.h"

#include "base/numtext.h"
#include "platform/db/filelocks.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace vermalto {

namespace {

// Raise it whenever the layout of the index file changes: an index of another format is rebuilt.
constexpr std::int64_t kIndexFormat = 1;
// One record in a cell's blob: easting, northing, Z (doubles as this machine stores them), Z's kind.
constexpr std::size_t kRecordBytes = 3 * sizeof(double) + 1;
// The cells read in one call are dropped as a whole beyond this (about 64 MB with the map).
constexpr std::size_t kCachedRecords = 2'000'000;
constexpr std::size_t kCachedCells = 1'000'000;

enum ZKind : std::uint8_t { kZNumber = 0, kZNull = 1, kZNotANumber = 2, kZTooLarge = 3 };

struct HandleCloser {
    void operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
};
using Handle = std::unique_ptr<sqlite3, HandleCloser>;
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Failures in the engine's numbering: an unreadable file as the engine's "unrecognised format", everything
// else as "Datenbankfehler" with SQLite's own text.
Error SqliteFailure(sqlite3* handle, int code) {
    const int extended = handle ? sqlite3_extended_errcode(handle) : code;
    const QString text = QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code));
    if ((extended & 0xff) == SQLITE_NOTADB)
        return Error::Engine(3343, QStringLiteral("Nicht erkanntes Datenbankformat (%1).").arg(text));
    return Error::Engine(10000 + extended, QStringLiteral("Datenbankfehler: %1").arg(text));
}

Error InvalidUseOfNull() {
    return Error::Engine(94, QStringLiteral("Ungültige Verwendung von Null"));
}

Handle OpenHandle(const QByteArray& name, int flags) {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(name.constData(), &raw, flags, nullptr);
    Handle handle(raw);
    if (code != SQLITE_OK) throw SqliteFailure(handle.get(), code);
    sqlite3_extended_result_codes(handle.get(), 1);
    return handle;
}

void Run(sqlite3* handle, const char* sql) {
    const int code = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) throw SqliteFailure(handle, code);
}

Statement Prepare(sqlite3* handle, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v2(handle, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (code != SQLITE_OK) throw SqliteFailure(handle, code);
    return statement;
}

// Steps a statement: true for a row, false at its end.
bool Step(sqlite3* handle, sqlite3_stmt* statement) {
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    throw SqliteFailure(handle, code);
}

void StepDone(sqlite3* handle, sqlite3_stmt* statement) {
    if (Step(handle, statement)) throw SqliteFailure(handle, SQLITE_MISUSE);
    sqlite3_reset(statement);
}

// The first bytes of a file; fewer when it is shorter or cannot be read.
QByteArray FileStart(const QString& path, int bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.read(bytes);
}

// --- Stamps -----------------------------------------------------------------------------------------------

// What tells a file apart from an earlier state of it: its size, times and identity, and a hash of its
// first bytes, where SQLite counts every commit of a database in rollback mode and keeps the salts of its
// log, so that a change within the file system's time resolution is noticed too. The change time cannot be
// set back by copying tools, so a file replaced by one of the same size and modification time is noticed.
struct FileStamp {
    std::int64_t size = -1;  // -1: no such file
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    std::int64_t inode = 0;
    std::int64_t device = 0;
    std::int64_t header = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

constexpr int kStampFields = 6;

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// FNV-1a over the bytes.
std::int64_t HashOf(const QByteArray& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return static_cast<std::int64_t>(hash);
}

FileStamp StampOf(const QString& path, int headerBytes) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    return {static_cast<std::int64_t>(st.st_size),
            Nanoseconds(st.st_mtim),
            Nanoseconds(st.st_ctim),
            static_cast<std::int64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_dev),
            HashOf(FileStart(path, headerBytes))};
}

// The database and its write-ahead log, whose committed pages belong to its content.
struct IndexStamp {
    std::int64_t format = kIndexFormat;
    double cellSize = 0;
    FileStamp database;
    FileStamp log;

    friend bool operator==(const IndexStamp&, const IndexStamp&) = default;
};

IndexStamp StampNow(const QString& database, double cellSize) {
    // The database header is 100 bytes, the log header 32.
    return {kIndexFormat, cellSize, StampOf(database, 100), StampOf(database + QStringLiteral("-wal"), 32)};
}

constexpr const char* kCreateMeta =
    "CREATE TABLE meta(format INTEGER, cell_size REAL, db_size INTEGER, db_modified INTEGER, "
    "db_changed INTEGER, db_inode INTEGER, db_device INTEGER, db_header INTEGER, log_size INTEGER, "
    "log_modified INTEGER, log_changed INTEGER, log_inode INTEGER, log_device INTEGER, log_header INTEGER, "
    "points INTEGER, database TEXT)";
constexpr const char* kSelectMeta =
    "SELECT format, cell_size, db_size, db_modified, db_changed, db_inode, db_device, db_header, log_size, "
    "log_modified, log_changed, log_inode, log_device, log_header, points FROM meta";
constexpr int kMetaPoints = 2 + 2 * kStampFields;

FileStamp ReadFileStamp(sqlite3_stmt* statement, int first) {
    return {sqlite3_column_int64(statement, first),     sqlite3_column_int64(statement, first + 1),
            sqlite3_column_int64(statement, first + 2), sqlite3_column_int64(statement, first + 3),
            sqlite3_column_int64(statement, first + 4), sqlite3_column_int64(statement, first + 5)};
}

void BindFileStamp(sqlite3_stmt* statement, int first, const FileStamp& stamp) {
    sqlite3_bind_int64(statement, first, stamp.size);
    sqlite3_bind_int64(statement, first + 1, stamp.modified);
    sqlite3_bind_int64(statement, first + 2, stamp.changed);
    sqlite3_bind_int64(statement, first + 3, stamp.inode);
    sqlite3_bind_int64(statement, first + 4, stamp.device);
    sqlite3_bind_int64(statement, first + 5, stamp.header);
}

// --- Values of the height database ------------------------------------------------------------------------

// A column as a number: integers and reals as they are, texts by the strict number rule.
ZKind ReadNumber(sqlite3_stmt* statement, int column, double& number) {
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            return kZNull;
        case SQLITE_INTEGER:
            number = static_cast<double>(sqlite3_column_int64(statement, column));
            return kZNumber;
        case SQLITE_FLOAT:
            number = sqlite3_column_double(statement, column);
            return std::isfinite(number) ? kZNumber : kZTooLarge;
        case SQLITE_TEXT:
            try {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                number = CDbl(QString::fromUtf8(text, sqlite3_column_bytes(statement, column)));
                return kZNumber;
            } catch (const Error& failure) {
                return failure.kind() == ErrorKind::Overflow ? kZTooLarge : kZNotANumber;
            }
        default:
            return kZNotANumber;
    }
}

// Cells: squares of the index's cell size, numbered by floor(coordinate / size). Numbers beyond 32 bits are
// clamped; that merges far-away cells but keeps every point in the cell range of any window around it.
std::int64_t CellNumber(double coordinate, double cellSize) {
    constexpr double kLowest = -2147483648.0;
    constexpr double kHighest = 2147483647.0;
    return static_cast<std::int64_t>(std::clamp(std::floor(coordinate / cellSize), kLowest, kHighest));
}

std::int64_t CellKey(std::int64_t east, std::int64_t north) {
    return east * 4294967296LL + (north + 2147483648LL);
}
// The cell numbers a key was made of.
std::int64_t CellNorthOf(std::int64_t key) {
    return (key & 0xFFFFFFFFLL) - 2147483648LL;
}
std::int64_t CellEastOf(std::int64_t key) {
    return (key - (key & 0xFFFFFFFFLL)) / 4294967296LL;
}

int ColumnNamed(sqlite3_stmt* statement, QStringView name) {
    for (int column = 0; column < sqlite3_column_count(statement); ++column)
        if (QString::fromUtf8(sqlite3_column_name(statement, column)).compare(name, Qt::CaseInsensitive) == 0)
            return column;
    throw Error::Engine(
        3265, QStringLiteral("Element '%1' in dieser Auflistung nicht gefunden.").arg(name.toString()));
}

// Names the index files of one database: the first 16 hexadecimal digits of the SHA-1 of its absolute path.
QString PathHash(const QString& database) {
    const QByteArray path = QFileInfo(database).absoluteFilePath().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(16));
}

// --- Opening ----------------------------------------------------------------------------------------------

// Opens the height database for reading only. A database in write-ahead-log mode makes SQLite create its
// "-wal" and "-shm" files beside it even then; when no log exists, all its content is in the file itself,
// which is then read as unchangeable, so nothing is created in the user's folder.
Handle OpenDatabaseReadOnly(const QString& path) {
    const QByteArray header = FileStart(path, 20);
    const bool walMode = header.size() == 20 && header[18] == 2 && header[19] == 2;
    if (walMode && !QFileInfo::exists(path + QStringLiteral("-wal"))) {
        const QByteArray uri =
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded).toUtf8() +
            "?immutable=1";
        return OpenHandle(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    }
    return OpenHandle(QFile::encodeName(path), SQLITE_OPEN_READONLY);
}

struct OpenedIndex {
    Handle handle;
    std::int64_t points = 0;
};

// The index at the path when it exists, can be read and was built for this stamp.
std::optional<OpenedIndex> OpenIfCurrent(const QString& indexPath, const IndexStamp& wanted) {
    if (!QFileInfo::exists(indexPath)) return std::nullopt;
    try {
        Handle handle = OpenHandle(QFile::encodeName(indexPath), SQLITE_OPEN_READONLY);
        Statement meta = Prepare(handle.get(), kSelectMeta);
        if (!Step(handle.get(), meta.get())) return std::nullopt;
        const IndexStamp stamp{sqlite3_column_int64(meta.get(), 0), sqlite3_column_double(meta.get(), 1),
                               ReadFileStamp(meta.get(), 2), ReadFileStamp(meta.get(), 2 + kStampFields)};
        if (!(stamp == wanted)) return std::nullopt;
        const std::int64_t points = sqlite3_column_int64(meta.get(), kMetaPoints);
        meta.reset();
        return OpenedIndex{std::move(handle), points};
    } catch (const Error&) {
        return std::nullopt;  // damaged or of another layout: built again
    }
}

// --- Building ---------------------------------------------------------------------------------------------

// The work file of a build: held while it exists, deleted unless it was moved into place.
class WorkFile {
  public:
    explicit WorkFile(QString path) : path_(std::move(path)) { db::CreateHeldFile(path_); }
    ~WorkFile() {
        if (!moved_) Attempt([&] { db::DeleteDatabaseFile(path_); });
    }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    const QString& path() const { return path_; }
    void MoveTo(const QString& target) {
        db::ReplaceDatabaseFile(path_, target);
        moved_ = true;
    }

  private:
    QString path_;
    bool moved_ = false;
};

// The rows of SchwerpktH that differ in some column, as "SELECT DISTINCT *" gives them. Grouped by every
// column instead, which means the same (the same equality of values, nulls equal), because SQLite groups
// with a sort where it makes DISTINCT insert every row into a B-tree: ten times faster on a large table.
Statement DistinctRows(sqlite3* source) {
    const Statement columns = Prepare(source, "SELECT * FROM SchwerpktH");
    std::string sql = "SELECT * FROM SchwerpktH GROUP BY 1";
    for (int column = 2; column <= sqlite3_column_count(columns.get()); ++column)
        sql += ", " + std::to_string(column);
    return Prepare(source, sql.c_str());
}

// Copies the distinct rows with a position into the work connection's temporary table, with their cells.
std::int64_t CopyRows(sqlite3* source, sqlite3* work, double cellSize) {
    Statement select = DistinctRows(source);
    const int north = ColumnNamed(select.get(), u"X");
    const int east = ColumnNamed(select.get(), u"Y");
    const int z = ColumnNamed(select.get(), u"Z");
    Statement insert =
        Prepare(work, "INSERT INTO temp.raw(cell, east, north, kind, z) VALUES (?1, ?2, ?3, ?4, ?5)");
    std::int64_t rows = 0;
    while (Step(source, select.get())) {
        double e = 0;
        double n = 0;
        if (ReadNumber(select.get(), east, e) != kZNumber || ReadNumber(select.get(), north, n) != kZNumber)
            continue;
        double value = 0;
        const ZKind kind = ReadNumber(select.get(), z, value);
        sqlite3_bind_int64(insert.get(), 1, CellKey(CellNumber(e, cellSize), CellNumber(n, cellSize)));
        sqlite3_bind_double(insert.get(), 2, e);
        sqlite3_bind_double(insert.get(), 3, n);
        sqlite3_bind_int(insert.get(), 4, kind);
        sqlite3_bind_double(insert.get(), 5, kind == kZNumber ? value : 0.0);
        StepDone(work, insert.get());
        ++rows;
    }
    return rows;
}

void AppendRecord(QByteArray& blob, double east, double north, double z, std::uint8_t kind) {
    std::array<char, kRecordBytes> bytes{};
    std::memcpy(bytes.data(), &east, sizeof east);
    std::memcpy(bytes.data() + 8, &north, sizeof north);
    std::memcpy(bytes.data() + 16, &z, sizeof z);
    bytes[24] = static_cast<char>(kind);
    blob.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Groups the rows by cell, one blob of records per cell.
void WriteCells(sqlite3* work) {
    Statement sorted = Prepare(work, "SELECT cell, east, north, kind, z FROM temp.raw ORDER BY cell");
    Statement insert = Prepare(work, "INSERT INTO cells(cell, records) VALUES (?1, ?2)");
    QByteArray blob;
    std::int64_t current = 0;
    const auto flush = [&] {
        if (blob.isEmpty()) return;
        sqlite3_bind_int64(insert.get(), 1, current);
        sqlite3_bind_blob(insert.get(), 2, blob.constData(), static_cast<int>(blob.size()), SQLITE_STATIC);
        StepDone(work, insert.get());
        blob.clear();
    };
    while (Step(work, sorted.get())) {
        const std::int64_t cell = sqlite3_column_int64(sorted.get(), 0);
        if (cell != current) flush();
        current = cell;
        AppendRecord(blob, sqlite3_column_double(sorted.get(), 1), sqlite3_column_double(sorted.get(), 2),
                     sqlite3_column_double(sorted.get(), 4),
                     static_cast<std::uint8_t>(sqlite3_column_int(sorted.get(), 3)));
    }
    flush();
}

void WriteMeta(sqlite3* work, const IndexStamp& stamp, std::int64_t points, const QString& database) {
    Run(work, kCreateMeta);
    Statement insert = Prepare(work,
                               "INSERT INTO meta VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                               "?12, ?13, ?14, ?15, ?16)");
    sqlite3_bind_int64(insert.get(), 1, stamp.format);
    sqlite3_bind_double(insert.get(), 2, stamp.cellSize);
    BindFileStamp(insert.get(), 3, stamp.database);
    BindFileStamp(insert.get(), 3 + kStampFields, stamp.log);
    sqlite3_bind_int64(insert.get(), 3 + 2 * kStampFields, points);
    const QByteArray name = database.toUtf8();
    sqlite3_bind_text(insert.get(), 4 + 2 * kStampFields, name.constData(), static_cast<int>(name.size()),
                      SQLITE_STATIC);
    StepDone(work, insert.get());
}

// Calls the caller's turn every million steps of SQLite's engine (a few milliseconds) while the handle
// works.
void GiveTurns(sqlite3* handle, const std::function<void()>& turn) {
    if (!turn) return;
    const auto call = [](void* data) noexcept -> int {
        try {
            (*static_cast<const std::function<void()>*>(data))();
        } catch (...) {
        }
        return 0;  // go on
    };
    sqlite3_progress_handler(handle, 1'000'000, call, const_cast<std::function<void()>*>(&turn));
}

void Build(const QString& database, const QString& indexPath, const QString& tempFolder,
           const IndexStamp& stamp, const std::function<void()>& turn) {
    const Handle source = OpenDatabaseReadOnly(database);
    GiveTurns(source.get(), turn);
    WorkFile work(tempFolder + QStringLiteral("tmp_dao_vermalto_hoehenindex_") + PathHash(database) + u'_' +
                  QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".mdb"));
    {
        const Handle index = OpenHandle(QFile::encodeName(work.path()), SQLITE_OPEN_READWRITE);
        GiveTurns(index.get(), turn);
        // A work file needs no durability: it is renamed into place only once it is complete.
        Run(index.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536");
        Run(index.get(), "BEGIN");
        Run(index.get(), "CREATE TABLE cells(cell INTEGER PRIMARY KEY, records BLOB NOT NULL)");
        Run(index.get(), "CREATE TEMP TABLE raw(cell INTEGER, east REAL, north REAL, kind INTEGER, z REAL)");
        const std::int64_t points = CopyRows(source.get(), index.get(), stamp.cellSize);
        WriteCells(index.get());
        Run(index.get(), "DROP TABLE temp.raw");
        WriteMeta(index.get(), stamp, points, database);
        Run(index.get(), "COMMIT");
    }
    work.MoveTo(indexPath);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

struct HeightIndex::Connection {
    Handle handle;
    Statement cell;  // the records of one cell
};

bool IsSqliteDatabaseFile(const QString& path) {
    static const QByteArray kMagic("SQLite format 3\0", 16);
    return FileStart(path, 16) == kMagic;
}

QString HeightIndexPath(const QString& database, const QString& tempFolder) {
    return tempFolder + QStringLiteral("vermalto_hoehenindex_") + PathHash(database) +
           QStringLiteral(".sqlite");
}

HeightIndex HeightIndex::Open(const QString& database, const QString& tempFolder, double cellSize,
                              const std::function<void()>& turn) {
    const QString indexPath = HeightIndexPath(database, tempFolder);
    const IndexStamp wanted = StampNow(database, cellSize);
    std::optional<OpenedIndex> opened = OpenIfCurrent(indexPath, wanted);
    const bool rebuilt = !opened;
    if (!opened) {
        Build(database, indexPath, tempFolder, wanted, turn);
        opened = OpenIfCurrent(indexPath, wanted);
        if (!opened)
            throw Error::Engine(3343, QStringLiteral("Nicht erkanntes Datenbankformat '%1'.").arg(indexPath));
    }
    auto connection = std::make_unique<Connection>();
    connection->handle = std::move(opened->handle);
    connection->cell = Prepare(connection->handle.get(), "SELECT records FROM cells WHERE cell = ?1");
    // One read transaction for the index's whole life: a lookup then takes no lock and asks the file
    // system nothing.
    Run(connection->handle.get(), "BEGIN");
    HeightIndex index(std::move(connection), cellSize);
    index.rebuilt_ = rebuilt;
    index.pointCount_ = opened->points;
    return index;
}

HeightIndex::HeightIndex(std::unique_ptr<Connection> connection, double cellSize)
    : connection_(std::move(connection)), cellSize_(cellSize), wholeReadLimit_(kCachedRecords) {}
HeightIndex::HeightIndex(HeightIndex&&) noexcept = default;
HeightIndex& HeightIndex::operator=(HeightIndex&&) noexcept = default;
HeightIndex::~HeightIndex() = default;

void HeightIndex::Close() {
    connection_.reset();
    cells_ = {};
    records_ = {};
    wholeTried_ = false;
    whole_ = false;
    dense_ = {};
}

namespace {

// The records of a cell's blob appended to `records`; their number. A blob that is no whole number of
// records is a damaged index.
std::uint32_t AppendRecords(sqlite3_stmt* row, int column, std::vector<HeightIndexRecord>& records) {
    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(row, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, column));
    if (size % kRecordBytes != 0) {
        sqlite3_reset(row);
        throw Error::Engine(3343, QStringLiteral("Nicht erkanntes Datenbankformat (Höhenindex)."));
    }
    for (std::size_t at = 0; at < size; at += kRecordBytes) {
        HeightIndexRecord record{};
        std::memcpy(&record.east, bytes + at, 8);
        std::memcpy(&record.north, bytes + at + 8, 8);
        std::memcpy(&record.z, bytes + at + 16, 8);
        record.kind = bytes[at + 24];
        records.push_back(record);
    }
    return static_cast<std::uint32_t>(size / kRecordBytes);
}

}  // namespace

// An index that fits the cache is read whole in one pass over its cells, in their order on the file, the
// first time a window is asked for: far cheaper than looking each cell up when points come in any order.
void HeightIndex::LoadWhole() {
    wholeTried_ = true;
    if (pointCount_ > static_cast<std::int64_t>(std::min(wholeReadLimit_, kCachedRecords))) return;
    if (!connection_)
        throw Error::Engine(3420, QStringLiteral("Objekt ungültig oder nicht mehr festgelegt."));
    sqlite3* handle = connection_->handle.get();
    const Statement all = Prepare(handle, "SELECT cell, records FROM cells ORDER BY cell");
    cells_.clear();
    records_.clear();
    if (records_.capacity() == 0) records_.reserve(kCachedRecords + 65536);
    while (Step(handle, all.get())) {
        if (cells_.size() >= kCachedCells || records_.size() > kCachedRecords) {
            // More than the cache holds after all: cells are read as they are asked for.
            cells_.clear();
            records_.clear();
            return;
        }
        CellSpan span{static_cast<std::uint32_t>(records_.size()), 0};
        span.count = AppendRecords(all.get(), 1, records_);
        cells_.emplace(sqlite3_column_int64(all.get(), 0), span);
    }
    whole_ = true;
    LayOutDense();
}

void HeightIndex::LayOutDense() {
    if (cells_.empty()) return;
    std::int64_t eastLow = std::numeric_limits<std::int64_t>::max(),
                 eastHigh = std::numeric_limits<std::int64_t>::min();
    std::int64_t northLow = eastLow, northHigh = eastHigh;
    for (const auto& [key, span] : cells_) {
        const std::int64_t east = CellEastOf(key);
        const std::int64_t north = CellNorthOf(key);
        eastLow = std::min(eastLow, east);
        eastHigh = std::max(eastHigh, east);
        northLow = std::min(northLow, north);
        northHigh = std::max(northHigh, north);
    }
    // The box may hold at most twice the cells the cache holds, and at most four times the cells with points.
    const double boxCells =
        (static_cast<double>(eastHigh - eastLow) + 1) * (static_cast<double>(northHigh - northLow) + 1);
    if (boxCells > static_cast<double>(std::min(2 * kCachedCells, 4 * cells_.size() + 65536))) return;
    denseEast_ = eastLow;
    denseNorth_ = northLow;
    denseEasts_ = eastHigh - eastLow + 1;
    denseNorths_ = northHigh - northLow + 1;
    dense_.assign(static_cast<std::size_t>(boxCells), CellSpan{0, 0});
    for (const auto& [key, span] : cells_)
        dense_[static_cast<std::size_t>((CellEastOf(key) - denseEast_) * denseNorths_ + CellNorthOf(key) -
                                        denseNorth_)] = span;
    cells_ = {};
}

HeightIndex::CellSpan HeightIndex::CellAt(std::int64_t east, std::int64_t north) {
    if (!wholeTried_) LoadWhole();
    if (dense_.empty()) return Cell(CellKey(east, north));
    const std::int64_t e = east - denseEast_;
    const std::int64_t n = north - denseNorth_;
    if (e < 0 || e >= denseEasts_ || n < 0 || n >= denseNorths_) return {0, 0};
    return dense_[static_cast<std::size_t>(e * denseNorths_ + n)];
}

const HeightIndex::CellSpan& HeightIndex::Cell(std::int64_t key) {
    static constexpr CellSpan kEmpty{0, 0};
    if (const auto found = cells_.find(key); found != cells_.end()) return found->second;
    // The whole index is in memory: a cell not there holds no point.
    if (whole_) return kEmpty;
    if (records_.size() > kCachedRecords || cells_.size() > kCachedCells) {
        cells_.clear();
        records_.clear();
    }
    // Room for the whole cache at once: no copies as it grows, and only what is used takes memory.
    if (records_.capacity() == 0) records_.reserve(kCachedRecords + 65536);
    if (!connection_)
        throw Error::Engine(3420, QStringLiteral("Objekt ungültig oder nicht mehr festgelegt."));
    sqlite3* handle = connection_->handle.get();
    sqlite3_stmt* query = connection_->cell.get();
    sqlite3_bind_int64(query, 1, key);
    CellSpan span{static_cast<std::uint32_t>(records_.size()), 0};
    if (Step(handle, query)) span.count = AppendRecords(query, 0, records_);
    sqlite3_reset(query);
    return cells_.emplace(key, span).first->second;
}

HeightWindowSum HeightIndex::Sum(double eastLow, double eastHigh, double northLow, double northHigh) {
    HeightWindowSum result;
    const std::int64_t eastFirst = CellNumber(eastLow, cellSize_);
    const std::int64_t eastLast = CellNumber(eastHigh, cellSize_);
    const std::int64_t northFirst = CellNumber(northLow, cellSize_);
    const std::int64_t northLast = CellNumber(northHigh, cellSize_);
    for (std::int64_t east = eastFirst; east <= eastLast; ++east) {
        for (std::int64_t north = northFirst; north <= northLast; ++north) {
            const CellSpan span = CellAt(east, north);
            for (std::uint32_t i = span.first; i < span.first + span.count; ++i) {
                const HeightIndexRecord& record = records_[i];
                if (record.east < eastLow || record.east > eastHigh || record.north < northLow ||
                    record.north > northHigh)
                    continue;
                switch (record.kind) {
                    case kZNumber:
                        break;
                    case kZNull:
                        throw InvalidUseOfNull();
                    case kZTooLarge:
                        throw Error::Overflow();
                    default:
                        throw Error::TypeMismatch();
                }
                result.sum += record.z;
                ++result.count;
            }
        }
    }
    if (!std::isfinite(result.sum)) throw Error::Overflow();
    return result;
}

}  // namespace vermalto
