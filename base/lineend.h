#pragma once
// Line-end conversion of text files from other systems: the program's readers end a line at CR LF or CR,
// so a file whose lines end in a bare LF is rewritten with CR LF before it is read. A file that already
// holds a CR LF pair is left alone.
//
// The conversion streams the file in blocks of 1,000,000 bytes (one block in memory at a time), writes the
// result into a work file (the target's path followed by "#") and renames that atomically over the target;
// the source is never deleted first, and a failure removes the work file and leaves every file as it was.
// A CR LF pair, a run of CR characters or a repaired character sequence that straddles two blocks is
// treated exactly as if it lay in one block. Pending window events get a turn before each block.

#include <QByteArray>
#include <QString>

namespace vermalto {

// Every LF becomes CR LF, then every pair of CR characters (left to right, without overlap) becomes one CR.
// The result goes to `outputPath` when one is given, otherwise it replaces the file itself. True when the
// file was converted; false, without a message, when the file holds a CR LF pair (nothing is written then,
// not even to `outputPath`), is missing (no file is created) or any step fails. The result keeps the
// permissions of the file it replaces (the file itself, or an existing `outputPath`); a new `outputPath`
// takes the file's. Until then it is readable by its owner only.
bool ConvertLfToCrLf(const QString& path, const QString& outputPath = {});
// The same, and every end-of-file mark 0x1A removed as RepariereUmlaute removes it, but nothing else
// repaired: for text whose code page is known (UTF-8).
bool ConvertLfToCrLfWithoutEndMarks(const QString& path, const QString& outputPath = {});
// The same, and German umlauts and a few other characters that were written in another code page are
// repaired with RepariereUmlaute (the import's variant).
bool ConvertLfToCrLfUmlaute(const QString& path, const QString& outputPath = {});

// Repairs, in this order, UTF-8 read as Windows-1252 (Ä), the DOS code page's Ä Ü Ö ä ü ö ß, the 7-bit
// German characters "{" "|" "}" "~" (ä ö ü ß), the end-of-file mark 0x1A (removed), and UTF-8 ä Ö ö Ü ü ß á
// é è „ – “ ô. Every brace, vertical bar and tilde therefore becomes an umlaut, and every genuine á (0xE1)
// first becomes ß.
QByteArray RepariereUmlauteBytes(QByteArray bytes);
// The same on text whose characters are Windows-1252 characters.
QString RepariereUmlaute(const QString& text);

}  // namespace vermalto
