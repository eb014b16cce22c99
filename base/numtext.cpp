#include "base/numtext.h"

#include "base/errors.h"
#include "base/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace vermalto {

namespace {

constexpr int kSignificant = 15;

// A finite double as sign, 15 significant digits and the decimal exponent of the first digit:
// value = 0.d1d2...d15 * 10^(exp10 + 1), i.e. d1 stands at the 10^exp10 position.
struct Decimal15 {
    bool negative = false;
    std::array<char, kSignificant> digits{};  // '0'..'9'
    int exp10 = 0;
    bool zero = true;
};

Decimal15 ToDecimal15(double value) {
    Decimal15 d;
    if (value == 0.0) return d;
    std::array<char, 48> buf{};
    // d.dddddddddddddde±xx: correctly rounded to 15 significant digits.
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
    ++p;  // 'e'
    int exp = 0;
    std::from_chars(*p == '+' ? p + 1 : p, res.ptr, exp);
    d.exp10 = exp;
    d.zero = false;
    return d;
}

// The 15-digit value of a double that the rules can write and read back. A value that is not finite, or whose
// 15-digit value lies beyond the largest double (DBL_MAX itself rounds up to 1.79769313486232E+308), has
// none: that is an overflow.
Decimal15 CheckedDecimal15(double value) {
    if (!std::isfinite(value)) throw Error::Overflow();
    const Decimal15 d = ToDecimal15(value);
    constexpr int kLargestExp10 = 308;
    constexpr std::string_view kLargestDigits = "179769313486231";
    if (d.exp10 == kLargestExp10 && std::string_view(d.digits.data(), d.digits.size()) > kLargestDigits)
        throw Error::Overflow();
    return d;
}

// Digits of the 15-digit value as an integer string scaled by 10^decimals, rounded at that position.
// Returns the digit string (no sign) of round(|value| * 10^decimals).
enum class HalfRule { AwayFromZero, ToEven };

std::string ScaledDigits(const Decimal15& d, int decimals, HalfRule rule) {
    if (d.zero) return "0";
    // Position (power of ten) of digit i is exp10 - i. Keep digits with power >= -decimals.
    const int keep = d.exp10 + decimals + 1;  // number of leading digits that stay
    std::string out;
    if (keep <= 0) {
        // Everything is below the rounding position; only a leading digit right at it can round up.
        if (keep == 0) {
            const bool above_half = d.digits[0] > '5' || (d.digits[0] == '5' && [&] {
                                        for (int i = 1; i < kSignificant; ++i)
                                            if (d.digits[i] != '0') return true;
                                        return false;
                                    }());
            const bool exactly_half = d.digits[0] == '5' && !above_half;
            if (above_half || (exactly_half && rule == HalfRule::AwayFromZero)) return "1";
        }
        return "0";
    }
    for (int i = 0; i < keep; ++i)
        out.push_back(i < kSignificant ? d.digits[i] : '0');
    if (keep < kSignificant) {
        const char first = d.digits[keep];
        bool rest_nonzero = false;
        for (int i = keep + 1; i < kSignificant; ++i)
            rest_nonzero |= d.digits[i] != '0';
        bool up = first > '5' || (first == '5' && rest_nonzero);
        if (first == '5' && !rest_nonzero) {
            up = rule == HalfRule::AwayFromZero || ((out.back() - '0') % 2 == 1);
        }
        if (up) {
            int i = static_cast<int>(out.size()) - 1;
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

// Fast path of the 15-digit value for the values the program writes all the time (coordinates, heights,
// angles in radians): |value| in [1e-8, 1e15). The value is scaled by an exact power of ten, the product is
// exact as hi + lo, and it is rounded to a whole number of 15 digits. A product too close to a half goes to
// the general conversion, which also settles exact ties.
constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::array<std::uint64_t, 20> kPow10Int = {1ULL,
                                                     10ULL,
                                                     100ULL,
                                                     1000ULL,
                                                     10000ULL,
                                                     100000ULL,
                                                     1000000ULL,
                                                     10000000ULL,
                                                     100000000ULL,
                                                     1000000000ULL,
                                                     10000000000ULL,
                                                     100000000000ULL,
                                                     1000000000000ULL,
                                                     10000000000000ULL,
                                                     100000000000000ULL,
                                                     1000000000000000ULL,
                                                     10000000000000000ULL,
                                                     100000000000000000ULL,
                                                     1000000000000000000ULL,
                                                     10000000000000000000ULL};

// The 15-digit value as whole number `digits` (10^14 to 10^15 - 1, or 0 for zero) times 10^(exp10 - 14).
struct Fast15 {
    bool negative = false;
    std::uint64_t digits = 0;
    int exp10 = 0;
};

bool ToFast15(double value, Fast15& out) {
    out = Fast15{};
    if (value == 0.0) return true;
    const double a = std::abs(value);
    if (!(a >= 1e-8 && a < 1e15)) return false;  // also NaN
    out.negative = value < 0;
    int e = 0;
    if (a >= 1.0) {
        while (e < 14 && a >= kPow10[static_cast<std::size_t>(e + 1)])
            ++e;
    } else {
        e = -1;
        while (e > -8 && a * kPow10[static_cast<std::size_t>(-e)] < 1.0)
            --e;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int k = 14 - e;
        if (k < 0 || k > 22) return false;
        const double p = kPow10[static_cast<std::size_t>(k)];
        const double hi = a * p;
        const double lo = std::fma(a, p, -hi);
        const double whole = std::floor(hi);
        const double fraction = (hi - whole) + lo;
        if (std::abs(fraction - 0.5) < 1e-6) return false;
        const std::uint64_t q = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
        if (q < kPow10Int[14]) {
            --e;
            continue;
        }
        if (q > kPow10Int[15]) {
            ++e;
            continue;
        }
        if (q == kPow10Int[15]) {
            out.digits = kPow10Int[14];
            out.exp10 = e + 1;
        } else {
            out.digits = q;
            out.exp10 = e;
        }
        return true;
    }
    return false;
}

// Writes `value` in decimal digits, at least `width` of them, before `end`; returns the first digit.
char16_t* PutDigitsBackwards(char16_t* end, std::uint64_t value, int width) {
    do {
        *--end = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
        --width;
    } while (value > 0 || width > 0);
    return end;
}

QString FastNumText(const Fast15& f) {
    if (f.digits == 0) return QStringLiteral("0");
    std::uint64_t digits = f.digits;
    int count = kSignificant;
    while (digits % 10 == 0) {
        digits /= 10;
        --count;
    }
    std::array<char16_t, 48> buf{};
    char16_t* const end = buf.data() + buf.size();
    char16_t* begin = nullptr;
    const int decimals = count - 1 - f.exp10;  // digits after the point
    if (decimals <= 0) {
        begin = PutDigitsBackwards(end, digits * kPow10Int[static_cast<std::size_t>(-decimals)], 1);
    } else if (f.exp10 < 0) {
        begin = PutDigitsBackwards(end, digits, count);
        for (int i = -f.exp10 - 1; i > 0; --i)
            *--begin = u'0';
        *--begin = u'.';
        *--begin = u'0';
    } else {
        const std::uint64_t scale = kPow10Int[static_cast<std::size_t>(decimals)];
        begin = PutDigitsBackwards(end, digits % scale, decimals);
        *--begin = u'.';
        begin = PutDigitsBackwards(begin, digits / scale, 1);
    }
    if (f.negative) *--begin = u'-';
    return QString(reinterpret_cast<const QChar*>(begin), static_cast<qsizetype>(end - begin));
}

// round(|value| * 10^decimals) on the 15-digit value; false when it does not fit the fast path.
bool FastScaled(const Fast15& f, int decimals, HalfRule rule, std::uint64_t& out) {
    if (decimals < 0 || decimals > kSignificant) return false;
    if (f.digits == 0) {
        out = 0;
        return true;
    }
    const int drop = kSignificant - 1 - f.exp10 - decimals;  // digits below the rounding position
    if (drop <= 0) {
        if (drop < -4) return false;
        out = f.digits * kPow10Int[static_cast<std::size_t>(-drop)];
        return true;
    }
    if (drop > kSignificant) {
        out = 0;
        return true;
    }
    const std::uint64_t scale = kPow10Int[static_cast<std::size_t>(drop)];
    std::uint64_t q = f.digits / scale;
    const std::uint64_t rest = f.digits % scale;
    const std::uint64_t half = scale / 2;
    if (rest > half || (rest == half && (rule == HalfRule::AwayFromZero || q % 2 == 1))) ++q;
    out = q;
    return true;
}

QString FastFixed(bool negative, std::uint64_t scaled, int decimals) {
    std::array<char16_t, 48> buf{};
    char16_t* const end = buf.data() + buf.size();
    char16_t* begin = end;
    if (decimals > 0) {
        const std::uint64_t scale = kPow10Int[static_cast<std::size_t>(decimals)];
        begin = PutDigitsBackwards(end, scaled % scale, decimals);
        *--begin = u'.';
        begin = PutDigitsBackwards(begin, scaled / scale, 1);
    } else {
        begin = PutDigitsBackwards(end, scaled, 1);
    }
    if (negative && scaled != 0) *--begin = u'-';
    return QString(reinterpret_cast<const QChar*>(begin), static_cast<qsizetype>(end - begin));
}

// Insert the decimal point into a scaled digit string; at least one integer digit.
std::string PlaceDecimals(std::string digits, int decimals) {
    if (decimals <= 0) return digits;
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, std::string(decimals + 1 - digits.size(), '0'));
    digits.insert(digits.size() - decimals, 1, '.');
    return digits;
}

bool AllZero(const std::string& s) {
    for (char c : s)
        if (c != '0' && c != '.') return false;
    return true;
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// Length of a number at the start of `s` (after the caller skipped blanks); 0 when there is none. An exponent
// letter counts only with digits after it.
qsizetype ScanNumber(QStringView s) {
    const auto isDigit = [&s](qsizetype i) { return i < s.size() && s[i] >= u'0' && s[i] <= u'9'; };
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
    qsizetype mantissa_digits = 0;
    for (; isDigit(i); ++i)
        ++mantissa_digits;
    if (i < s.size() && s[i] == u'.') {
        for (++i; isDigit(i); ++i)
            ++mantissa_digits;
    }
    if (mantissa_digits == 0) return 0;
    if (i < s.size()) {
        const char16_t e = s[i].unicode();
        if (e == u'e' || e == u'E' || e == u'd' || e == u'D') {
            qsizetype j = i + 1;
            if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) ++j;
            const qsizetype digits_start = j;
            while (isDigit(j))
                ++j;
            if (j > digits_start) i = j;
        }
    }
    return i;
}

// True when a number as ScanNumber gives it (digits, optional "." and fraction, optional "e" exponent) is
// below 1 in magnitude: its first non-zero digit stands after the decimal point once the exponent is applied.
bool BelowOne(std::string_view number) {
    const std::size_t e = number.find('e');
    const std::string_view mantissa = number.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return true;
    // Power of ten of the first non-zero digit, before the exponent.
    long long power =
        first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
    if (e != std::string_view::npos) {
        std::string_view digits = number.substr(e + 1);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
        // Exponents beyond any double's range count as this large; the sign is all that matters then.
        constexpr long long kSaturated = 1'000'000'000;
        long long exponent = 0;
        for (const char c : digits)
            exponent = std::min(kSaturated, exponent * 10 + (c - '0'));
        power += negative ? -exponent : exponent;
    }
    return power < 0;
}

double ParseAscii(std::string_view ascii, bool& out_of_range) {
    double value = 0.0;
    const char* begin = ascii.data();
    if (*begin == '-') ++begin;  // from_chars takes no '+', and we handle '-' ourselves for "-.5"
    const auto res = std::from_chars(begin, ascii.data() + ascii.size(), value);
    out_of_range = res.ec == std::errc::result_out_of_range;
    if (out_of_range) {
        // Too small for a double reads as 0 (written with an exponent or without); too large is reported by
        // the caller.
        value = 0.0;
        out_of_range = !BelowOne(std::string_view(begin, ascii.data() + ascii.size()));
    }
    return ascii[0] == '-' ? -value : value;
}

// Reads a number as ScanNumber found it: "+" dropped, every exponent letter as "e"; on the stack for the
// usual lengths.
double ParseNumber(QStringView number, bool& out_of_range) {
    std::array<char, 64> small{};
    std::string large;
    char* buf = small.data();
    if (number.size() > static_cast<qsizetype>(small.size())) {
        large.resize(static_cast<std::size_t>(number.size()));
        buf = large.data();
    }
    std::size_t n = 0;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const char16_t c = number[i].unicode();
        if (i == 0 && c == u'+') continue;
        buf[n++] = (c == u'E' || c == u'd' || c == u'D') ? 'e' : static_cast<char>(c);
    }
    return ParseAscii(std::string_view(buf, n), out_of_range);
}

template <typename Int>
Int ToWhole(double value) {
    if (!std::isfinite(value)) throw Error::Overflow();
    const double r = std::nearbyint(value);  // default rounding mode: halves to even
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        throw Error::Overflow();
    return static_cast<Int>(r);
}

std::int32_t CheckedWhole(double r) {
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) throw Error::Overflow();
    return static_cast<std::int32_t>(r);
}

}  // namespace

