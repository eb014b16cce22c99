#pragma once
// The program's number rules. Every number that becomes text (files, fields of "Daten", grid cells, queries)
// or is read back from text goes through here, never through printf or the process locale.
//
// Decimal values: a double is first reduced to its 15-significant-digit decimal value (as the original's
// number-to-text conversion does); masks and Round work on that decimal value, so 2.675 counts as 2.675.
// A double without such a value fails with Error::Overflow in NumText, the masks and Round: one that is not
// finite, or whose 15-digit value lies beyond the largest double (from 1.7976931348623151E+308 on, DBL_MAX
// included, which rounds up to 1.79769313486232E+308), as no text of it would read back.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vermalto {

// Plain number text: at most 15 significant digits, trailing zeros dropped, "." as decimal separator, no
// grouping, never an exponent; "-" for negative values, "0" for zero (also -0). CDbl reads every text it
// writes back to the double nearest its 15-digit value.
QString NumText(double value);

// The masks "0.0" to "0.000000": at least one integer digit and exactly `decimals` decimals (1 to 6),
// halves rounded away from zero on the 15-digit value; "-" for negative values that do not round to zero.
QString FormatFixed(double value, int decimals);
// The same by the mask text ("0.0", "0.000", "0.0000", "0.00000", "0.000000"; "0" gives no decimals).
QString FormatMask(double value, QStringView mask);

// A number text in a buffer of its own: the ASCII text NumText or FormatFixed writes for a number, and the
// double that text reads back as (what CDbl gives for it), so that a value handed on to the next step needs
// no reading of the text just written. Nothing is allocated.
class NumberText {
  public:
    // The longest text: "-0.", 323 zeros and 15 digits, the plain text of the smallest subnormal.
    static constexpr std::size_t kCapacity = 344;

    std::string_view text() const { return {chars_, size_}; }
    // The number CDbl reads from text().
    double value() const { return value_; }
    QString ToString() const { return QString::fromLatin1(chars_, static_cast<qsizetype>(size_)); }

  private:
    friend NumberText NumTextOf(double value);
    friend NumberText FixedTextOf(double value, int decimals);

    char chars_[kCapacity];
    std::size_t size_ = 0;
    double value_ = 0;
};

// NumText(value) and FormatFixed(value, decimals) (decimals 0 to 15) into a NumberText; the same texts and
// the same failures.
NumberText NumTextOf(double value);
NumberText FixedTextOf(double value, int decimals);

// Round to `decimals` decimals (0 to 15), halves to even on the 15-digit value.
double Round(double value, int decimals = 0);

// The leading number of a text: leading blanks and tabs skipped, optional sign, digits with an optional "."
// and fraction, an optional exponent ("E"/"e"/"D"/"d" with sign and digits). No number gives 0, a number too
// small for a double 0 as well, one too large Error::Overflow.
double Val(QStringView text);
// Whether the text, after leading blanks and tabs, begins with a number as Val reads it.
bool StartsWithNumber(QStringView text);
bool StartsWithNumber(std::string_view utf8);

// Strict conversions: the whole text (blanks around it allowed) must be a number, otherwise
// Error::TypeMismatch; values beyond the double range give Error::Overflow, values too small for it 0.
double CDbl(QStringView text);
// The same for a text in UTF-8 (a stored field as the database engine gives it).
double Val(std::string_view utf8);
double CDbl(std::string_view utf8);
// The whole of a text with no blanks around it read as a number of the rule CDbl reads, without failing:
// false when it is no such number; a number too large for a double reads as an infinity of its sign, one
// too small as 0.
bool ReadWholeNumber(std::string_view text, double& value);
// Double to whole numbers, halves to even; out of range or not finite gives Error::Overflow.
std::int32_t CLng(double value);
std::int16_t CInt(double value);
// Conversions of text go through CDbl first.
std::int32_t CLng(QStringView text);
std::int16_t CInt(QStringView text);

// The original's Int (towards minus infinity) and Fix (towards zero) as whole numbers with a range check.
std::int32_t IntLng(double value);
std::int32_t FixLng(double value);

}  // namespace vermalto
