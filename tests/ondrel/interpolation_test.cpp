#include "ondrel/interpolation.h"

#include "ondrel/constants.h"
#include "ondrel/tool.h"
#include "test_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace ondrel {
namespace {

using test::GridSpec;
using test::TestGrid;

// 9 x 9 nodes: the interior cells are rows and columns 2 to 7.
constexpr GridSpec kLargeSpec{50.0, 52.0, 10.0, 14.0, 0.25, 0.5};
constexpr double kTolerance = 1e-9;  // metres; values are a few metres, rounding stays far below this

double metres(std::int32_t stored) {
    return stored * 0.0001;
}

std::int32_t randomStored(std::mt19937& random) {
    return std::uniform_int_distribution<std::int32_t>(300000, 500000)(random);
}

TestGrid randomGrid(const GridSpec& spec, unsigned seed) {
    std::mt19937 random(seed);
    return TestGrid(spec, [&](int, int) { return randomStored(random); });
}

// A position inside cell (row, column) at fraction t east of its western edge and u north of its southern
// edge.
struct Place {
    double latitude;
    double longitude;
};
Place placeInCell(const TestGrid& g, int row, int column, double t, double u) {
    return {g.latitudeOfRow(row + 1) + u * g.spec().dlat, g.longitudeOfColumn(column) + t * g.spec().dlon};
}

double undulation(const GeoidGrid& grid, Place p) {
    if (!isInside(grid.header(), p.latitude, p.longitude)) return kNoValue;
    return interpolateUndulation(grid, p.latitude * kInvRho, p.latitude, p.longitude);
}

// Independent expectations. The bicubic with central differences for all derivatives is the tensor product of
// Catmull-Rom splines; its weights for the four nodes at -1, 0, 1, 2 of a unit step:
std::array<double, 4> catmullRomWeights(double s) {
    return {(-s + 2 * s * s - s * s * s) / 2, (2 - 5 * s * s + 3 * s * s * s) / 2,
            (s + 4 * s * s - 3 * s * s * s) / 2, (-s * s + s * s * s) / 2};
}

double catmullRom(const TestGrid& g, int row, int column, double t, double u) {
    const std::array<double, 4> east = catmullRomWeights(t);
    const std::array<double, 4> north = catmullRomWeights(u);
    double value = 0;
    for (int i = 0; i < 4; ++i) {      // northward from the node row below the cell
        for (int j = 0; j < 4; ++j) {  // eastward from the node column west of the cell
            value += north[i] * east[j] * metres(g.stored(row + 2 - i, column - 1 + j));
        }
    }
    return value;
}

double bilinearOracle(const TestGrid& g, int row, int column, double t, double u) {
    const double nw = metres(g.stored(row, column)), ne = metres(g.stored(row, column + 1));
    const double sw = metres(g.stored(row + 1, column)), se = metres(g.stored(row + 1, column + 1));
    return (1 - u) * ((1 - t) * sw + t * se) + u * ((1 - t) * nw + t * ne);
}

TEST(OndrelBicubic, WeightTableInvertsTheForwardMatrix) {
    // forward[k][4i + j]: the k-th corner quantity of t^i u^j; corners (0,0), (1,0), (1,1), (0,1); quantities
    // value, d/dt, d/du, d2/dtdu.
    constexpr int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const auto term = [](int power, int derivative, int at) {
        if (power < derivative) return 0;
        const int factor = derivative == 1 ? power : 1;
        return (power - derivative == 0 || at == 1) ? factor : 0;
    };
    int forward[16][16] = {};
    for (int quantity = 0; quantity < 4; ++quantity) {
        const int dt = quantity == 1 || quantity == 3, du = quantity == 2 || quantity == 3;
        for (int corner = 0; corner < 4; ++corner) {
            for (int i = 0; i < 4; ++i) {
                for (int j = 0; j < 4; ++j) {
                    forward[quantity * 4 + corner][4 * i + j] =
                        term(i, dt, corners[corner][0]) * term(j, du, corners[corner][1]);
                }
            }
        }
    }
    const BicubicWeights& weights = bcucofWeights();
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            int sum = 0;
            for (int k = 0; k < 16; ++k)
                sum += weights[r][k] * forward[k][c];
            EXPECT_EQ(sum, r == c ? 1 : 0) << r << "," << c;
        }
    }
}

