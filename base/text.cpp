/*
 * Implements the text helpers: splitting into fields and lines, trimming blanks, replacing,
 * quoting text in messages, checking digits, converting times, and a growing text buffer. The
 * field functions all go through SplitFields, which returns views into the caller's text, and
 * TrimBlanks also returns a view, so each result is copied with toString before that text may go.
 * TrimSpaces and TrimSpacesFast repeat a two-blank replacement until no pair is left.
 * ZeitInSekunden reads its parts through GetField and LeadingNumberOrZero. SekundenInZeit formats
 * through FormatFixed and PadDigits. clsString keeps a blank-filled buffer and a count of used
 * characters, which Reset and Add maintain.
 */
#include "base/text.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vermalto {

namespace {

// The fields of a text as views into it.
std::vector<QStringView> SplitFields(QStringView text, QStringView separator) {
    std::vector<QStringView> fields;
    // An empty separator would be found again at the same position and `from` would never move, so
    // the whole text becomes the only field.
    if (separator.isEmpty()) {
        fields.push_back(text);
        return fields;
    }
    qsizetype from = 0;
    for (;;) {
        // Each match closes the field that began at `from`, and `from` then skips the separator;
        // "a;;b" with ";" gives "a", "", "b".
        const qsizetype at = text.indexOf(separator, from);
        if (at < 0) break;
        fields.push_back(text.sliced(from, at - from));
        from = at + separator.size();
    }
    // The rest after the last separator is always added, so n separators give n+1 fields and the
    // list is never empty.
    fields.push_back(text.sliced(from));
    return fields;
}

// Zero-padded whole number text of at least `width` digits (the masks "00" and "000").
QString PadDigits(QString digits, int width) {
    // The sign comes off before padding, so "-5" at width 2 becomes "-05", not "0-5"; the width
    // counts digits only.
    const bool negative = digits.startsWith(u'-');
    if (negative) digits.remove(0, 1);
    if (digits.size() < width) digits.prepend(QString(width - digits.size(), u'0'));
    if (negative) digits.prepend(u'-');
    return digits;
}

// Leading number of a text piece; a piece too large to read counts as 0 like an unreadable one.
double LeadingNumberOrZero(QStringView text) {
    try {
        // Val reports an unreadable or too large piece by throwing Error; catching it here keeps
        // ZeitInSekunden from failing.
        return Val(text);
    } catch (const Error&) {
        return 0.0;
    }
}

}  // namespace

QStringView TrimBlanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only U+0020 counts as a blank; an all-blank text ends with begin equal to end and gives an
    // empty view.
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    // The view points into the argument and is valid only as long as that text is.
    return text.sliced(begin, end - begin);
}

std::string_view TrimBlanks(std::string_view bytes) {
    std::size_t begin = 0;
    std::size_t end = bytes.size();
    while (begin < end && bytes[begin] == ' ')
        ++begin;
    while (end > begin && bytes[end - 1] == ' ')
        --end;
    return bytes.substr(begin, end - begin);
}

QList<QStringView> SplitLines(QStringView text) {
    QList<QStringView> lines;
    qsizetype start = 0;
    // A CR or an LF ends a line; a CR directly followed by an LF is one line end, and the extra
    // ++i skips the LF.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        lines.append(text.sliced(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // For "a\r\nb\n", start equals the size after "b", so no empty last line is added; an empty
    // text gives no lines.
    if (start < text.size()) lines.append(text.sliced(start));
    return lines;
}

// --- Fields ---------------------------------------------------------------------------------------------

QString GetField(QStringView text, int n, QStringView separator) {
    if (n < 1) return {};
    const auto fields = SplitFields(text, separator);
    // Here n is at least 1, so the cast keeps its value; n = 3 on "a;b" exceeds the 2 fields and
    // gives the empty text.
    if (static_cast<std::size_t>(n) > fields.size()) return {};
    return TrimBlanks(fields[static_cast<std::size_t>(n) - 1]).toString();
}

QString GetLastField(QStringView text, QStringView separator) {
    if (text.isEmpty()) return {};
    // SplitFields always returns at least one field, so back() always has an element.
    return TrimBlanks(SplitFields(text, separator).back()).toString();
}

QString GetFieldFromEnd(QStringView text, int n, QStringView separator) {
    if (n < 1) return {};
    const auto fields = SplitFields(text, separator);
    if (static_cast<std::size_t>(n) > fields.size()) return {};
    // n = 1 picks index size-1, the last field; on "a;b;c", n = 3 picks index 0, "a".
    return TrimBlanks(fields[fields.size() - static_cast<std::size_t>(n)]).toString();
}

