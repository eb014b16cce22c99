#include "base/codec.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace vermalto {

namespace {
constexpr const char* kCodePage = "windows-1252";
}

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
    // The converter marks a character outside the code page with the control byte SUB; files for other
    // programs get the usual "?" instead. A SUB the text itself holds is kept.
    constexpr char kSub = '\x1A';
    if (!bytes.contains(kSub)) return bytes;
    if (!text.contains(QChar(kSub))) return bytes.replace(kSub, '?');
    QByteArray mixed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView character = QStringView(text).sliced(i, length);
        QByteArray one = encoder.encode(character);
        if (one == QByteArray(1, kSub) && character != QStringView(u"\x1A")) one = "?";
        mixed += one;
        i += length - 1;
    }
    return mixed;
}

bool ReadAnsiFile(const QString& path, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    text = FromAnsi(file.readAll());
    return file.error() == QFileDevice::NoError;
}

bool WriteAnsiFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = ToAnsi(text);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace vermalto
