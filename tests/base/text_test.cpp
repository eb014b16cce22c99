/*
 * Tests the text helpers. They cover splitting fields at a separator, trimming blanks, collapsing
 * runs of spaces, one-pass and repeated replacement, substrings counted from the right, list
 * search, message quoting, digit checks, date/time stamps, conversion between time texts and
 * seconds, the growing buffer clsString and line splitting. Each test compares fixed inputs with
 * expected texts and pins down cases such as empty input, out-of-range field numbers and missing
 * separators. DatumZeitStempel without an argument reads the clock of the current services, so its
 * test installs a ScriptedServices with ServicesScope and sets a fixed time.
 */
#include "base/text.h"

#include "base/services.h"

#include <gtest/gtest.h>

namespace vermalto {
namespace {

// One case: the text, the field number counted from 1, the separator and the expected field.
struct FieldCase {
    const char* text;
    int n;
    const char* separator;
    const char* expected;
};

// Empty fields between neighbouring separators count. A field number below 1 or beyond the last
// field gives an empty text. Only spaces are trimmed, so tabs stay. An empty separator makes the
// whole text field 1, and a separator such as "<>" splits as one unit.
TEST(GetField, SplitsAtEverySeparatorAndTrimsBlanksOnly) {
    const FieldCase cases[] = {
        {"a;b;;d", 3, ";", ""},       {"a;b;;d", 4, ";", "d"}, {"a;b;;d", 5, ";", ""},
        {"a;b;;d", 0, ";", ""},       {"a;b;;d", -1, ";", ""}, {"  x  ;y", 1, ";", "x"},
        {"\tx\t;y", 1, ";", "\tx\t"}, {";a;", 1, ";", ""},     {";a;", 3, ";", ""},
        {"a b", 1, "", "a b"},        {"a b", 2, "", ""},      {"1.234", 1, ".", "1"},
        {"a<>b<>c", 2, "<>", "b"},    {"", 1, ";", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetField(QString::fromUtf8(c.text), c.n, QString::fromUtf8(c.separator)),
                  QString::fromUtf8(c.expected))
            << c.text << " field " << c.n;
    }
}

// GetFieldFromEnd counts from 1 at the end: field 1 is the file name and field 4 is "c:". Field 0,
// or one beyond the field count, gives an empty text. A text ending in the separator has an empty
// last field, and a text without the separator is returned trimmed.
TEST(GetField, LastAndFromEndTakeNamesFromPaths) {
    const QString path = QStringLiteral("c:\\daten\\projekt\\punkte.in");
    EXPECT_EQ(GetLastField(path, u"\\"), QStringLiteral("punkte.in"));
    EXPECT_EQ(GetFieldFromEnd(path, 1, u"\\"), QStringLiteral("punkte.in"));
    EXPECT_EQ(GetFieldFromEnd(path, 2, u"\\"), QStringLiteral("projekt"));
    EXPECT_EQ(GetFieldFromEnd(path, 4, u"\\"), QStringLiteral("c:"));
    EXPECT_EQ(GetFieldFromEnd(path, 5, u"\\"), QString());
    EXPECT_EQ(GetFieldFromEnd(path, 0, u"\\"), QString());
    EXPECT_EQ(GetLastField(u"", u";"), QString());
    EXPECT_EQ(GetLastField(u" ohne Trenner ", u";"), QStringLiteral("ohne Trenner"));
    EXPECT_EQ(GetLastField(u"a;", u";"), QString());
}

// Blanks only, on characters and on UTF-8 bytes alike.
TEST(TrimBlanks, TrimsBlanksOnlyOnTextsAndBytes) {
    // Both the QString and the byte overload remove only spaces, and the two-byte UTF-8 character
    // stays whole.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""}, {"   ", ""}, {" a b  ", "a b"}, {"\ta \t", "\ta \t"}, {" \xC3\xA4 ", "\xC3\xA4"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimBlanks(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(TrimBlanks(std::string_view(c.text)), std::string_view(c.expected)) << c.text;
    }
}

// Both variants trim the ends and shorten each run of spaces to one. A tab is not a space, so "a\t
// b" keeps the tab and one of the two spaces after it.
TEST(TrimSpaces, CollapsesRunsAndTrimsBothVariants) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  a     b ", "a b"}, {"a", "a"},          {"", ""},
        {"     ", ""},         {"a\t  b", "a\t b"}, {"   1   2    3   ", "1 2 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimSpaces(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
        EXPECT_EQ(TrimSpacesFast(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(ReplaceFast, StartCountAndCaseRules) {
    // Case-insensitive search keeps the text's own letters around the occurrence.
    EXPECT_EQ(ReplaceFast(u"xABCx abc", u"abc", u"-", 1, -1, kCompareText), QStringLiteral("x-x -"));
    // A binary compare matches exact letters only, so only the lowercase "abc" is replaced.
    EXPECT_EQ(ReplaceFast(u"xABCx abc", u"abc", u"-", 1, -1, kCompareBinary), QStringLiteral("xABCx -"));
    // The count limits the replacements: 1 replaces only the first occurrence and -1 replaces all
    // of them.
    EXPECT_EQ(ReplaceFast(u"aXa", u"a", u"bb", 1, 1), QStringLiteral("bbXa"));
    // The search begins at the given 1-based start, and the text before the start stays as it is:
    // "a-a-a" from 3 gives "a-b-b".
    EXPECT_EQ(ReplaceFast(u"a-a-a", u"a", u"b", 3), QStringLiteral("a-b-b"));
    // An empty search text, no match, a start past the end and a count of 0 all return the text
    // unchanged.
    EXPECT_EQ(ReplaceFast(u"abc", u"", u"x"), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceFast(u"abc", u"z", u"x"), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceFast(u"abc", u"a", u"x", 9), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceFast(u"aaaa", u"aa", u"a"), QStringLiteral("aa"));  // no overlap, one pass
    EXPECT_EQ(ReplaceFast(u"ab", u"b", u"B", 1, 0), QStringLiteral("ab"));
    // Growing and shrinking results over a long text.
    const QString longText = QString(5000, u'x').replace(u'x', QStringLiteral("a;"));
    // 5000 pairs of "a;" make 10000 characters. Each ";" becomes two tabs, so the result has 5000
    // + 2 × 5000 = 15000 characters.
    EXPECT_EQ(ReplaceFast(longText, u";", u"\t\t").size(), 15000);
    EXPECT_EQ(ReplaceFast(longText, u";", u""), QString(5000, u'a'));
}

// Passes repeat until the search text is gone. For example, six spaces shrink step by step to one.
TEST(ReplaceAll, RepeatsUntilGoneAndAlwaysEnds) {
    EXPECT_EQ(ReplaceAll(u"a      b", u"  ", u" "), QStringLiteral("a b"));
    EXPECT_EQ(ReplaceAll(u"\"1\";\"2\"", u"\"", u""), QStringLiteral("1;2"));
    EXPECT_EQ(ReplaceAll(u"1,2;3", u",", u"\t"), QStringLiteral("1\t2;3"));
    EXPECT_EQ(ReplaceAll(u"abc", u"", u"x"), QStringLiteral("abc"));
    // A replacement that holds the search text would repeat forever: one pass instead.
    EXPECT_EQ(ReplaceAll(u"a-a", u"a", u"aa"), QStringLiteral("aa-aa"));
    // A growing replacement that moves occurrences along still ends.
    EXPECT_EQ(ReplaceAll(u"aab", u"ab", u"bba"), QStringLiteral("bbbbaa"));
}

TEST(ReplaceAll, RunsThatEndNeedNotEndWithinTheTextLength) {
    // More passes than the text has characters: 6 passes for 4 characters, 2059 for 13, 50 of equal length.
    EXPECT_EQ(ReplaceAll(u"   a", u" a", u"aa "), QStringLiteral("aaaaaaaa   "));
    // Each "ab" becomes "bba", so every "a" that moves right past the "b"s doubles them. Twelve
    // "a"s leave 2^12 = 4096 "b"s.
    EXPECT_EQ(ReplaceAll(QString(12, u'a') + u'b', u"ab", u"bba"), QString(4096, u'b') + QString(12, u'a'));
    // Each pass turns one "b" into an "a", so the length stays 51 over 50 passes.
    EXPECT_EQ(ReplaceAll(u'a' + QString(50, u'b'), u"ab", u"aa"), QString(51, u'a'));
    // "aab" grows by "bb" and "aa" on either side of one occurrence for ever: the guard ends it.
    const QString endless = ReplaceAll(u"aab", u"ab", u"bbaa");
    EXPECT_TRUE(endless.contains(u"ab"));
    EXPECT_GT(endless.size(), 1 << 15);
}

// The start counts from 1 at the right end and marks the span's rightmost character, and the
// length runs leftward. On "punkte.txt", start 5 with length 2 covers the 6th and 5th characters
// from the right, "te". A length past the left end is cut off. A start of 0, a start beyond the
// text or a length of 0 gives an empty text.
TEST(MidFromRight, CountsFromTheRightEnd) {
    EXPECT_EQ(MidFromRight(u"punkte.txt", 1, 4), QStringLiteral(".txt"));
    EXPECT_EQ(MidFromRight(u"punkte.txt", 5, 2), QStringLiteral("te"));
    EXPECT_EQ(MidFromRight(u"abc", 1, 10), QStringLiteral("abc"));
    EXPECT_EQ(MidFromRight(u"abc", 4, 1), QString());
    EXPECT_EQ(MidFromRight(u"abc", 0, 1), QString());
    EXPECT_EQ(MidFromRight(u"abc", 1, 0), QString());
}

// An entry matches when it occurs inside the text. The result is the zero-based index of the first
// match, or 0 for no match or an empty list. An entry longer than the text never matches, while an
// empty entry always does.
TEST(ListFindText, FirstEntryContainedInTheText) {
    const QString text = QStringLiteral("Quendra-SN");
    EXPECT_EQ(ListFindText(QStringList{"A", "B", "Quendra-SN"}, text), 2);
    EXPECT_EQ(ListFindText(QStringList{"A", "SN"}, text), 1);
    EXPECT_EQ(ListFindText(QStringList{"A", "Quendra-SN 2016"}, text), 0);
    EXPECT_EQ(ListFindText(QStringList{"A", ""}, text), 1);
    EXPECT_EQ(ListFindText(QStringList{}, text), 0);
}

// Control characters, line and paragraph separators and lone surrogates become "?", and tabs stay.
// A text over 80 UTF-16 units is cut to 80 followed by an ellipsis without splitting a surrogate
// pair. With 79 "x"s, unit 80 would fall inside the pair, so the pair is dropped. With 78 "x"s,
// the pair fits exactly.
TEST(MessageQuote, ControlCharactersBecomeQuestionMarksAndLongTextsAreCut) {
    const QString eighty(80, u'x');
    const struct {
        QString text;
        QString quote;
    } cases[] = {
        {QStringLiteral("1\t0\t32500123.456\t5700000.123"),
         QStringLiteral("1\t0\t32500123.456\t5700000.123")},
        {QString::fromUtf8("P\x00\x01\x1b[2J\x7f\xc2\x81 Höhe", 16), QStringLiteral("P???[2J?? Höhe")},
        {QStringLiteral("a\u2028b\nc\rd"), QStringLiteral("a?b?c?d")},
        {QString(QChar(0xD800)) + u'x', QStringLiteral("?x")},  // a lone surrogate
        {eighty, eighty},
        {eighty + u'y', eighty + u'\u2026'},
        {QString(79, u'x') + QStringLiteral("\U0001F600z"), QString(79, u'x') + u'\u2026'},  // no half pair
        {QString(78, u'x') + QStringLiteral("\U0001F600z"),
         QString(78, u'x') + QStringLiteral("\U0001F600\u2026")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageQuote(c.text), c.quote) << c.text.toStdString();
}

// Only a non-empty text of the characters 0–9 passes. Blanks, signs, a decimal point and the
// non-ASCII character fail.
TEST(IstZiffernfolge, OnlyDigits) {
    for (const char* yes : {"1", "12", "10", "0123456789"})
        EXPECT_TRUE(IstZiffernfolge(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"", "1a", " 1", "1 ", "-1", "1.5", "\xC2\xB2"})
        EXPECT_FALSE(IstZiffernfolge(QString::fromUtf8(no))) << no;
}

// The digits give day, month, four-digit year, hour, minute and second, each padded with zeros.
TEST(DatumZeitStempel, GermanDateThenTimeDigits) {
    const QDateTime moment(QDate(2024, 12, 14), QTime(22, 56, 3));
    EXPECT_EQ(DatumZeitStempel(moment), QStringLiteral("14122024225603"));
    EXPECT_EQ(DatumZeitStempel(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))),
              QStringLiteral("02012025030405"));

    // The scope makes services current until the test ends, and SetNow fixes the moment that the
    // no-argument overload reads.
    ScriptedServices services;
    ServicesScope scope(services);
    services.SetNow(moment);
    EXPECT_EQ(DatumZeitStempel(), QStringLiteral("14122024225603"));
}

// The fields are hours, minutes and seconds, so 1:02:05,5 gives 3600 + 120 + 5.5 = 3725.5. Two
// fields read as hours and minutes, so 10:30 gives 37800. Fields that do not read as numbers add
// 0, so only the 3 remains.
TEST(ZeitInSekunden, FieldsWithCommaAsDecimalPoint) {
    EXPECT_DOUBLE_EQ(ZeitInSekunden(u"1:02:05,5", u":"), 3725.5);
    EXPECT_DOUBLE_EQ(ZeitInSekunden(u"1:02:05.5", u":"), 3725.5);
    EXPECT_DOUBLE_EQ(ZeitInSekunden(u"10:30", u":"), 37800.0);
    EXPECT_DOUBLE_EQ(ZeitInSekunden(u"", u":"), 0.0);
    EXPECT_DOUBLE_EQ(ZeitInSekunden(u"x:1e999:3", u":"), 3.0);
    EXPECT_DOUBLE_EQ(ZeitInSekunden(u"01 02 03", u" "), 3723.0);
}

// "hh:nn:ss" drops the fraction of the seconds. "h:nn:ss.s" rounds to tenths. "hhnnsss" writes the
// seconds as three digits of tenths. Any other form falls back to "h:nn:ss.s", so 40000 gives
// 11:06:40.0.
TEST(SekundenInZeit, ThreeForms) {
    const struct {
        double seconds;
        const char* form;
        const char* expected;
    } cases[] = {
        {65.5, "hh:nn:ss", "00:01:05"},
        {65.5, "h:nn:ss.s", "0:01:05.5"},
        {65.5, "hhnnsss", "0001055"},
        {59.96, "h:nn:ss.s", "0:00:60.0"},  // rounded without carrying into the minutes
        {59.96, "hh:nn:ss", "00:00:59"},
        {3725.25, "hhnnsss", "0102053"},  // 52.5 tenths round half away
                                          // from zero
        {40000.0, "anything", "11:06:40.0"},
        {0.0, "hhnnsss", "0000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SekundenInZeit(c.seconds, QString::fromUtf8(c.form)), QString::fromUtf8(c.expected))
            << c.seconds << " " << c.form;
    }
    // A time written with one decimal reads back to the same seconds.
    EXPECT_DOUBLE_EQ(ZeitInSekunden(SekundenInZeit(3725.5, u"h:nn:ss.s"), u":"), 3725.5);
}

// The buffer starts with capacity 100. When an Add does not fit, the capacity becomes twice the
// old one plus the added length. The 101st "x" gives 2 × 100 + 1 = 201, and adding 500 to 101
// characters gives 2 × 201 + 500. Reset returns to an empty text with capacity 100.
TEST(ClsString, GrowsByDoublingAndKeepsEverything) {
    clsString s;
    EXPECT_EQ(s.Result(), QString());
    EXPECT_EQ(s.Capacity(), 100);
    for (int i = 0; i < 101; ++i)
        s.Add(u"x");
    EXPECT_EQ(s.Result(), QString(101, u'x'));
    EXPECT_EQ(s.Capacity(), 201);

    s.Add(u"");
    EXPECT_EQ(s.Result().size(), 101);
    s.Add(QString(500, u'y'));
    EXPECT_EQ(s.Capacity(), 2 * 201 + 500);
    EXPECT_EQ(s.Result(), QString(101, u'x') + QString(500, u'y'));

    s.Reset();
    EXPECT_EQ(s.Result(), QString());
    EXPECT_EQ(s.Capacity(), 100);
    s.Add(u"Zeile 1\r\n");
    s.Add(u"Zeile 2\r\n");
    EXPECT_EQ(s.Result(), QStringLiteral("Zeile 1\r\nZeile 2\r\n"));
}

// CRLF, a lone CR and a lone LF each end one line. A final line end adds no empty line, and an
// empty text gives no lines at all.
TEST(SplitLines, EveryLineEndAndNoExtraLineAtTheEnd) {
    struct Case {
        const char16_t* text;
        QStringList lines;
    };
    const Case kCases[] = {
        {u"", {}},
        {u"a", {"a"}},
        {u"a\r\nb\r\n", {"a", "b"}},
        {u"a\rb\nc", {"a", "b", "c"}},
        {u"a\r\n\r\nb", {"a", "", "b"}},
        {u"\n", {""}},
        {u"a\n\r", {"a", ""}},  // LF then a lone CR: two line ends
    };
    for (const Case& c : kCases) {
        QStringList lines;
        for (const QStringView line : SplitLines(QStringView(c.text)))
            lines << line.toString();
        EXPECT_EQ(lines, c.lines) << QString::fromUtf16(c.text).toStdString();
    }
}

}  // namespace
}  // namespace vermalto
