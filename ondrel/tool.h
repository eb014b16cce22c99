#pragma once
// The tool's run: OUTPUT.USR, the grid "ondrel" and INPUT.USR in one folder, one output line per input line.

#include "ondrel/grid.h"

#include <filesystem>
#include <istream>
#include <ostream>

namespace ondrel {

inline constexpr const char* kGridFileName = "ondrel";
inline constexpr const char* kInputFileName = "INPUT.USR";
inline constexpr const char* kOutputFileName = "OUTPUT.USR";

// Undulation in metres for a position in radians: interpolated inside the grid, 999999.0 outside.
double undulationAt(const GeoidGrid& grid, double latitudeRadians, double longitudeRadians);

// Writes one OUTPUT.USR line for every line of input, in order. A line without two numbers still gets its
// line (no value, blank position), so line i of the output always belongs to line i of the input. Returns
// false when reading the input failed; the lines written so far stay.
bool processPositions(std::istream& input, const GeoidGrid& grid, std::ostream& output);

// The whole run in `folder`: opens OUTPUT.USR (replacing it by a new file that only its owner can read or
// write), then reads the grid, then INPUT.USR, and
// writes the results. Returns the process exit status: 0 after an orderly end (nothing printed), 1 after a
// failure, which is reported on `console`; OUTPUT.USR then holds the lines written so far.
int runTool(const std::filesystem::path& folder, std::ostream& console);

}  // namespace ondrel
