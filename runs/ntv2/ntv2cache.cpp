#include "runs/ntv2/ntv2cache.h"

#include "base/errors.h"
#include "base/files.h"
#include "base/numtext.h"
#include "base/text.h"
#include "foundation/busy.h"
#include "foundation/dao.h"
#include "foundation/pointdb.h"
#include "platform/db/filelocks.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace vermalto {

QString NTv2CachePfad(const QString& gridPath) {
    const qsizetype nameStart = std::max(gridPath.lastIndexOf(u'/'), gridPath.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = gridPath.lastIndexOf(u'.');
    const QString stem = dot > nameStart ? gridPath.left(dot) : gridPath;
    QString cache = stem + QStringLiteral(".mdb");
    if (cache.compare(gridPath, Qt::CaseInsensitive) == 0) cache = gridPath + QStringLiteral(".mdb");
    return cache;
}

namespace {

// The identity of a grid file as the cache keeps it, each part as text: size in bytes, modification time
// in milliseconds since the epoch, and the SHA-256 of the overview header's eleven lines.
struct GridIdentity {
    QString size;
    QString modified;
    QString headerHash;

    friend bool operator==(const GridIdentity&, const GridIdentity&) = default;
};

const QString kIdentityTable = QStringLiteral("GridFile");
const QString kSizeField = QStringLiteral("Size");
const QString kModifiedField = QStringLiteral("Modified");
const QString kHeaderHashField = QStringLiteral("HeaderHash");

// Reads only the header: the file may be hundreds of megabytes.
GridIdentity IdentityOf(const QString& gridPath) {
    const QFileInfo info(gridPath);
    GsaFile file(gridPath);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int i = 0; i < 11; ++i) {
        hash.addData(file.ReadLine().toUtf8());
        hash.addData(QByteArrayView("\n"));
    }
    return {QString::number(info.size()), QString::number(info.lastModified().toMSecsSinceEpoch()),
            QString::fromLatin1(hash.result().toHex())};
}

void WriteIdentity(db::Database& database, const GridIdentity& identity) {
    database.CreateTable(kIdentityTable, {kSizeField, db::FieldType::Text});
    database.AddField(kIdentityTable, {kModifiedField, db::FieldType::Text});
    database.AddField(kIdentityTable, {kHeaderHashField, db::FieldType::Text});
    database.Execute(QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\", \"%4\") VALUES (?, ?, ?)")
                         .arg(kIdentityTable, kSizeField, kModifiedField, kHeaderHashField),
                     {identity.size, identity.modified, identity.headerHash});
}

// The identity the cache was built for; none in a cache of an earlier version.
std::optional<GridIdentity> ReadIdentity(db::Database& database) {
    if (!database.TableExists(kIdentityTable)) return std::nullopt;
    db::Recordset recordset = database.OpenTable(kIdentityTable);
    if (recordset.RecordCount() != 1) return std::nullopt;
    recordset.MoveFirst();
    GridIdentity identity{recordset.Field(kSizeField).textOrEmpty(),
                          recordset.Field(kModifiedField).textOrEmpty(),
                          recordset.Field(kHeaderHashField).textOrEmpty()};
    recordset.Close();
    return identity;
}

}  // namespace

bool NTv2CacheIstAktuell(const QString& gridPath, const QString& cachePath, std::int32_t teilgitter) {
    const QFileInfo cache(cachePath);
    if (!cache.isFile()) return false;
    if (cache.lastModified().date().year() < 2021) return false;
    try {
        const GridIdentity grid = IdentityOf(gridPath);
        db::Database database = db::Database::Open(cachePath);
        bool usable = teilgitter >= 1;
        for (std::int32_t i = 1; usable && i <= teilgitter; ++i) {
            usable = database.TableExists(QString::number(i));
        }
        usable = usable && ReadIdentity(database) == grid;
        database.Close();
        return usable;
    } catch (const Error&) {
        return false;
    }
}

NTv2CacheFault::NTv2CacheFault(const QString& cachePath, const QString& what)
    : Error(ErrorKind::EngineError,
            QStringLiteral("Der NTv2-Cache %1 ist beschädigt (%2)").arg(cachePath, what.trimmed())),
      cachePath_(cachePath) {}

