/*
 * Checks the fixed coordinate-system table against literal expectations: each of its four rows
 * cell by cell as text, the tab-joined row text, and the column keys with their widths in twips.
 * It also checks the start-ellipsoid list. DeriveEllipsoidConstants must compute the semi-minor
 * axis and the eccentricity from A and F, and must replace a zero scale by 1. SystemInEllipsoid
 * and MeridianInZonenIndex must answer only exact, case-sensitive texts and give empty text for
 * anything else.
 */
#include "geodesy/systems.h"

#include "base/numtext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vermalto {
namespace {

// Expected cells: F is 1 / inverse flattening rounded to 15 decimals (WGS1984 takes its F as it is), B is
// (1 − F) × A; both as 15-digit text.
TEST(CoordinateSystemTable, FourRowsWithTheirCells) {
    // Every cell is compared as text, so the expectations hold the exact digits the table stores.
    // Worked: for GK42/83, F = 1 / 298.3 = 0.003352329869259, and B = 6378245 × (1 − F) ≈
    // 6356863.01877.
    struct Row {
        const char* system;
        const char* ellipsoid;
        const char* a;
        const char* b;
        const char* sF;
        const char* f;
        const char* m;
        const char* remark;
    };
    constexpr Row kRows[] = {
        {"ETRS89", "GRS1980", "6378137", "6356752.31414034", "1 / 298.25722210088", "0.003352810681184",
         "0.9996", ""},
        {"GK42/83", "Krassowski", "6378245", "6356863.01877305", "1 / 298.3", "0.003352329869259", "1", ""},
        {"RD40/83", "Bessel", "6377397.15507605", "6356078.96289779", "1 / 299.152812853405",
         "0.003342773181578", "1", "RD40/83 = PD83"},
        {"WGS1984", "WGS1984", "6378137", "6356752.31424523", "0.00335281066474", "0.00335281066474",
         "0.9996", ""},
    };
    // The loop reads the first four entries by index, so the table must hold at least four, in the
    // order ETRS89, GK42/83, RD40/83, WGS1984.
    const auto& table = CoordinateSystemTable();
    for (int i = 0; i < 4; ++i) {
        const Row& r = kRows[i];
        const KoordSystem& row = table[i];
        EXPECT_EQ(row.Systemname, QString::fromLatin1(r.system));
        EXPECT_EQ(row.Ellipsoidname, QString::fromLatin1(r.ellipsoid));
        EXPECT_EQ(row.A, QString::fromLatin1(r.a));
        EXPECT_EQ(row.B, QString::fromLatin1(r.b));
        EXPECT_EQ(row.sF, QString::fromLatin1(r.sF));
        EXPECT_EQ(row.F, QString::fromLatin1(r.f));
        EXPECT_EQ(row.M, QString::fromLatin1(r.m));
        EXPECT_EQ(row.Bemerkung, QString::fromLatin1(r.remark));
    }
}

// WGS1984's flattening is not GRS1980's: the semi-minor axes differ in the fourth decimal of the metre.
TEST(CoordinateSystemTable, Wgs1984AndGrs1980DifferInTheFourthDecimalOfB) {
    // CDbl turns the stored text back into a number. Worked: 6356752.31424523 − 6356752.31414034 =
    // 0.00010489, which lies between the two bounds.
    const double etrs = CDbl(CoordinateSystemTable()[0].B);
    const double wgs = CDbl(CoordinateSystemTable()[3].B);
    EXPECT_GT(wgs - etrs, 0.0001);
    EXPECT_LT(wgs - etrs, 0.0002);
}

TEST(CoordinateSystemTable, RowTextsAndColumns) {
    // GK42/83 has an empty remark, and its text ends after M with no trailing tab, giving seven
    // fields. RD40/83 has a remark, so its text has eight.
    EXPECT_EQ(
        CoordinateSystemRowText(CoordinateSystemTable()[1]),
        QStringLiteral("GK42/83\tKrassowski\t6378245\t6356863.01877305\t1 / 298.3\t0.003352329869259\t1"));
    EXPECT_EQ(CoordinateSystemRowText(CoordinateSystemTable()[2]).split(u'\t').size(), 8);
    EXPECT_TRUE(CoordinateSystemRowText(CoordinateSystemTable()[2]).endsWith(u"\t1\tRD40/83 = PD83"));

    QStringList keys;
    for (const CoordinateSystemColumn& c : CoordinateSystemColumns()) {
        keys << c.key;
        // Every column is 1200 twips wide except the remark column, which is 1500.
        EXPECT_EQ(c.widthTwips, c.key == u"Bemerkung" ? 1500 : 1200);
    }
    EXPECT_EQ(keys, (QStringList{"Systemname", "Ellipsoidname", "A", "B", "sF", "F", "M", "Bemerkung"}));
    // The start-ellipsoid list follows the table's row order, one entry per row.
    EXPECT_EQ(StartEllipsoidNames(), (QStringList{"GRS1980", "Krassowski", "Bessel", "WGS1984"}));
}

TEST(DeriveEllipsoidConstants, SemiMinorAxisEccentricityAndScaleRule) {
    EllipsoidDaten r;
    r.A = 6378137;
    r.F = 0.003352810681184;
    r.M = 0;
    // The expected eccentricity equals sqrt(2F − F²) for this F: 2F − F² ≈ 0.0066944, whose root
    // is ≈ 0.0818192.
    DeriveEllipsoidConstants(r);
    // Exact equality holds only if B is computed as A × (1 − F) from the same operands. Worked:
    // 6378137 × (1 − 0.003352810681184) ≈ 6356752.314.
    EXPECT_EQ(r.B, 6378137 * (1 - 0.003352810681184));
    EXPECT_NEAR(r.E, 0.0818191910428, 1e-12);  // GRS80's first eccentricity
    // A scale of zero is replaced by 1; a nonzero scale such as 0.9996 is kept as given.
    EXPECT_EQ(r.M, 1);
    r.M = 0.9996;
    DeriveEllipsoidConstants(r);
    EXPECT_EQ(r.M, 0.9996);
}

TEST(SystemInEllipsoid, KnownSystemsOnly) {
    struct Case {
        const char* system;
        const char* ellipsoid;
    };
    constexpr Case kCases[] = {
        {"ETRS89", "GRS1980"},
        {"WGS1984", "WGS1984"},
        {"GK42/83", "Krassowski"},
        {"RD83", "Bessel"},
        {"RD40/83", ""},
        {"etrs89", ""},
        {"", ""},
        {"GRS1980", ""},
    };
    // Matching is exact. RD83 maps to Bessel. Lowercase etrs89, an empty text, an ellipsoid name
    // such as GRS1980, and RD40/83 all give empty text.
    for (const Case& c : kCases)
        EXPECT_EQ(SystemInEllipsoid(QString::fromLatin1(c.system)), QString::fromLatin1(c.ellipsoid))
            << c.system;
}

TEST(MeridianInZonenIndex, UtmDigitsForExactMeridianTexts) {
    struct Case {
        const char* meridian;
        const char* ellipsoid;
        const char* digit;
    };
    constexpr Case kCases[] = {
        {"3", "GRS1980", "1"}, {"9", "WGS1984", "2"}, {"15", "GRS1980", "3"}, {"21", "WGS1984", "4"},
        {"9", "Bessel", ""},   {"09", "GRS1980", ""}, {"12", "GRS1980", ""},  {"9", "Krassowski", ""},
        {"9", "RD83", ""},     {"", "GRS1980", ""},
    };
    // Only the four meridians 3, 9, 15 and 21, written exactly and paired with GRS1980 or WGS1984,
    // give a digit from 1 to 4. A leading zero, meridian 12, another ellipsoid or an empty
    // meridian give empty text.
    for (const Case& c : kCases)
        EXPECT_EQ(MeridianInZonenIndex(QString::fromLatin1(c.meridian), QString::fromLatin1(c.ellipsoid)),
                  QString::fromLatin1(c.digit))
            << c.meridian << " " << c.ellipsoid;
}

}  // namespace
}  // namespace vermalto
