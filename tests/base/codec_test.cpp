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
