/*
 * Converts between QString and Windows-1252 bytes, and reads or writes whole files in that code
 * page by wrapping FromAnsi and ToAnsi with opening and error checks.
 */
#include "foundation/codec.h"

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
    // Stateless: each call decodes on its own, with no bytes carried over from an earlier call.
    QStringDecoder decoder(kCodePage, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

QByteArray ToAnsi(const QString& text) {
    QStringEncoder encoder(kCodePage, QStringEncoder::Flag::Stateless);
    return encoder.encode(text);
}

bool ReadAnsiFile(const QString& path, QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    text = FromAnsi(file.readAll());
    return file.error() == QFileDevice::NoError;
}

bool WriteAnsiFile(const QString& path, const QString& text) {
    // QSaveFile writes to a temporary file, so the target changes only at commit, and
    // cancelWriting leaves it as it was.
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
