#include "geodesy/geocentric.h"

#include "base/errors.h"
#include "geodesy/angles.h"
#include "geodesy/systems.h"
#include "proj_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace vermalto {
namespace {

using testing::Exact;
using testing::ProjOracle;

constexpr double kDeg = std::numbers::pi / 180;

struct Ellipsoid {
    double A, B, E;
};

Ellipsoid FromTable(int row) {
    EllipsoidDaten r;
    r.A = CoordinateSystemTable()[row].A.toDouble();
    r.F = CoordinateSystemTable()[row].F.toDouble();
    DeriveEllipsoidConstants(r);
    return {r.A, r.B, r.E};
}

std::string CartString(const Ellipsoid& e) {
    return "+proj=cart +a=" + Exact(e.A) + " +b=" + Exact(e.B);
}

// Distance in metres between two ellipsoidal positions (small differences) at the same height.
double Metres(const Ellipsoid& e, const GeoPoint& p, const GeoPoint& q) {
    const double n = e.A / std::sqrt(1 - e.E * e.E * std::sin(p[0]) * std::sin(p[0]));
    const double dLon = std::remainder(p[1] - q[1], 2 * std::numbers::pi);
    return std::hypot((p[0] - q[0]) * (n + p[2]), dLon * (n + p[2]) * std::cos(p[0]), p[2] - q[2]);
}

// --- Geocentric conversion against PROJ (+proj=cart), tolerance 0.1 mm -----------------------------------

// All four ellipsoids, latitudes -85° to 85°, longitudes all round, heights -500 m to 9000 m.
TEST(Geocentric, BothWaysWithinATenthMillimetreOfProj) {
    constexpr double kTolerance = 1e-4;  // metres
    for (int row = 0; row < 4; ++row) {
        const Ellipsoid e = FromTable(row);
        const ProjOracle cart(CartString(e));
        for (double lat = -85; lat <= 85; lat += 8.5) {
            for (double lon = -175; lon <= 180; lon += 17.5) {
                for (double h : {-500.0, 0.0, 123.4567, 9000.0}) {
                    const PJ_COORD ref = cart.Forward(lon * kDeg, lat * kDeg, h);
                    const GeoPoint xyz = EllToGeoZent(lat * kDeg, lon * kDeg, h, e.A, e.E);
                    EXPECT_LT(std::hypot(xyz[0] - ref.xyz.x, xyz[1] - ref.xyz.y, xyz[2] - ref.xyz.z),
                              kTolerance)
                        << row << " " << lat << " " << lon << " " << h;

                    const GeoPoint back = GeoZentToEll(ref.xyz.x, ref.xyz.y, ref.xyz.z, e.A, e.E);
                    EXPECT_LT(Metres(e, back, {lat * kDeg, lon * kDeg, h}), kTolerance)
                        << row << " " << lat << " " << lon << " " << h;
                }
            }
        }
    }
}

// --- The iteration --------------------------------------------------------------------------------------

TEST(GeoZentToEll, RoundTripOfABerlinPointInFivePasses) {
    const Ellipsoid e = FromTable(0);
    const GeoPoint xyz = EllToGeoZent(52.5 * kPi / 180, 13.4 * kPi / 180, 100, e.A, e.E);
    int passes = 0;
    const GeoPoint back = GeoZentToEll(xyz[0], xyz[1], xyz[2], e.A, e.E, &passes);
    EXPECT_EQ(passes, 5);
    EXPECT_NEAR(back[0] / kPi * 180, 52.5, 1e-12);
    EXPECT_NEAR(back[1] / kPi * 180, 13.4, 1e-12);
    EXPECT_NEAR(back[2], 100, 1e-8);
}

TEST(GeoZentToEll, EquatorOnTheZeroMeridianInOnePass) {
    const Ellipsoid e = FromTable(0);
    int passes = 0;
    const GeoPoint r = GeoZentToEll(e.A, 0, 0, e.A, e.E, &passes);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(r[0], 0);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 0);
}

