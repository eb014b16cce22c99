#pragma once
// The one text path for files: every file the program reads or writes is Windows-1252 without byte-order
// mark.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

namespace vermalto {

// Bytes of a Windows-1252 file to text; all 256 byte values map and round-trip.
QString FromAnsi(QByteArrayView bytes);
// Text to Windows-1252 bytes; characters outside the code page become "?", one for each character (a
// surrogate pair is one character, a lone surrogate one as well).
QByteArray ToAnsi(const QString& text);

// The UTF-8 bytes of a text written to the start of `scratch` (grown when needed, never shrunk); returns
// their number. ASCII is copied eight characters at a time; a lone surrogate becomes U+FFFD (the database
// engine has always stored it so). Nothing is allocated once `scratch` has grown.
std::size_t ToUtf8(QStringView text, std::string& scratch);

// Copies the leading ASCII units of `size` UTF-16 units to `out` as bytes, eight at a time where it can;
// returns how many it copied (`size` when all are ASCII). Nothing is written past them.
std::size_t NarrowAscii(const char16_t* in, char* out, std::size_t size);
// Whether every byte is ASCII (below 0x80): such bytes are the same text in UTF-8 and in Windows-1252.
bool IsAscii(std::string_view bytes);

// UTF-8 bytes of a stored text to text, every character kept: a leading U+FEFF belongs to the text (only a
// file's first bytes can be a byte-order mark).
QString FromUtf8Text(QByteArrayView bytes);

// Whole-file helpers on the same path. ReadAnsiFile returns false when the file cannot be read.
bool ReadAnsiFile(const QString& path, QString& text);
// Writes atomically (work file, then rename over the target); false on failure, the target then stays as it
// was.
bool WriteAnsiFile(const QString& path, const QString& text);

}  // namespace vermalto
