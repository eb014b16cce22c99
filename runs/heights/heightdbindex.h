#pragma once
// The points of a height database (an SQLite file with the table SchwerpktH: northing X, easting Y, value
// Z, further columns ignored), read through an index of our own in the temporary folder, so that a window
// around each of two million points is answered without scanning the table.
//
// The height database is only ever opened read-only and never changed; nothing is created beside it.
// The index is a file "vermalto_hoehenindex_<hash of the database's path>.sqlite" in the temporary folder,
// which is the user's own (UserTempFolder), so each user keeps an index of their own. Its name deliberately
// does not begin with "tmp_dao_vermalto", so the start-up clean-up keeps it and the user's next program
// start reuses it. It is rebuilt when the database file changed since it was built (size,
// modification and change times, file identity, and those of a write-ahead log beside it) or when it was
// built for another cell size. A rebuild writes a work file "tmp_dao_vermalto_hoehenindex_*.mdb" (held
// while it exists, so another instance's clean-up leaves it alone; a leftover of a crash is cleaned up at
// the next start) and renames it over the index in one step, so a reader never sees a half-built index.
//
// What the index keeps of the table: the distinct rows (equal in every column, as "SELECT DISTINCT *" gives
// them) whose X and Y are numbers. Numbers are compared as numbers whatever type the columns were declared
// with: integers and reals as they are, texts read by the program's strict number rule (CDbl). A row whose X
// or Y is not a number (null, empty, "abc", not finite) lies in no window and is left out. Z is kept as a
// number, or as the fact that it is null, not a number or too large for a double; a window that holds
// such a row fails when it is summed.

#include "base/errors.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vermalto {

// The rows inside one window: how many, and the sum of their Z in index order.
struct HeightWindowSum {
    int count = 0;
    double sum = 0;
};

// The fixed start of every SQLite database file.
bool IsSqliteDatabaseFile(const QString& path);

// The index file of a height database in a temporary folder (which ends in "/").
QString HeightIndexPath(const QString& database, const QString& tempFolder);

// One point of a height database as the index keeps it.
struct HeightIndexRecord {
    double east;
    double north;
    double z;
    std::uint8_t kind;  // how Z was stored: a number, no value, no number, too large
};

class HeightIndex {
  public:
    // Opens the index of the height database at `database`, first building it in `tempFolder` when there
    // is none that fits. `cellSize` (metres, > 0) is the side of the squares the index groups its points
    // in; a window of that width touches at most four of them. Fails with Error: the database cannot be
    // opened or read, has no table SchwerpktH or no column X, Y or Z (EngineError), or the index cannot be
    // written. A build calls `turn` every few milliseconds, so the window system can run meanwhile.
    static HeightIndex Open(const QString& database, const QString& tempFolder, double cellSize,
                            const std::function<void()>& turn = {});

    HeightIndex(HeightIndex&&) noexcept;
    HeightIndex& operator=(HeightIndex&&) noexcept;
    ~HeightIndex();

    // Whether Open had to build the index.
    bool Rebuilt() const { return rebuilt_; }
    // The number of distinct rows with a position that the index holds.
    std::int64_t PointCount() const { return pointCount_; }

    // The rows with eastLow <= Y <= eastHigh and northLow <= X <= northHigh (bounds in metres, finite) and
    // the sum of their Z. A Z without value fails with EngineError 94 ("Ungültige Verwendung von Null"), a Z
    // that is not a number with TypeMismatch, one too large for a double or a sum beyond it with Overflow;
    // the first such row in index order decides.
    HeightWindowSum Sum(double eastLow, double eastHigh, double northLow, double northHigh);

    // An index of more points than `points` is read cell by cell as windows ask for them; a smaller one
    // whole, at the first window. The default is what the cell cache holds.
    void SetWholeReadLimit(std::size_t points) { wholeReadLimit_ = points; }

    // Closes the index file; harmless when it is closed.
    void Close();

  private:
    struct Connection;
    struct CellSpan {
        std::uint32_t first;
        std::uint32_t count;
    };

    explicit HeightIndex(std::unique_ptr<Connection> connection, double cellSize);
    void LoadWhole();
    void LayOutDense();
    CellSpan CellAt(std::int64_t east, std::int64_t north);
    const CellSpan& Cell(std::int64_t key);

    std::unique_ptr<Connection> connection_;
    double cellSize_ = 0;
    bool rebuilt_ = false;
    std::int64_t pointCount_ = 0;
    // The cells read so far in this call (empty ones too), their records one after another; dropped as a
    // whole when they grow too large, so memory stays bounded on any database.
    std::unordered_map<std::int64_t, CellSpan> cells_;
    std::vector<HeightIndexRecord> records_;
    bool wholeTried_ = false;  // whether the first window tried to read the whole index
    bool whole_ = false;       // the whole index is in cells_ and records_
    // A whole index whose cells fill their bounding box well enough is also laid out as one array over
    // that box, eastings in rows: a window's cells are then found by position instead of by hashing.
    std::vector<CellSpan> dense_;
    std::int64_t denseEast_ = 0;  // the box's first cell numbers and its height in cells
    std::int64_t denseNorth_ = 0;
    std::int64_t denseNorths_ = 0;
    std::int64_t denseEasts_ = 0;
    std::size_t wholeReadLimit_;
};

}  // namespace vermalto
