#include "base/codec.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace vermalto {
namespace {

TEST(Codec, AllBytesRoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = FromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(ToAnsi(text), all);
}

TEST(Codec, MapsTheWindowsRangeNotLatin1) {
    EXPECT_EQ(FromAnsi(QByteArray("\x80\xe4\xd6\xdf")), QString::fromUtf8("€äÖß"));
    EXPECT_EQ(ToAnsi(QString::fromUtf8("Höhe – €")), QByteArray("H\xf6he \x96 \x80"));
}

TEST(Codec, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(ToAnsi(QString::fromUtf8("Ω 北 😀 ä")), QByteArray("? ? ? \xe4"));
    // A control character SUB of the text itself stays what it is.
    EXPECT_EQ(ToAnsi(QString::fromUtf8("Ω\x1a😀")), QByteArray("?\x1a?"));
}

// One byte for every character, also for those the converter would drop or mark with SUB: a byte-order
// mark inside a text is a character like any other, and a lone surrogate is one character.
TEST(Codec, EveryCharacterOutsideTheCodePageBecomesOneQuestionMark) {
    const struct {
        const char* name;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"leading U+FEFF", QStringLiteral("\uFEFF1001"), "?1001"},
        {"U+FEFF inside", QStringLiteral("a\uFEFFb\u00E4"), "a?b\xE4"},
        {"lone high surrogate inside", QString(u'a') + QChar(0xD800) + u'b', "a?b"},
        {"lone high surrogate at the end", QString(u'a') + QChar(0xD83D), "a?"},
        {"lone low surrogate", QString(QChar(0xDC00)) + u'b', "?b"},
        {"lone surrogate beside SUB", QString(u'\x1a') + QChar(0xD800) + u'b', "\x1a?b"},
        {"pair beside SUB and U+FEFF", QString::fromUtf8("\x1a😀\xEF\xBB\xBF\xE2\x80\x93"), "\x1a??\x96"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(ToAnsi(test.text), test.bytes) << test.name;
}

TEST(Codec, StoredTextKeepsEveryCharacter) {
    const QString feff(QChar(0xFEFF));
    EXPECT_EQ(FromUtf8Text("\xEF\xBB\xBF"
                           "1001"),
              feff + QStringLiteral("1001"));
    EXPECT_EQ(FromUtf8Text("\xEF\xBB\xBF\xEF\xBB\xBF"
                           "x"),
              feff + feff + u'x');
    EXPECT_EQ(FromUtf8Text("H\xC3\xB6he"), QString::fromUtf8("Höhe"));
    EXPECT_EQ(FromUtf8Text(""), QString());
}

// The engine's and the import's UTF-8 path gives Qt's bytes: ASCII runs of every length around the
// eight-character blocks, two-, three- and four-byte characters; a lone surrogate becomes U+FFFD (where Qt
// writes "?"), as the engine has always stored it. The buffer is reused.
TEST(Codec, Utf8BytesAsQtGivesThem) {
    const QString kTexts[] = {
        QString(),
        QStringLiteral("0"),
        QStringLiteral("5712345.6789"),
        QStringLiteral("abcdefg"),
        QStringLiteral("abcdefgh"),
        QStringLiteral("abcdefghi") + QChar(0x00B0),
        QStringLiteral("52°30'00.00000\"") + QString(17, u'x'),
        QStringLiteral("Höhe ÄÖÜß € – 漢字"),
        QString::fromUtf16(u"\U0001F600 emoji at the start and the end \U0001F600"),
    };
    std::string scratch;
    for (const QString& text : kTexts) {
        const std::size_t size = ToUtf8(text, scratch);
        EXPECT_EQ(QByteArray(scratch.data(), static_cast<qsizetype>(size)), text.toUtf8())
            << text.toStdString();
    }
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("high") + QChar(0xDC00) +
                         QStringLiteral("low") + QChar(0xD83D);
    const std::size_t size = ToUtf8(lone, scratch);
    EXPECT_EQ(QByteArray(scratch.data(), static_cast<qsizetype>(size)),
              QByteArray("\xEF\xBF\xBDhigh\xEF\xBF\xBDlow\xEF\xBF\xBD"));
}

// The leading ASCII units of texts of every length around the eight-unit blocks, with a wider unit at each
// place: exactly those are copied, nothing past them is written.
TEST(Codec, NarrowAsciiCopiesTheLeadingAsciiUnits) {
    for (std::size_t size = 0; size <= 20; ++size) {
        for (std::size_t wide = 0; wide <= size; ++wide) {
            std::u16string units(size, u'a');
            for (std::size_t i = 0; i < size; ++i)
                units[i] = static_cast<char16_t>(u'a' + i);
            if (wide < size) units[wide] = wide % 2 == 0 ? u'\u00E4' : u'\u0100';
            std::string out(size + 1, '#');
            ASSERT_EQ(NarrowAscii(units.data(), out.data(), size), wide) << size << " " << wide;
            for (std::size_t i = 0; i < wide; ++i)
                EXPECT_EQ(out[i], static_cast<char>('a' + i)) << size << " " << wide << " " << i;
            EXPECT_EQ(out.substr(wide), std::string(size + 1 - wide, '#')) << size << " " << wide;
        }
    }
}

// A byte of 0x80 or above at any place of texts around the eight-byte words.
TEST(Codec, IsAsciiFindsAnyHighByte) {
    EXPECT_TRUE(IsAscii({}));
    for (std::size_t size = 1; size <= 20; ++size) {
        std::string bytes(size, '\x7F');
        EXPECT_TRUE(IsAscii(bytes)) << size;
        for (std::size_t high = 0; high < size; ++high) {
            bytes[high] = high % 2 == 0 ? '\x80' : '\xC3';
            EXPECT_FALSE(IsAscii(bytes)) << size << " " << high;
            bytes[high] = '\x7F';
        }
    }
}

TEST(Codec, WriteIsAtomicAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(WriteAnsiFile(path, QString::fromUtf8("Länge\r\n")));
    QString text;
    ASSERT_TRUE(ReadAnsiFile(path, text));
    EXPECT_EQ(text, QString::fromUtf8("Länge\r\n"));
    EXPECT_FALSE(ReadAnsiFile(dir.filePath(QStringLiteral("missing")), text));
    EXPECT_FALSE(WriteAnsiFile(dir.filePath(QStringLiteral("no/such/folder/x")), text));
}

}  // namespace
}  // namespace vermalto
