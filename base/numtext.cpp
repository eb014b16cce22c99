#include "base/numtext.h"

#include "base/errors.h"
#include "base/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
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

// "00" to "99", so that digits are written two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes `value` in decimal digits, at least `width` of them (and at least one), before `end`; returns the
// first digit.
char* PutDigitsBackwards(char* end, std::uint64_t value, int width) {
    const auto putPair = [&end](std::uint64_t pair) {
        *--end = kDigitPairs[2 * pair + 1];
        *--end = kDigitPairs[2 * pair];
    };
    while (value >= 100) {
        putPair(value % 100);
        value /= 100;
        width -= 2;
    }
    if (value >= 10) {
        putPair(value);
        width -= 2;
    } else {
        *--end = static_cast<char>('0' + value);
        --width;
    }
    for (; width > 0; --width)
        *--end = '0';
    return end;
}

// Copies the text that ends at `end` and begins at `begin` to `out`; returns its length.
std::size_t CopyOut(const char* begin, const char* end, char* out) {
    const auto size = static_cast<std::size_t>(end - begin);
    std::memcpy(out, begin, size);
    return size;
}

// The plain number text of a value of the fast path, written to `out`; returns its length.
std::size_t FastNumChars(const Fast15& f, char* out) {
    if (f.digits == 0) {
        out[0] = '0';
        return 1;
    }
    std::uint64_t digits = f.digits;
    int count = kSignificant;
    while (digits % 10 == 0) {
        digits /= 10;
        --count;
    }
    std::array<char, 48> buf{};
    char* const end = buf.data() + buf.size();
    char* begin = nullptr;
    const int decimals = count - 1 - f.exp10;  // digits after the point
    if (decimals <= 0) {
        begin = PutDigitsBackwards(end, digits * kPow10Int[static_cast<std::size_t>(-decimals)], 1);
    } else if (f.exp10 < 0) {
        begin = PutDigitsBackwards(end, digits, count);
        for (int i = -f.exp10 - 1; i > 0; --i)
            *--begin = '0';
        *--begin = '.';
        *--begin = '0';
    } else {
        const std::uint64_t scale = kPow10Int[static_cast<std::size_t>(decimals)];
        begin = PutDigitsBackwards(end, digits % scale, decimals);
        *--begin = '.';
        begin = PutDigitsBackwards(begin, digits / scale, 1);
    }
    if (f.negative) *--begin = '-';
    return CopyOut(begin, end, out);
}

