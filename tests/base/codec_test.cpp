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
