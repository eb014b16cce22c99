#include "base/codec.h"

#include "base/files.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    if (IsAscii(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))))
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

namespace {

// Copies the leading ASCII units of a UTF-16 text as bytes, one by one; returns how many it copied.
std::size_t NarrowAsciiTail(const char16_t* in, char* out, std::size_t size) {
    std::size_t i = 0;
    for (; i < size && in[i] < 0x80; ++i)
        out[i] = static_cast<char>(in[i]);
    return i;
}

}  // namespace

std::size_t NarrowAscii(const char16_t* in, char* out, std::size_t size) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i nonAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const auto block = [&](std::size_t at) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(units, nonAscii), _mm_setzero_si128());
        if (_mm_movemask_epi8(ascii) != 0xFFFF) return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(units, units));
        return true;
    };
    for (; i + 8 <= size; i += 8)
        if (!block(i)) return i + NarrowAsciiTail(in + i, out + i, size - i);
    // The last units of a text of at least eight: one more block, overlapping the ones before.
    if (i < size && size >= 8 && block(size - 8)) return size;
#endif
    return i + NarrowAsciiTail(in + i, out + i, size - i);
}

bool IsAscii(std::string_view bytes) {
    // Eight bytes at a time: one test of their high bits at the end.
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    std::uint64_t any = 0;
    for (; left >= 8; left -= 8, p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        any |= word;
    }
    for (; left > 0; --left, ++p)
        any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ULL) == 0;
}

std::size_t ToUtf8(QStringView text, std::string& scratch) {
    // UTF-8 straight into the reused buffer: no allocation once the buffer has grown. Most texts are ASCII.
    const auto size = static_cast<std::size_t>(text.size());
    const char16_t* units = reinterpret_cast<const char16_t*>(text.data());
    if (scratch.size() < 3 * size) scratch.resize(3 * size);
    char* out = scratch.data();
    // Runs of ASCII, the common case, eight units at a time; between them one character at a time.
    std::size_t i = 0;
    for (;;) {
        const std::size_t ascii = NarrowAscii(units + i, out, size - i);
        i += ascii;
        out += ascii;
        if (i == size) break;
        const char32_t unit = units[i];
        if (unit < 0x800) {
            *out++ = static_cast<char>(0xC0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3F));
        } else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < size && units[i + 1] >= 0xDC00 &&
                   units[i + 1] < 0xE000) {
            const char32_t code = 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00);
            *out++ = static_cast<char>(0xF0 | (code >> 18));
            *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            // A lone surrogate becomes U+FFFD.
            const char32_t code = unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit;
            *out++ = static_cast<char>(0xE0 | (code >> 12));
            *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (code & 0x3F));
        }
        ++i;
    }
    return static_cast<std::size_t>(out - scratch.data());
}

}  // namespace vermalto
