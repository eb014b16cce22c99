#include "base/numtext.h"
#include "base/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vermalto {
namespace {

struct TextCase {
    double value;
    const char* text;
};

TEST(NumText, FifteenSignificantDigitsPlainAndTrimmed) {
    constexpr TextCase kCases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},  // 0.30000000000000004 has 17 digits
        {1.0 / 3.0, "0.333333333333333"},
        {5654321.123456789, "5654321.12345679"},
        {32500000.0, "32500000"},
        {1e15, "1000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {0.00001, "0.00001"},
        {-1.5e-7, "-0.00000015"},
        {0.9999999999999999, "1"},
        {3.14159265358979, "3.14159265358979"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(NumText(c.value), QString::fromLatin1(c.text)) << c.value;
}

struct MaskCase {
    double value;
    int decimals;
    const char* text;
};

TEST(FormatFixed, RoundsHalvesAwayFromZeroOnTheDecimalValue) {
    constexpr MaskCase kCases[] = {
        {0.0, 4, "0.0000"},
        {1.5, 1, "1.5"},
        {2.675, 2, "2.68"},  // binary value is 2.67499999..., its 15-digit value is 2.675
        {-2.675, 2, "-2.68"},
        {0.00005, 4, "0.0001"},
        {-0.00004, 4, "0.0000"},  // no "-0.0000"
        {-0.00005, 4, "-0.0001"},
        {5432109.87654, 4, "5432109.8765"},
        {9.99995, 4, "10.0000"},
        {0.5, 0, "1"},
        {123.456, 6, "123.456000"},
        {1e-9, 3, "0.000"},
        {0.45, 0, "0"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
    EXPECT_EQ(FormatMask(12.34567, u"0.0000"), QStringLiteral("12.3457"));
    EXPECT_EQ(FormatMask(12.34567, u"0.0"), QStringLiteral("12.3"));
}

TEST(Round, HalvesToEvenOnTheDecimalValue) {
    EXPECT_EQ(Round(2.5), 2.0);
    EXPECT_EQ(Round(3.5), 4.0);
    EXPECT_EQ(Round(-2.5), -2.0);
    EXPECT_EQ(Round(2.675, 2), 2.68);
    EXPECT_EQ(Round(2.665, 2), 2.66);
    EXPECT_EQ(Round(0.125, 2), 0.12);
    EXPECT_EQ(Round(1.23456, 3), 1.235);
    EXPECT_EQ(Round(0.0004, 3), 0.0);
    EXPECT_EQ(Round(0.0005, 3), 0.0);
    EXPECT_EQ(Round(0.0015, 3), 0.002);
}

TEST(Val, LeadingNumber) {
    struct Case {
        const char16_t* text;
        double value;
    };
    constexpr Case kCases[] = {
        {u"", 0.0},
        {u"Fehler", 0.0},
        {u"  12.5abc", 12.5},
        {u"\t-3", -3.0},
        {u"09/32", 9.0},
        {u"automatisch", 0},
        {u".5", 0.5},
        {u"-.25", -0.25},
        {u"1e3", 1000.0},
        {u"2E", 2.0},
        {u"1,5", 1.0},
        {u"+7", 7.0},
        {u"38.123 52.1 13.4", 38.123},
        {u"1.5D2", 150.0},
        {u"-", 0.0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Val(c.text), c.value) << QString::fromUtf16(c.text).toStdString();
}

TEST(StrictConversions, FailWithTheirKind) {
    EXPECT_EQ(CDbl(u" 12.25 "), 12.25);
    EXPECT_EQ(CDbl(u"-1e-3"), -0.001);
    for (const char16_t* bad : {u"", u"abc", u"1.5x", u"1,5", u"."}) {
        try {
            CDbl(bad);
            ADD_FAILURE() << "no failure for " << QString::fromUtf16(bad).toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::TypeMismatch);
            EXPECT_EQ(e.number(), 13);
        }
    }
    EXPECT_EQ(CLng(2.5), 2);
    EXPECT_EQ(CLng(3.5), 4);
    EXPECT_EQ(CLng(-2147483648.0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(CInt(u"32767"), 32767);
    for (double bad : {2147483648.0, -2147483649.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        try {
            CLng(bad);
            ADD_FAILURE() << "no failure for " << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Overflow);
        }
    }
    EXPECT_THROW(CInt(32768.0), Error);
    EXPECT_THROW(CDbl(u"1e999"), Error);
    EXPECT_EQ(IntLng(-1.5), -2);
    EXPECT_EQ(FixLng(-1.5), -1);
    EXPECT_THROW(IntLng(1e10), Error);
}

// The edge of the double range. A value whose 15-digit value lies beyond it (DBL_MAX rounds up to
// 1.79769313486232E+308), or that is not finite at all, has no text that reads back: every rule that works on
// the 15-digit value fails as an overflow instead of returning 0 or such a text.
TEST(NumberRules, FifteenDigitValueBeyondTheDoubleRangeIsAnOverflow) {
    constexpr double kMax = std::numeric_limits<double>::max();
    const double kBeyond[] = {kMax,
                              -kMax,
                              1.7976931348623151e308,  // the first double that rounds up to ...232E+308
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    const auto expectOverflow = [](const char* rule, double value, const auto& call) {
        try {
            const auto result = call();
            ADD_FAILURE() << rule << "(" << value << ") gave " << ::testing::PrintToString(result);
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Overflow) << rule << "(" << value << ")";
        }
    };
    for (const double v : kBeyond) {
        expectOverflow("NumText", v, [&] { return NumText(v).toStdString(); });
        expectOverflow("FormatFixed", v, [&] { return FormatFixed(v, 3).toStdString(); });
        expectOverflow("FormatMask", v, [&] { return FormatMask(v, u"0").toStdString(); });
        expectOverflow("Round", v, [&] { return Round(v, 0); });
        expectOverflow("Round", v, [&] { return Round(v, 15); });
    }
}

// Values up to the edge, tiny ones and denormals: the texts read back with CDbl to the double nearest the
// 15-digit value (the C library's %.14e and strtod are the independent reading).
TEST(NumberRules, TextsUpToTheEdgeReadBack) {
    const double kValues[] = {1.797693134862315e308,  // the last double whose 15-digit value fits
                              -1.79769313486231e308,
                              1e308,
                              std::numeric_limits<double>::min(),
                              std::numeric_limits<double>::denorm_min(),
                              -std::numeric_limits<double>::denorm_min(),
                              2.5e-320};
    for (const double v : kValues) {
        char text[64];
        std::snprintf(text, sizeof text, "%.14e", v);
        const double fifteen = std::strtod(text, nullptr);
        EXPECT_EQ(CDbl(NumText(v)), fifteen) << text;
        EXPECT_EQ(Round(v, 0), std::abs(v) >= 0.5 ? fifteen : 0.0) << text;
        const double fixed = CDbl(FormatFixed(v, 6));
        EXPECT_EQ(fixed, std::abs(v) >= 1 ? fifteen : Round(v, 6)) << text;
    }
    EXPECT_EQ(NumText(1.79769313486231e308), QStringLiteral("179769313486231") + QString(294, u'0'));
    EXPECT_EQ(FormatFixed(-std::numeric_limits<double>::denorm_min(), 2), QStringLiteral("0.00"));
}

// A number too small for a double reads as 0, written with an exponent or without one.
TEST(NumberRules, UnderflowReadsAsZero) {
    const QString noExponent = QStringLiteral("0.") + QString(400, u'0') + u'1';
    EXPECT_EQ(CDbl(noExponent), 0.0);
    EXPECT_EQ(CDbl(u'-' + noExponent), 0.0);
    EXPECT_EQ(Val(noExponent + u'x'), 0.0);
    EXPECT_EQ(CDbl(u"1e-400"), 0.0);
    EXPECT_EQ(CDbl(u"0.001e-99999999999999999999"), 0.0);
    EXPECT_EQ(CDbl(u"4.94065645841247e-324"), std::numeric_limits<double>::denorm_min());
    // The same digits the other way round are too large.
    for (const QString& huge : {QStringLiteral("1") + QString(400, u'0'), QStringLiteral("1e400"),
                                QStringLiteral("-0.001e99999999999999999999")}) {
        try {
            CDbl(huge);
            ADD_FAILURE() << huge.left(20).toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), ErrorKind::Overflow) << huge.left(20).toStdString();
        }
    }
}

// Values at the edges of the usual range (15 and 16 integer digits, eight leading decimal zeros) and at exact
// and near halves of the 15th digit and of the masks: the texts stay those of the 15-digit value.
TEST(NumberRules, EdgesOfTheUsualRange) {
    constexpr TextCase kTexts[] = {
        {999999999999999.9, "1000000000000000"},
        {99999999999999.95, "100000000000000"},
        {999999999999999.0, "999999999999999"},
        {100000000000000.5, "100000000000000"},  // a tie at the 15th digit goes to the even digit
        {123456789012344.5, "123456789012344"},
        {1e-8, "0.00000001"},
        {1.23456789012345e-8, "0.0000000123456789012345"},
        {0.000000009999999999999995, "0.00000001"},
        {-5819000.1234, "-5819000.1234"},
        {3389000.25, "3389000.25"},
        {34.0, "34"},
        {0.916297857297023, "0.916297857297023"},
    };
    for (const auto& c : kTexts)
        EXPECT_EQ(NumText(c.value), QString::fromLatin1(c.text)) << c.text;
    constexpr MaskCase kMasks[] = {
        {5819000.12345, 4, "5819000.1235"},  // binary value below the half, 15-digit value on it
        {100000000000000.5, 1, "100000000000000.0"},
        {999999.99995, 4, "1000000.0000"},
        {123456789012345.6, 2, "123456789012346.00"},
        {999000000000000.0, 6, "999000000000000.000000"},
        {-0.000005, 5, "-0.00001"},
        {1.0000005, 6, "1.000001"},
        {0.0000000125, 6, "0.000000"},
    };
    for (const auto& c : kMasks)
        EXPECT_EQ(FormatFixed(c.value, c.decimals), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(Round(0.285, 2), 0.28);
    EXPECT_EQ(Round(100000000000000.5, 0), 100000000000000.0);
    EXPECT_EQ(Round(52.50981234567895, 14), 52.509812345679);
    EXPECT_TRUE(std::signbit(Round(-0.4, 0)));  // a negative value that rounds to zero keeps its sign
    EXPECT_FALSE(std::signbit(Round(-0.0, 0)));
}

}  // namespace
}  // namespace vermalto