// --- Blanks and replacing -------------------------------------------------------------------------------

QString TrimSpaces(QStringView text) {
    QString result = text.toString();
    // Each pass halves every run of blanks without overlap: four blanks become two, then one.
    while (result.contains(QLatin1String("  ")))
        result.replace(QLatin1String("  "), QLatin1String(" "));
    return TrimBlanks(result).toString();
}

QString TrimSpacesFast(QStringView text) {
    QString result = text.toString();
    while (result.contains(QLatin1String("  ")))
        result = ReplaceFast(result, u"  ", u" ", 1, -1, kCompareBinary);
    return TrimBlanks(result).toString();
}

QString ReplaceFast(QStringView text, QStringView find, QStringView replacement, int start, int maxCount,
                    int compare) {
    if (find.isEmpty() || maxCount == 0) return text.toString();
    const Qt::CaseSensitivity cs = compare == kCompareBinary ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Start counts from 1; 0 or a negative start is taken as 1.
    const qsizetype from = start < 1 ? 0 : qsizetype(start) - 1;
    if (from >= text.size()) return text.toString();

    QString result;
    qsizetype copied = 0;  // text before this position is in the result already
    qsizetype at = text.indexOf(find, from, cs);
    int replaced = 0;
    while (at >= 0 && (maxCount < 0 || replaced < maxCount)) {
        // The result is allocated only at the first hit, with room for about four replacements of
        // a longer replacement.
        if (result.isNull()) result.reserve(text.size() + (replacement.size() - find.size()) * 4 + 16);
        // The first append also carries the text before `start`, because `copied` begins at 0.
        result.append(text.sliced(copied, at - copied));
        result.append(replacement);
        copied = at + find.size();
        ++replaced;
        // Searching on from the end of the last match keeps matches from overlapping: "aaa" with
        // "aa" gives one replacement.
        at = text.indexOf(find, copied, cs);
    }
    // Without a hit the result is still null, so the text's own copy is returned.
    if (replaced == 0) return text.toString();
    result.append(text.sliced(copied));
    return result;
}

QString ReplaceAll(QStringView text, QStringView find, QStringView replacement) {
    QString result = text.toString();
    if (find.isEmpty()) return result;
    // A replacement containing `find` would be found again on every pass, so QString::replace
    // makes one pass only.
    if (replacement.contains(find)) return result.replace(find.toString(), replacement.toString());

    // One pass over `current`: every occurrence, left to right without overlap. False when there was none.
    const auto replacePass = [&](QString& current) {
        qsizetype at = current.indexOf(find);
        if (at < 0) return false;
        QString next;
        next.reserve(current.size() + replacement.size());
        qsizetype copied = 0;
        while (at >= 0) {
            next.append(QStringView(current).sliced(copied, at - copied));
            next.append(replacement);
            copied = at + find.size();
            at = current.indexOf(find, copied);
        }
        next.append(QStringView(current).sliced(copied));
        current = std::move(next);
        return true;
    };

    if (replacement.size() < find.size()) {
        // Every pass shrinks the text, so the loop ends.
        while (replacePass(result)) {
        }
    } else if (replacement.size() == find.size()) {
        // The text keeps its length, so a run that never ends comes back to an earlier text; Brent's cycle
        // check sees that within a few times the cycle's length.
        QString saved = result;
        qsizetype passes = 0;
        qsizetype power = 1;
        while (replacePass(result)) {
            // Meeting the saved text again means the passes run in a cycle, so the loop stops with
            // `find` still present.
            if (result == saved) break;
            // `passes` counts from the last save; when it reaches `power`, the current text is
            // saved and `power` doubles, so a cycle of length L is seen once `power` reaches L.
            if (++passes == power) {
                saved = result;
                power *= 2;
                passes = 0;
            }
        }
    } else {
        // Every pass makes the text longer, and whether such a run ends cannot be told in advance; one that
        // has grown by more than this many characters is taken as endless.
        constexpr qsizetype kGrowthLimit = qsizetype(1) << 15;
        // The limit is fixed from the starting size and checked before each pass, so the result
        // can exceed it by one pass's growth.
        const qsizetype limit = result.size() + kGrowthLimit;
        while (result.size() <= limit && replacePass(result)) {
        }
    }
    return result;
}

