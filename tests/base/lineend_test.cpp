/*
 * Tests the conversion that turns LF into CR LF and collapses CR pairs; the Umlaute variant also
 * applies the RepariereUmlaute table. The tests assume the converter reads in blocks of kBlock
 * bytes, so they place byte sequences across the first block boundary and expect the result to be
 * the same as without the split. A file already holding CR LF, a missing file or a failed write
 * must leave the input as it was, with no work file left behind. ScriptedServices counts the
 * DoEvents calls and records any message.
 */
#include "base/lineend.h"

#include "base/codec.h"
#include "base/services.h"

#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vermalto {
namespace {

// Must equal the block size the converter reads; only then do the boundary cases straddle a
// boundary.
constexpr qsizetype kBlock = 1000000;

class LineEndTest : public ::testing::Test, protected testing::TempFolder {
  protected:
    // `bytes` padded in front with filler so that `bytes` starts `before` bytes ahead of the block boundary.
    static QByteArray AtBoundary(const QByteArray& bytes, qsizetype before, char filler = 'x') {
        // Example: before = 1 gives 999999 filler bytes, so the first byte of bytes is the last
        // one of the first block.
        return QByteArray(kBlock - before, filler) + bytes;
    }

    ScriptedServices services_;
    ServicesScope scope_{services_};
};

TEST_F(LineEndTest, LfBecomesCrLfAndCrPairsCollapse) {
    // CRs collapse pairwise: two give one, three give two (one from the pair, plus the single CR),
    // and four give two.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\nb\n", "a\r\nb\r\n"}, {"a\n\nb", "a\r\n\r\nb"},   {"a\r\rb\r", "a\rb\r"}, {"a\r\r\rb", "a\r\rb"},
        {"a\r\r\r\rb", "a\r\rb"}, {"\xE4|\x7B", "\xE4|\x7B"},  // the plain conversion repairs nothing
    };
    for (const auto& c : cases) {
        const QString path = Write(QStringLiteral("f.txt"), c.in);
        EXPECT_TRUE(ConvertLfToCrLf(path)) << c.in;
        EXPECT_EQ(Bytes(path), QByteArray(c.out)) << c.in;
    }
    EXPECT_EQ(Files(), QStringList{"f.txt"});  // no work file remains
    // Six conversions must together call DoEvents at least twice.
    EXPECT_GE(services_.doEventsCount, 2);
}

TEST_F(LineEndTest, FileWithCrLfStaysUnchanged) {
    // A single CR LF anywhere marks the file as converted: false is returned, and even its lone
    // LFs stay as they are.
    const QByteArray mixed = "a\nb\r\rc\r\nd\n";
    const QString path = Write(QStringLiteral("mixed.txt"), mixed);
    EXPECT_FALSE(ConvertLfToCrLfUmlaute(path));
    EXPECT_EQ(Bytes(path), mixed);
    EXPECT_EQ(Files(), QStringList{"mixed.txt"});
}

TEST_F(LineEndTest, CrLfInALaterBlockLeavesTheFileAndNoWorkFile) {
    // The first full block holds only LFs, so the CR LF turns up only in the second block; the
    // file must still come back untouched and no work file may stay.
    QByteArray firstBlockLfOnly(kBlock, 'a');
    for (qsizetype i = 99; i < kBlock; i += 100)
        firstBlockLfOnly[i] = '\n';
    const QByteArray bytes = firstBlockLfOnly + "more\nlines\r\nend\n";
    const QString path = Write(QStringLiteral("big.txt"), bytes);
    EXPECT_FALSE(ConvertLfToCrLf(path));
    EXPECT_EQ(Bytes(path), bytes);
    EXPECT_EQ(Files(), QStringList{"big.txt"});
}

TEST_F(LineEndTest, EmptyFileIsConverted) {
    const QString path = Write(QStringLiteral("leer.txt"), "");
    // An empty file counts as success and stays empty.
    EXPECT_TRUE(ConvertLfToCrLf(path));
    EXPECT_EQ(Bytes(path), QByteArray());
}

TEST_F(LineEndTest, MissingFileFailsQuietlyAndCreatesNothing) {
    const QString path = PathOf(QStringLiteral("fehlt.txt"));
    EXPECT_FALSE(ConvertLfToCrLfUmlaute(path));
    // With an output path a missing source still creates no copy.
    EXPECT_FALSE(ConvertLfToCrLfUmlaute(path, PathOf(QStringLiteral("kopie.txt"))));
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_TRUE(services_.messages.empty());
    EXPECT_FALSE(ConvertLfToCrLf(Path()));  // a folder is no file either
}

TEST_F(LineEndTest, OutputPathLeavesTheUsersFileUntouched) {
    const QByteArray original = "1|2|3\n4|5|6\n";
    const QString path = Write(QStringLiteral("punkte.txt"), original);
    const QString copy = PathOf(QStringLiteral("arbeit.txt"));
    // The Umlaute variant also runs the repair table, which turns each '|' into byte \xF6 in the
    // copy.
    EXPECT_TRUE(ConvertLfToCrLfUmlaute(path, copy));
    EXPECT_EQ(Bytes(path), original);
    EXPECT_EQ(Bytes(copy), QByteArray("1\xF6"
                                      "2\xF6"
                                      "3\r\n4\xF6"
                                      "5\xF6"
                                      "6\r\n"));

    // A file that holds CR LF is not copied: the caller reads the original.
    const QString crlf = Write(QStringLiteral("dos.txt"), "a\r\n");
    EXPECT_FALSE(ConvertLfToCrLfUmlaute(crlf, PathOf(QStringLiteral("dos-kopie.txt"))));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("dos-kopie.txt"))));
}

