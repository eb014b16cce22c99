// The geodetic numbers the import stores, against PROJ's cct: positions from projected and geocentric
// input, projected and geocentric coordinates from geographic input. Tolerance 1 mm, and 1e-8° (about
// 1 mm) for angles; the program's projection series stay well inside it within 4° of the central meridian.

#include "tests/pointfiles/importrun_fixture.h"

#include <cmath>

namespace vermalto {
namespace {

using namespace testing::importrun;

// Tolerances for EXPECT_NEAR: kMetre applies to stored metre values, and kDegree applies to angles
// after Degrees has turned them into degrees.
constexpr double kMetre = 0.001;
constexpr double kDegree = 1e-8;

// Maps a start-system option to the PROJ ellipsoid that cct needs. kEtrs89, kWgs1984 and any other
// index all take the default GRS80.
QString Ellps(int system) {
    switch (system) {
        case kKrassowski:
            return QStringLiteral("+ellps=krass");
        case kBessel:
            return QStringLiteral("+ellps=bessel");
        default:
            return QStringLiteral("+ellps=GRS80");
    }
}

double Number(const StoredRecord& record, const char* field) {
    return record.value(field).toDouble();
}

// Geocentric X, Y, Z of every record against cct from its stored position and height.
void ExpectGeocentricMatches(const std::vector<StoredRecord>& records, int system) {
    // cct's +proj=cart takes longitude, latitude (both in degrees) and ellipsoidal height in that
    // order, so radLg comes before radBg. The 'g', 17 format keeps the full double, so formatting
    // adds no rounding that matters against kMetre.
    QStringList input;
    for (const StoredRecord& r : records)
        input << QStringLiteral("%1 %2 %3")
                     .arg(Degrees(r.value("radLg")), 0, 'g', 17)
                     .arg(Degrees(r.value("radBg")), 0, 'g', 17)
                     .arg(Number(r, "sHg"), 0, 'g', 17);
    // The results line up with records by index. Cct already flags a count mismatch, and the loop
    // then covers only the lines that came back.
    const auto xyz = Cct({QStringLiteral("+proj=cart"), Ellps(system)}, input);
    for (size_t i = 0; i < xyz.size(); ++i) {
        EXPECT_NEAR(Number(records[i], "sXz"), xyz[i][0], kMetre) << i;
        EXPECT_NEAR(Number(records[i], "sYz"), xyz[i][1], kMetre) << i;
        EXPECT_NEAR(Number(records[i], "sZz"), xyz[i][2], kMetre) << i;
    }
}

// Each case imports its file under one start system, then inverts the stored easting and northing
// with cct -I and compares the stored position in its three forms: radians, decimal degrees and
// seconds.
TEST_F(ImportRun, ProjectedInputMatchesProj) {
    const struct {
        int system;
        QByteArray file;
        QStringList projection;
        // For ETRS89 the stored easting keeps the zone digit of the input: 32500123.456 is stored
        // as 2500123.4560, and 2500123.456 − 2e6 = 500123.456 is the UTM easting PROJ expects. The
        // Gauss-Krüger cases carry their prefix in +x_0=4500000 instead, so their offset is 0.
        double digitOffset;  // the zone digit in front of the stored eastings
    } kCases[] = {
        {kEtrs89,
         "1 0 32500123.456 5600123.789 80\r\n2 0 32300000 5900000 10\r\n3 0 32720000 5300000 500\r\n",
         {"+proj=utm", "+zone=32", "+ellps=GRS80"},
         2e6},
        {kBessel,
         "1 0 4500123.4 5600123.7 80\r\n2 0 4340000 5900000 10\r\n3 0 4650000 5300000 500\r\n",
         {"+proj=tmerc", "+lon_0=12", "+k=1", "+x_0=4500000", "+ellps=bessel"},
         0},
        {kKrassowski,
         "1 0 4500123.4 5600123.7 80\r\n2 0 4600000 6000000 10\r\n",
         {"+proj=tmerc", "+lon_0=12", "+k=1", "+x_0=4500000", "+ellps=krass"},
         0},
    };
    // Every case imports into the same fixture database and reads the records back through
    // Records() right after its own import.
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.projection.join(u' ').toStdString());
        StartSystem(k.system);
        Import(kFormatGeografAll, k.file);
        const std::vector<StoredRecord> records = Records();
        // Each line ends in "\r\n", so counting '\n' gives the number of points the file holds.
        ASSERT_EQ(records.size(), static_cast<size_t>(k.file.count('\n')));
        // sYe is the easting and sXe the northing; cct's projections read easting first. The 'f',
        // 4 format matches the four decimals the import stores.
        QStringList input;
        for (const StoredRecord& r : records)
            input << QStringLiteral("%1 %2 0 0")
                         .arg(Number(r, "sYe") - k.digitOffset, 0, 'f', 4)
                         .arg(Number(r, "sXe"), 0, 'f', 4);
        // With -I, cct returns longitude then latitude in degrees, which are geo[i][0] and
        // geo[i][1].
        const auto geo = Cct(QStringList{QStringLiteral("-I")} + k.projection, input);
        for (size_t i = 0; i < geo.size(); ++i) {
            EXPECT_NEAR(Degrees(records[i].value("radLg")), geo[i][0], kDegree) << i;
            EXPECT_NEAR(Degrees(records[i].value("radBg")), geo[i][1], kDegree) << i;
            EXPECT_NEAR(Number(records[i], "BgDez"), geo[i][1], kDegree) << i;
            // LgDezSek holds seconds of arc, so dividing by 3600 gives degrees; for example
            // 50168.556 / 3600 = 13.93571.
            EXPECT_NEAR(Number(records[i], "LgDezSek") / 3600, geo[i][0], kDegree) << i;
        }
        // The geocentric fields come from the same stored position, so both directions of the
        // import are checked against one reference.
        ExpectGeocentricMatches(records, k.system);
    }
}

