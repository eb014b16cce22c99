#pragma once
// Text, field and time helpers used by every reader and writer of the program. Positions count characters
// from 1; "blank" means the space character only (tabs are kept wherever blanks are trimmed).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <string_view>

namespace vermalto {

// --- Fields ---------------------------------------------------------------------------------------------
// A text is split at every occurrence of the separator: two separators in a row give an empty field, a
// separator at either end an empty first or last field, an empty separator the whole text as one field.
// The chosen field comes back with leading and trailing blanks removed. These never fail.

// The n-th field (from 1); the empty text for n outside the fields (0 and negative included).
QString GetField(QStringView text, int n, QStringView separator);
// The last field; the empty text for an empty text.
QString GetLastField(QStringView text, QStringView separator);
// The n-th field counted from the end (1 = the last); the empty text when there is none.
QString GetFieldFromEnd(QStringView text, int n, QStringView separator);

// --- Lines ----------------------------------------------------------------------------------------------
// The lines of a file's text: a line ends at CR LF, at a lone CR or at LF (files made on Linux); a final
// line end gives no extra empty line, a last line without one is a line too.
QList<QStringView> SplitLines(QStringView text);

// --- Blanks and replacing -------------------------------------------------------------------------------

// Leading and trailing blanks removed; tabs and every other character stay.
QStringView TrimBlanks(QStringView text);
// The same on UTF-8 bytes: a blank is one byte.
std::string_view TrimBlanks(std::string_view bytes);
// Runs of blanks collapsed to one blank, leading and trailing blanks removed.
QString TrimSpaces(QStringView text);
// The same result as TrimSpaces, built with ReplaceFast (the import's and the height step's variant).
QString TrimSpacesFast(QStringView text);

// Compare modes of ReplaceFast: exact, or ignoring letter case (the result keeps the text's own letters).
inline constexpr int kCompareBinary = 0;
inline constexpr int kCompareText = 1;

// Replaces occurrences of `find` from position `start` (from 1; text before it is kept unchanged), left to
// right without overlap, at most `maxCount` of them (-1: all). Any compare mode other than 0 ignores case.
// An empty `find`, a start beyond the text or no occurrence return the text unchanged.
QString ReplaceFast(QStringView text, QStringView find, QStringView replacement, int start = 1,
                    int maxCount = -1, int compare = kCompareBinary);

// Replaces every occurrence of `find` and repeats until it no longer occurs, so replacing two blanks by one
// collapses every run of blanks. Always ends: an empty `find` returns the text unchanged, and when the
// replacement itself contains `find` the occurrences are replaced once (repeating could never end). Other
// replacements may also repeat for ever ("ab" by "bbaa" in "aab" grows the text on every pass): a run that
// keeps the text's length stops when the text comes back to an earlier one, and a run whose text has grown
// by more than 32768 characters is taken as endless. Such runs return the text with `find` still in it;
// every other run ends with `find` gone.
QString ReplaceAll(QStringView text, QStringView find, QStringView replacement);

// The part of the text counted from its right end: `length` characters whose last one is the `start`-th
// character from the right (start 1, length 4: the last four characters). Out-of-range parts are cut off;
// start below 1 or a negative length give the empty text.
QString MidFromRight(QStringView text, int start, int length);

// --- Quoting in messages --------------------------------------------------------------------------------

// The most characters of an outside text that a message quotes.
inline constexpr qsizetype kMessageQuoteLength = 80;

// An outside text (a line of an input file, or a field of one) as a message quotes it: every control
// character but the tab (the separator of cleaned lines) shown as "?", and a text longer than
// kMessageQuoteLength characters cut there and ended with "…". So a binary file read as text gives a message
// of normal size.
QString MessageQuote(QStringView text);

// --- Lists and digits -----------------------------------------------------------------------------------

// Index (from 0) of the first entry whose whole text occurs within `text` (an empty entry matches any
// text); 0 when none does, the same as a match at the first entry.
int ListFindText(const QStringList& entries, QStringView text);

// True when the text is not empty and holds only the digits 0 to 9.
bool IstZiffernfolge(QStringView text);

// --- Date and time --------------------------------------------------------------------------------------

// The date and time digits of the given moment in the German short date and long time form without
// separators: day, month, year (8 digits) followed by hours, minutes, seconds (6 digits); e.g.
// "14122024225603". Used in the names of temporary files; changes once per second.
QString DatumZeitStempel(const QDateTime& moment);
// The same for the current time of the services' clock.
QString DatumZeitStempel();

// A time text such as "1:02:05,5" split at `separator` into hours, minutes and seconds, each read by its
// leading number (a "," counts as the decimal point, a missing part as 0): the total in seconds. Never
// fails (0 for unreadable parts).
double ZeitInSekunden(QStringView time, QStringView separator);

// Seconds as a time text by form: "hh:nn:ss" (whole seconds), "hhnnsss" (tenths of seconds, three digits,
// no separators); every other form gives "h:nn:ss.s". The seconds are rounded without carrying into the
// minutes (59.96 s gives "0:00:60.0").
QString SekundenInZeit(double seconds, QStringView form);

// --- String builder -------------------------------------------------------------------------------------

// A growing text buffer for long outputs (whole files, cache headers): the buffer at least doubles when it
// is full, so appending n characters costs amortised linear time.
class clsString {
  public:
    clsString() { Reset(); }

    // Empties the text; the buffer becomes 100 characters.
    void Reset();
    // Appends a text; an empty text changes nothing.
    void Add(QStringView sString);
    // Everything added since the last Reset.
    QString Result() const { return buffer_.left(used_); }

    // The buffer's current length (the text plus its unused room).
    qsizetype Capacity() const { return buffer_.size(); }

  private:
    QString buffer_;
    qsizetype used_ = 0;
};

}  // namespace vermalto
