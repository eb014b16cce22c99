// The fast paths of the number texts against the general conversion they replace for the usual values: the
// general conversion is kept here as the reference, and both must give the same texts, the same doubles
// (sign of zero included) and the same failures on some million values around every edge of the fast path.
// The texts written into a buffer must be the same texts, and the number they carry must be the one that
// reading the text gives; the readers of UTF-8 texts must read what the readers of QString read.

#include "base/errors.h"
#include "base/numtext.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vermalto {
namespace {

namespace reference {

// Every double is first rounded to this many significant decimal digits, and all later rounding in
// the reference works on those digits.
constexpr int kSignificant = 15;

// A double as sign, 15 significant digits and the power of ten of the first digit: 1234.5 gives
// digits "123450000000000" and exp10 3. zero marks both zeros.
struct Decimal15 {
    bool negative = false;
    std::array<char, kSignificant> digits{};
    int exp10 = 0;
    bool zero = true;
};

Decimal15 ToDecimal15(double value) {
    Decimal15 d;
    // Both zeros return the default, so the sign of -0.0 is dropped and callers see only zero set.
    if (value == 0.0) return d;
    std::array<char, 48> buf{};
    // Scientific form with 14 digits after the point yields exactly 15 significant digits, rounded
    // as printf's "%.14e" would round them.
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific,
                                   kSignificant - 1);
    const char* p = buf.data();
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    int n = 0;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.') d.digits[n++] = *p;
    }
    // Steps over the 'e'; from_chars does not accept a leading '+', so that is skipped too.
    ++p;
    int exp = 0;
    std::from_chars(*p == '+' ? p + 1 : p, res.ptr, exp);
    d.exp10 = exp;
    d.zero = false;
    return d;
}

Decimal15 CheckedDecimal15(double value) {
    if (!std::isfinite(value)) throw Error::Overflow();
    const Decimal15 d = ToDecimal15(value);
    // Both sides hold 15 digits, so string order equals number order. At exponent 308 any rounded
    // value above that digit string fails as overflow, as do NaN and infinities.
    if (d.exp10 == 308 && std::string_view(d.digits.data(), d.digits.size()) > "179769313486231")
        throw Error::Overflow();
    return d;
}

// FormatFixed rounds halves away from zero and Round rounds them to even.
enum class HalfRule { AwayFromZero, ToEven };

// Returns the digits of the absolute value times 10^decimals, rounded to a whole number. keep is
// how many leading digits stay: 1234.5 with 2 decimals has exp10 3 and keep 6, so the digits are
// "123450", and the next digit '0' leaves them as they are.
std::string ScaledDigits(const Decimal15& d, int decimals, HalfRule rule) {
    if (d.zero) return "0";
    const int keep = d.exp10 + decimals + 1;
    std::string out;
    // keep 0 means the first digit lies just below the last kept place, so that digit alone
    // decides between 0 and 1. For 0.5 with 0 decimals, exp10 is -1 and keep 0, which gives "1"
    // away from zero but "0" to even; a negative keep always gives "0".
    if (keep <= 0) {
        if (keep == 0) {
            bool rest = false;
            for (int i = 1; i < kSignificant; ++i)
                rest |= d.digits[i] != '0';
            const bool above_half = d.digits[0] > '5' || (d.digits[0] == '5' && rest);
            const bool exactly_half = d.digits[0] == '5' && !above_half;
            if (above_half || (exactly_half && rule == HalfRule::AwayFromZero)) return "1";
        }
        return "0";
    }
    // Places past the 15 digits are padded with zeros when decimals ask for more places than the
    // digits carry.
    for (int i = 0; i < keep; ++i)
        out.push_back(i < kSignificant ? d.digits[i] : '0');
    if (keep < kSignificant) {
        const char first = d.digits[keep];
        bool rest_nonzero = false;
        for (int i = keep + 1; i < kSignificant; ++i)
            rest_nonzero |= d.digits[i] != '0';
        bool up = first > '5' || (first == '5' && rest_nonzero);
        if (first == '5' && !rest_nonzero)
            up = rule == HalfRule::AwayFromZero || ((out.back() - '0') % 2 == 1);
        if (up) {
            int i = static_cast<int>(out.size()) - 1;
            // Carry: 999.5 with 0 decimals turns "999" into "000" and then inserts a leading '1',
            // giving "1000".
            while (i >= 0 && out[i] == '9')
                out[i--] = '0';
            if (i < 0)
                out.insert(out.begin(), '1');
            else
                ++out[i];
        }
    }
    return out;
}

