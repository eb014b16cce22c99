#pragma once
// Number, colour and string texts of the PDF writer. Strings here are Windows-1252 bytes, one byte a
// character.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace vermalto::pdftext {

// A number rounded half up to three decimals and written in its shortest decimal form, never in exponent
// form: 0.5 "0.5", 2 "2", 0.1234 "0.123", -1.0005 "-1". A value that is not finite is written as "0".
std::string NumToPdf(double value);

// The plain decimal text of a single-precision value, rounded to seven significant digits, never in exponent
// form: 782 "782", 0.1f "0.1".
std::string SingleText(float value);

// The colour operator of a 32-bit colour (red in bits 0 to 7, green 8 to 15, blue 16 to 23, higher bits
// ignored):
// "<grey> G" when the three components are equal, else "<r> <g> <b> RG", each component over 255. The fill
// colour is the same text with the operator in lower case.
std::string ColorOperator(std::int32_t colour, bool stroke);

// Backslash, "(" and ")" escaped for a PDF literal string.
std::string EscapeText(std::string_view text);

// The first line break that occurs in the text, tried in the order CR LF, LF CR, CR CR, LF, CR; the fallback
// when none occurs.
std::string_view DetectLineBreak(std::string_view text, std::string_view fallback);

// Replaces occurrences of find by replacement, left to right and never inside text already put in, from the
// 1-based start position (the text before it stays) and at most count times. With textCompare the search
// ignores the case of letters. An empty find text leaves the text as it is.
void ReplaceInPlace(std::string& text, std::string_view find, std::string_view replacement,
                    std::int32_t start = 1, std::int32_t count = std::numeric_limits<std::int32_t>::max(),
                    bool textCompare = false);
// The same, returning the result.
std::string ReplaceText(std::string_view text, std::string_view find, std::string_view replacement,
                        std::int32_t start = 1, std::int32_t count = std::numeric_limits<std::int32_t>::max(),
                        bool textCompare = false);

}  // namespace vermalto::pdftext
