/*
 * Turns numbers, colours and strings into the text the PDF writer puts into the document. NumToPdf
 * rounds to thousandths and writes them with integer arithmetic while the count stays exact in a
 * double, and falls back to significant-digit formatting beyond that; SingleText uses that
 * fallback at float precision. ColorOperator builds on NumToPdf and EscapeText on ReplaceInPlace,
 * whose case-insensitive search compares copies lowered byte for byte. No function keeps state
 * between calls.
 */
#include "documents/pdftext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vermalto::pdftext {

namespace {

// Integers up to this size are exact in a double and fit in 64 bits.
constexpr double kExactLimit = 9.0e15;

// Callers keep the magnitude below kExactLimit, so negating stays in range: -1500 gives "-1.5", 7
// gives "0.007", 2000 gives "2".
std::string DecimalOfThousandths(std::int64_t thousandths) {
    std::string text;
    if (thousandths < 0) text += '-';
    const std::uint64_t magnitude =
        thousandths < 0 ? static_cast<std::uint64_t>(-thousandths) : static_cast<std::uint64_t>(thousandths);
    text += std::to_string(magnitude / 1000);
    const std::uint64_t fraction = magnitude % 1000;
    if (fraction != 0) {
        std::string digits = std::to_string(fraction);
        // The fraction is padded to three digits before trimming, so 50 becomes "05" and 1050 is
        // written "1.05".
        digits.insert(0, 3 - digits.size(), '0');
        while (digits.back() == '0')
            digits.pop_back();
        text += '.';
        text += digits;
    }
    return text;
}

// The value rounded to the given number of significant digits, laid out without an exponent and without
// trailing zeros.
std::string PlainDecimal(double value, int significantDigits) {
    if (!std::isfinite(value) || value == 0.0) return "0";
    std::array<char, 64> buffer{};
    // Works on the magnitude and adds the sign at the end; significantDigits - 1 fraction digits
    // in scientific form give significantDigits in all, so 782 at 7 digits comes out as
    // "7.820000e+02".
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::scientific, significantDigits - 1);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    std::string digits;
    for (const char c : text.substr(0, e)) {
        if (c != '.') digits += c;
    }
    // The exponent text carries its own sign, as in "+02" or "-01", which atoi reads.
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    std::string out;
    if (exponent < 0) {
        // 0.1f widens to a double just above 0.1; its digits "1000000" with exponent -1 become
        // "0.1000000" and are trimmed to "0.1".
        out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        // An exponent beyond the digits pads with zeros: 1e20 at 15 digits needs 21 integer
        // digits.
        if (digits.size() < integerDigits) digits.append(integerDigits - digits.size(), '0');
        out = digits.substr(0, integerDigits);
        if (digits.size() > integerDigits) out += "." + digits.substr(integerDigits);
    }
    // Zeros are trimmed only after a decimal point; otherwise "100" would lose them.
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return value < 0 ? "-" + out : out;
}

// Maps one byte to one byte, 'A' 0x41 to 0x61, with fixed offsets for the listed upper-half bytes;
// every other byte comes back unchanged, so lowering never changes a string's length.
unsigned char LowerAnsi(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A:
        case 0x8C:
        case 0x8E:
            return static_cast<unsigned char>(c + 16);
        case 0x9F:
            return 0xFF;
        default:
            return c;
    }
}

std::string LowerAnsi(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(LowerAnsi(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

std::string NumToPdf(double value) {
    // Adding 0.5 and flooring rounds halves toward positive infinity: 0.1234 gives 123, -1.0005
    // gives -1000 and so "-1".
    const double thousandths = std::floor(value * 1000.0 + 0.5);
    if (!std::isfinite(thousandths)) return "0";
    // Counts below kExactLimit take the exact integer path; magnitudes from about 9e12 on go to 15
    // significant digits.
    if (std::fabs(thousandths) < kExactLimit)
        return DecimalOfThousandths(static_cast<std::int64_t>(thousandths));
    return PlainDecimal(value, 15);
}

std::string SingleText(float value) {
    // Seven significant digits drop the binary noise a float carries once widened, as with 0.1f.
    return PlainDecimal(value, 7);
}

std::string ColorOperator(std::int32_t colour, bool stroke) {
    const auto bits = static_cast<std::uint32_t>(colour);
    const std::uint32_t r = bits & 0xFF;
    const std::uint32_t g = (bits >> 8) & 0xFF;
    const std::uint32_t b = (bits >> 16) & 0xFF;
    // Equal components take the one-number grey form: 0x808080 becomes "0.502 G", while 0xFF gives
    // "1 0 0 RG".
    if (r == g && g == b) return NumToPdf(r / 255.0) + (stroke ? " G" : " g");
    return NumToPdf(r / 255.0) + " " + NumToPdf(g / 255.0) + " " + NumToPdf(b / 255.0) +
           (stroke ? " RG" : " rg");
}

std::string EscapeText(std::string_view text) {
    std::string escaped(text);
    // Backslashes are doubled first; done later, the backslashes put in before the brackets would
    // be doubled too.
    ReplaceInPlace(escaped, "\\", "\\\\");
    ReplaceInPlace(escaped, "(", "\\(");
    ReplaceInPlace(escaped, ")", "\\)");
    return escaped;
}

std::string_view DetectLineBreak(std::string_view text, std::string_view fallback) {
    // Two-character breaks come first so that CR LF is not taken for LF. The list order decides,
    // not the position in the text: "a", LF, "b", CR LF, "c" gives CR LF.
    static constexpr std::array<std::string_view, 5> kBreaks = {"\r\n", "\n\r", "\r\r", "\n", "\r"};
    for (const std::string_view candidate : kBreaks) {
        if (text.find(candidate) != std::string_view::npos) return candidate;
    }
    return fallback;
}

void ReplaceInPlace(std::string& text, std::string_view find, std::string_view replacement,
                    std::int32_t start, std::int32_t count, bool textCompare) {
    if (find.empty() || count < 1) return;
    // A start below 1 counts as 1; a start at or past the end leaves the text unchanged.
    std::size_t pos = static_cast<std::size_t>(std::max<std::int32_t>(start, 1) - 1);
    if (pos >= text.size()) return;
    // Lowering keeps every byte at its position, so hits found in the lowered copies index the
    // original text, whose bytes are the ones copied.
    const std::string lowerText = textCompare ? LowerAnsi(text) : std::string();
    const std::string lowerFind = textCompare ? LowerAnsi(find) : std::string();
    const std::string_view haystack = textCompare ? std::string_view(lowerText) : std::string_view(text);
    const std::string_view needle = textCompare ? std::string_view(lowerFind) : find;

    // The text before the start is kept as it is.
    std::string result(text, 0, pos);
    result.reserve(text.size());
    std::int32_t done = 0;
    while (done < count) {
        // The search runs over the original text from just past the last hit, never over the
        // result, so a replacement is never matched again: "aa" replaced by "a" in "aaaa" gives
        // "aa".
        const std::size_t hit = haystack.find(needle, pos);
        if (hit == std::string_view::npos) break;
        result.append(text, pos, hit - pos);
        result.append(replacement);
        pos = hit + find.size();
        ++done;
    }
    // The rest after the last hit, or after count hits, is appended unchanged.
    result.append(text, pos, std::string::npos);
    text = std::move(result);
}

std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        std::int32_t start, std::int32_t count, bool textCompare) {
    std::string result(text);
    ReplaceInPlace(result, find, replacement, start, count, textCompare);
    return result;
}

}  // namespace vermalto::pdftext