// Longitudes come back in their quadrant (degrees in, degrees out).
TEST(GeoZentToEll, QuadrantsOfTheLongitude) {
    const Ellipsoid e = FromTable(2);
    for (double lon : {13.4, 170.0, -170.0, -60.0, 100.0, -100.0}) {
        const GeoPoint xyz = EllToGeoZent(50 * kPi / 180, lon * kPi / 180, 0, e.A, e.E);
        EXPECT_NEAR(GeoZentToEll(xyz[0], xyz[1], xyz[2], e.A, e.E)[1] / kPi * 180, lon, 1e-11) << lon;
    }
}

// Where the plain arithmetic divides by zero or misses the quadrant, the result is sound: X = 0 gives
// ±90°, X < 0 with Y = 0 gives 180°, the axis gives the poles (longitude 0) and the centre latitude 0 with
// height -A. Latitude and height are checked against PROJ.
TEST(GeoZentToEll, SoundOnTheAxisAndTheQuarterMeridians) {
    constexpr double kTolerance = 1e-4;  // metres
    const Ellipsoid e = FromTable(0);
    const ProjOracle cart(CartString(e));
    struct Case {
        double X, Y, Z;
        double lonDeg;  // expected longitude
    };
    // A point 100 m above 45° N: its distance from the axis and its Z.
    const GeoPoint q = EllToGeoZent(45 * kDeg, 0, 100, e.A, e.E);
    const double r = q[0], z = q[2];
    const Case kCases[] = {
        {0, r, z, 90},           // X = 0, east
        {0, -r, -z, -90},        // X = 0, west, southern
        {-r, 0, z, 180},         // X < 0 and Y = 0
        {-r, -0.0, -z, 180},     // Y = -0 counts as 0
        {0, 0, e.B + 250, 0},    // north pole, 250 m up
        {0, 0, -(e.B - 30), 0},  // south pole, 30 m down
    };
    for (const Case& c : kCases) {
        const GeoPoint got = GeoZentToEll(c.X, c.Y, c.Z, e.A, e.E);
        EXPECT_NEAR(got[1] / kPi * 180, c.lonDeg, 1e-12) << c.X << " " << c.Y << " " << c.Z;
        const PJ_COORD ref = cart.Inverse(c.X, c.Y, c.Z);
        EXPECT_NEAR(got[0], ref.lpz.phi, kTolerance / e.A) << c.X << " " << c.Y << " " << c.Z;
        EXPECT_NEAR(got[2], ref.lpz.z, kTolerance) << c.X << " " << c.Y << " " << c.Z;
    }
    const GeoPoint centre = GeoZentToEll(0, 0, 0, e.A, e.E);
    EXPECT_EQ(centre[0], 0);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], -e.A);
}

// The loop has an upper bound: a point inside the earth where the fixed point iteration settles only
// very slowly (derivative close to 1) ends after kMaxPasses with finite values.
TEST(GeoZentToEll, LoopEndsAfterTheMaximumNumberOfPasses) {
    const Ellipsoid e = FromTable(0);
    int passes = 0;
    const GeoPoint r = GeoZentToEll(e.E * e.E * e.A, 0, 1e-6, e.A, e.E, &passes);
    EXPECT_EQ(passes, kMaxPasses);
    EXPECT_TRUE(std::isfinite(r[0]) && std::isfinite(r[1]) && std::isfinite(r[2]));
}

// --- Seven-parameter models ------------------------------------------------------------------------------

struct Parameters {
    double dx, dy, dz, rx, ry, rz, mf;  // m, arc seconds, ppm
};
constexpr Parameters kSet = {598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7};
constexpr Parameters kSmallSet = {-24.9, 126.4, 93.2, -0.063, -0.247, -0.041, 1.01};

