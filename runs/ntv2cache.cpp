/*
 * Builds a database cache of an NTv2 grid text file, with one table per sub-grid named "1", "2"
 * and so on. Each row holds a header text, two single-precision shifts and an "id" that counts
 * from 1. NTv2DatenbankErstellen creates a temporary database, and FillCache reads the file
 * header, creates the tables and streams every following line through CacheWriter, which enforces
 * the order and counts of headers, nodes and END. The finished file is then moved over the cache
 * path, and on any failure the temporary file is deleted and the error rethrown.
 */
#include "runs/ntv2cache.h"

#include "foundation/busy.h"
#include "foundation/dao.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/numtext.h"
#include "foundation/text.h"
#include "platform/db/filelocks.h"

#include <QDateTime>
#include <QFileInfo>

#include <cmath>
#include <utility>

namespace vermalto {

// Replaces the file name's extension with ".mdb": "d/grid.gsb" gives "d/grid.mdb". A dot counts
// only after the last slash or backslash, so "C:\a.b\grid" and "/d/.gsb" just get ".mdb" appended.
// A grid already ending in ".mdb" in any case becomes "x.MDB.mdb", so cache and grid never share a
// path.
QString NTv2CachePfad(const QString& gridPath) {
    const qsizetype nameStart = std::max(gridPath.lastIndexOf(u'/'), gridPath.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = gridPath.lastIndexOf(u'.');
    const QString stem = dot > nameStart ? gridPath.left(dot) : gridPath;
    QString cache = stem + QStringLiteral(".mdb");
    if (cache.compare(gridPath, Qt::CaseInsensitive) == 0) cache = gridPath + QStringLiteral(".mdb");
    return cache;
}

// The cache is reused only when it is a file, was last modified in 2021 or later, is not older
// than the grid (equal times pass) and has every table "1" to teilgitter. A teilgitter below 1, or
// an Error while opening or looking up a table, gives false.
bool NTv2CacheIstAktuell(const QString& gridPath, const QString& cachePath, std::int32_t teilgitter) {
    const QFileInfo cache(cachePath);
    if (!cache.isFile()) return false;
    const QDateTime modified = cache.lastModified();
    if (modified.date().year() < 2021) return false;
    if (modified < QFileInfo(gridPath).lastModified()) return false;
    try {
        db::Database database = db::Database::Open(cachePath);
        bool complete = teilgitter >= 1;
        for (std::int32_t i = 1; complete && i <= teilgitter; ++i) {
            complete = database.TableExists(QString::number(i));
        }
        database.Close();
        return complete;
    } catch (const Error&) {
        return false;
    }
}

namespace {

const QString kProgressText = QStringLiteral(" Zeilen, Datenbank wird erstellt...");

// Creates tables "1" to count with the fields Kopfdaten, Zeile1, Zeile2 and id, in the order
// AddRow later fills by position 0 to 3, plus an index on id for the Seek calls of the
// interpolation. The && chain stops at the first failing step.
void CreateSubGridTables(db::Database& database, std::int32_t count) {
    for (std::int32_t i = 1; i <= count; ++i) {
        const QString table = QString::number(i);
        const bool created = DAO_CreatedNewTable(database, table, QStringLiteral("Kopfdaten"), dbText) &&
                             DAO_AddField(database, table, QStringLiteral("Zeile1"), dbSingle, 0) &&
                             DAO_AddField(database, table, QStringLiteral("Zeile2"), dbSingle, 0) &&
                             DAO_AddField(database, table, QStringLiteral("id"), dbLong, 0) &&
                             DAO_CreateIndex(database, table, QStringLiteral("id"), false, false, {});
        if (!created) throw Error::Engine(3010, QStringLiteral("Tabelle %1 nicht angelegt").arg(table));
    }
}

// A shift as the format holds it: single precision.
double SingleShift(QStringView piece) {
    // Rounds to float as the grid stores it; a value beyond float range becomes infinite and, like
    // NaN, raises Overflow.
    const float shift = static_cast<float>(Val(piece));
    if (!std::isfinite(shift)) throw Error::Overflow(piece.toString());
    return shift;
}

// The first two values of a node record: latitude shift and longitude shift (positive west).
std::pair<double, double> SplitNode(const GsaFile& file, QStringView line) {
    // Only the first two blank-separated fields are used and any further fields on the line are
    // ignored, so "0.12 -0.45 0.01 0.02" gives (0.12, -0.45). A line without a blank is rejected.
    const QString trimmed = TrimSpaces(line);
    const qsizetype blank = trimmed.indexOf(u' ');
    if (blank < 0) {
        throw Error::TypeMismatch(
            QStringLiteral("%1, Zeile %2: kein Gitterpunkt").arg(file.Path()).arg(file.LineNumber()));
    }
    const QStringView first = QStringView(trimmed).left(blank);
    QStringView rest = QStringView(trimmed).sliced(blank + 1);
    const qsizetype next = rest.indexOf(u' ');
    if (next >= 0) rest = rest.left(next);
    return {SingleShift(first), SingleShift(rest)};
}

// Checks a sub-grid header before any of its nodes is stored.
void CheckSubGridHeader(const GsaFile& file, const QString& kopfdaten) {
    NTv2Kopf kopf;
    ParseSubGridHeader(kopfdaten, kopf);
    const auto fail = [&file](const QString& what) {
        return Error::Engine(
            3163, QStringLiteral("%1, Zeile %2: %3").arg(file.Path()).arg(file.LineNumber()).arg(what));
    };
    // Written negated so that a NaN increment fails as well.
    if (!(kopf.LAT_INC > 0) || !(kopf.LONG_INC > 0))
        throw fail(QStringLiteral("Schrittweite nicht größer 0"));
    const std::int32_t columns = NTv2AxisCount(kopf.E_LONG, kopf.W_LONG, kopf.LONG_INC);
    const std::int32_t rows = NTv2AxisCount(kopf.S_LAT, kopf.N_LAT, kopf.LAT_INC);
    // The product is formed in double so that large axis counts cannot overflow int32 before the
    // comparison with GS_COUNT.
    if (columns < 1 || rows < 1 || static_cast<double>(columns) * rows != kopf.GS_COUNT) {
        throw fail(QStringLiteral("GS_COUNT passt nicht zu Grenzen und Schrittweiten"));
    }
}

// Tracks the table being written: row_ counts its rows and becomes each row's id, expected_ is its
// GS_COUNT, and once ended_ is set no further row is accepted.
class CacheWriter {
  public:
    CacheWriter(db::Database& database, const GsaFile& file) : database_(database), file_(file) {}

    // The previous sub-grid must be complete first, and a table number beyond NUM_FILE is refused.
    // row_ restarts so that ids in each table begin at 1.
    void StartSubGrid(std::int32_t table, std::int32_t tableCount, const QString& kopfdaten) {
        FinishSubGrid();
        if (table > tableCount) throw Fail(QStringLiteral("mehr Teilgitter als NUM_FILE"));
        CheckSubGridHeader(file_, kopfdaten);
        NTv2Kopf kopf;
        ParseSubGridHeader(kopfdaten, kopf);
        expected_ = kopf.GS_COUNT;
        recordset_ = database_.OpenTable(QString::number(table));
        row_ = 0;
    }

    void AddNode(const QString& kopfdaten, QStringView line) {
        if (!recordset_.IsOpen()) throw Fail(QStringLiteral("Gitterpunkt vor dem ersten SUB_NAME"));
        if (row_ >= expected_) throw Fail(QStringLiteral("mehr Gitterpunkte als GS_COUNT"));
        const auto [lat, lon] = SplitNode(file_, line);
        AddRow(kopfdaten, lat, lon);
    }

    // The END record goes into the current, last table after its nodes. Because FinishSubGrid
    // demands row_ == GS_COUNT, it gets id GS_COUNT+1, zero shifts and the END text in Kopfdaten.
    void AddEnd(const QString& line) {
        if (!recordset_.IsOpen()) throw Fail(QStringLiteral("END vor dem ersten SUB_NAME"));
        FinishSubGrid();
        AddRow(line, 0.0, 0.0);
        ended_ = true;
    }

    // A sub-grid must be complete before the next header or the end record.
    void FinishSubGrid() {
        if (recordset_.IsOpen() && !ended_ && row_ != expected_) {
            throw Fail(QStringLiteral("weniger Gitterpunkte als GS_COUNT"));
        }
    }

    bool Ended() const { return ended_; }
    void Close() { recordset_.Close(); }

  private:
    Error Fail(const QString& what) const {
        return Error::Engine(
            3163, QStringLiteral("%1, Zeile %2: %3").arg(file_.Path()).arg(file_.LineNumber()).arg(what));
    }

    // Only a sub-grid's first node (which carries the header) and the END row get non-empty
    // Kopfdaten; every other node stores an empty text.
    void AddRow(const QString& kopfdaten, double lat, double lon) {
        if (ended_) throw Fail(QStringLiteral("Zeile nach END"));
        ++row_;
        recordset_.AddNew();
        recordset_.SetField(0, db::Value(kopfdaten));
        recordset_.SetField(1, db::Value(lat));
        recordset_.SetField(2, db::Value(lon));
        recordset_.SetField(3, db::Value(row_));
        recordset_.Update();
    }

    db::Database& database_;
    const GsaFile& file_;
    db::Recordset recordset_;
    std::int32_t row_ = 0;
    std::int32_t expected_ = 0;
    bool ended_ = false;
};

// NTv2DateiKopfLesen must run first: it fills NUM_FILE and leaves the reader after the file
// header.
void FillCache(SharedState& state, db::Database& database, GsaFile& file, NTv2DateiKopf& kopf) {
    NTv2DateiKopfLesen(file, kopf);
    const std::int32_t tableCount = kopf.NUM_FILE;
    if (tableCount < 1) throw Error::Engine(3163, QStringLiteral("%1: NUM_FILE kleiner 1").arg(file.Path()));
    CreateSubGridTables(database, tableCount);
    const int total = CountFileLines(file.Path(), 0);

    CacheWriter writer(database, file);
    std::int32_t table = 0;
    int shownLine = 11;
    while (!file.AtEnd()) {
        const QString line = file.ReadLine();
        ++shownLine;
        ZeigeFortschritt(state.progress, shownLine, 0, total, true, kProgressText);
        // A SUB_NAME line and the ten lines after it form the header, each line ended by ';'. The
        // line after them is the sub-grid's first node and is stored with that header, which the
        // interpolation reads at id 1.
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
    // Fewer sub-grids than NUM_FILE are caught here; more were already refused in StartSubGrid.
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
        // If the copy also fails, the rename's error is rethrown and the temporary file is left
        // for the caller's cleanup.
        if (!CopyFileApi(from, to, true)) throw;
        db::DeleteDatabaseFile(from);
    }
}

}  // namespace

void NTv2DatenbankErstellen(SharedState& state, const QString& gridPath, const QString& cachePath,
                            NTv2DateiKopf& kopf) {
    // Refused so that the move into place can never overwrite the grid itself.
    if (cachePath.compare(gridPath, Qt::CaseInsensitive) == 0) {
        throw Error::Engine(3163, QStringLiteral("Cache-Pfad gleich Gitterdatei: %1").arg(gridPath));
    }
    GsaFile file(gridPath);
    // The temporary path is kept in the shared state while the file exists, and cleared once it
    // has been moved or deleted.
    state.NTv2DatenbankPfad = state.TempVerzeichnis + QStringLiteral("tmp_dao_vermalto_ntv2_") +
                              DatumZeitStempel() + QStringLiteral(".mdb");
    db::Database database;
    try {
        DAO_CreateDB(database, state.NTv2DatenbankPfad, true);
        FillCache(state, database, file, kopf);
        database.Close();
        MoveIntoPlace(state.NTv2DatenbankPfad, cachePath);
    } catch (...) {
        if (database.IsOpen()) database.Close();
        if (Attempt([&state] { db::DeleteDatabaseFile(state.NTv2DatenbankPfad); })) {
            state.NTv2DatenbankPfad.clear();
        }
        throw;
    }
    state.NTv2DatenbankPfad.clear();
}

}  // namespace vermalto