db::Database OpenNTv2Cache(const QString& cachePath, bool check) {
    db::Database database;
    try {
        database = db::Database::Open(cachePath);
        if (!check) return database;
        // The first problem is enough; "ok" when there is none.
        db::Recordset result = database.OpenRecordset(QStringLiteral("PRAGMA quick_check(1)"));
        const QString verdict = result.Eof() ? QString() : result.Field(0).textOrEmpty();
        result.Close();
        if (verdict == u"ok") return database;
        // The report's lines in one, without the line that names the schema.
        QStringList problem;
        for (const QString& line : verdict.split(u'\n', Qt::SkipEmptyParts))
            if (!line.startsWith(u"***")) problem << line.trimmed();
        throw NTv2CacheFault(cachePath, problem.join(QStringLiteral("; ")));
    } catch (const NTv2CacheFault&) {
        database.Close();
        throw;
    } catch (const Error& failure) {
        database.Close();
        if (db::IsFileFault(failure)) throw NTv2CacheFault(cachePath, failure.description());
        throw;
    }
}

void RemoveNTv2Cache(SharedState& state, const QString& cachePath) {
    state.NTv2Datenbank.Close();
    state.NTv2Datenbank = db::Database();
    db::DeleteDatabaseFile(cachePath);
}

namespace {

const QString kProgressText = QStringLiteral(" Zeilen, Datenbank wird erstellt...");

// The table of sub-grid i, made when its header is read: a header that claims more sub-grids than the file
// holds never gets tables made for sub-grids that are not there.
void CreateSubGridTable(db::Database& database, std::int32_t i) {
    const QString table = QString::number(i);
    const bool created = DAO_CreatedNewTable(database, table, QStringLiteral("Kopfdaten"), dbText) &&
                         DAO_AddField(database, table, QStringLiteral("Zeile1"), dbSingle, 0) &&
                         DAO_AddField(database, table, QStringLiteral("Zeile2"), dbSingle, 0) &&
                         DAO_AddField(database, table, QStringLiteral("id"), dbLong, 0) &&
                         DAO_CreateIndex(database, table, QStringLiteral("id"), false, false, {});
    if (!created) throw Error::Engine(3010, QStringLiteral("Tabelle %1 nicht angelegt").arg(table));
}

// The leading number of a value as Val reads it. A plain decimal ("-1.234567", "0.5"), as node records
// hold them, is read directly; anything else goes through Val.
double LeadingNumber(QStringView piece) {
    std::array<char, 32> ascii{};
    if (piece.isEmpty() || piece.size() >= static_cast<qsizetype>(ascii.size())) return Val(piece);
    const bool negative = piece.front() == u'-';
    std::size_t length = 0;
    int digits = 0;
    bool point = false;
    for (qsizetype i = negative ? 1 : 0; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return Val(piece);
        ascii[length++] = static_cast<char>(c);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + length, value);
    if (digits == 0 || error != std::errc() || end != ascii.data() + length) return Val(piece);
    return negative ? -value : value;
}

// A shift as the format holds it: single precision.
double SingleShift(QStringView piece) {
    const float shift = static_cast<float>(LeadingNumber(piece));
    if (!std::isfinite(shift)) throw Error::Overflow(piece.toString());
    return shift;
}

// The first two values of a node record: latitude shift and longitude shift (positive west). Runs of
// blanks separate the values; the blanks around the record do not count.
std::pair<double, double> SplitNode(const GsaFile& file, QStringView line) {
    const auto next = [&line](qsizetype from) {
        while (from < line.size() && line[from] == u' ')
            ++from;
        qsizetype end = from;
        while (end < line.size() && line[end] != u' ')
            ++end;
        return std::pair{from, end};
    };
    const auto [firstStart, firstEnd] = next(0);
    const auto [secondStart, secondEnd] = next(firstEnd);
    if (secondStart == secondEnd) {
        throw Error::TypeMismatch(
            QStringLiteral("%1, Zeile %2: kein Gitterpunkt").arg(file.Path()).arg(file.LineNumber()));
    }
    return {SingleShift(line.sliced(firstStart, firstEnd - firstStart)),
            SingleShift(line.sliced(secondStart, secondEnd - secondStart))};
}

// Checks a sub-grid header before any of its nodes is stored.
void CheckSubGridHeader(const GsaFile& file, const QString& kopfdaten) {
    NTv2Kopf kopf;
    ParseSubGridHeader(kopfdaten, kopf);
    const auto fail = [&file](const QString& what) {
        return Error::Engine(
            3163, QStringLiteral("%1, Zeile %2: %3").arg(file.Path()).arg(file.LineNumber()).arg(what));
    };
    if (!(kopf.LAT_INC > 0) || !(kopf.LONG_INC > 0))
        throw fail(QStringLiteral("Schrittweite nicht größer 0"));
    const std::int32_t columns = NTv2AxisCount(kopf.E_LONG, kopf.W_LONG, kopf.LONG_INC);
    const std::int32_t rows = NTv2AxisCount(kopf.S_LAT, kopf.N_LAT, kopf.LAT_INC);
    if (columns < 1 || rows < 1 || static_cast<double>(columns) * rows != kopf.GS_COUNT) {
        throw fail(QStringLiteral("GS_COUNT passt nicht zu Grenzen und Schrittweiten"));
    }
}

// Rows go into the tables in batches of one statement each: a statement per row costs more than the row.
constexpr int kBatchRows = 250;

QString InsertSql(const QString& table, int rows) {
    QString sql = QStringLiteral("INSERT INTO \"") + table +
                  QStringLiteral("\" (Kopfdaten, Zeile1, Zeile2, id) VALUES ");
    for (int i = 0; i < rows; ++i)
        sql += i == 0 ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?)");
    return sql;
}

