#pragma once
// The undulation of one point from the geoid tool, asked as the tool is asked for every stored point: for a
// record whose position an edit changed.

#include "foundation/sharedstate.h"

#include <optional>
#include <string_view>

namespace vermalto {

// The undulation [m] that the geoid tool state.GeoidApp gives at a position, its latitude and longitude in
// radians as the texts of "radBg" and "radLg" hold them (UTF-8). The position goes through a table of one
// record of its own in state.TempVerzeichnis, removed again before the return, so that the tool is run
// exactly as BerechneGeoidundulation runs it for table "Daten" (its messages included). kGeoidKeinWertZahl
// when the tool gives no value there; nothing when it did not run or gave no usable OUTPUT.USR. A failure
// of the scratch table reaches the caller as Error.
std::optional<double> UndulationAt(SharedState& state, std::string_view radBg, std::string_view radLg);

}  // namespace vermalto
