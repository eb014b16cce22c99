#pragma once
// The decimal-separator switch. While the program runs, numbers are formatted and read with "." and without
// grouping. The switch is the process's own numeric format (Linux has no system-wide setting): it starts as
// the user's locale gives it, and when that formats 1.1 as "1,1" the program switches it to "." with a blank
// as thousands separator, for numbers and for currency, and says so; an orderly end sets "," and "." again.

#include <QString>

namespace vermalto {

// The process's numeric format: the four items in the order they are written.
struct NumberFormat {
    QString currencyDecimal;    // currency decimal separator
    QString currencyThousands;  // currency thousands separator
    QString numberDecimal;      // number decimal separator
    QString numberThousands;    // number thousands separator
};

// What the program did to the separators.
struct DecimalSeparatorState {
    // False while the program has switched the separators from comma to point; true when they were a point
    // already, or have been set back.
    bool DezimaltrennerOriginal = true;
    // True once PruefeDezimaltrennzeichen has made its first check.
    bool checked = false;
};

// The format in use. Until it is first set it is taken from the user's locale.
const NumberFormat& CurrentNumberFormat();
// 1.1 as the format in use writes it ("1.1" or "1,1").
QString FormatOnePointOne();

// The check at start-up: the first call switches a comma format to ".", " " and sets
// DezimaltrennerOriginal (false when it switched); every call switches once more, with the same message,
// while 1.1 still formats as "1,1".
void PruefeDezimaltrennzeichen(DecimalSeparatorState& state);

// Writes the four items (currency decimal and thousands, number decimal and thousands) and applies the
// format to the process: a "." decimal separator sets the C library and Qt to the "C" number format, any
// other restores the user's locale. `systemweit` chose between the system's and the user's locale where
// settings are per user; the process has one format, so both go to it. True when the last item was
// written.
bool SetzeDezimaltrennzeichen(const QString& dezimal, const QString& tausender, bool systemweit);

// The orderly end's part: when the separators were switched at start-up, sets DezimaltrennerOriginal, sets
// "," and "." again and says so.
void RestoreDecimalSeparator(DecimalSeparatorState& state);

}  // namespace vermalto
