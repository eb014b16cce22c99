#pragma once
// Undulation of a position inside the grid. Bicubic over the 4 x 4 nodes around the position's cell in the
// interior, bilinear in the outermost ring of cells and wherever one of the 16 nodes lacks a value, and a
// node's own value when the position lies within 0.002 of a grid step of an interior cell's corner. Steps and
// offsets are measured in metres on the GRS80 ellipsoid; since the bicubic works on ratios within one cell
// the result does not depend on that scale.

#include "ondrel/grid.h"

#include <array>

namespace ondrel {

// Values at the four cell corners, counted counter-clockwise from the south-west: 0 = SW, 1 = SE, 2 = NE,
// 3 = NW.
using CornerValues = std::array<double, 4>;
// c[i][j] is the coefficient of t^i u^j of the bicubic f(t, u), t and u the fractions of the cell along the
// first and second coordinate.
using BicubicCoefficients = std::array<std::array<double, 4>, 4>;
using BicubicWeights = std::array<std::array<int, 16>, 16>;

// The published weight table of the bicubic coefficient routine: it maps the 16 corner values x (values,
// first-coordinate derivatives x d1, second-coordinate derivatives x d2, cross derivatives x d1 x d2, each
// in corner order) to the 16 coefficients, row 4i + j giving c[i][j].
const BicubicWeights& bcucofWeights();

// Bicubic coefficients from corner values y, derivatives y1 (along the first coordinate), y2 (along the
// second) and y12 (cross), for a cell of extent d1 x d2.
BicubicCoefficients bcucof(const CornerValues& y, const CornerValues& y1, const CornerValues& y2,
                           const CornerValues& y12, double d1, double d2);

// Bicubic value at offsets x1, x2 from corner 0 (the south-west) of a cell of extent d1 x d2.
double bcuint(const CornerValues& y, const CornerValues& y1, const CornerValues& y2, const CornerValues& y12,
              double d1, double d2, double x1, double x2);

// Whether a position (decimal degrees) lies in the grid; all four bounds count as inside.
bool isInside(const GridHeader& header, double latitude, double longitude);

// Undulation in metres at a position inside the grid: phi is the latitude in radians as read (it gives the
// metric steps), latitude and longitude are the same position in decimal degrees. Returns 999999.0 when the
// nodes needed lack values. On the southern or eastern bound the last cell row or column serves.
double interpolateUndulation(const GeoidGrid& grid, double phi, double latitude, double longitude);

}  // namespace ondrel
