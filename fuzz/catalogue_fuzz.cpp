// The catalogue ".dat" reader on arbitrary text: every row is one line with its ";" turned into TABs.

#include "geodesy/catalogues.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList rows = vermalto::CatalogueDatRows(text);
    qsizetype characters = 0;
    for (const QString& row : rows) {
        if (row.contains(u'\r') || row.contains(u'\n') || row.contains(u';')) std::abort();
        characters += row.size();
    }
    // Rows are the text without its line ends: never more characters than the text holds.
    if (characters > text.size()) std::abort();
    if (text.isEmpty() && !rows.isEmpty()) std::abort();
    return 0;
}