class CacheWriter {
  public:
    CacheWriter(db::Database& database, const GsaFile& file) : database_(database), file_(file) {
        pending_.reserve(4 * kBatchRows);
    }

    void StartSubGrid(std::int32_t table, std::int32_t tableCount, const QString& kopfdaten) {
        FinishSubGrid();
        Flush();
        if (table > tableCount) throw Fail(QStringLiteral("mehr Teilgitter als NUM_FILE"));
        CheckSubGridHeader(file_, kopfdaten);
        NTv2Kopf kopf;
        ParseSubGridHeader(kopfdaten, kopf);
        expected_ = kopf.GS_COUNT;
        CreateSubGridTable(database_, table);
        table_ = QString::number(table);
        batchSql_ = InsertSql(table_, kBatchRows);
        row_ = 0;
    }

    void AddNode(const QString& kopfdaten, QStringView line) {
        if (table_.isEmpty()) throw Fail(QStringLiteral("Gitterpunkt vor dem ersten SUB_NAME"));
        if (row_ >= expected_) throw Fail(QStringLiteral("mehr Gitterpunkte als GS_COUNT"));
        const auto [lat, lon] = SplitNode(file_, line);
        AddRow(kopfdaten, lat, lon);
    }

    void AddEnd(const QString& line) {
        if (table_.isEmpty()) throw Fail(QStringLiteral("END vor dem ersten SUB_NAME"));
        FinishSubGrid();
        AddRow(line, 0.0, 0.0);
        ended_ = true;
    }

    // A sub-grid must be complete before the next header or the end record.
    void FinishSubGrid() {
        if (!table_.isEmpty() && !ended_ && row_ != expected_) {
            throw Fail(QStringLiteral("weniger Gitterpunkte als GS_COUNT"));
        }
    }

    bool Ended() const { return ended_; }
    // Writes the rows still waiting.
    void Close() { Flush(); }

  private:
    Error Fail(const QString& what) const {
        return Error::Engine(
            3163, QStringLiteral("%1, Zeile %2: %3").arg(file_.Path()).arg(file_.LineNumber()).arg(what));
    }

    void AddRow(const QString& kopfdaten, double lat, double lon) {
        if (ended_) throw Fail(QStringLiteral("Zeile nach END"));
        ++row_;
        pending_.emplace_back(kopfdaten);
        pending_.emplace_back(lat);
        pending_.emplace_back(lon);
        pending_.emplace_back(row_);
        if (pending_.size() == 4 * kBatchRows) Flush();
    }

    void Flush() {
        if (pending_.empty()) return;
        const int rows = static_cast<int>(pending_.size() / 4);
        database_.Execute(rows == kBatchRows ? batchSql_ : InsertSql(table_, rows), pending_);
        pending_.clear();
    }

    db::Database& database_;
    const GsaFile& file_;
    QString table_;  // the table being filled; empty before the first sub-grid
    QString batchSql_;
    std::vector<db::Value> pending_;  // Kopfdaten, Zeile1, Zeile2, id of the rows not yet written
    std::int32_t row_ = 0;
    std::int32_t expected_ = 0;
    bool ended_ = false;
};