QString MidFromRight(QStringView text, int start, int length) {
    if (start < 1 || length < 0) return {};
    const qsizetype last = text.size() - start;  // 0-based position of the start-th character from the right
    if (last < 0) return {};
    // "abcdef", start 1, length 4: last 5, first 2, giving "cdef"; start 2, length 10: first
    // max(0, -5) = 0, giving "abcde"; length 0 gives a slice of length 0.
    const qsizetype first = std::max<qsizetype>(0, last - length + 1);
    return text.sliced(first, last - first + 1).toString();
}

// --- Lists and digits -----------------------------------------------------------------------------------

QString MessageQuote(QStringView text) {
    qsizetype length = std::min(text.size(), kMessageQuoteLength);
    // A character outside the basic plane stays whole.
    if (length < text.size() && length > 0 && text[length - 1].isHighSurrogate()) --length;
    QString quote = text.first(length).toString();
    for (qsizetype i = 0; i < quote.size(); ++i) {
        const QChar c = quote[i];
        // A high surrogate followed by a low one is skipped whole; a lone surrogate falls through
        // and is replaced below.
        const bool pair = c.isHighSurrogate() && i + 1 < quote.size() && quote[i + 1].isLowSurrogate();
        if (pair) {
            ++i;
            continue;
        }
        const QChar::Category category = c.category();
        if ((category == QChar::Other_Control && c != u'\t') || c.isSurrogate() ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            quote[i] = u'?';
    }
    // The ellipsis is added only when the text was cut.
    if (length < text.size()) quote += u'\u2026';
    return quote;
}

int ListFindText(const QStringList& entries, QStringView text) {
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The first matching entry wins, so an earlier entry takes precedence over a later, longer
        // one.
        if (text.contains(entries[i])) return static_cast<int>(i);
    }
    return 0;
}

bool IstZiffernfolge(QStringView text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text) {
        // Only ASCII digits pass; signs, blanks and other Unicode digits fail.
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

// --- Date and time --------------------------------------------------------------------------------------

QString DatumZeitStempel(const QDateTime& moment) {
    // German short date "dd.MM.yyyy" and long time "HH:mm:ss" with their separators removed.
    return moment.toString(QStringLiteral("ddMMyyyyHHmmss"));
}

QString DatumZeitStempel() {
    return DatumZeitStempel(CurrentServices().Now());
}

double ZeitInSekunden(QStringView time, QStringView separator) {
    QString text = time.toString();
    // The comma becomes a point before splitting, so a separator of "," no longer finds any
    // boundary.
    text.replace(u',', u'.');
    const double hours = LeadingNumberOrZero(GetField(text, 1, separator));
    const double minutes = LeadingNumberOrZero(GetField(text, 2, separator));
    const double seconds = LeadingNumberOrZero(GetField(text, 3, separator));
    // "1:02:05,5" with ":" gives 1·3600 + 2·60 + 5.5 = 3725.5.
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

QString SekundenInZeit(double seconds, QStringView form) {
    // 3725.5 s: hours 1, rest 125.5, minutes 2, secs 5.5, giving "01:02:05", "0102055" or
    // "1:02:05.5" by form.
    const double hours = std::floor(seconds / 3600.0);
    const double rest = seconds - hours * 3600.0;
    const double minutes = std::floor(rest / 60.0);
    const double secs = rest - minutes * 60.0;

    const QString hh = PadDigits(FormatFixed(hours, 0), 2);
    const QString nn = PadDigits(FormatFixed(minutes, 0), 2);
    if (form == u"hh:nn:ss") {
        return hh + u':' + nn + u':' + PadDigits(FormatFixed(std::floor(secs), 0), 2);
    }
    if (form == u"hhnnsss") return hh + nn + PadDigits(FormatFixed(secs * 10.0, 0), 3);
    return FormatFixed(hours, 0) + u':' + nn + u':' + PadDigits(FormatFixed(secs, 1), 4);
}

// --- String builder -------------------------------------------------------------------------------------

void clsString::Reset() {
    // A fresh buffer of 100 blanks; `used_` marks how much of it is text, and the rest is room.
    buffer_ = QString(100, u' ');
    used_ = 0;
}

void clsString::Add(QStringView sString) {
    if (sString.isEmpty()) return;
    if (used_ + sString.size() > buffer_.size()) {
        // Twice the old size plus the new text always leaves room for it; only the used part is
        // copied over.
        QString grown(2 * buffer_.size() + sString.size(), u' ');
        grown.replace(qsizetype(0), used_, buffer_.constData(), used_);
        buffer_ = std::move(grown);
    }
    // Replacing over the same length overwrites blanks in place, so the buffer keeps its size.
    buffer_.replace(used_, sString.size(), sString.data(), sString.size());
    used_ += sString.size();
}

}  // namespace vermalto