TEST(OndrelBicubic, ReproducesABicubicFromItsCornerDerivatives) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coefficient(-2.0, 2.0);
    BicubicCoefficients c;
    for (auto& row : c) {
        for (double& value : row)
            value = coefficient(random);
    }
    const double d1 = 1234.5, d2 = 2345.25;
    // f(x1, x2) with t = x1 / d1, u = x2 / d2, and its derivatives in x1 and x2.
    const auto f = [&](double t, double u, int dt, int du) {
        double sum = 0;
        for (int i = dt; i < 4; ++i) {
            for (int j = du; j < 4; ++j) {
                sum += c[i][j] * (dt ? i : 1) * (du ? j : 1) * std::pow(t, i - dt) * std::pow(u, j - du);
            }
        }
        return sum / std::pow(d1, dt) / std::pow(d2, du);
    };
    constexpr double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    CornerValues y, y1, y2, y12;
    for (int k = 0; k < 4; ++k) {
        y[k] = f(corners[k][0], corners[k][1], 0, 0);
        y1[k] = f(corners[k][0], corners[k][1], 1, 0);
        y2[k] = f(corners[k][0], corners[k][1], 0, 1);
        y12[k] = f(corners[k][0], corners[k][1], 1, 1);
    }
    for (const auto& [t, u] : {std::pair{0.0, 0.0}, {0.3, 0.7}, {0.9, 0.1}, {0.5, 0.5}, {1.0, 1.0}}) {
        EXPECT_NEAR(bcuint(y, y1, y2, y12, d1, d2, t * d1, u * d2), f(t, u, 0, 0), 1e-12) << t << "," << u;
    }
}

TEST(OndrelBicubic, HandMadeValuesAtACellCentre) {
    // All nodes 0 except one of 1 m; at the centre of the interior cell (4, 4) the weights are products of
    // -1/16, 9/16, 9/16, -1/16.
    struct Case {
        int row, column;  // the 1 m node
        double expected;
    };
    constexpr Case cases[] = {
        {4, 4, 81.0 / 256},  // NW corner
        {5, 5, 81.0 / 256},  // SE corner
        {3, 3, 1.0 / 256},   // outer ring, north-west
        {4, 3, -9.0 / 256},  // west of NW
        {6, 5, -9.0 / 256},  // south of SE
        {3, 6, 1.0 / 256},   // outer ring, north-east
        {2, 2, 0.0},         // outside the neighbourhood
    };
    for (const Case& c : cases) {
        const TestGrid g(kLargeSpec,
                         [&](int r, int col) { return r == c.row && col == c.column ? 10000 : 0; });
        EXPECT_NEAR(undulation(g.grid(), placeInCell(g, 4, 4, 0.5, 0.5)), c.expected, 1e-12)
            << c.row << "," << c.column;
    }
}

TEST(OndrelBicubic, MatchesCatmullRomOnRandomNodes) {
    const TestGrid g = randomGrid(kLargeSpec, 11);
    const GeoidGrid grid = g.grid();
    std::mt19937 random(12);
    std::uniform_int_distribution<int> cell(2, 7);
    std::uniform_real_distribution<double> fraction(0.01, 0.99);  // clear of the snap tolerance
    for (int n = 0; n < 200; ++n) {
        const int row = cell(random), column = cell(random);
        const double t = fraction(random), u = fraction(random);
        EXPECT_NEAR(undulation(grid, placeInCell(g, row, column, t, u)), catmullRom(g, row, column, t, u),
                    kTolerance)
            << "cell " << row << "," << column << " at " << t << "," << u;
    }
}

TEST(OndrelBilinear, HandMadeValueInAnEdgeCell) {
    // Cell (1, 1): NW 1 m, NE 2 m, SW 3 m, SE 5 m; a quarter of the way north, halfway east.
    const TestGrid g(GridSpec{}, [](int r, int c) {
        if (r == 1) return c == 1 ? 10000 : c == 2 ? 20000 : 0;
        if (r == 2) return c == 1 ? 30000 : c == 2 ? 50000 : 0;
        return 0;
    });
    EXPECT_NEAR(undulation(g.grid(), placeInCell(g, 1, 1, 0.5, 0.25)), 3.375, 1e-12);
}