// This is the reverse direction: decimal-degree input in notation 1 is projected forward by cct
// and compared with the stored easting and northing. The ETRS89 points lie in UTM zone 33, whose
// stored prefix digit 3 gives the 3e6 offset.
TEST_F(ImportRun, GeographicInputMatchesProj) {
    const struct {
        int system;
        QByteArray file;
        QStringList projection;
        double digitOffset;
    } kCases[] = {
        {kEtrs89,
         "1 0 51.86451 13.93571 80\r\n2 0 54.5 14.9 10\r\n3 0 47.6 12.2 900\r\n",
         {"+proj=utm", "+zone=33", "+ellps=GRS80"},
         3e6},
        {kBessel,
         "1 0 51.86451 13.93571 80\r\n2 0 54.5 14.9 10\r\n",
         {"+proj=tmerc", "+lon_0=15", "+k=1", "+x_0=5500000", "+ellps=bessel"},
         0},
    };
    // The kind and notation are the same for both cases and are set once; only the start system
    // changes per case.
    Kind(kGeographic, 1);
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.projection.join(u' ').toStdString());
        StartSystem(k.system);
        Import(kFormatGeografAll, k.file);
        const std::vector<StoredRecord> records = Records();
        ASSERT_EQ(records.size(), static_cast<size_t>(k.file.count('\n')));
        QStringList input;
        for (const StoredRecord& r : records)
            input << QStringLiteral("%1 %2 0 0").arg(r.value("LgDez"), r.value("BgDez"));
        const auto plane = Cct(k.projection, input);
        for (size_t i = 0; i < plane.size(); ++i) {
            EXPECT_NEAR(Number(records[i], "sYe") - k.digitOffset, plane[i][0], kMetre) << i;
            EXPECT_NEAR(Number(records[i], "sXe"), plane[i][1], kMetre) << i;
        }
        ExpectGeocentricMatches(records, k.system);
    }
}

// The start system stays ETRS89 from SetUp, so the inverse cartesian step uses GRS80.
TEST_F(ImportRun, GeocentricInputMatchesProj) {
    Kind(kGeocentric);
    const QByteArray file = "1 0 3800000.000 900000.000 5050000.000\r\n2 0 3900000.123 600000.5 4990000\r\n";
    Import(kFormatGeografAll, file);
    const std::vector<StoredRecord> records = Records();
    ASSERT_EQ(records.size(), 2u);
    const auto geo =
        Cct({QStringLiteral("-I"), QStringLiteral("+proj=cart"), QStringLiteral("+ellps=GRS80")},
            {QStringLiteral("3800000 900000 5050000"), QStringLiteral("3900000.123 600000.5 4990000")});
    for (size_t i = 0; i < geo.size(); ++i) {
        EXPECT_NEAR(Degrees(records[i].value("radLg")), geo[i][0], kDegree) << i;
        EXPECT_NEAR(Degrees(records[i].value("radBg")), geo[i][1], kDegree) << i;
        EXPECT_NEAR(Number(records[i], "sHg"), geo[i][2], kMetre) << i;
        // LgDez is stored in decimal degrees here, so it is compared with cct's longitude
        // directly.
        EXPECT_NEAR(Number(records[i], "LgDez"), geo[i][0], kDegree) << i;
    }
    // The projected coordinates of the computed positions, in each point's own zone.
    const struct {
        // Each record is projected in the zone its longitude falls in. atan(900000/3800000) ≈
        // 13.3° lies in zone 33, which spans 12° to 18°. atan(600000.5/3900000.123) ≈ 8.75° lies
        // in zone 32, which spans 6° to 12°.
        int record;
        QStringList projection;
        double digitOffset;
    } kZones[] = {{0, {"+proj=utm", "+zone=33", "+ellps=GRS80"}, 3e6},
                  {1, {"+proj=utm", "+zone=32", "+ellps=GRS80"}, 2e6}};
    for (const auto& z : kZones) {
        const StoredRecord& r = records[static_cast<size_t>(z.record)];
        // Positions pass at 17 significant digits, so the reference projection starts from exactly
        // the stored angles.
        const auto plane = Cct(z.projection, {QStringLiteral("%1 %2 0 0")
                                                  .arg(Degrees(r.value("radLg")), 0, 'g', 17)
                                                  .arg(Degrees(r.value("radBg")), 0, 'g', 17)});
        ASSERT_EQ(plane.size(), 1u);
        EXPECT_NEAR(Number(r, "sYe") - z.digitOffset, plane[0][0], kMetre);
        EXPECT_NEAR(Number(r, "sXe"), plane[0][1], kMetre);
    }
}

}  // namespace
}  // namespace vermalto