QString NumText(double value) {
    Fast15 f;
    if (ToFast15(value, f)) return FastNumText(f);
    const Decimal15 d = CheckedDecimal15(value);
    if (d.zero) return QStringLiteral("0");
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
        for (int i = 0; i <= std::max(last, d.exp10); ++i) {
            if (i == d.exp10 + 1) out.push_back('.');
            out.push_back(i < kSignificant ? d.digits[i] : '0');
        }
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

QString FormatFixed(double value, int decimals) {
    Fast15 f;
    std::uint64_t scaled = 0;
    if (ToFast15(value, f) && FastScaled(f, decimals, HalfRule::AwayFromZero, scaled))
        return FastFixed(f.negative, scaled, decimals);
    const Decimal15 d = CheckedDecimal15(value);
    std::string text = PlaceDecimals(ScaledDigits(d, decimals, HalfRule::AwayFromZero), decimals);
    if (d.negative && !AllZero(text)) text.insert(0, 1, '-');
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString FormatMask(double value, QStringView mask) {
    const qsizetype dot = mask.indexOf(u'.');
    return FormatFixed(value, dot < 0 ? 0 : static_cast<int>(mask.size() - dot - 1));
}

double Round(double value, int decimals) {
    Fast15 f;
    std::uint64_t scaled = 0;
    // A whole number below 2^53 divided by an exact power of ten is the correctly rounded double of the
    // decimal text, as reading that text would give.
    if (ToFast15(value, f) && FastScaled(f, decimals, HalfRule::ToEven, scaled) && scaled < (1ULL << 53)) {
        if (f.digits == 0) return 0.0;
        const double r = static_cast<double>(scaled) / kPow10[static_cast<std::size_t>(decimals)];
        return f.negative ? -r : r;
    }
    const Decimal15 d = CheckedDecimal15(value);
    if (d.zero) return 0.0;
    std::string text = PlaceDecimals(ScaledDigits(d, decimals, HalfRule::ToEven), decimals);
    bool out_of_range = false;
    const double r = ParseAscii(text, out_of_range);
    return d.negative ? -r : r;
}

double Val(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const QStringView rest = text.sliced(i);
    const qsizetype used = ScanNumber(rest);
    if (used == 0) return 0.0;
    bool out_of_range = false;
    const double v = ParseNumber(rest.first(used), out_of_range);
    if (out_of_range) throw Error::Overflow();
    return v;
}

bool StartsWithNumber(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return ScanNumber(text.sliced(i)) > 0;
}

double CDbl(QStringView text) {
    const QStringView t = text.trimmed();
    const qsizetype used = ScanNumber(t);
    // The text comes from outside (a field of a file): the message quotes it cut short and printable.
    if (used == 0 || used != t.size()) throw Error::TypeMismatch(MessageQuote(t));
    bool out_of_range = false;
    const double v = ParseNumber(t, out_of_range);
    if (out_of_range) throw Error::Overflow(MessageQuote(t));
    return v;
}

std::int32_t CLng(double value) {
    return ToWhole<std::int32_t>(value);
}
std::int16_t CInt(double value) {
    return ToWhole<std::int16_t>(value);
}
std::int32_t CLng(QStringView text) {
    return CLng(CDbl(text));
}
std::int16_t CInt(QStringView text) {
    return CInt(CDbl(text));
}
std::int32_t IntLng(double value) {
    return CheckedWhole(std::floor(value));
}
std::int32_t FixLng(double value) {
    return CheckedWhole(std::trunc(value));
}

}  // namespace vermalto