// Puts the point decimals places from the right and pads with zeros so at least one digit stands
// before it: "5" with 3 decimals becomes "0.005".
std::string PlaceDecimals(std::string digits, int decimals) {
    if (decimals <= 0) return digits;
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, std::string(decimals + 1 - digits.size(), '0'));
    digits.insert(digits.size() - decimals, 1, '.');
    return digits;
}

// Plain decimal text without exponent and with trailing zero digits dropped: 1234.5 gives "1234.5"
// and 0.00125 gives "0.00125".
std::string NumText(double value) {
    const Decimal15 d = CheckedDecimal15(value);
    if (d.zero) return "0";
    int last = kSignificant - 1;
    while (last > 0 && d.digits[last] == '0')
        --last;
    std::string out;
    if (d.negative) out.push_back('-');
    if (d.exp10 < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-d.exp10 - 1), '0');
        out.append(d.digits.data(), last + 1);
    } else {
        // The point is written only if a digit follows it, and large exponents are padded with
        // zeros: 1e20 gives "1" and twenty zeros.
        for (int i = 0; i <= std::max(last, d.exp10); ++i) {
            if (i == d.exp10 + 1) out.push_back('.');
            out.push_back(i < kSignificant ? d.digits[i] : '0');
        }
    }
    return out;
}

std::string FormatFixed(double value, int decimals) {
    const Decimal15 d = CheckedDecimal15(value);
    std::string text = PlaceDecimals(ScaledDigits(d, decimals, HalfRule::AwayFromZero), decimals);
    // A minus is written only when a non-zero digit remains, so -0.004 with 2 decimals prints
    // "0.00", not "-0.00".
    if (d.negative && text.find_first_not_of("0.") != std::string::npos) text.insert(0, 1, '-');
    return text;
}

double Round(double value, int decimals) {
    const Decimal15 d = CheckedDecimal15(value);
    if (d.zero) return 0.0;
    const std::string text = PlaceDecimals(ScaledDigits(d, decimals, HalfRule::ToEven), decimals);
    double r = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), r);
    return d.negative ? -r : r;
}

}  // namespace reference

// The result of a call as text, or the kind of its failure.
template <typename Call>
std::string Outcome(const Call& call) {
    // Failures compare by kind only, so both implementations must fail in the same way but may
    // word it differently.
    try {
        return call();
    } catch (const Error& e) {
        return "error " + std::to_string(static_cast<int>(e.kind()));
    }
}

// Comparing bit patterns tells 0.0 from -0.0 and lets NaN equal itself.
std::string Bits(double value) {
    return std::to_string(std::bit_cast<std::uint64_t>(value));
}

// Fixed edge cases: both zeros, non-finite values, the extremes of the double range, values near
// the 15-digit limits, halves, and a few ordinary values.
std::vector<double> TrickyValues() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  9007199254740992.0,
                                  999999999999999.9,
                                  999999999999999.4,
                                  99999999999999.95,
                                  0.00000001,
                                  0.000000009999999999999995,
                                  0.5,
                                  2.5,
                                  0.125,
                                  2.675,
                                  1.0000000000000005,
                                  100000000000000.5,
                                  5819000.1234,
                                  3389000.25,
                                  34.0};
    // Powers of ten and their neighbours, halves and near-halves at every digit position.
    for (int e = -12; e <= 17; ++e) {
        // Each power of ten from 1e-12 to 1e17, with both neighbouring doubles, its half, 1.5 and
        // 9.5 times it, and values just below the next power on either side of a 15th-digit
        // round-up.
        const double p = std::pow(10.0, e);
        for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 0.5 * p, 1.5 * p, 9.5 * p,
                               9.999999999999995 * p, 9.9999999999999949 * p, 9.9999999999999951 * p})
            values.push_back(v);
    }
    return values;
}

