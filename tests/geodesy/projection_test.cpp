#include "geodesy/projection.h"

#include "geodesy/angles.h"
#include "geodesy/systems.h"
#include "geodesy/zones.h"
#include "proj_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace vermalto {
namespace {

using testing::Exact;
using testing::ProjOracle;

constexpr double kDeg = std::numbers::pi / 180;

// One ellipsoid of the table with the projection the system uses on it, derived as the users derive it.
struct Projected {
    QString ellipsoid;
    std::int32_t L0;
    EllipsoidDaten record;
    MeridianCoefficients K;
    double FE;

    Projected(const QString& name, std::int32_t meridian) : ellipsoid(name), L0(meridian) {
        for (const KoordSystem& row : CoordinateSystemTable()) {
            if (row.Ellipsoidname != name) continue;
            record.A = row.A.toDouble();
            record.F = row.F.toDouble();
            record.M = row.M.toDouble();
        }
        DeriveEllipsoidConstants(record);
        K = MeridianbogenKoeffizienten(record.A, record.E);
        FE = ErmittleEllipsKO(L0, name);
    }
    PlanePoint Forward(double latDeg, double lonDeg) const {
        return GeographischInVerebnet(latDeg * kDeg, lonDeg * kDeg, record.A, record.E, K, record.M, FE, L0);
    }
    PlanePoint Inverse(double x, double y) const {
        return VerebnetInGeographisch(x, y, record.A, record.E, record.M, FE, L0, ellipsoid, record.B);
    }
    // PROJ's exact transverse Mercator (Poder/Engsager) on exactly this ellipsoid.
    std::string ProjString() const {
        return "+proj=tmerc +lat_0=0 +lon_0=" + std::to_string(L0) + " +k=" + Exact(record.M) +
               " +x_0=" + Exact(FE) + " +y_0=0 +a=" + Exact(record.A) + " +b=" + Exact(record.B);
    }
    // Metres on the ellipsoid of small latitude and longitude differences [rad] at a latitude [rad].
    double Metres(double lat, double dLat, double dLon) const {
        const double n = record.A / std::sqrt(1 - record.E * record.E * std::sin(lat) * std::sin(lat));
        return std::hypot(dLat * n, dLon * n * std::cos(lat));
    }
};

// The projections the system uses: UTM on GRS1980 and WGS1984, Gauss-Krüger on Krassowski and Bessel.
const Projected& SetupFor(int index) {
    static const Projected setups[] = {
        {QStringLiteral("GRS1980"), 9},
        {QStringLiteral("WGS1984"), 15},
        {QStringLiteral("Krassowski"), 12},
        {QStringLiteral("Bessel"), 9},
    };
    return setups[index];
}

// --- Meridian arc ----------------------------------------------------------------------------------------

TEST(MeridianbogenKoeffizienten, PositiveAndFallingByOrdersOfMagnitude) {
    for (int i = 0; i < 4; ++i) {
        const MeridianCoefficients& K = SetupFor(i).K;
        for (int k = 0; k < 6; ++k)
            EXPECT_GT(K[k], 0) << i << " K" << k;
        for (int k = 0; k < 5; ++k)
            EXPECT_LT(K[k + 1], K[k] * 1e-2) << i << " K" << k + 1;
    }
}

// The arc at 90° is K0·π/2, and equals the meridian quadrant of PROJ (the northing of the pole at k = 1).
TEST(MeridianbogenKoeffizienten, QuadrantAtTheHalfPiAndAgainstProj) {
    constexpr double kTolerance = 1e-4;  // metres
    for (int i = 0; i < 4; ++i) {
        const Projected& s = SetupFor(i);
        const PlanePoint pole = GeographischInVerebnet(std::numbers::pi / 2, s.L0 * kDeg, s.record.A,
                                                       s.record.E, s.K, 1, 0, s.L0);
        EXPECT_NEAR(pole[0], s.K[0] * std::numbers::pi / 2, 1e-6);
        ProjOracle exact("+proj=tmerc +lon_0=0 +k=1 +a=" + Exact(s.record.A) + " +b=" + Exact(s.record.B));
        EXPECT_NEAR(pole[0], exact.Forward(0, std::numbers::pi / 2).xy.y, kTolerance) << i;
    }
}

// --- Forward and inverse against PROJ --------------------------------------------------------------------

// Both directions within 0.1 mm of PROJ's exact transverse Mercator up to 4° from the central meridian, on
// all four ellipsoids with the table's own a and f, from the equator to 80° N, every 2.5° by 0.5°.
// (The series stay within 0.03 mm there; 0.1 mm is the accuracy the program promises.)
TEST(Projection, WithinATenthMillimetreOfExactTmUpToFourDegreesFromTheMeridian) {
    constexpr double kTolerance = 1e-4;  // metres
    for (int i = 0; i < 4; ++i) {
        const Projected& s = SetupFor(i);
        const ProjOracle exact(s.ProjString());
        for (double lat = 0; lat <= 80; lat += 2.5) {
            for (double dl = -4; dl <= 4; dl += 0.5) {
                const double lon = s.L0 + dl;
                const PJ_COORD ref = exact.Forward(lon * kDeg, lat * kDeg);
                const PlanePoint ours = s.Forward(lat, lon);
                EXPECT_LT(std::hypot(ours[0] - ref.xy.y, ours[1] - ref.xy.x), kTolerance)
                    << s.ellipsoid.toStdString() << " forward " << lat << " " << lon;

                const PlanePoint back = s.Inverse(ref.xy.y, ref.xy.x);
                EXPECT_LT(s.Metres(lat * kDeg, back[0] - lat * kDeg, back[1] - lon * kDeg), kTolerance)
                    << s.ellipsoid.toStdString() << " inverse " << lat << " " << lon;
            }
        }
    }
}

// Further out the truncated series drift from the exact projection (PROJ): the program keeps its own
// numbers, about 2 cm forward and 4 cm inverse at 10°, and computes them without any zone-width check.
TEST(Projection, PartsSeriesNotExactTmBeyondFourDegrees_DriftsCentimetresAtTenDegrees) {
    const Projected& s = SetupFor(0);
    const ProjOracle exact(s.ProjString());
    double worstForward = 0, worstInverse = 0;
    for (double lat = 0; lat <= 80; lat += 2.5) {
        const double lon = s.L0 + 10;
        const PJ_COORD ref = exact.Forward(lon * kDeg, lat * kDeg);
        const PlanePoint ours = s.Forward(lat, lon);
        worstForward = std::max(worstForward, std::hypot(ours[0] - ref.xy.y, ours[1] - ref.xy.x));
        const PlanePoint back = s.Inverse(ref.xy.y, ref.xy.x);
        worstInverse =
            std::max(worstInverse, s.Metres(lat * kDeg, back[0] - lat * kDeg, back[1] - lon * kDeg));
    }
    EXPECT_GT(worstForward, 0.01);
    EXPECT_LT(worstForward, 0.025);
    EXPECT_GT(worstInverse, 0.02);
    EXPECT_LT(worstInverse, 0.05);
}

// --- Edge cases of the series ----------------------------------------------------------------------------

// Forward then inverse gives the point back to 1e-11 degrees, on each ellipsoid with its own projection;
// 52.5° N 13.4° E lies west of the central meridian 15 (UTM) and east of 12 (Gauss-Krüger).
TEST(Projection, RoundTripTo1e11Degrees) {
    struct Case {
        const char* ellipsoid;
        std::int32_t L0;
        double lat, lon;
        bool westOfMeridian;
    };
    constexpr Case kCases[] = {
        {"GRS1980", 15, 52.5, 13.4, true}, {"WGS1984", 15, 52.5, 13.4, true},
        {"Bessel", 12, 52.5, 13.4, false}, {"Krassowski", 12, 52.5, 13.4, false},
        {"GRS1980", 9, 47.3, 7.0, true},   {"Bessel", 6, 54.9, 7.4, false},
    };
    constexpr double kTolerance = 1e-11;  // degrees
    for (const Case& c : kCases) {
        const Projected s(QString::fromLatin1(c.ellipsoid), c.L0);
        const PlanePoint p = s.Forward(c.lat, c.lon);
        EXPECT_EQ(p[1] < s.FE, c.westOfMeridian) << c.ellipsoid;
        const PlanePoint back = s.Inverse(p[0], p[1]);
        EXPECT_NEAR(back[0] / kPi * 180, c.lat, kTolerance) << c.ellipsoid;
        EXPECT_NEAR(back[1] / kPi * 180, c.lon, kTolerance) << c.ellipsoid;
    }
}

// On the central meridian the easting is the false easting and the northing m0 times the meridian arc; the
// equator on the meridian is x = 0.
TEST(Projection, CentralMeridianGivesFalseEastingAndScaledArc) {
    const Projected& s = SetupFor(0);
    for (double lat : {0.0, 30.0, 52.5, 89.0}) {
        const double B = lat * kPi / 180;
        const PlanePoint p =
            GeographischInVerebnet(B, s.L0 * kPi / 180, s.record.A, s.record.E, s.K, s.record.M, s.FE, s.L0);
        const double G = s.K[0] * B - s.K[1] * std::sin(2 * B) + s.K[2] * std::sin(4 * B) -
                         s.K[3] * std::sin(6 * B) + s.K[4] * std::sin(8 * B) - s.K[5] * std::sin(10 * B);
        EXPECT_NEAR(p[1], s.FE, 1e-9) << lat;
        EXPECT_NEAR(p[0], s.record.M * G, 1e-9) << lat;
    }
    EXPECT_NEAR(s.Forward(0, s.L0)[0], 0, 1e-9);
}

// Gauss-Krüger on Bessel, strip 4: eastings the same distance east and west of 4500000 give the same
// latitude and longitudes symmetric about 12°; the western one lies below 12° (no zone-width check).
TEST(Projection, InverseSymmetricAboutTheCentralMeridian) {
    const Projected s(QStringLiteral("Bessel"), 12);
    ASSERT_EQ(s.FE, 4500000);
    for (double offset : {1000.0, 95000.0, 400000.0}) {
        const PlanePoint east = s.Inverse(5820000, 4500000 + offset);
        const PlanePoint west = s.Inverse(5820000, 4500000 - offset);
        EXPECT_DOUBLE_EQ(east[0], west[0]) << offset;
        EXPECT_NEAR(east[1] / kPi * 180 - 12, 12 - west[1] / kPi * 180, 1e-12) << offset;
        EXPECT_LT(west[1] / kPi * 180, 12) << offset;
    }
}

// The inverse takes the footpoint latitude as its absolute value: a negative northing comes back as the
// northern latitude of the same size, so southern points do not survive a round trip (exact TM would give
// the southern latitude).
TEST(Projection, PartsInverseNotExactTm_NegativeNorthingGivesNorthernLatitude) {
    const Projected& s = SetupFor(0);
    const PlanePoint south = s.Forward(-33.9, s.L0 + 1.5);
    EXPECT_LT(south[0], 0);
    const PlanePoint back = s.Inverse(south[0], south[1]);
    EXPECT_NEAR(back[0] / kPi * 180, 33.9, 1e-9);
    EXPECT_NEAR(back[1] / kPi * 180, s.L0 + 1.5, 1e-9);
    const PlanePoint mirrored = s.Inverse(-south[0], south[1]);
    EXPECT_DOUBLE_EQ(back[0], mirrored[0]);
    EXPECT_DOUBLE_EQ(back[1], mirrored[1]);
}

// The inverse ignores e and the ellipsoid name: it works from a and b alone.
TEST(Projection, InverseIgnoresEccentricityAndName) {
    const Projected& s = SetupFor(3);
    const PlanePoint p = s.Inverse(5820000, 3600000);
    const PlanePoint q = VerebnetInGeographisch(5820000, 3600000, s.record.A, 0.5, s.record.M, s.FE, s.L0,
                                                u"irgendwas", s.record.B);
    EXPECT_EQ(p, q);
}

}  // namespace
}  // namespace vermalto
