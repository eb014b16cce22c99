#pragma once
// The cache database of an NTv2 grid file: one table per sub-grid ("1", "2", ...) with the fields Kopfdaten
// (text), Zeile1 and Zeile2 (single-precision shifts in seconds of arc, longitude positive west) and id
// (32-bit integer, indexed as "id"). Row k holds node k of the sub-grid in file order; row 1 also holds the
// sub-grid's eleven header lines, each followed by ";". The last sub-grid's table has one further row with
// the file's END line and both shifts 0.

#include "base/errors.h"
#include "foundation/sharedstate.h"
#include "platform/db/database.h"
#include "runs/ntv2/ntv2file.h"

#include <QString>

#include <cstdint>

namespace vermalto {

// The cache path of a grid file: the path with the extension of its file name (compared ignoring case)
// replaced by ".mdb", or ".mdb" appended to a file name without one. Never the grid file's own path: a grid
// file that already ends in ".mdb" (in any case) gets ".mdb" appended.
QString NTv2CachePfad(const QString& gridPath);

// Whether the cache at `cachePath` can be used for the grid file: it exists, its last modification lies in
// 2021 or later, it opens as a database, it holds the tables "1" to `teilgitter`, and it holds the identity
// of the grid file as the file is now: its size, its modification time and a hash of its overview header.
// Any other modification time, older ones included, makes the cache stale, and so does a cache without the
// identity (as earlier versions built them) or one whose identity cannot be read. Opens the cache for the
// test and closes it again; never creates a file.
bool NTv2CacheIstAktuell(const QString& gridPath, const QString& cachePath, std::int32_t teilgitter);

// A cache the engine cannot read: its file is damaged or unreadable (db::IsFileFault), or its structure
// check finds a fault. It must be built anew; the description names the cache.
class NTv2CacheFault : public Error {
  public:
    NTv2CacheFault(const QString& cachePath, const QString& what);
    const QString& CachePath() const { return cachePath_; }

  private:
    QString cachePath_;
};

// Opens the cache for a run. A cache taken from an earlier build (`check`) has its structure checked first
// (the engine's quick check, which reads each page once). A fault of the engine on the file, or one the
// check finds, throws NTv2CacheFault; the cache is then closed again.
db::Database OpenNTv2Cache(const QString& cachePath, bool check);

// Removes a cache found damaged, so that the next run builds it anew: state.NTv2Datenbank is closed, then
// the file is deleted. Throws Error when the file cannot be deleted.
void RemoveNTv2Cache(SharedState& state, const QString& cachePath);

// Builds the cache of the grid file and leaves it at `cachePath`. The database is built in
// state.TempVerzeichnis under "tmp_dao_vermalto_ntv2_" + time stamp + ".mdb" (the path kept in
// state.NTv2DatenbankPfad while it is built), then moved into place, also across file systems. A file at
// `cachePath` (a cache found unusable) is replaced in one step; it must not be open in the engine. The
// sub-grid count is the file's NUM_FILE. Progress " Zeilen, Datenbank wird erstellt..." on state.progress;
// `kopf` receives the overview header.
//
// The grid is checked while it is read, so that no cache that would read missing nodes as 0 is written:
// each sub-grid header's increments must be above 0 and its GS_COUNT equal to the node count of its bounds
// (NTv2AxisCount per axis), and it must be followed by exactly GS_COUNT node records; the file must hold
// exactly NUM_FILE sub-grids (at least one). A node record before the first sub-grid header, a node
// record with fewer than two values, a short file, and every failure of the engine fail as well.
//
// A sub-grid's table is made when its header is read, so a NUM_FILE beyond the sub-grids of the file
// makes no tables for sub-grids that are not there.
//
// The cache also holds the grid file's identity, taken before the file is read (NTv2CacheIstAktuell).
//
// Failures throw Error (the run shows its description); the temporary database is then deleted, no file is
// left at `cachePath` (a cache found unusable is deleted too, unless another process holds it), and the
// grid file is never touched. state.NTv2DatenbankPfad is emptied once its file is gone.
void NTv2DatenbankErstellen(SharedState& state, const QString& gridPath, const QString& cachePath,
                            NTv2DateiKopf& kopf);

}  // namespace vermalto
