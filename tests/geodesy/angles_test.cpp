#include "geodesy/angles.h"

#include "base/errors.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace vermalto {
namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

namespace {

TEST(Angles, PiIsTheProgramsLiteral) {
    EXPECT_EQ(kPi, 3.14159265358979);
    EXPECT_EQ(kArcSecond, 3.14159265358979 / 180 / 3600);
}

// --- Writing angle texts ---------------------------------------------------------------------------------

TEST(DezGradInGrad, WritesDegreesMinutesSeconds) {
    struct Case {
        double degrees;
        const char* text;
    };
    const Case kCases[] = {
        {52.5, "52°30'00.00000\""},
        {13.4, "13°24'00.00000\""},
        {-0.5, "-1°30'00.00000\""},  // whole degrees are the floor: -1° + 30'
        {0, "0°00'00.00000\""},
        {7.0 + 5.0 / 60 + 3.25 / 3600, "7°05'03.25000\""},
        {-13.4, "-14°35'60.00000\""},  // 0.6 × 60 falls just short of 36 in binary

        {52 + 59.0 / 60 + 59.999996 / 3600, "52°59'60.00000\""},  // no carry after rounding
        {52 + 59.0 / 60 + 59.999994 / 3600, "52°59'59.99999\""},
        {181.25, "181°15'00.00000\""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(DezGradInGrad(c.degrees), U(c.text)) << c.degrees;
}

TEST(RadInGrad, ConvertsWithTheLiteralPi) {
    EXPECT_EQ(RadInGrad(52.5 * kPi / 180), U("52°30'00.00000\""));
    EXPECT_EQ(RadInGrad(-0.5 * kPi / 180), U("-1°30'00.00000\""));
}

// The UTF-8 form is the same text, on the integer path and beyond it, and replaces what its buffer held.
TEST(RadInGrad, Utf8FormWritesTheSameText) {
    std::string text = "a longer text that was there before the angle";
    for (double degrees :
         {52.5, -0.5, 0.0, -13.4, 52 + 59.0 / 60 + 59.999996 / 3600, 359.99999, -179.5, 2e15, -3e20}) {
        const double rad = degrees * kPi / 180;
        RadInGradUtf8(rad, text);
        EXPECT_EQ(QString::fromStdString(text), RadInGrad(rad)) << degrees;
    }
}

TEST(AngleTexts, NonFiniteAnglesAreAnOverflow) {
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(DezGradInGrad(v), Error);
        EXPECT_THROW(RadInGrad(-v), Error);
        std::string text;
        EXPECT_THROW(RadInGradUtf8(v, text), Error);
    }
}

// --- Reading angle texts ---------------------------------------------------------------------------------

TEST(GradInRad, ReadsAngleTextsAndBlankSeparatedNumbers) {
    struct Case {
        const char* text;
        double degrees, minutes, seconds;
    };
    const Case kCases[] = {
        {"52°30'00.00000\"", 52, 30, 0},
        {"52°30'00.00000", 52, 30, 0},     // without seconds sign
        {"52 30", 52, 30, 0},              // blank separated
        {"-1°30'00.00000\"", -1, 30, 0},   // -0.5°
        {"52°30'15.5''", 52, 30, 15.5},    // two apostrophes read like a double quote
        {"52° 30'", 52, 0, 30},            // blank after the sign: empty minutes, 30 counts as seconds
        {"52°59'60.00000\"", 52, 59, 60},  // written without carry, read back right
        {"13°24'07.123456789\"", 13, 24, 7.123456789},
        {"", 0, 0, 0},
        {"abc", 0, 0, 0},
        {"12.5", 12.5, 0, 0},
    };
    for (const Case& c : kCases) {
        const double expected = (c.degrees + c.minutes / 60 + c.seconds / 3600) * kPi / 180;
        EXPECT_EQ(GradInRad(U(c.text)), expected) << c.text;
    }
}

TEST(GradInRad, RoundTripWithRadInGrad) {
    for (double degrees : {52.5, 13.4, -0.5, 7.123456, -71.987654, 179.999}) {
        const double rad = degrees * kPi / 180;
        EXPECT_NEAR(GradInRad(RadInGrad(rad)), rad, 5e-6 / 3600 * kPi / 180) << degrees;
    }
}

// --- Degrees and decimal minutes -------------------------------------------------------------------------

TEST(DezMinInGrad, RewritesDdmmMmmm) {
    struct Case {
        const char* text;
        const char* angle;
    };
    const Case kCases[] = {
        {"5231.5", "52°31'30.00000\""},
        {"5231", "52°31'00.00000\""},
        {"5231,25", "52°31'15.00000\""},  // the separator is not checked
        {"0705.123456", "7°05'07.40736\""},
        {"1300.99999995", "13°00'60.00000\""},  // the mask rounds, no carry
        {"", "0°00'00.00000\""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(DezMinInGrad(U(c.text)), U(c.angle)) << c.text;
}

// --- Seconds of arc --------------------------------------------------------------------------------------

TEST(FormatSeconds, ThreeForms) {
    struct Case {
        double seconds;
        const char* form;
        const char* text;
    };
    const double s = 52 * 3600 + 31 * 60 + 12.5;
    const Case kCases[] = {
        {s, "", "52°31'12.50000"},
        {s, "irgendwas", "52°31'12.50000"},
        {s, "hh:nn:ss", "52°31'12"},
        {s + 0.06, "h:nn:ss.s", "52°31'12.6"},
        {5 * 3600 + 7 * 60 + 59.99, "hh:nn:ss", "05°07'59"},  // whole seconds cut off
        {-(3600 + 60 + 40), "", "-1°-01'-40.00000"},          // each part cut towards zero
        {0, "", "0°00'00.00000"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(FormatSeconds(c.seconds, U(c.form)), U(c.text)) << c.seconds << " " << c.form;
}

TEST(FormatSeconds, DegreesBeyondAWholeNumberAreAnOverflow) {
    EXPECT_THROW(FormatSeconds(1e20, u""), Error);
    EXPECT_THROW(FormatSeconds(std::numeric_limits<double>::quiet_NaN(), u""), Error);
}

}  // namespace
}  // namespace vermalto