TEST(OndrelBilinear, EveryEdgeCellIsBilinearWithoutSnapping) {
    const TestGrid g = randomGrid(kLargeSpec, 21);
    const GeoidGrid grid = g.grid();
    struct Case {
        int row, column;
    };
    constexpr Case cells[] = {{1, 4}, {8, 4}, {4, 1}, {4, 8}, {1, 1}, {8, 8}, {1, 8}, {8, 1}};
    for (const Case& c : cells) {
        for (const auto& [t, u] : {std::pair{0.3, 0.7}, {0.5, 0.5}, {0.001, 0.999}}) {
            const double value = undulation(grid, placeInCell(g, c.row, c.column, t, u));
            EXPECT_NEAR(value, bilinearOracle(g, c.row, c.column, t, u), kTolerance)
                << "cell " << c.row << "," << c.column << " at " << t << "," << u;
        }
        // Within the snap tolerance of the NW corner, but an edge cell does not snap.
        EXPECT_NE(undulation(grid, placeInCell(g, c.row, c.column, 0.001, 0.999)),
                  metres(g.stored(c.row, c.column)));
    }
}

TEST(OndrelInterpolation, APlaneIsReproducedExactly) {
    // 42 m on the southern bound, rising 1.234 m per row northwards and 0.567 m per column eastwards.
    const TestGrid g(kLargeSpec, [](int r, int c) { return 420000 + 12340 * (9 - r) + 5670 * (c - 1); });
    const GeoidGrid grid = g.grid();
    const auto plane = [&](double latitude, double longitude) {
        return 42.0 + 1.234 * (latitude - kLargeSpec.latMin) / kLargeSpec.dlat +
               0.567 * (longitude - kLargeSpec.lonMin) / kLargeSpec.dlon;
    };
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            for (const auto& [t, u] : {std::pair{0.25, 0.5}, {0.9, 0.1}, {0.01, 0.5}, {0.5, 0.99}}) {
                const Place p = placeInCell(g, row, column, t, u);
                EXPECT_NEAR(undulation(grid, p), plane(p.latitude, p.longitude), kTolerance)
                    << "cell " << row << "," << column << " at " << t << "," << u;
            }
        }
    }
}

TEST(OndrelInterpolation, PositionsOnTheBoundsAreInsideAndUseTheLastCell) {
    const TestGrid g(kLargeSpec, [](int r, int c) { return 420000 + 12340 * (9 - r) + 5670 * (c - 1); });
    const GeoidGrid grid = g.grid();
    const auto plane = [&](Place p) {
        return 42.0 + 1.234 * (p.latitude - 50.0) / 0.25 + 0.567 * (p.longitude - 10.0) / 0.5;
    };
    const Place places[] = {
        {52.0, 11.3}, {51.1, 10.0},  // northern and western bound
        {50.0, 11.3}, {51.1, 14.0},  // southern and eastern bound: one past the last cell by the count
        {50.0, 14.0}, {52.0, 10.0},  // south-eastern and north-western corner
        {50.0, 10.0}, {52.0, 14.0},
    };
    for (const Place& p : places) {
        EXPECT_NEAR(undulation(grid, p), plane(p), kTolerance) << p.latitude << "," << p.longitude;
    }
}

TEST(OndrelInterpolation, PositionsJustOutsideHaveNoValue) {
    const TestGrid g(kLargeSpec, [](int, int) { return 420000; });
    const GeoidGrid grid = g.grid();
    const Place places[] = {{52.000001, 11.0}, {49.999999, 11.0}, {51.0, 9.999999},
                            {51.0, 14.000001}, {-51.0, 11.0},     {51.0, -11.0}};
    for (const Place& p : places) {
        EXPECT_FALSE(isInside(grid.header(), p.latitude, p.longitude)) << p.latitude << "," << p.longitude;
        EXPECT_EQ(undulationAt(grid, p.latitude * kInvRho, p.longitude * kInvRho), kNoValue);
    }
}

