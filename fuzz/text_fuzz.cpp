// The text rules on arbitrary texts: replacing, trimming, fields and lines. Texts come either as UTF-8 or
// over the three letters "a", "b" and " ", where repeated replacing grows, shrinks and moves occurrences.

#include "base/text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace vermalto;

// How far ReplaceAll lets a text grow before it takes a run as endless (its documented guard).
constexpr qsizetype kReplaceAllGrowth = 32768;

[[noreturn]] void Fail(const char* what, const QString& text, const QString& find,
                       const QString& replacement) {
    std::fprintf(stderr, "%s: text '%s' find '%s' replacement '%s'\n", what,
                 text.left(200).toUtf8().constData(), find.toUtf8().constData(),
                 replacement.toUtf8().constData());
    std::abort();
}

QString TakeText(FuzzedDataProvider& input, bool small, std::size_t longest) {
    const std::string bytes = input.ConsumeRandomLengthString(longest);
    if (!small) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text;
    for (const char c : bytes)
        text += QChar(u"ab "[static_cast<unsigned char>(c) % 3]);
    return text;
}

void CheckReplacing(const QString& text, const QString& find, const QString& replacement) {
    if (!find.isEmpty() &&
        ReplaceFast(text, find, replacement) != QString(text).replace(find, replacement, Qt::CaseSensitive)) {
        Fail("ReplaceFast", text, find, replacement);
    }
    const QString all = ReplaceAll(text, find, replacement);
    if (find.isEmpty()) {
        if (all != text) Fail("ReplaceAll empty find", text, find, replacement);
    } else if (replacement.contains(find)) {
        if (all != QString(text).replace(find, replacement)) Fail("ReplaceAll once", text, find, replacement);
    } else if (all.contains(find)) {
        // Only a growing run stopped by the guard may leave the search text in.
        if (replacement.size() <= find.size() || all.size() <= text.size() + kReplaceAllGrowth)
            Fail("ReplaceAll left the search text", text, find, replacement);
    }
}

void CheckBlanksAndFields(const QString& text, const QString& separator, int n) {
    const QString trimmed = TrimSpaces(text);
    if (TrimSpacesFast(text) != trimmed) Fail("TrimSpacesFast", text, separator, {});
    if (trimmed.contains(QLatin1String("  ")) || trimmed.startsWith(u' ') || trimmed.endsWith(u' '))
        Fail("TrimSpaces", text, separator, {});

    const QString field = GetField(text, n, separator);
    if (field.startsWith(u' ') || field.endsWith(u' ') || !text.contains(field))
        Fail("GetField", text, separator, field);
    if (!text.isEmpty() && GetLastField(text, separator) != GetFieldFromEnd(text, 1, separator))
        Fail("GetLastField", text, separator, {});
    if (!text.contains(GetFieldFromEnd(text, n, separator))) Fail("GetFieldFromEnd", text, separator, {});

    for (const QStringView line : SplitLines(text)) {
        if (line.contains(u'\r') || line.contains(u'\n')) Fail("SplitLines", text, {}, {});
    }
    const QString right = MidFromRight(text, n, n + 1);
    if (right.size() > n + 1 || !text.contains(right)) Fail("MidFromRight", text, {}, right);
    (void)ZeitInSekunden(text, separator);
    (void)IstZiffernfolge(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool small = input.ConsumeBool();
    const int n = input.ConsumeIntegralInRange(-1, 8);
    // Short texts: a growing ReplaceAll run costs time with the square of the text it reaches.
    const QString find = TakeText(input, small, 4);
    const QString replacement = TakeText(input, small, 6);
    const QString text = TakeText(input, small, small ? 48 : 400);
    CheckReplacing(text, find, replacement);
    CheckBlanksAndFields(text, find, n);
    return 0;
}
