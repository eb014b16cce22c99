/*
 * Tests the text side of the tool. LineReader is tried with very small buffer chunks,
 * parsePosition must take exactly the two leading numbers of a line, and formatOutputLine must
 * write one fixed 32-character line. Each group runs a table of cases, and a failure prints the
 * case that failed.
 */
#include "ondrel/usrfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace ondrel {
namespace {

// Copies each line view into a string, and fails the test if the reader reports a stream error.
std::vector<std::string> readLines(const std::string& text, std::size_t chunk) {
    std::istringstream in(text);
    LineReader reader(in, chunk);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line))
        lines.emplace_back(line);
    EXPECT_FALSE(reader.failed());
    return lines;
}

// LF followed by CR is two line ends, and CR followed by LF is one. A final line end adds no empty
// line, so "b\n\n" gives "b" and one empty line, and text without any end still gives its last
// line.
TEST(OndrelInputLines, EndAtCrLfCrOrLf) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"1 2\r\n3 4\n5 6\r7 8", {"1 2", "3 4", "5 6", "7 8"}},
        {"abc", {"abc"}},
        {"\r\n", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\r\nb\n\n", {"a", "", "b", ""}},
    };
    // Small chunks put every line end, and CR LF pairs in particular, across a chunk boundary.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{1} << 20}) {
        for (const Case& c : cases) {
            EXPECT_EQ(readLines(c.text, chunk), c.lines)
                << testing::PrintToString(c.text) << " chunk " << chunk;
        }
    }
}

TEST(OndrelInputLines, LongLinesGrowTheBuffer) {
    const std::string longLine(5000, '7');
    // A 5000-character line read in 16-byte chunks spans over 300 reads and must still come back
    // whole.
    EXPECT_EQ(readLines(longLine + "\r\nx", 16), (std::vector<std::string>{longLine, "x"}));
}

TEST(OndrelInputPositions, TwoLeadingNumbersSeparatedByBlanks) {
    struct Case {
        const char* line;
        double latitude, longitude;
    };
    constexpr Case cases[] = {
        {"0.9 0.2", 0.9, 0.2},
        {"  0.9\t0.2  ", 0.9, 0.2},
        {"+0.9 -0.2", 0.9, -0.2},
        {"1E-3 2e-1", 0.001, 0.2},
        {".5 -.25", 0.5, -0.25},
        {"0.898844564 0.230383461 7 more", 0.898844564, 0.230383461},
        {"0.8988445647770796 0.2303834612632515", 0.8988445647770796, 0.2303834612632515},
    };
    for (const Case& c : cases) {
        // Exact equality is required, so parsing must give the same double as the compiler's
        // literal, down to the full 16 digits.
        const std::optional<Position> p = parsePosition(c.line);
        ASSERT_TRUE(p) << c.line;
        EXPECT_EQ(p->latitude, c.latitude) << c.line;
        EXPECT_EQ(p->longitude, c.longitude) << c.line;
    }
}

TEST(OndrelInputPositions, LinesWithoutTwoNumbers) {
    // Rejected are one number, text first, letters joined to a number, nan and inf, decimal
    // commas, a doubled sign, out-of-range 1e999 and a sign set apart from its digits.
    for (const char* line : {"", "   ", "0.9", "abc 0.2", "0.9x 0.2", "0.9 0.2y", "nan 0.2", "0.9 inf",
                             "0,9 0,2", "+-1 2", "1e999 2", "- 1"}) {
        EXPECT_FALSE(parsePosition(line)) << line;
    }
}

std::string formatted(double undulation, std::optional<Position> degrees) {
    char line[kOutputLineLength];
    formatOutputLine(undulation, degrees, line);
    return std::string(line, kOutputLineLength);
}

TEST(OndrelOutputLines, ThirtyCharactersAndCrLf) {
    struct Case {
        double undulation, latitude, longitude;
        const char* line;
    };
    // Rounding to the field: -12.3456 gives -12.346 and 99.9999994 gives 99.999999, and -99999.999
    // fills all ten characters, so the fields touch. An undulation outside the field, or NaN,
    // prints as 999999.000. A latitude such as 1000.5, which needs eleven characters, turns both
    // position fields into 20 asterisks.
    const Case cases[] = {
        {47.123, 51.5, 13.75, "    47.123 51.500000 13.750000\r\n"},
        {999999.0, 52.000001, 11.0, "999999.000 52.000001 11.000000\r\n"},
        {-12.3456, 50.0, -0.5, "   -12.346 50.000000 -0.500000\r\n"},
        {0.0004, 0.0, 0.0, "     0.000  0.000000  0.000000\r\n"},
        {-99999.999, -89.999999, 99.9999994, "-99999.999-89.999999 99.999999\r\n"},
        // Values that do not fit their field.
        {1e6, 51.0, 13.0, "999999.000 51.000000 13.000000\r\n"},
        {-100000.0, 51.0, 13.0, "999999.000 51.000000 13.000000\r\n"},
        {std::nan(""), 51.0, 13.0, "999999.000 51.000000 13.000000\r\n"},
        {999999.0, 1000.5, -179.5, "999999.000********************\r\n"},
        {999999.0, 1e300, INFINITY, "999999.000********************\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatted(c.undulation, Position{c.latitude, c.longitude}), c.line) << c.undulation;
    }
}

TEST(OndrelOutputLines, WithoutPositionTheFieldsAreBlank) {
    EXPECT_EQ(formatted(999999.0, std::nullopt), "999999.000                    \r\n");
}

}  // namespace
}  // namespace ondrel