TEST_F(LineEndTest, FailureLeavesTheFileAsItWas) {
    const QByteArray original = "a\nb\n";
    const QString path = Write(QStringLiteral("a.txt"), original);
    // A failed write into a missing folder must leave the source bytes unchanged.
    EXPECT_FALSE(ConvertLfToCrLf(path, PathOf(QStringLiteral("no/such/folder/out.txt"))));
    EXPECT_EQ(Bytes(path), original);
    // An existing work file of an earlier failed run is replaced, not appended to.
    Write(QStringLiteral("a.txt#"), "stale stale stale");
    EXPECT_TRUE(ConvertLfToCrLf(path));
    EXPECT_EQ(Bytes(path), QByteArray("a\r\nb\r\n"));
    EXPECT_EQ(Files(), QStringList{"a.txt"});
}

TEST_F(LineEndTest, SequencesAcrossTheBlockBoundaryAreHandledAsUnsplit) {
    // With before = 1 a CR LF has its CR at the end of the first block and its LF at the start of
    // the second, and it must still count as CR LF, so the file stays unconverted. Split UTF-8
    // sequences must still become their single byte. \x1A bytes inside a sequence are dropped so
    // the bytes around them join up, and a lead byte followed by a plain letter is kept.
    const struct {
        const char* name;
        QByteArray at;     // bytes that straddle the boundary
        qsizetype before;  // how many of them lie in the first block
        bool converted;
        QByteArray expected;  // what `at` becomes
    } cases[] = {
        {"CR LF pair", "\r\n", 1, false, "\r\n"},
        {"CR pair", "\r\r", 1, true, "\r"},
        {"CR run of three", "\r\r\r", 2, true, "\r\r"},
        {"CR run of four", "\r\r\r\r", 2, true, "\r\r"},
        {"CR run of four, odd split", "\r\r\r\r", 3, true, "\r\r"},
        {"UTF-8 Ae", "\xC3\x84", 1, true, "\xC4"},
        {"UTF-8 ue", "\xC3\xBC", 1, true, "\xFC"},
        {"UTF-8 quote", "\xE2\x80\x9E", 1, true, "\""},
        {"UTF-8 quote late", "\xE2\x80\x9E", 2, true, "\""},
        {"UTF-8 dash", "\xE2\x80\x93", 2, true, "\x96"},
        {"end mark inside", "\xC3\x1A\x1A\xA4", 2, true, "\xE4"},
        {"lead byte alone",
         "\xC3"
         "a",
         1, true,
         "\xC3"
         "a"},
    };
    for (const auto& c : cases) {
        // "y\nEnde" after the boundary bytes gives every case an LF, so a converted file always
        // differs from its input.
        const QByteArray bytes = AtBoundary(c.at, c.before) + "y\nEnde";
        const QString path = Write(QStringLiteral("grenze.txt"), bytes);
        EXPECT_EQ(ConvertLfToCrLfUmlaute(path), c.converted) << c.name;
        const QByteArray expected =
            c.converted ? QByteArray(kBlock - c.before, 'x') + c.expected + "y\r\nEnde" : bytes;
        const QByteArray result = Bytes(path);
        // The sizes are compared first, so a failure prints two numbers instead of two arrays of a
        // megabyte each.
        EXPECT_EQ(result.size(), expected.size()) << c.name;
        EXPECT_TRUE(result == expected) << c.name;
    }
}

TEST_F(LineEndTest, LongFileConvertsBlockByBlock) {
    QByteArray line = "12345 Punkt 4567890.123 5678901.234\n";
    QByteArray bytes;
    // Just over three blocks, so a short fourth block follows.
    while (bytes.size() < 3 * kBlock + 17)
        bytes += line;
    const QString path = Write(QStringLiteral("lang.txt"), bytes);
    ASSERT_TRUE(ConvertLfToCrLf(path));
    EXPECT_TRUE(Bytes(path) == QByteArray(bytes).replace("\n", "\r\n"));
    // The test expects at least four DoEvents calls for these four blocks.
    EXPECT_GE(services_.doEventsCount, 4);
}

// Each input passes through the whole table once. If the single-byte \xE1 step ran after the UTF-8
// pairs, the row "\xC3\xA1" would end as \xDF instead of \xE1.
TEST(RepariereUmlaute, TableOrderMatters) {
    const struct {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"\xC3\x84", "\xC4"},                                      // UTF-8 Ä
        {"\x8E\x84\x9A\x99\x81\x94", "\xC4\xE4\xDC\xD6\xFC\xF6"},  // DOS code page
        {"\xE1", "\xDF"},                                          // DOS ß, also a genuine á
        {"\xC3\xA1", "\xE1"},                                      // UTF-8 á comes after the ß step
        {"{|}~", "\xE4\xF6\xFC\xDF"},
        {"a\x1A"
         "b",
         "ab"},
        {"\xC3\xA4\xC3\x96\xC3\xB6\xC3\x9C\xC3\xBC\xC3\x9F", "\xE4\xD6\xF6\xDC\xFC\xDF"},
        {"\xC3\xA9\xC3\xA8\xC3\xB4", "\xE9\xE8\xF4"},
        {"\xE2\x80\x9E"
         "x\xE2\x80\x9C \xE2\x80\x93",
         "\"x\" \x96"},
        {"Stra\xC3\x9F"
         "e 12; H\xC3\xB6he",
         "Stra\xDF"
         "e 12; H\xF6he"},
        {"plain ASCII 1.5", "plain ASCII 1.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RepariereUmlauteBytes(c.in), c.out) << c.in.toHex().toStdString();
        // The QString version must agree with the byte version once both sides go through
        // FromAnsi.
        EXPECT_EQ(RepariereUmlaute(FromAnsi(c.in)), FromAnsi(c.out)) << c.in.toHex().toStdString();
    }
}

}  // namespace
}  // namespace vermalto