// The double that the text of a value of the fast path reads back as. The whole number of its 15 digits is
// below 2^53 and the power of ten is exact, so one division (or multiplication) rounds correctly, as
// reading the decimal text does.
double FastValue(const Fast15& f) {
    if (f.digits == 0) return 0.0;
    const int k = kSignificant - 1 - f.exp10;
    const double magnitude = k >= 0 ? static_cast<double>(f.digits) / kPow10[static_cast<std::size_t>(k)]
                                    : static_cast<double>(f.digits) * kPow10[static_cast<std::size_t>(-k)];
    return f.negative ? -magnitude : magnitude;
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

// The mask text of round(|value| * 10^decimals) = `scaled`, written to `out`; returns its length.
std::size_t FastFixedChars(bool negative, std::uint64_t scaled, int decimals, char* out) {
    std::array<char, 48> buf{};
    char* const end = buf.data() + buf.size();
    char* begin = end;
    if (decimals > 0) {
        const std::uint64_t scale = kPow10Int[static_cast<std::size_t>(decimals)];
        begin = PutDigitsBackwards(end, scaled % scale, decimals);
        *--begin = '.';
        begin = PutDigitsBackwards(begin, scaled / scale, 1);
    } else {
        begin = PutDigitsBackwards(end, scaled, 1);
    }
    if (negative && scaled != 0) *--begin = '-';
    return CopyOut(begin, end, out);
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

// The character of a text as a UTF-16 unit; a byte of UTF-8 beyond ASCII is no character the number rules
// know, whatever it stands for, just as its UTF-16 unit would be none.
char16_t Unit(QChar c) {
    return c.unicode();
}
char16_t Unit(char c) {
    return static_cast<unsigned char>(c);
}

template <typename Char>
bool IsBlank(Char c) {
    return Unit(c) == u' ' || Unit(c) == u'\t';
}

// Length of a number at the start of `s` (after the caller skipped blanks); 0 when there is none. An exponent
// letter counts only with digits after it.
template <typename View>
std::size_t ScanNumber(View s) {
    const auto size = static_cast<std::size_t>(s.size());
    const auto at = [&s](std::size_t i) { return Unit(s[static_cast<decltype(s.size())>(i)]); };
    const auto isDigit = [&](std::size_t i) { return i < size && at(i) >= u'0' && at(i) <= u'9'; };
    std::size_t i = 0;
    if (i < size && (at(i) == u'+' || at(i) == u'-')) ++i;
    std::size_t mantissa_digits = 0;
    for (; isDigit(i); ++i)
        ++mantissa_digits;
    if (i < size && at(i) == u'.') {
        for (++i; isDigit(i); ++i)
            ++mantissa_digits;
    }
    if (mantissa_digits == 0) return 0;
    if (i < size) {
        const char16_t e = at(i);
        if (e == u'e' || e == u'E' || e == u'd' || e == u'D') {
            std::size_t j = i + 1;
            if (j < size && (at(j) == u'+' || at(j) == u'-')) ++j;
            const std::size_t digits_start = j;
            while (isDigit(j))
                ++j;
            if (j > digits_start) i = j;
        }
    }
    return i;
}

// True when an unsigned number of digits, optional "." and fraction and optional "e" exponent is below 1 in
// magnitude: its first non-zero digit stands after the decimal point once the exponent is applied.
bool NumberBelowOne(std::string_view number) {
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
        out_of_range = !NumberBelowOne(std::string_view(begin, ascii.data() + ascii.size()));
    }
    return ascii[0] == '-' ? -value : value;
}

// Reads the first `length` characters of a text, a number as ScanNumber found it: "+" dropped, every
// exponent letter as "e"; on the stack for the usual lengths.
template <typename View>
double ParseNumber(View number, std::size_t length, bool& out_of_range) {
    std::array<char, 64> small{};
    std::string large;
    char* buf = small.data();
    if (length > small.size()) {
        large.resize(length);
        buf = large.data();
    }
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t c = Unit(number[static_cast<decltype(number.size())>(i)]);
        if (i == 0 && c == u'+') continue;
        buf[n++] = (c == u'E' || c == u'd' || c == u'D') ? 'e' : static_cast<char>(c);
    }
    return ParseAscii(std::string_view(buf, n), out_of_range);
}

QStringView Tail(QStringView text, std::size_t from) {
    return text.sliced(static_cast<qsizetype>(from));
}
std::string_view Tail(std::string_view text, std::size_t from) {
    return text.substr(from);
}

template <typename View>
double ValOf(View text) {
    std::size_t i = 0;
    const auto size = static_cast<std::size_t>(text.size());
    while (i < size && IsBlank(text[static_cast<decltype(text.size())>(i)]))
        ++i;
    const View rest = Tail(text, i);
    const std::size_t used = ScanNumber(rest);
    if (used == 0) return 0.0;
    bool out_of_range = false;
    const double v = ParseNumber(rest, used, out_of_range);
    if (out_of_range) throw Error::Overflow();
    return v;
}

// CDbl of a text already trimmed; `shown` gives the text as a failure names it.
template <typename View, typename Shown>
double CDblOfTrimmed(View t, const Shown& shown) {
    const std::size_t used = ScanNumber(t);
    if (used == 0 || used != static_cast<std::size_t>(t.size())) throw Error::TypeMismatch(shown());
    bool out_of_range = false;
    const double v = ParseNumber(t, used, out_of_range);
    if (out_of_range) throw Error::Overflow(shown());
    return v;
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

namespace {

// The general conversion of FormatFixed for the values the fast path leaves.
std::string GeneralFixedText(double value, int decimals) {
    const Decimal15 d = CheckedDecimal15(value);
    std::string text = PlaceDecimals(ScaledDigits(d, decimals, HalfRule::AwayFromZero), decimals);
    if (d.negative && !AllZero(text)) text.insert(0, 1, '-');
    return text;
}

// The general conversion of NumText for the values the fast path leaves, written to `out`.
std::size_t GeneralNumChars(double value, char* out) {
    const Decimal15 d = CheckedDecimal15(value);
    if (d.zero) {
        out[0] = '0';
        return 1;
    }
    int last = kSignificant - 1;
    while (last > 0 && d.digits[last] == '0')
        --last;
    char* p = out;
    if (d.negative) *p++ = '-';
    if (d.exp10 < 0) {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, -d.exp10 - 1, '0');
        p = std::copy_n(d.digits.data(), last + 1, p);
    } else {
        for (int i = 0; i <= std::max(last, d.exp10); ++i) {
            if (i == d.exp10 + 1) *p++ = '.';
            *p++ = i < kSignificant ? d.digits[i] : '0';
        }
    }
    return static_cast<std::size_t>(p - out);
}

double ReadBack(const char* text, std::size_t size) {
    bool out_of_range = false;
    return ParseAscii(std::string_view(text, size), out_of_range);
}

}  // namespace