std::string Helmert(const Parameters& p, const char* proj) {
    return std::string("+proj=") + proj + " +convention=coordinate_frame +x=" + Exact(p.dx) +
           " +y=" + Exact(p.dy) + " +z=" + Exact(p.dz) + " +rx=" + Exact(p.rx) + " +ry=" + Exact(p.ry) +
           " +rz=" + Exact(p.rz) + " +s=" + Exact(p.mf);
}

// Points over Germany and its neighbours at 0 m and 1000 m on GRS1980.
template <typename F>
void ForPointsOverGermany(F&& check) {
    const Ellipsoid e = FromTable(0);
    for (double lat = 46; lat <= 56; lat += 2.5)
        for (double lon = 5; lon <= 16; lon += 2.75)
            for (double h : {0.0, 1000.0}) {
                const GeoPoint p = EllToGeoZent(lat * kDeg, lon * kDeg, h, e.A, e.E);
                check(p[0], p[1], p[2]);
            }
}

// Bursa-Wolf against PROJ's helmert (small-angle rotation, coordinate-frame convention): 0.1 mm.
TEST(BursaWolfTrans, WithinATenthMillimetreOfProjHelmert) {
    constexpr double kTolerance = 1e-4;  // metres
    for (const Parameters& p : {kSet, kSmallSet}) {
        const ProjOracle helmert(Helmert(p, "helmert"));
        ForPointsOverGermany([&](double X, double Y, double Z) {
            const GeoPoint ours = BursaWolfTrans(X, Y, Z, p.dx, p.dy, p.dz, p.rx, p.ry, p.rz, p.mf);
            const PJ_COORD ref = helmert.Forward(X, Y, Z);
            EXPECT_LT(std::hypot(ours[0] - ref.xyz.x, ours[1] - ref.xyz.y, ours[2] - ref.xyz.z), kTolerance);
        });
    }
}

// Molodensky-Badekas against PROJ's molobadekas (coordinate-frame convention): 0.1 mm.
TEST(MolodenskyBadekasTrans, WithinATenthMillimetreOfProjMolobadekas) {
    constexpr double kTolerance = 1e-4;  // metres
    const double x0 = 3928000.123, y0 = 852000.5, z0 = 4946000.25;
    for (const Parameters& p : {kSet, kSmallSet}) {
        const ProjOracle badekas(Helmert(p, "molobadekas") + " +px=" + Exact(x0) + " +py=" + Exact(y0) +
                                 " +pz=" + Exact(z0));
        ForPointsOverGermany([&](double X, double Y, double Z) {
            const GeoPoint ours =
                MolodenskyBadekasTrans(X, Y, Z, p.dx, p.dy, p.dz, p.rx, p.ry, p.rz, x0, y0, z0, p.mf);
            const PJ_COORD ref = badekas.Forward(X, Y, Z);
            EXPECT_LT(std::hypot(ours[0] - ref.xyz.x, ours[1] - ref.xyz.y, ours[2] - ref.xyz.z), kTolerance);
        });
    }
}

TEST(SevenParameterModels, SingleParameterEffects) {
    const double X = 3900000, Y = 0, Z = 5000000;
    const double rz = 3 * kArcSecond;
    // Rz alone turns a point on the X axis about Z: Y' = -rz X, X and Z unchanged.
    const GeoPoint turned = BursaWolfTrans(X, Y, Z, 0, 0, 0, 0, 0, 3, 0);
    EXPECT_EQ(turned[0], X);
    EXPECT_DOUBLE_EQ(turned[1], -rz * X);
    EXPECT_EQ(turned[2], Z);
    // MF alone scales by 1 + MF / 1e6.
    const GeoPoint scaled = BursaWolfTrans(X, 700000, Z, 0, 0, 0, 0, 0, 0, 12.5);
    EXPECT_DOUBLE_EQ(scaled[0], X * (1 + 12.5 / 1e6));
    EXPECT_DOUBLE_EQ(scaled[1], 700000 * (1 + 12.5 / 1e6));
    EXPECT_DOUBLE_EQ(scaled[2], Z * (1 + 12.5 / 1e6));
    // No rotation and no scale: the pure translation in both models.
    const GeoPoint a = BursaWolfTrans(X, 700000, Z, 1.5, -2.25, 3, 0, 0, 0, 0);
    const GeoPoint b = MolodenskyBadekasTrans(X, 700000, Z, 1.5, -2.25, 3, 0, 0, 0, 1e6, 2e6, 3e6, 0);
    EXPECT_EQ(a, (GeoPoint{X + 1.5, 700000 - 2.25, Z + 3}));
    EXPECT_EQ(b, a);
}

