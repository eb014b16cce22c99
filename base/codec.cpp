#include "base/codec.h"

#include "base/files.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>

namespace vermalto {

namespace {

constexpr const char* kCodePage = "windows-1252";
constexpr QByteArrayView kUtf8ByteOrderMark("\xEF\xBB\xBF");

// The code page's byte of one character, "?" for a character outside it (a surrogate included).
char AnsiByte(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) return static_cast<char>(u);
    // The characters of the upper half, read once from the converter: every byte maps to one of them.
    static const std::array<char16_t, 128> upper = [] {
        QByteArray half(128, '\0');
        for (int b = 0; b < 128; ++b)
            half[b] = static_cast<char>(0x80 + b);
        const QString text = FromAnsi(half);
        std::array<char16_t, 128> characters{};
        for (int b = 0; b < 128 && b < text.size(); ++b)
            characters[static_cast<size_t>(b)] = text[b].unicode();
        return characters;
    }();
    if (c.isSurrogate()) return '?';
    const auto found = std::find(upper.begin(), upper.end(), u);
    return found == upper.end() ? '?' : static_cast<char>(0x80 + (found - upper.begin()));
}

}  // namespace

QString FromAnsi(QByteArrayView bytes) {
    // ASCII is the same in every code page and needs no converter, which costs more than a short line.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(kCodePage, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray ToAnsi(const QString& text) {
    QStringEncoder encoder(kCodePage, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    // Every character of the text gives one byte. The converter marks a character outside the code page
    // with the control byte SUB, but drops a few (U+FEFF, a lone surrogate at the end) without a trace:
    // only a result of one byte per code unit without SUB needs no second look.
    constexpr char kSub = '\x1A';
    if (bytes.size() == text.size() && !bytes.contains(kSub)) return bytes;
    QByteArray checked;
    checked.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        checked += AnsiByte(c);
    }
    return checked;
}

QString FromUtf8Text(QByteArrayView bytes) {
    // QString::fromUtf8 takes leading bytes EF BB BF for a byte-order mark and drops them.
    if (!bytes.startsWith(kUtf8ByteOrderMark)) return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool ReadAnsiFile(const QString& path, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    text = FromAnsi(file.readAll());
    return file.error() == QFileDevice::NoError;
}

bool WriteAnsiFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!OpenForWriting(file)) return false;
    const QByteArray bytes = ToAnsi(text);
    if (!WriteAll(file, bytes)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace vermalto
