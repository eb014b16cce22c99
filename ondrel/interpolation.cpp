#include "ondrel/interpolation.h"

#include "ondrel/constants.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ondrel {

namespace {

// Inverse of the matrix that takes c[i][j] (index 4i + j) to the corner values and scaled derivatives.
constexpr BicubicWeights kWeights = {{
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
    {-3, 0, 0, 3, 0, 0, 0, 0, -2, 0, 0, -1, 0, 0, 0, 0},
    {2, 0, 0, -2, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {0, 0, 0, 0, -3, 0, 0, 3, 0, 0, 0, 0, -2, 0, 0, -1},
    {0, 0, 0, 0, 2, 0, 0, -2, 0, 0, 0, 0, 1, 0, 0, 1},
    {-3, 3, 0, 0, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, -3, 3, 0, 0, -2, -1, 0, 0},
    {9, -9, 9, -9, 6, 3, -3, -6, 6, -6, -3, 3, 4, 2, 1, 2},
    {-6, 6, -6, 6, -4, -2, 2, 4, -3, 3, 3, -3, -2, -1, -1, -2},
    {2, -2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 2, -2, 0, 0, 1, 1, 0, 0},
    {-6, 6, -6, 6, -3, -3, 3, 3, -4, 4, 2, -2, -2, -2, -1, -1},
    {4, -4, 4, -4, 2, 2, -2, -2, 2, -2, -2, 2, 1, 1, 1, 1},
}};

// c = kWeights · x, each row summed from k = 0 upwards. weightedGeneral is the plain product. For finite x,
// weightedFinite gives the same bits faster: its terms are unrolled with the weights as constants, and the
// zero-weight terms are left out, since adding 0 · x (+0 or -0) to a sum that starts at +0 never changes it.
// Only for infinite or NaN x, where 0 · x is NaN, do the two differ.
BicubicCoefficients weightedGeneral(const std::array<double, 16>& x) {
    BicubicCoefficients c{};
    for (std::size_t i = 0; i < 16; ++i) {
        double sum = 0;
        for (std::size_t k = 0; k < 16; ++k)
            sum += kWeights[i][k] * x[k];
        c[i / 4][i % 4] = sum;
    }
    return c;
}

template <std::size_t I, std::size_t K>
void addTerm(double& sum, const std::array<double, 16>& x) {
    if constexpr (kWeights[I][K] != 0) sum += static_cast<double>(kWeights[I][K]) * x[K];
}

template <std::size_t I, std::size_t... K>
double weightedRow(const std::array<double, 16>& x, std::index_sequence<K...>) {
    double sum = 0;
    (addTerm<I, K>(sum, x), ...);
    return sum;
}

template <std::size_t... I>
BicubicCoefficients weightedFinite(const std::array<double, 16>& x, std::index_sequence<I...>) {
    BicubicCoefficients c{};
    ((c[I / 4][I % 4] = weightedRow<I>(x, std::make_index_sequence<16>{})), ...);
    return c;
}

// The 4 x 4 nodes around a cell: z[i][j], i from the node row above the cell's northern edge southwards,
// j from the node column west of the cell's western edge eastwards. The cell's corners are
// NW = z[1][1], NE = z[1][2], SW = z[2][1], SE = z[2][2].
using Neighbourhood = std::array<std::array<double, 4>, 4>;

bool isMissing(double value) {
    return value > kMissingAbove;
}

// The cell of a position and the position's offsets within it, in metres.
struct Cell {
    int row = 0;     // node row of the northern edge
    int column = 0;  // node column of the western edge
    double latSouth = 0;
    double lonWest = 0;
    double dx = 0;  // cell width
    double dy = 0;  // cell height
    double xs = 0;  // offset east of the western edge
    double ys = 0;  // offset north of the southern edge
};

Cell cellOf(const GeoidGrid& grid, double phi, double latitude, double longitude) {
    const GridHeader& h = grid.header();
    Cell cell;
    cell.row = static_cast<int>((h.latMax - latitude) / h.dlat) + 1;
    cell.column = static_cast<int>((longitude - h.lonMin) / h.dlon) + 1;
    // On the southern or eastern bound the count lands one past the last cell; that cell's nodes would lie
    // outside the grid, so the last cell serves.
    cell.row = std::min(cell.row, grid.nodeRows() - 1);
    cell.column = std::min(cell.column, grid.nodeColumns() - 1);
    cell.latSouth = h.latMax - cell.row * h.dlat;
    cell.lonWest = h.lonMin + (cell.column - 1) * h.dlon;

    const double sinPhi = std::sin(phi);
    const double w = std::sqrt(1.0 - kGrs80E2 * sinPhi * sinPhi);
    const double w2 = w * w;
    const double meridianRadius = kGrs80AOneMinusE2 / std::sqrt(w2 * w2 * w2);
    const double parallelRadius = kGrs80A * std::cos(phi) / w;
    cell.dy = meridianRadius * (h.dlat * kInvRho);
    cell.dx = parallelRadius * (h.dlon * kInvRho);
    cell.ys = meridianRadius * (latitude - cell.latSouth) * kInvRho;
    cell.xs = parallelRadius * (longitude - cell.lonWest) * kInvRho;
    return cell;
}

bool isEdgeCell(const GeoidGrid& grid, const Cell& cell) {
    return cell.row == 1 || cell.row == grid.nodeRows() - 1 || cell.column == 1 ||
           cell.column == grid.nodeColumns() - 1;
}

double bilinear(double nw, double ne, double sw, double se, const Cell& cell) {
    if (isMissing(nw) || isMissing(ne) || isMissing(sw) || isMissing(se)) return kNoValue;
    const double t = cell.ys / cell.dy;  // northward fraction
    const double u = cell.xs / cell.dx;  // eastward fraction
    return (1 - t) * (1 - u) * sw + (1 - t) * u * se + t * (1 - u) * nw + t * u * ne;
}

// A corner's own value when the position lies within the snap tolerance of it; north before south, west
// before east.
bool snapToCorner(const GridHeader& h, const Cell& cell, const Neighbourhood& z, double latitude,
                  double longitude, double& value) {
    const double latTolerance = kSnapFactor * h.dlat;
    const double lonTolerance = kSnapFactor * h.dlon;
    const bool nearWest = longitude - cell.lonWest <= lonTolerance;
    const bool nearEast = (cell.lonWest + h.dlon) - longitude <= lonTolerance;
    if ((cell.latSouth + h.dlat) - latitude <= latTolerance) {
        if (nearWest) {
            value = z[1][1];
            return true;
        }
        if (nearEast) {
            value = z[1][2];
            return true;
        }
    }
    if (latitude - cell.latSouth <= latTolerance) {
        if (nearWest) {
            value = z[2][1];
            return true;
        }
        if (nearEast) {
            value = z[2][2];
            return true;
        }
    }
    return false;
}

// Bicubic over the neighbourhood with central differences for the derivatives; first coordinate east,
// second north.
double bicubic(const Neighbourhood& z, const Cell& cell) {
    const double dx = cell.dx;
    const double dy = cell.dy;
    const CornerValues y = {z[2][1], z[2][2], z[1][2], z[1][1]};
    const CornerValues y1 = {(z[2][2] - z[2][0]) / (2 * dx), (z[2][3] - z[2][1]) / (2 * dx),
                             (z[1][3] - z[1][1]) / (2 * dx), (z[1][2] - z[1][0]) / (2 * dx)};
    const CornerValues y2 = {(z[1][1] - z[3][1]) / (2 * dy), (z[1][2] - z[3][2]) / (2 * dy),
                             (z[0][2] - z[2][2]) / (2 * dy), (z[0][1] - z[2][1]) / (2 * dy)};
    const double cross = 4 * dx * dy;
    const CornerValues y12 = {
        (z[1][2] - z[3][2] - z[1][0] + z[3][0]) / cross, (z[1][3] - z[3][3] - z[1][1] + z[3][1]) / cross,
        (z[0][3] - z[2][3] - z[0][1] + z[2][1]) / cross, (z[0][2] - z[2][2] - z[0][0] + z[2][0]) / cross};
    return bcuint(y, y1, y2, y12, dx, dy, cell.xs, cell.ys);
}

}  // namespace

const BicubicWeights& bcucofWeights() {
    return kWeights;
}

BicubicCoefficients bcucof(const CornerValues& y, const CornerValues& y1, const CornerValues& y2,
                           const CornerValues& y12, double d1, double d2) {
    std::array<double, 16> x{};
    const double d1d2 = d1 * d2;
    for (std::size_t k = 0; k < 4; ++k) {
        x[k] = y[k];
        x[k + 4] = y1[k] * d1;
        x[k + 8] = y2[k] * d2;
        x[k + 12] = y12[k] * d1d2;
    }
    const bool finite = std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
    return finite ? weightedFinite(x, std::make_index_sequence<16>{}) : weightedGeneral(x);
}

double bcuint(const CornerValues& y, const CornerValues& y1, const CornerValues& y2, const CornerValues& y12,
              double d1, double d2, double x1, double x2) {
    const BicubicCoefficients c = bcucof(y, y1, y2, y12, d1, d2);
    const double t = x1 / d1;
    const double u = x2 / d2;
    double value = 0;
    for (int i = 3; i >= 0; --i) {
        value = t * value + ((c[i][3] * u + c[i][2]) * u + c[i][1]) * u + c[i][0];
    }
    return value;
}

bool isInside(const GridHeader& h, double latitude, double longitude) {
    return h.latMin <= latitude && latitude <= h.latMax && h.lonMin <= longitude && longitude <= h.lonMax;
}

double interpolateUndulation(const GeoidGrid& grid, double phi, double latitude, double longitude) {
    const Cell cell = cellOf(grid, phi, latitude, longitude);
    if (isEdgeCell(grid, cell)) {
        return bilinear(grid.node(cell.row, cell.column), grid.node(cell.row, cell.column + 1),
                        grid.node(cell.row + 1, cell.column), grid.node(cell.row + 1, cell.column + 1), cell);
    }
    Neighbourhood z;
    bool anyMissing = false;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            z[i][j] = grid.node(cell.row - 1 + i, cell.column - 1 + j);
            anyMissing = anyMissing || isMissing(z[i][j]);
        }
    }
    if (anyMissing) return bilinear(z[1][1], z[1][2], z[2][1], z[2][2], cell);
    double snapped = 0;
    if (snapToCorner(grid.header(), cell, z, latitude, longitude, snapped)) return snapped;
    return bicubic(z, cell);
}

}  // namespace ondrel
