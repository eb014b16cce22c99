#include "foundation/numtext.h"

#include "foundation/errors.h"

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

// Length of a number at the start of `s` (after the caller skipped blanks); 0 when there is none.
// `strict_exponent` requires digits after an exponent letter to count it.
qsizetype ScanNumber(QStringView s, std::string& ascii) {
    qsizetype i = 0;
    ascii.clear();
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        if (s[i] == u'-') ascii.push_back('-');
        ++i;
    }
    qsizetype mantissa_digits = 0;
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        ascii.push_back(char(s[i].unicode()));
        ++i;
        ++mantissa_digits;
    }
    if (i < s.size() && s[i] == u'.') {
        ascii.push_back('.');
        ++i;
        while (i < s.size() && s[i].unicode() >= '0' && s[i].unicode() <= '9') {
            ascii.push_back(char(s[i].unicode()));
            ++i;
            ++mantissa_digits;
        }
    }
    if (mantissa_digits == 0) return 0;
    if (i < s.size()) {
        const char16_t e = s[i].unicode();
        if (e == u'e' || e == u'E' || e == u'd' || e == u'D') {
            qsizetype j = i + 1;
            std::string exp = "e";
            if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) {
                exp.push_back(char(s[j].unicode()));
                ++j;
            }
            const qsizetype digits_start = j;
            while (j < s.size() && s[j].unicode() >= '0' && s[j].unicode() <= '9') {
                exp.push_back(char(s[j].unicode()));
                ++j;
            }
            if (j > digits_start) {
                ascii += exp;
                i = j;
            }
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

double ParseAscii(const std::string& ascii, bool& out_of_range) {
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
    std::string ascii;
    if (ScanNumber(text.mid(i), ascii) == 0) return 0.0;
    bool out_of_range = false;
    const double v = ParseAscii(ascii, out_of_range);
    if (out_of_range) throw Error::Overflow();
    return v;
}

double CDbl(QStringView text) {
    const QStringView t = text.trimmed();
    std::string ascii;
    const qsizetype used = ScanNumber(t, ascii);
    if (used == 0 || used != t.size()) throw Error::TypeMismatch(t.toString());
    bool out_of_range = false;
    const double v = ParseAscii(ascii, out_of_range);
    if (out_of_range) throw Error::Overflow(t.toString());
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