// Decimal texts with 15 or 16 significant digits ending in 5: exact and near ties at the 15th digit and at
// every mask position.
std::vector<double> DecimalTies(std::mt19937_64& random, int count) {
    std::vector<double> values;
    std::uniform_int_distribution<std::uint64_t> mantissa(100000000000000ULL, 999999999999999ULL);
    std::uniform_int_distribution<int> exponent(-12, 16);
    std::uniform_int_distribution<int> zeros(0, 14);
    for (int i = 0; i < count; ++i) {
        std::string digits = std::to_string(mantissa(random));
        // The last z digits become zeros and the first zeroed place becomes '5', so the text ends
        // in a half at that position: with z = 2, "123456789012345" becomes "123456789012350". For
        // even i an added 16th digit '5' makes a tie at the 15th digit.
        const int z = zeros(random);
        digits.replace(static_cast<std::size_t>(15 - z), std::string::npos,
                       std::string(static_cast<std::size_t>(z), '0'));
        if (z > 0) digits[static_cast<std::size_t>(14 - z + 1)] = '5';
        if (i % 2 == 0) digits.push_back('5');
        // Shifting the 15-digit integer by -26 to +2 spreads the values over roughly 1e-12 to
        // 1e17.
        const std::string text = digits + "e" + std::to_string(exponent(random) - 14);
        double v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        // Every third value is negative.
        values.push_back(i % 3 == 0 ? -v : v);
    }
    return values;
}

std::vector<double> RandomValues(std::mt19937_64& random, int count) {
    std::vector<double> values;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<int> exponent(-14, 17);
    std::uniform_int_distribution<long long> whole(-99999999999LL, 99999999999LL);
    std::uniform_int_distribution<int> decimals(0, 8);
    for (int i = 0; i < count; ++i) {
        // Six kinds in turn: 5200000 to 6100000, uniform values scaled by a random power of ten,
        // with either sign, arbitrary bit patterns (which can be NaN, infinite or subnormal),
        // whole numbers up to 11 digits divided by up to 10^8, and 0.82 to 0.96.
        switch (i % 6) {
            case 0:
                values.push_back(5200000.0 + unit(random) * 900000.0);
                break;
            case 1:
                values.push_back(unit(random) * std::pow(10.0, exponent(random)));
                break;
            case 2:
                values.push_back(-unit(random) * std::pow(10.0, exponent(random)));
                break;
            case 3:
                values.push_back(std::bit_cast<double>(bits(random)));
                break;
            case 4:
                values.push_back(static_cast<double>(whole(random)) / std::pow(10.0, decimals(random)));
                break;
            default:
                values.push_back(0.82 + unit(random) * 0.14);
                break;
        }
    }
    return values;
}

// A text with the bits of the number it reads back as, or the kind of its failure.
std::string TextAndReading(const std::string& text) {
    // Error texts pass through unchanged. For other texts the bits CDbl reads are appended,
    // matching the "text bits" form of Buffered.
    return text.rfind("error", 0) == 0 ? text : text + " " + Bits(CDbl(QString::fromStdString(text)));
}

// A NumberText carries both the written text and the number behind it, and both are compared.
std::string Buffered(const NumberText& text) {
    return std::string(text.text()) + " " + Bits(text.value());
}

