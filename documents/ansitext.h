#pragma once
// Windows-1252 text for the document classes, which use the C++ standard library only. The classes take and
// give UTF-8 text and keep one byte per character inside, as PDF WinAnsi strings and JPEG comments are
// stored.

#include <string>
#include <string_view>

namespace vermalto {

// UTF-8 to Windows-1252 bytes; characters outside the code page and malformed UTF-8 bytes become "?".
std::string Utf8ToWin1252(std::string_view utf8);
// Windows-1252 bytes to UTF-8; all 256 byte values map (the five unassigned ones to the C1 controls), so
// Utf8ToWin1252(Win1252ToUtf8(bytes)) gives the bytes back.
std::string Win1252ToUtf8(std::string_view bytes);

}  // namespace vermalto
