/*
 * Checks the zone helpers case by case: the zone chosen from a geographic longitude, and the zone
 * read from a projected easting together with its error message. It also covers the false easting
 * for a zone, the UTM zone digit for a central meridian, and the two zone lists offered to the
 * user. The cases treat GRS1980 as using 6° UTM meridians, and WGS1984 the same way except when
 * reading an easting. Bessel and Krassowski use 3° Gauss-Krüger meridians. Any other ellipsoid
 * name, compared case-sensitively, gives 0.
 */
#include "geodesy/zones.h"

#include "base/errors.h"
#include "base/services.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

TEST(ErmittleZoneGeographisch, ZoneEastOfEachBoundary) {
    struct Case {
        const char* longitude;
        const char* ellipsoid;
        std::int32_t zone;
    };
    // Zones are named by their central meridian. A UTM zone runs from meridian − 3 to meridian + 3
    // with its lower edge included, so 13.4 gives 15, 6.0 gives 9 and 5.999999 still gives 3. A
    // Gauss-Krüger zone spans ±1.5, so Bessel 13.4 gives 12 and 13.5 gives 15. An empty longitude
    // counts as 0 and gives 3 for GRS1980. A negative longitude gives 0, and 30 gives 21 in both
    // systems.
    constexpr Case kCases[] = {
        {"13.4", "GRS1980", 15},   {"13.4", "Bessel", 12},     {"13.5", "Bessel", 15},
        {"-0.1", "GRS1980", 0},    {"", "GRS1980", 3},         {"1.4", "Krassowski", 0},
        {"6.0", "GRS1980", 9},     {"5.999999", "WGS1984", 3}, {"4.5", "Bessel", 6},
        {"30", "GRS1980", 21},     {"30", "Krassowski", 21},   {"18", "WGS1984", 21},
        {"19.5", "Bessel", 21},    {"16.5", "Bessel", 18},     {"7.5", "Krassowski", 9},
        {"10.5abc", "Bessel", 12},  // the leading number counts
        {"13.4", "RD83", 0},       {"13.4", "grs1980", 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(
            ErmittleZoneGeographisch(QString::fromLatin1(c.longitude), QString::fromLatin1(c.ellipsoid)),
            c.zone)
            << c.longitude << " " << c.ellipsoid;
}

TEST(ErmittleZoneVerebnet, ZoneFromTheFirstDigitWithMessageForInvalidOnes) {
    struct Case {
        double easting;
        const char* ellipsoid;
        std::int32_t zone;
        bool message;
    };
    // The first digit of the easting picks the zone. For UTM the zone is digit × 6 − 3 (2 → 9, 4 →
    // 21); for Gauss-Krüger it is digit × 3 (4 → 12, 7 → 21). A digit outside 1 to 4 for UTM, a
    // digit above 7 for Gauss-Krüger, or a leading minus sign gives 0 and one critical message.
    // WGS1984 and RD83 give 0 with no message.
    constexpr Case kCases[] = {
        {2512345.678, "GRS1980", 9, false},  // zone 32 with its zone digit
        {1600000, "GRS1980", 3, false},
        {4400000, "GRS1980", 21, false},
        {4512345.5, "Bessel", 12, false},
        {7400000, "Krassowski", 21, false},
        {1500000, "Krassowski", 3, false},
        {512345.678, "GRS1980", 0, true},  // six digits without the zone digit
        {612345.678, "GRS1980", 0, true},
        {32512345.678, "GRS1980", 15, false},  // full zone number in front: first digit 3
        {5512345, "GRS1980", 0, true},
        {8500000, "Bessel", 0, true},
        {-4512345, "Bessel", 0, true},  // "-" first
        {2512345, "WGS1984", 0, false},
        {2512345, "RD83", 0, false},
    };
    for (const Case& c : kCases) {
        // Each case gets its own recorder and scope, so the message count reflects that case
        // alone.
        ScriptedServices services;
        ServicesScope scope(services);
        EXPECT_EQ(ErmittleZoneVerebnet(c.easting, QString::fromLatin1(c.ellipsoid)), c.zone)
            << c.easting << " " << c.ellipsoid;
        if (c.message) {
            ASSERT_EQ(services.messages.size(), 1u) << c.easting;
            EXPECT_EQ(services.messages[0].prompt,
                      QStringLiteral("Zone bzw. Koordinatensystem ungültig! Abbruch!"));
            EXPECT_EQ(services.messages[0].Icon(), vbCritical);
            EXPECT_EQ(services.messages[0].title, QStringLiteral("Vermalto ErmittleZoneVerebnet"));
        } else {
            EXPECT_TRUE(services.messages.empty()) << c.easting;
        }
    }
}

TEST(ErmittleEllipsKO, FalseEastingPerZone) {
    struct Case {
        std::int32_t zone;
        const char* ellipsoid;
        double falseEasting;
    };
    // For Gauss-Krüger the false easting is (zone ÷ 3) million plus 500000: 9 → 3500000, 21 →
    // 7500000. Any UTM zone, zone 0 included, gets 500000. A Gauss-Krüger zone that is not a known
    // meridian (10, 0, 24) gives 0, and so does an unknown ellipsoid.
    constexpr Case kCases[] = {
        {9, "Bessel", 3500000}, {3, "Krassowski", 1500000}, {21, "Bessel", 7500000},
        {9, "WGS1984", 500000}, {0, "GRS1980", 500000},     {10, "Krassowski", 0},
        {0, "Bessel", 0},       {24, "Bessel", 0},          {9, "RD83", 0},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(ErmittleEllipsKO(c.zone, QString::fromLatin1(c.ellipsoid)), c.falseEasting)
            << c.zone << " " << c.ellipsoid;
}

TEST(ZoneNrAusMittelmeridian, UtmZoneDigitWithHalvesToEven) {
    struct Case {
        std::int16_t zone, digit;
    };
    // The digit is (meridian + 3) ÷ 6 with halves rounded to even: 6 → 1.5 → 2, 12 → 2.5 → 2, 18 →
    // 3.5 → 4, 0 → 0.5 → 0.
    constexpr Case kCases[] = {{3, 1}, {9, 2}, {15, 3}, {21, 4}, {6, 2}, {12, 2}, {18, 4}, {0, 0}};
    for (const Case& c : kCases)
        EXPECT_EQ(ZoneNrAusMittelmeridian(c.zone), c.digit) << c.zone;
}

TEST(ZoneLists, NotationOfMeridianAndSecondNumber) {
    // Each entry pairs the two-digit meridian with a second number. For UTM that number is the
    // zone number (9 → 32). For Gauss-Krüger it is the meridian ÷ 3 followed by 5 (9 → 35). The
    // first entry is the automatic choice.
    EXPECT_EQ(UtmZoneList(), (QStringList{"automatisch", "03/31", "09/32", "15/33", "21/34"}));
    EXPECT_EQ(GaussKruegerZoneList(),
              (QStringList{"automatisch", "03/15", "06/25", "09/35", "12/45", "15/55", "18/65", "21/75"}));
}

}  // namespace
}  // namespace vermalto