// A point at the rotation point only moves by the translation; Bursa-Wolf turns and scales its full vector.
TEST(SevenParameterModels, RotationPointMovesByTheTranslationOnly) {
    const double X = 3928000, Y = 852000, Z = 4946000;
    const Parameters& p = kSet;
    const GeoPoint mb = MolodenskyBadekasTrans(X, Y, Z, p.dx, p.dy, p.dz, p.rx, p.ry, p.rz, X, Y, Z, p.mf);
    EXPECT_EQ(mb, (GeoPoint{X + p.dx, Y + p.dy, Z + p.dz}));
    const GeoPoint bw = BursaWolfTrans(X, Y, Z, p.dx, p.dy, p.dz, p.rx, p.ry, p.rz, p.mf);
    EXPECT_GT(std::hypot(bw[0] - mb[0], bw[1] - mb[1], bw[2] - mb[2]), 10);
    // With the rotation point at the origin the two models agree exactly.
    EXPECT_EQ(MolodenskyBadekasTrans(X, Y, Z, p.dx, p.dy, p.dz, p.rx, p.ry, p.rz, 0, 0, 0, p.mf), bw);
}

// Scale and rotations count with their 15-digit text value, as read from the catalogue.
TEST(SevenParameterModels, ParametersReducedToFifteenDigits) {
    const double X = 3928000, Y = 852000, Z = 4946000;
    const GeoPoint full = BursaWolfTrans(X, Y, Z, 1, 2, 3, 1.0 / 3, 2.0 / 3, 1.0 / 7, 100.0 / 3);
    const GeoPoint text = BursaWolfTrans(X, Y, Z, 1, 2, 3, 0.333333333333333, 0.666666666666667,
                                         0.142857142857143, 33.3333333333333);
    EXPECT_EQ(full, text);
    EXPECT_THROW(BursaWolfTrans(X, Y, Z, 0, 0, 0, 0, 0, 0, std::numeric_limits<double>::quiet_NaN()), Error);
    EXPECT_THROW(
        MolodenskyBadekasTrans(X, Y, Z, 0, 0, 0, std::numeric_limits<double>::infinity(), 0, 0, 0, 0, 0, 0),
        Error);
}

// The prepared form gives exactly the results of the functions.
TEST(SevenParameterModels, PreparedSetEqualsTheFunctions) {
    const Parameters& p = kSet;
    const SevenParameters bw = SevenParameters::BursaWolf(p.dx, p.dy, p.dz, p.rx, p.ry, p.rz, p.mf);
    const SevenParameters mb =
        SevenParameters::MolodenskyBadekas(p.dx, p.dy, p.dz, p.rx, p.ry, p.rz, 3.9e6, 8.5e5, 4.9e6, p.mf);
    ForPointsOverGermany([&](double X, double Y, double Z) {
        EXPECT_EQ(bw.Apply(X, Y, Z), BursaWolfTrans(X, Y, Z, p.dx, p.dy, p.dz, p.rx, p.ry, p.rz, p.mf));
        EXPECT_EQ(mb.Apply(X, Y, Z), MolodenskyBadekasTrans(X, Y, Z, p.dx, p.dy, p.dz, p.rx, p.ry, p.rz,
                                                            3.9e6, 8.5e5, 4.9e6, p.mf));
    });
}

}  // namespace
}  // namespace vermalto