// Compares one value with the reference in every function. ASSERT returns from this call at the
// first mismatch, so one value reports one failure.
void ExpectSame(double v, int decimals) {
    const std::string fast_text = Outcome([&] { return NumText(v).toStdString(); });
    const std::string ref_text = Outcome([&] { return reference::NumText(v); });
    ASSERT_EQ(fast_text, ref_text) << "NumText " << Bits(v);
    // The buffered text must equal the reference text, and its number must be the one CDbl reads
    // from that text.
    ASSERT_EQ(Outcome([&] { return Buffered(NumTextOf(v)); }), TextAndReading(ref_text))
        << "NumTextOf " << Bits(v);
    // FormatFixed and FixedTextOf take 0 to 6 decimals, and Round takes 0 to 15 places, both
    // derived from the caller's decimals.
    const int mask = decimals % 7;
    const std::string ref_fixed = Outcome([&] { return reference::FormatFixed(v, mask); });
    ASSERT_EQ(Outcome([&] { return FormatFixed(v, mask).toStdString(); }), ref_fixed)
        << "FormatFixed " << ref_text << " " << mask;
    ASSERT_EQ(Outcome([&] { return Buffered(FixedTextOf(v, mask)); }), TextAndReading(ref_fixed))
        << "FixedTextOf " << ref_text << " " << mask;
    const int places = decimals % 16;
    ASSERT_EQ(Outcome([&] { return Bits(Round(v, places)); }),
              Outcome([&] { return Bits(reference::Round(v, places)); }))
        << "Round " << ref_text << " " << places;
    // For texts that are numbers, each reader must give the bits from_chars reads. Val must give
    // them even with blanks before the text and "E0x" after it.
    if (ref_text.rfind("error", 0) != 0) {
        const QString text = QString::fromStdString(ref_text);
        double read = 0;
        std::from_chars(ref_text.data(), ref_text.data() + ref_text.size(), read);
        ASSERT_EQ(Bits(CDbl(text)), Bits(read)) << ref_text;
        ASSERT_EQ(Bits(Val(QStringLiteral(" \t") + text + QStringLiteral("E0x"))), Bits(read)) << ref_text;
        ASSERT_EQ(Bits(CDbl(std::string_view(ref_text))), Bits(read)) << ref_text;
        ASSERT_EQ(Bits(Val(std::string_view(" \t" + ref_text + "E0x"))), Bits(read)) << ref_text;
    }
}

TEST(NumberTextsFastPath, SameAsTheGeneralConversion) {
    // A fixed seed means every run checks the same values and a failure can be reproduced.
    std::mt19937_64 random(20261216);
    for (const double v : TrickyValues())
        for (int decimals = 0; decimals < 16; ++decimals)
            ExpectSame(v, decimals);
    // Ties are checked at decimals 0, 3, 6, 9, 12 and 15, each plus a random 0 to 2.
    for (const double v : DecimalTies(random, 200000))
        for (int decimals = 0; decimals < 16; decimals += 3)
            ExpectSame(v, decimals + static_cast<int>(random() % 3));
    // The running i gives successive random values different decimals counts.
    int i = 0;
    for (const double v : RandomValues(random, 1000000))
        ExpectSame(v, i++);
}

// The kind and description of a failure, or the bits of the number read.
template <typename Call>
std::string Reading(const Call& call) {
    // Unlike Outcome, failures carry the description, so the UTF-8 readers must also fail with the
    // same text.
    try {
        return Bits(call());
    } catch (const Error& e) {
        return "error " + std::to_string(static_cast<int>(e.kind())) + " " + e.description().toStdString();
    }
}

TEST(NumberTextsFastPath, Utf8ReadersReadAsTheTextReaders) {
    // Blanks of every kind, signs, exponent letters, texts that are no numbers and texts beyond ASCII.
    const char* const kTexts[] = {"",           " ",       "12.5",
                                  " \t-0.5e3x", "+.5",     "-.",
                                  "1d2",        "1E+",     "\r\n 42 \v",
                                  "4 2",        "Fehler",  "1e400",
                                  "-1e-400",    "0.00",    "\u00a0 7.25\u00a0",
                                  "7.25\u00b0", "\u00b07", "\u2003-3\u2003",
                                  "1\u00a0000", "52°30'",  "99999999999999999999999"};
    for (const char* text : kTexts) {
        const QString wide = QString::fromUtf8(text);
        const std::string_view utf8(text);
        // Each text, read from UTF-8 and from QString, must give the same bits or the same failure
        // with the same description.
        EXPECT_EQ(Reading([&] { return Val(utf8); }), Reading([&] { return Val(wide); })) << text;
        EXPECT_EQ(Reading([&] { return CDbl(utf8); }), Reading([&] { return CDbl(wide); })) << text;
    }
}

}  // namespace
}  // namespace vermalto
