// The clean-up of point-file lines from arbitrary bytes, for every import format: the first byte picks the
// filter index (1 to 8, and an index of no format), the second whether custom coordinates were seen; the
// rest is the user's path up to the first line end and then the file's lines, read as the import reads them.
// A cleaned line is a list of TAB-separated fields without blanks at either end, and the field split and
// the path's last part hold what they promise. A number too large for a double ends the lines with the
// program's own failure, as it ends the import run.

#include "base/errors.h"
#include "base/text.h"
#include "pointfiles/importclean.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace vermalto;

// The next line of `text` from `start` on, ended by CR LF, CR or LF; false at the end.
bool NextLine(QStringView text, qsizetype& start, QStringView& line) {
    if (start >= text.size()) return false;
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    line = text.sliced(start, end - start);
    if (end < text.size() && text[end] == u'\r') ++end;
    if (end < text.size() && text[end] == u'\n') ++end;
    start = end;
    return true;
}

void CheckFields(QStringView line) {
    TabFields fields;
    fields.Split(line);
    const qsizetype count = line.count(u'\t') + 1;
    for (qsizetype n = 1; n <= count; ++n) {
        const QStringView field = fields[static_cast<int>(n)];
        if (field != TrimBlanks(field)) std::abort();
        if (field != TrimBlanks(GetField(line, static_cast<int>(n), u"\t"))) std::abort();
    }
    if (!fields[static_cast<int>(count) + 1].isEmpty() || !fields[0].isEmpty()) std::abort();
}

void CheckLastPathComponent(QStringView path) {
    const QString last = LastPathComponent(path);
    if (last.contains(u'/') || last.contains(u'\\') || last != TrimBlanks(last)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int filterIndex = data[0] % 10;
    const bool customCoordinates = (data[1] & 1) != 0;
    // The import reads Windows-1252; Latin-1 gives the same signs where it matters (degree, quotes).
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));

    qsizetype start = 0;
    QStringView path;
    NextLine(text, start, path);
    CheckLastPathComponent(path);

    LineCleaner cleaner(path.toString());
    if (customCoordinates) cleaner.SetCustomCoordinates();
    QStringView raw;
    while (NextLine(text, start, raw)) {
        IsVarnelHeader(raw);
        if (TrimBlanks(raw).isEmpty()) continue;
        if (raw.contains(u"custom_coords")) {
            cleaner.SetCustomCoordinates();
            continue;
        }
        QString line = raw.toString();
        MergeAngleSigns(line);
        LineVerdict verdict = LineVerdict::Faulty;
        try {
            verdict = cleaner.Clean(filterIndex, line);
        } catch (const Error&) {
            return 0;  // a number beyond the double range: the import run ends with its failure message
        }
        if (verdict != LineVerdict::Record) continue;
        CheckFields(line);
        // The formats that split at blanks, semicolons or commas trim the line they keep (an Orve line
        // begins with a part of the file name, a line of no format stays as it is).
        if (filterIndex >= kFormatGeografAll && filterIndex <= kFormatVarnel && line != TrimBlanks(line))
            std::abort();
    }
    return 0;
}
