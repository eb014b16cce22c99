// The geoid grid reader of ondrel on arbitrary bytes, and the interpolation on what it accepts: a grid is
// refused with GridError or read whole, and every position in or around it gets a 32-byte output line.

#include "ondrel/grid.h"
#include "ondrel/tool.h"
#include "ondrel/usrfiles.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

using namespace ondrel;

constexpr double kRadiansPerDegree = 0.017453292519943295;

void ExpectLine(double undulation, double latitude, double longitude) {
    char line[kOutputLineLength];
    std::memset(line, 0, sizeof line);
    formatOutputLine(undulation, Position{latitude, longitude}, line);
    for (std::size_t i = 0; i < 30; ++i) {
        if (line[i] == '\0' || line[i] == '\r' || line[i] == '\n') std::abort();
    }
    if (line[30] != '\r' || line[31] != '\n') std::abort();
}

void Probe(const GeoidGrid& grid, double latitude, double longitude) {
    const double n = undulationAt(grid, latitude * kRadiansPerDegree, longitude * kRadiansPerDegree);
    ExpectLine(n, latitude, longitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GeoidGrid grid;
    try {
        grid = GeoidGrid::fromBytes(std::span<const unsigned char>(data, size));
    } catch (const GridError&) {
        return 0;
    }
    // What the reader promises about a grid it accepted.
    if (grid.nodeRows() < 2 || grid.nodeColumns() < 2) std::abort();
    const double needed = 72.0 + 4.0 * grid.nodeRows() * static_cast<double>(grid.nodeColumns());
    if (needed > static_cast<double>(size)) std::abort();
    (void)grid.node(1, 1);
    (void)grid.node(grid.nodeRows(), grid.nodeColumns());

    const GridHeader& h = grid.header();
    const double lats[] = {h.latMin,
                           h.latMax,
                           (h.latMin + h.latMax) / 2,
                           h.latMin + h.dlat * 0.5,
                           h.latMax - h.dlat * 1.001,
                           h.latMin - 1e-9,
                           h.latMax + h.dlat};
    const double lons[] = {h.lonMin,
                           h.lonMax,
                           (h.lonMin + h.lonMax) / 2,
                           h.lonMin + h.dlon * 1.5,
                           h.lonMax - h.dlon * 0.002,
                           h.lonMax + 1e-9};
    for (const double latitude : lats) {
        for (const double longitude : lons) {
            if (std::isfinite(latitude) && std::isfinite(longitude)) Probe(grid, latitude, longitude);
        }
    }
    return 0;
}
