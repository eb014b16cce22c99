#pragma once
// File, folder and process helpers. Files are read and written as Windows-1252, one byte per character, so
// a file read whole and written again keeps its bytes. Path helpers split at "/" and at "\"; no helper
// changes the letter case of a path (Linux file names are case-sensitive).

#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QStringView>

class QFileDevice;

namespace vermalto {

// --- Existence and state --------------------------------------------------------------------------------

// True when a file (not a folder) of that path exists and its length can be read; never fails.
bool FileExists(const QString& path);
// True when the path names an existing folder (hidden ones included; a trailing "/" or "\" is allowed) or
// an existing file.
bool DirExists(const QString& path);

// The state of a file as a status text, testing whether it can be opened exclusively:
// "ER:Nicht vorhanden", "ER:Pfad nicht gefunden" (a folder of the path is missing), "ER:Zugriff verweigert",
// "ER:In Bearbeitung" (another handle holds a lock on it), "ER:Pfad-/Dateinamensyntax nicht korrekt",
// "ER:Unbekannter Ein-/Ausgaberfehler", "ST:Ist Verzeichnis", or "OK:" and six attribute letters, upper case
// when set: N normal, C compressed, A archive, R read-only, S system, H hidden. A regular file counts as
// archived ("OK:ncArsh"); it is read-only when it cannot be written and hidden when its name begins with
// ".". Do not call it on a database file this process holds open through the engine: closing the probe
// handle would drop the process's record locks on that file.
QString DateiTest(const QString& path);

// --- Reading and writing --------------------------------------------------------------------------------

// The whole file as text; the empty text when no file of that path exists. A file that exists but cannot be
// read throws Error (EngineError).
QString ReadFileText(const QString& path);
// The whole file split at the separator (empty: CR LF); an empty list for a missing or empty file.
QStringList ReadFileLines(const QString& path, const QString& separator = {});
// The n-th line (from 1); a line ends at CR LF, at CR or at LF. The empty text when the file is missing or
// has fewer lines.
QString ReadFileLine(const QString& path, int n);
// Creates or replaces the file with the text followed by CR LF (atomically). Throws Error on failure.
void WriteFileText(const QString& path, const QString& text);
// The number of line ends with mode 0: CR LF pairs for a file below 1 MiB (an empty file gives -1), CR
// characters for a larger one; a last line without a line end is not counted. Mode 1 always counts CR LF
// pairs, other modes CR characters. A file that cannot be opened throws Error.
int CountFileLines(const QString& path, int mode = 0);
// Copies a file (atomically at the target); with `overwrite` false an existing target makes it fail. True
// when the copy succeeded.
bool CopyFileApi(const QString& source, const QString& target, bool overwrite);

// --- Writing files so that every failure shows ----------------------------------------------------------
// Qt's write buffer hides a failing write: a short write is returned as a count without an error ("Unknown
// error"), and a save file whose buffered bytes fail to reach the disk in commit() is reported as committed.
// Writers therefore open their files unbuffered, collect their own blocks, and write each block whole: a
// short write is repeated until the system refuses the rest, which leaves the system's reason (such as "No
// space left on device") in the file's errorString().

// Opens a file or save file for writing, without Qt's write buffer; `extra` adds modes such as Truncate.
bool OpenForWriting(QIODevice& file, QIODevice::OpenMode extra = {});
// Writes all bytes; false when the system refused some of them, with its reason in file.errorString().
bool WriteAll(QFileDevice& file, QByteArrayView bytes);

// --- Names and paths ------------------------------------------------------------------------------------

// The last part of the path (split at the path separator, and at "/" and "\" when the separator is one of
// them), trimmed, without its extension: the extension separator and what follows its last occurrence are
// removed ("data.index.in" gives "data.index"). A name without the extension separator comes back whole; an
// empty path gives the empty text.
QString FileNameWithoutExt(const QString& path, QStringView pathSeparator, QStringView extSeparator);

// Maps the prefix under which a virtual machine's shared folder shows the host's drive D
// ("\\vboxsvr\d_drive\" or "\\vboxsrv\d_drive\", any letter case, "/" or "\") to "d:\". The rest of the
// path keeps its letters.
QString NormalizeVBoxPath(const QString& path);

// The fixed folder for temporary files: the system's temporary folder (TMPDIR when set, even when that folder
// does not exist yet), with a trailing "/".
QString FixedTempFolder();
// The user's own folder for the program's temporary files inside the temporary folder `parent` (which ends
// in "/"), with a trailing "/": "vermalto-<user id>", made with mode 0700 when missing. Another local user
// can neither create, replace nor read a file in it. It is used only when it is a real folder (not a link)
// of the user with mode 0700 (one of the user's that no one else could write to is narrowed to 0700). When
// that name is taken by anything else, the first such folder of the user's named "vermalto-<user id>-*" is
// used, or a new one is made; so a planted file or link never stops the program. Throws Error
// (EngineError 75, "Der temporäre Ordner <folder> kann nicht angelegt werden: <the system's reason>") when
// no folder can be had, for instance when `parent` is missing or not writable.
QString UserTempFolder(const QString& parent);

// --- Programs and documents -----------------------------------------------------------------------------

// The program that opens documents with their associated application, in double quotes; two double quotes
// when the document does not exist or no such program is installed.
QString FindExecutableQuoted(const QString& documentPath);
// Opens a document with its associated program; the outcome is ignored.
void ShellOpenFile(const QString& documentPath);
// Starts a program with an argument list (no shell) in a working folder (empty: the current one) and waits
// until it has ended; the exit code is not read. A program that cannot be started throws Error.
void ShellUndWarte(const QString& program, const QStringList& arguments = {},
                   const QString& workingFolder = {});
// A text naming the operating system and its bitness (", 64-bit" or ", 32-bit").
QString GetWindowsVersionText();

}  // namespace vermalto