TEST(OndrelSnapping, NearAnInteriorCornerTheNodeItselfIsTaken) {
    const TestGrid g = randomGrid(kLargeSpec, 31);
    const GeoidGrid grid = g.grid();
    const int row = 4, column = 5;
    struct Corner {
        const char* name;
        int nodeRow, nodeColumn;
        double t, u;  // the corner's own fractions
    };
    constexpr Corner corners[] = {{"NW", row, column, 0, 1},
                                  {"NE", row, column + 1, 1, 1},
                                  {"SW", row + 1, column, 0, 0},
                                  {"SE", row + 1, column + 1, 1, 0}};
    for (const Corner& c : corners) {
        const double node = metres(g.stored(c.nodeRow, c.nodeColumn));
        // Offsets into the cell, as fractions of a step.
        for (const double offset : {0.0, 0.0005, 0.0019}) {
            const double t = c.t == 0 ? offset : 1 - offset, u = c.u == 0 ? offset : 1 - offset;
            EXPECT_EQ(undulation(grid, placeInCell(g, row, column, t, u)), node) << c.name << " " << offset;
        }
        // Outside the tolerance in one direction: bicubic.
        for (const auto& [dt, du] : {std::pair{0.0021, 0.0}, {0.0, 0.0021}}) {
            const double t = c.t == 0 ? dt : 1 - dt, u = c.u == 0 ? du : 1 - du;
            const double value = undulation(grid, placeInCell(g, row, column, t, u));
            EXPECT_NE(value, node) << c.name;
            EXPECT_NEAR(value, catmullRom(g, row, column, t, u), kTolerance) << c.name;
        }
    }
    // Close to the northern edge halfway between its corners: no snapping.
    EXPECT_NEAR(undulation(grid, placeInCell(g, row, column, 0.5, 0.9995)),
                catmullRom(g, row, column, 0.5, 0.9995), kTolerance);
}

TEST(OndrelMissingNodes, AMissingOuterNodeMakesAnInteriorCellBilinear) {
    const int row = 4, column = 4;
    struct Case {
        int nodeRow, nodeColumn;
    };
    constexpr Case outer[] = {{3, 3}, {3, 4}, {3, 6}, {4, 3}, {5, 6}, {6, 3}, {6, 5}, {6, 6}};
    for (const Case& c : outer) {
        TestGrid g = randomGrid(kLargeSpec, 41);
        g.set(c.nodeRow, c.nodeColumn, kMissingStored);
        const GeoidGrid grid = g.grid();
        EXPECT_NEAR(undulation(grid, placeInCell(g, row, column, 0.3, 0.6)),
                    bilinearOracle(g, row, column, 0.3, 0.6), kTolerance)
            << c.nodeRow << "," << c.nodeColumn;
        // ... and does not snap.
        EXPECT_NE(undulation(grid, placeInCell(g, row, column, 0.001, 0.999)), metres(g.stored(row, column)));
    }
}

TEST(OndrelMissingNodes, AMissingCornerGivesNoValue) {
    struct Case {
        const char* name;
        int nodeRow, nodeColumn;  // the missing node
        int row, column;          // the cell asked
        double expected;          // kNoValue, or NaN for "a value"
    };
    const double value = std::nan("");
    const Case cases[] = {
        {"interior cell, NW", 4, 4, 4, 4, kNoValue},
        {"interior cell, SE", 5, 5, 4, 4, kNoValue},
        {"edge cell, NE", 1, 5, 1, 4, kNoValue},
        {"edge cell, SW", 9, 3, 8, 3, kNoValue},
        {"edge cell, node beyond the cell", 3, 1, 1, 1, value},
        {"grid corner north-west", 1, 1, 1, 1, kNoValue},
        {"next to the grid corner", 1, 1, 1, 2, value},
        {"grid corner south-east", 9, 9, 8, 8, kNoValue},
    };
    for (const Case& c : cases) {
        TestGrid g = randomGrid(kLargeSpec, 51);
        g.set(c.nodeRow, c.nodeColumn, kMissingStored);
        const double result = undulation(g.grid(), placeInCell(g, c.row, c.column, 0.4, 0.4));
        if (std::isnan(c.expected)) {
            EXPECT_NEAR(result, bilinearOracle(g, c.row, c.column, 0.4, 0.4), kTolerance) << c.name;
        } else {
            EXPECT_EQ(result, c.expected) << c.name;
        }
    }
    TestGrid g = randomGrid(kLargeSpec, 52);
    g.set(9, 9, kMissingStored);
    EXPECT_EQ(undulation(g.grid(), {50.0, 14.0}), kNoValue) << "on the missing grid corner itself";
}

TEST(OndrelMissingNodes, OneBelowTheMarkIsAValue) {
    TestGrid g = randomGrid(kLargeSpec, 61);
    g.set(4, 4, kMissingStored - 1);
    const double value = undulation(g.grid(), placeInCell(g, 4, 4, 0.0, 1.0));
    EXPECT_EQ(value, (kMissingStored - 1) * 0.0001);
    g.set(4, 4, -123456);
    EXPECT_EQ(undulation(g.grid(), placeInCell(g, 4, 4, 0.0, 1.0)), -123456 * 0.0001);
}

}  // namespace
}  // namespace ondrel
