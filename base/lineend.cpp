#include "base/lineend.h"

#include "base/codec.h"
#include "base/services.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstdio>

namespace vermalto {

namespace {

constexpr qint64 kBlockSize = 1000000;

struct Repair {
    const char* found;
    const char* replacement;
};

// The end-of-file mark of DOS files goes with the umlaut repairs, and alone from UTF-8 text.
constexpr Repair kEndOfFileMarkRemoval{"\x1A", ""};

// The repairs in the order they are applied; each replaces every occurrence.
constexpr std::array<Repair, 26> kRepairs{{
    {"\xC3\x84", "\xC4"},      // UTF-8 Ä read as Windows-1252
    {"\x8E", "\xC4"},          // DOS code page Ä
    {"\x9A", "\xDC"},          // DOS Ü
    {"\x99", "\xD6"},          // DOS Ö
    {"\x84", "\xE4"},          // DOS ä
    {"\x81", "\xFC"},          // DOS ü
    {"\x94", "\xF6"},          // DOS ö
    {"\xE1", "\xDF"},          // DOS ß
    {"{", "\xE4"},             // 7-bit German ä
    {"|", "\xF6"},             // 7-bit German ö
    {"}", "\xFC"},             // 7-bit German ü
    {"~", "\xDF"},             // 7-bit German ß
    kEndOfFileMarkRemoval,     // end-of-file mark
    {"\xC3\xA4", "\xE4"},      // UTF-8 ä
    {"\xC3\x96", "\xD6"},      // UTF-8 Ö
    {"\xC3\xB6", "\xF6"},      // UTF-8 ö
    {"\xC3\x9C", "\xDC"},      // UTF-8 Ü
    {"\xC3\xBC", "\xFC"},      // UTF-8 ü
    {"\xC3\x9F", "\xDF"},      // UTF-8 ß
    {"\xC3\xA1", "\xE1"},      // UTF-8 á
    {"\xC3\xA9", "\xE9"},      // UTF-8 é
    {"\xC3\xA8", "\xE8"},      // UTF-8 è
    {"\xE2\x80\x9E", "\x22"},  // UTF-8 low double quotation mark
    {"\xE2\x80\x93", "\x96"},  // UTF-8 en dash
    {"\xE2\x80\x9C", "\x22"},  // UTF-8 left double quotation mark
    {"\xC3\xB4", "\xF4"},      // UTF-8 ô
}};

constexpr char kEndOfFileMark = '\x1A';

// Where the unfinished tail of a block begins: the bytes that may still pair with the next block's first
// bytes. A run of CR characters keeps back one or two CRs so the part before it pairs its CRs completely; a
// lead byte of a repaired UTF-8 sequence keeps back the sequence begun so far, end-of-file marks included
// (their removal joins the bytes around them).
qsizetype TailStart(const QByteArray& buffer) {
    const qsizetype n = buffer.size();
    qsizetype crRun = 0;
    while (crRun < n && buffer[n - 1 - crRun] == '\r')
        ++crRun;
    if (crRun > 0) return n - (crRun % 2 == 1 ? 1 : 2);

    auto previousKept = [&](qsizetype i) {
        while (i >= 0 && buffer[i] == kEndOfFileMark)
            --i;
        return i;
    };
    const qsizetype last = previousKept(n - 1);
    if (last < 0) return n;
    const auto byte = static_cast<unsigned char>(buffer[last]);
    if (byte == 0xC3 || byte == 0xE2) return last;
    if (byte == 0x80) {
        const qsizetype before = previousKept(last - 1);
        if (before >= 0 && static_cast<unsigned char>(buffer[before]) == 0xE2) return before;
    }
    return n;
}

// What a conversion repairs besides the line ends.
enum class Repairs { None, EndOfFileMarks, Umlauts };

QByteArray ConvertBlock(QByteArray block, Repairs repairs) {
    block.replace("\n", "\r\n");
    block.replace("\r\r", "\r");
    if (repairs == Repairs::Umlauts) return RepariereUmlauteBytes(std::move(block));
    if (repairs == Repairs::EndOfFileMarks)
        block.replace(kEndOfFileMarkRemoval.found, kEndOfFileMarkRemoval.replacement);
    return block;
}

// The conversion proper; the work file is removed by the caller on failure.
enum class Outcome { Converted, HasCrLf, Failed };

Outcome ConvertInto(QFile& source, QFile& work, Repairs repairs) {
    Services& services = CurrentServices();
    QByteArray carry;
    for (;;) {
        services.DoEvents();
        QByteArray buffer = carry + source.read(kBlockSize);
        if (source.error() != QFileDevice::NoError) return Outcome::Failed;
        const bool last = source.atEnd();
        if (buffer.contains("\r\n")) return Outcome::HasCrLf;
        const qsizetype tail = last ? buffer.size() : TailStart(buffer);
        carry = buffer.mid(tail);
        buffer.truncate(tail);
        const QByteArray converted = ConvertBlock(std::move(buffer), repairs);
        if (work.write(converted) != converted.size()) return Outcome::Failed;
        if (last) break;
    }
    return work.flush() ? Outcome::Converted : Outcome::Failed;
}

bool Convert(const QString& path, const QString& outputPath, Repairs repairs) {
    Services& services = CurrentServices();
    services.DoEvents();
    const QString target = outputPath.isEmpty() ? path : outputPath;
    const QString workPath = target + u'#';

    QFile source(path);
    if (!QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly)) {
        services.DoEvents();
        return false;
    }
    QFile work(workPath);
    Outcome outcome = Outcome::Failed;
    // Readable by its owner only until it takes its place: it holds the file's content.
    if (work.open(QIODevice::WriteOnly | QIODevice::Truncate,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        outcome = ConvertInto(source, work, repairs);
        work.close();
    }
    if (outcome == Outcome::Converted)
        work.setPermissions(QFileInfo::exists(target) ? QFile::permissions(target) : source.permissions());
    source.close();
    if (outcome == Outcome::Converted &&
        std::rename(QFile::encodeName(workPath).constData(), QFile::encodeName(target).constData()) == 0) {
        return true;
    }
    QFile::remove(workPath);
    services.DoEvents();
    return false;
}

}  // namespace

bool ConvertLfToCrLf(const QString& path, const QString& outputPath) {
    return Convert(path, outputPath, Repairs::None);
}

bool ConvertLfToCrLfWithoutEndMarks(const QString& path, const QString& outputPath) {
    return Convert(path, outputPath, Repairs::EndOfFileMarks);
}

bool ConvertLfToCrLfUmlaute(const QString& path, const QString& outputPath) {
    return Convert(path, outputPath, Repairs::Umlauts);
}

QByteArray RepariereUmlauteBytes(QByteArray bytes) {
    for (const Repair& repair : kRepairs)
        bytes.replace(repair.found, repair.replacement);
    return bytes;
}

QString RepariereUmlaute(const QString& text) {
    QString result = text;
    for (const Repair& repair : kRepairs)
        result.replace(FromAnsi(repair.found), FromAnsi(repair.replacement));
    return result;
}

}  // namespace vermalto
