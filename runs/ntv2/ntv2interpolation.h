#pragma once
// NTv2 shifts at one point, bilinearly from the four surrounding nodes of the cache that the NTv2 run
// opened (state.NTv2Datenbank with its state.NTv2Teilgitter sub-grid tables; see ntv2cache.h).
//
// Choice of the sub-grid, for i from 1 to NTv2Teilgitter: table i's header is read; when there is more than
// one sub-grid and its PARENT is exactly "NONE", i is remembered as the parent and the next table is
// examined in its place (its own PARENT is not looked at). The first sub-grid whose bounds contain the point
// (all four bounds inclusive) is used. When none does, the last remembered parent is used without a bounds
// test; without one the call fails. So with several sub-grids a parent's own bounds are never tested and it
// serves only as the fallback; with one sub-grid that sub-grid is tested directly.
//
// Both functions leave the header of the sub-grid they used in `kopf` (every field but SUB_NAME; after a
// failure the header parsed last), against whose bounds the run tests the point. They never write to the
// cache. A failure (no open cache, a missing table or node row, a zero increment, an overflow) gives no
// result and shows no message. A fault of the engine on the cache file (damaged or unreadable,
// db::IsFileFault) is no such failure: it throws NTv2CacheFault (ntv2cache.h).

#include "foundation/sharedstate.h"
#include "runs/ntv2/ntv2file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vermalto {

// The interpolation result: the longitude value first, the latitude value second.
struct LgBg {
    double Lg = 0;
    double Bg = 0;
};

// The point shifted by the grid, in decimal degrees, longitude positive east. A node whose 0-based number
// exceeds the sub-grid's GS_COUNT counts as 0.
std::optional<LgBg> NTv2Transformieren(SharedState& state, NTv2Kopf& kopf, double latitude, double longitude);

// The grid shifts at the point in seconds of arc: Lg the longitude shift positive east, Bg the latitude
// shift positive north. Every node must be present in the cache.
std::optional<LgBg> NTv2Verschiebung(SharedState& state, NTv2Kopf& kopf, double latitude, double longitude);

// The same two interpolations over an opened cache read into memory, for a run over many points: each
// sub-grid's header is read and parsed once, when first needed, and its nodes are read in one walk over its
// table at the first node read from it, instead of a seek per node. The choice of the sub-grid, the
// arithmetic, the results, the header left in `kopf` and the failures are those of NTv2Transformieren and
// NTv2Verschiebung on the same cache, as the build writes it (ids whole numbers) and also with rows or
// values missing. The cache must stay unchanged while the object lives; the object keeps its own handle.
class NTv2GridInMemory {
  public:
    NTv2GridInMemory(db::Database database, std::int32_t teilgitter);
    ~NTv2GridInMemory();
    NTv2GridInMemory(const NTv2GridInMemory&) = delete;
    NTv2GridInMemory& operator=(const NTv2GridInMemory&) = delete;

    std::optional<LgBg> Transformieren(NTv2Kopf& kopf, double latitude, double longitude);
    std::optional<LgBg> Verschiebung(NTv2Kopf& kopf, double latitude, double longitude);

  private:
    struct SubGrid;
    class Source;

    db::Database database_;
    std::int32_t teilgitter_;
    // Tables 0 to teilgitter + 1, the numbers a sub-grid choice can ask for; empty until first asked.
    std::vector<std::unique_ptr<SubGrid>> subGrids_;
};

}  // namespace vermalto
