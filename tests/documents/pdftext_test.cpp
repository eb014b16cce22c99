/*
 * Unit tests of the text helpers behind the PDF writer: number text, colour operators, string
 * escaping, line-break detection, text replacement, run-length coding and the Windows-1252/UTF-8
 * conversion. Most tests walk a table of inputs with their expected outputs. The run-length tests
 * also decode the encoder's output with a local decoder and compare it with random input.
 */
#include "documents/pdftext.h"
#include "documents/ansitext.h"
#include "documents/runlength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace vermalto {
namespace {

using namespace pdftext;

TEST(NumToPdf, RoundsHalfUpToThreeDecimalsWithoutExponent) {
    struct Case {
        double value;
        const char* text;
    };
    // Trailing zeros and a bare point are dropped: -1.0005 rounds to -1.000 and prints "-1". A
    // result that rounds to zero prints "0" without a sign.
    constexpr Case kCases[] = {
        {0.5, "0.5"},
        {2, "2"},
        {0.1234, "0.123"},
        {-1.0005, "-1"},
        {0.0005, "0.001"},
        {-0.0004, "0"},
        {-0.0006, "-0.001"},
        {841.9, "841.9"},
        {27.6142, "27.614"},
        {1.0 / 255, "0.004"},
        {128.0 / 255, "0.502"},
        {1e-7, "0"},
        {123456789.125, "123456789.125"},
        // Large and tiny values stay in plain decimal form.
        {1e15, "1000000000000000"},
        {1e20, "100000000000000000000"},
        {-2.5e13, "-25000000000000"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(NumToPdf(c.value), c.text) << c.value;
    // Values that are not finite print as 0 rather than as NaN or inf text.
    EXPECT_EQ(NumToPdf(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(NumToPdf(std::numeric_limits<double>::infinity()), "0");
}

TEST(SingleText, SevenSignificantDigitsWithoutExponent) {
    struct Case {
        float value;
        const char* text;
    };
    // Beyond seven significant digits the rest is filled with zeros: 123456789 keeps 1234568 and
    // prints 123456800. 1234.5678 likewise keeps 1234.568.
    const Case kCases[] = {
        {782.0f, "782"},          {596.0f, "596"},       {0.1f, "0.1"},
        {72.5f, "72.5"},          {-2.25f, "-2.25"},     {123456789.0f, "123456800"},
        {1e10f, "10000000000"},   {1.5e-5f, "0.000015"}, {0.0f, "0"},
        {1234.5678f, "1234.568"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(SingleText(c.value), c.text) << c.value;
}

TEST(ColorOperator, GreyWhenComponentsAreEqualElseRgb) {
    // The colour value holds red in its low byte, so 0x0000FF gives "1 0 0". The bool selects the
    // upper-case operators (G/RG, stroking in PDF) when true and the lower-case ones (g/rg,
    // filling) when false.
    EXPECT_EQ(ColorOperator(0, true), "0 G");
    EXPECT_EQ(ColorOperator(0x808080, false), "0.502 g");
    EXPECT_EQ(ColorOperator(0x0000FF, true), "1 0 0 RG");
    EXPECT_EQ(ColorOperator(0xFF0000, false), "0 0 1 rg");
    // Bits above blue are ignored, as in system colour values.
    EXPECT_EQ(ColorOperator(static_cast<std::int32_t>(0x8000000F), true), "0.059 0 0 RG");
}

TEST(EscapeText, EscapesBackslashAndParenthesesOnly) {
    EXPECT_EQ(EscapeText("a(b)c"), "a\\(b\\)c");
    EXPECT_EQ(EscapeText("C:\\temp\\(x)"), "C:\\\\temp\\\\\\(x\\)");
    // Bytes above 127 pass through unchanged.
    EXPECT_EQ(EscapeText("plain \xE4 text"), "plain \xE4 text");
}

TEST(DetectLineBreak, FirstSequenceInFixedOrder) {
    struct Case {
        const char* text;
        const char* expected;
    };
    constexpr Case kCases[] = {
        {"a\r\nb\nc", "\r\n"}, {"a\nb\r\nc", "\r\n"}, {"a\n\rb", "\n\r"}, {"a\rb\r\rc", "\r\r"},
        {"a\nb", "\n"},        {"a\rb", "\r"},        {"ab", "<none>"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(DetectLineBreak(c.text, "<none>"), c.expected) << c.text;
}

TEST(ReplaceInPlace, StartCountAndTextCompare) {
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        std::int32_t start;
        std::int32_t count;
        bool textCompare;
        const char* expected;
    };
    constexpr std::int32_t kAll = std::numeric_limits<std::int32_t>::max();
    // start counts from 1: with start 3, "ab" of "abcabc" is kept and only "cabc" is searched.
    // Both an empty search string and a start past the end leave the text unchanged.
    constexpr Case kCases[] = {
        {"aaa", "a", "aa", 1, kAll, false, "aaaaaa"},       // never searches inside what it put in
        {"abcabc", "b", "X", 3, kAll, false, "abcaXc"},     // the text before the start stays
        {"abcabcabc", "b", "X", 1, 2, false, "aXcaXcabc"},  // at most two replacements
        {"Abc aBC", "bc", "-", 1, kAll, true, "A- a-"},     // case ignored, copied from the text itself
        {"Abc aBC", "bc", "-", 1, kAll, false, "A- aBC"},
        {"\xC4pfel \xE4pfel", "\xE4", "ae", 1, kAll, true, "aepfel aepfel"},
        {"abc", "", "X", 1, kAll, false, "abc"},
        {"abc", "b", "X", 9, kAll, false, "abc"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(ReplaceText(c.text, c.find, c.with, c.start, c.count, c.textCompare), c.expected) << c.text;
    }
}

// Decoder for the PDF RunLengthDecode format. A length byte of 0..127 copies the next length+1
// bytes; 129..255 repeats the next byte 257-length times, so 254 gives three copies. Byte 128 (end
// of data) is consumed with nothing added.
std::vector<std::uint8_t> RunLengthDecode(const std::vector<std::uint8_t>& encoded) {
    std::vector<std::uint8_t> out;
    std::size_t pos = 0;
    while (pos < encoded.size()) {
        const int length = encoded[pos++];
        if (length < 128) {
            out.insert(out.end(), encoded.begin() + pos, encoded.begin() + pos + length + 1);
            pos += length + 1;
        } else if (length > 128) {
            out.insert(out.end(), 257 - length, encoded[pos++]);
        }
    }
    return out;
}

TEST(RunLengthEncode, KnownSequences) {
    using Bytes = std::vector<std::uint8_t>;
    // The pair of 2s between other bytes stays inside one 4-byte literal, hence the header 3. 130
    // equal bytes become a run of 128 (header 129) and a run of 2 (header 255).
    EXPECT_EQ(RunLengthEncode(Bytes{1, 2, 2, 3}), (Bytes{3, 1, 2, 2, 3}));
    EXPECT_EQ(RunLengthEncode(Bytes{5, 5, 5}), (Bytes{254, 5}));
    EXPECT_EQ(RunLengthEncode(Bytes{7, 7}), (Bytes{255, 7}));
    EXPECT_EQ(RunLengthEncode(Bytes{}), Bytes{});
    EXPECT_EQ(RunLengthEncode(Bytes(130, 9)), (Bytes{129, 9, 255, 9}));  // runs hold at most 128 bytes
    EXPECT_EQ(CountRun(Bytes(300, 1), 0, 1), 127u);
}

TEST(RunLengthEncode, DecodesBackAndStaysWithinWorstCase) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint8_t> input(random() % 2000);
        // Few distinct values give a mix of literals, pairs and runs.
        const unsigned distinct = 1 + random() % 4 * 80;
        for (auto& b : input)
            b = static_cast<std::uint8_t>(random() % distinct);
        const std::vector<std::uint8_t> encoded = RunLengthEncode(input);
        EXPECT_EQ(RunLengthDecode(encoded), input);
        // The bound allows about one header byte per 127 input bytes, plus 2. For 2000 input bytes
        // that is 2000*128/127 + 2 = 2017.
        EXPECT_LE(encoded.size(), input.size() * 128 / 127 + 2);
        for (std::size_t i = 0; i < encoded.size();) {  // no end-of-data byte inside
            ASSERT_NE(encoded[i], 128);
            // The walk steps over a literal (its header plus length+1 bytes) or a run (header plus
            // one byte), so only header bytes are compared with 128.
            i += encoded[i] < 128 ? encoded[i] + 2u : 2u;
        }
    }
}

TEST(Win1252, RoundTripsAllBytesAndReplacesTheRest) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // All 256 bytes survive the trip to UTF-8 and back. Below, a character the code page lacks,
    // and a lone 0xFF that is not valid UTF-8, each become '?'.
    EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
    EXPECT_EQ(Win1252ToUtf8("\x80\xE4\x9F"), "\u20AC\u00E4\u0178");
    EXPECT_EQ(Utf8ToWin1252("Gr\u00FC\u00DFe \u20AC \u4E2D \xFF"),
              "Gr\xFC\xDF"
              "e \x80 ? ?");
}

}  // namespace
}  // namespace vermalto
