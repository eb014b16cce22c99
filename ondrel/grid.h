#pragma once
// The binary quasigeoid grid "ondrel": little-endian 32-bit signed integers. Records 1 to 18 are the header,
// six angles of three records each (degrees, minutes, seconds x 10^6): southern, northern, western and
// eastern bound, latitude step, longitude step. Then the nodes follow row by row from north to south, each
// row from west to east, in tenths of a millimetre. Latitudes are north, longitudes east, all in decimal
// degrees here.
//
// The whole grid is read and checked once; node access afterwards is a plain array look-up.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ondrel {

// A grid file that is missing, unreadable, too short or has an impossible header. what() is a complete
// sentence for the console.
class GridError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Header angles in decimal degrees.
struct GridHeader {
    double latMin = 0;  // southern bound
    double latMax = 0;  // northern bound
    double lonMin = 0;  // western bound
    double lonMax = 0;  // eastern bound
    double dlat = 0;    // latitude step
    double dlon = 0;    // longitude step
};

// One header angle from its three records: |degrees| + minutes / 60 + seconds / 3600, seconds given in
// millionths. The sign of the degrees is dropped; minutes and seconds keep theirs.
double angleFromRecords(std::int32_t degrees, std::int32_t minutes, std::int32_t microseconds);

// Nodes along one axis: Int((max - min + 0.001) / step + 1), cut towards zero (0.001 is in degrees). Returned
// as a double so that a damaged header cannot overflow; the caller checks the range.
double nodeCountAlong(double min, double max, double step);

// Node value in metres from its stored integer: 999999.0 for 99999999 and above, else stored x 0.0001.
double nodeValueFromStored(std::int32_t stored);

class GeoidGrid {
  public:
    // Reads and checks the whole file. Throws GridError when the file is missing, is no plain file (a folder
    // of that name) or cannot be read, when its header is impossible (step not positive, fewer than two nodes
    // along an axis) or when it is shorter than its nodes need. Bytes after the last node are ignored (copies
    // of the grid may end in CR LF).
    static GeoidGrid load(const std::filesystem::path& path);
    // The same for bytes in memory; `name` is the file name used in messages.
    static GeoidGrid fromBytes(std::span<const unsigned char> bytes, const std::string& name = "ondrel");

    const GridHeader& header() const { return header_; }
    int nodeRows() const { return nodeRows_; }        // n_lat, rows counted from the north
    int nodeColumns() const { return nodeColumns_; }  // n_lon, columns counted from the west

    // Value of node (row, column), both counted from 1, in metres; 999999.0 for a node without value.
    // Throws std::out_of_range for a node outside the grid (a fault of the caller).
    double node(int row, int column) const {
        if (row < 1 || row > nodeRows_ || column < 1 || column > nodeColumns_) throwOutside(row, column);
        return nodes_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(nodeColumns_) +
                      static_cast<std::size_t>(column - 1)];
    }

  private:
    [[noreturn]] void throwOutside(int row, int column) const;

    GridHeader header_;
    int nodeRows_ = 0;
    int nodeColumns_ = 0;
    std::vector<double> nodes_;
};

}  // namespace ondrel
