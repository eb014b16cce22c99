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
// result and shows no message.

#include "foundation/sharedstate.h"
#include "runs/ntv2file.h"

#include <optional>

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

}  // namespace vermalto