void FillCache(SharedState& state, db::Database& database, GsaFile& file, NTv2DateiKopf& kopf) {
    NTv2DateiKopfLesen(file, kopf);
    const std::int32_t tableCount = kopf.NUM_FILE;
    if (tableCount < 1) throw Error::Engine(3163, QStringLiteral("%1: NUM_FILE kleiner 1").arg(file.Path()));
    const int total = CountFileLines(file.Path(), 0);

    CacheWriter writer(database, file);
    std::int32_t table = 0;
    int shownLine = 11;
    while (!file.AtEnd()) {
        const QString line = file.ReadLine();
        ++shownLine;
        ZeigeFortschritt(state.progress, shownLine, 0, total, true, kProgressText);
        if (line.startsWith(u"SUB_NAME")) {
            QString header = line + u';';
            for (int i = 0; i < 10; ++i)
                header += file.ReadLine() + u';';
            writer.StartSubGrid(++table, tableCount, header);
            writer.AddNode(header, file.ReadLine());
        } else if (line.contains(u"END")) {
            writer.AddEnd(line);
        } else {
            writer.AddNode(QString(), line);
        }
    }
    writer.FinishSubGrid();
    if (table != tableCount) {
        throw Error::Engine(3163, QStringLiteral("%1: %2 Teilgitter statt NUM_FILE %3")
                                      .arg(file.Path())
                                      .arg(table)
                                      .arg(tableCount));
    }
    writer.Close();
}

// Moves the finished database into place, over a cache found unusable; a rename across file systems falls
// back to a copy that replaces the target in one step.
void MoveIntoPlace(const QString& from, const QString& to) {
    try {
        db::ReplaceDatabaseFile(from, to);
    } catch (const Error&) {
        if (!CopyFileApi(from, to, true)) throw;
        db::DeleteDatabaseFile(from);
    }
}

// The cache holds nothing but its grid's data and lies beside it, out of the temporary folder where it was
// built readable by its owner only: whoever may read the grid may read its cache.
void ReadableAsTheGrid(const QString& cachePath, const QString& gridPath) {
    const QFileDevice::Permissions grid = QFile::permissions(gridPath);
    QFileDevice::Permissions cache = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (grid & QFileDevice::ReadGroup) cache |= QFileDevice::ReadGroup;
    if (grid & QFileDevice::ReadOther) cache |= QFileDevice::ReadOther;
    QFile::setPermissions(cachePath, cache);
}

}  // namespace

void NTv2DatenbankErstellen(SharedState& state, const QString& gridPath, const QString& cachePath,
                            NTv2DateiKopf& kopf) {
    if (cachePath.compare(gridPath, Qt::CaseInsensitive) == 0) {
        throw Error::Engine(3163, QStringLiteral("Cache-Pfad gleich Gitterdatei: %1").arg(gridPath));
    }
    GsaFile file(gridPath);
    state.NTv2DatenbankPfad = RequireTempFolder(state) + QStringLiteral("tmp_dao_vermalto_ntv2_") +
                              DatumZeitStempel() + QStringLiteral(".mdb");
    db::Database database;
    try {
        // Taken before the file is read: a grid changed while the build reads it makes the cache stale.
        const GridIdentity identity = IdentityOf(gridPath);
        DAO_CreateDB(database, state.NTv2DatenbankPfad, true);
        FillCache(state, database, file, kopf);
        WriteIdentity(database, identity);
        // Only a cache whose last batch reached the file may take the grid's place.
        database.Flush();
        database.Close();
        MoveIntoPlace(state.NTv2DatenbankPfad, cachePath);
        ReadableAsTheGrid(cachePath, gridPath);
    } catch (...) {
        if (database.IsOpen()) database.Close();
        if (Attempt([&state] { db::DeleteDatabaseFile(state.NTv2DatenbankPfad); })) {
            state.NTv2DatenbankPfad.clear();
        }
        // A cache found unusable goes too, so that no run takes it for the grid it failed to replace.
        Attempt([&cachePath] { db::DeleteDatabaseFile(cachePath); });
        throw;
    }
    state.NTv2DatenbankPfad.clear();
}

}  // namespace vermalto