NumberText NumTextOf(double value) {
    NumberText t;
    Fast15 f;
    if (ToFast15(value, f)) {
        t.size_ = FastNumChars(f, t.chars_);
        t.value_ = FastValue(f);
    } else {
        t.size_ = GeneralNumChars(value, t.chars_);
        t.value_ = ReadBack(t.chars_, t.size_);
    }
    return t;
}

NumberText FixedTextOf(double value, int decimals) {
    NumberText t;
    Fast15 f;
    std::uint64_t scaled = 0;
    if (ToFast15(value, f) && FastScaled(f, decimals, HalfRule::AwayFromZero, scaled)) {
        t.size_ = FastFixedChars(f.negative, scaled, decimals, t.chars_);
        if (scaled < (std::uint64_t{1} << 53)) {
            // A whole number below 2^53 over an exact power of ten: correctly rounded, as reading the text.
            const double magnitude =
                static_cast<double>(scaled) / kPow10[static_cast<std::size_t>(std::max(decimals, 0))];
            t.value_ = f.negative && scaled != 0 ? -magnitude : magnitude;
        } else {
            t.value_ = ReadBack(t.chars_, t.size_);
        }
        return t;
    }
    const std::string text = GeneralFixedText(value, decimals);
    t.size_ = std::min(text.size(), NumberText::kCapacity);
    std::memcpy(t.chars_, text.data(), t.size_);
    t.value_ = ReadBack(t.chars_, t.size_);
    return t;
}

QString NumText(double value) {
    char chars[NumberText::kCapacity];
    Fast15 f;
    const std::size_t size = ToFast15(value, f) ? FastNumChars(f, chars) : GeneralNumChars(value, chars);
    return QString::fromLatin1(chars, static_cast<qsizetype>(size));
}

QString FormatFixed(double value, int decimals) {
    Fast15 f;
    std::uint64_t scaled = 0;
    if (ToFast15(value, f) && FastScaled(f, decimals, HalfRule::AwayFromZero, scaled)) {
        char chars[48];
        return QString::fromLatin1(
            chars, static_cast<qsizetype>(FastFixedChars(f.negative, scaled, decimals, chars)));
    }
    const std::string text = GeneralFixedText(value, decimals);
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
    return ValOf(text);
}

namespace {

template <typename View>
bool StartsWithNumberOf(View text) {
    std::size_t i = 0;
    const auto size = static_cast<std::size_t>(text.size());
    while (i < size && IsBlank(text[static_cast<decltype(text.size())>(i)]))
        ++i;
    return ScanNumber(Tail(text, i)) > 0;
}

}  // namespace

bool StartsWithNumber(QStringView text) {
    return StartsWithNumberOf(text);
}
bool StartsWithNumber(std::string_view utf8) {
    return StartsWithNumberOf(utf8);
}

double CDbl(QStringView text) {
    const QStringView t = text.trimmed();
    // The text comes from outside (a field of a file): the message quotes it cut short and printable.
    return CDblOfTrimmed(t, [t] { return MessageQuote(t); });
}

double Val(std::string_view utf8) {
    return ValOf(utf8);
}

bool ReadWholeNumber(std::string_view text, double& value) {
    const std::size_t used = ScanNumber(text);
    if (used == 0 || used != text.size()) return false;
    bool tooLarge = false;
    value = ParseNumber(text, used, tooLarge);
    if (tooLarge)
        value = text.front() == '-' ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
    return true;
}

double CDbl(std::string_view utf8) {
    // Beyond ASCII, blanks of other kinds count in the trimming: the text goes the way of every text.
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return CDbl(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t begin = 0;
    std::size_t end = utf8.size();
    while (begin < end && isSpace(utf8[begin]))
        ++begin;
    while (end > begin && isSpace(utf8[end - 1]))
        --end;
    const std::string_view t = utf8.substr(begin, end - begin);
    return CDblOfTrimmed(
        t, [t] { return MessageQuote(QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()))); });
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
