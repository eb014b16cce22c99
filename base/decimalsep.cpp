/*
 * Holds one number format for the whole process, taken from the user's locale on its first read
 * and replaced only by SetzeDezimaltrennzeichen, which also hands it to the C library and to Qt.
 * The start-up check and the orderly end both test the format through FormatOnePointOne, switch it
 * through SetzeDezimaltrennzeichen and show a message through CurrentServices.
 * DecimalSeparatorState carries between them whether a switch happened, so the restore acts only
 * after one.
 */
#include "base/decimalsep.h"

#include "base/services.h"

#include <QLocale>

#include <clocale>
#include <optional>

namespace vermalto {

namespace {

// A function-local static, so the format stays unset until the first read or write rather than
// being fixed when the program loads.
std::optional<NumberFormat>& FormatInUse() {
    static std::optional<NumberFormat> format;
    return format;
}

NumberFormat FormatOfUserLocale() {
    const QLocale user = QLocale::system();
    // The locale gives one decimal point and one group separator, so the currency items repeat the
    // number items.
    return {user.decimalPoint(), user.groupSeparator(), user.decimalPoint(), user.groupSeparator()};
}

void ApplyToProcess(const NumberFormat& format) {
    // Only the exact text "." selects the "C" format; any other text, "," included, returns to the
    // user's locale with whatever separators it has.
    if (format.numberDecimal == u".") {
        std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(QLocale::c());
    } else {
        std::setlocale(LC_NUMERIC, "");
        QLocale::setDefault(QLocale::system());
    }
}

bool CommaInUse() {
    return FormatOnePointOne() == u"1,1";
}

void SwitchToPointAndSay() {
    SetzeDezimaltrennzeichen(QStringLiteral("."), QStringLiteral(" "), true);
    CurrentServices().MsgBox(
        QStringLiteral("Das Dezimaltrennzeichen wurde von 'Komma' nach 'Punkt' geändert!   "), vbExclamation,
        QStringLiteral("Vermalto Ländereinstellung - Dezimaltrennzeichen"));
}

}  // namespace

const NumberFormat& CurrentNumberFormat() {
    auto& format = FormatInUse();
    if (!format) format = FormatOfUserLocale();
    return *format;
}

QString FormatOnePointOne() {
    return u'1' + CurrentNumberFormat().numberDecimal + u'1';
}

void PruefeDezimaltrennzeichen(DecimalSeparatorState& state) {
    if (!state.checked) {
        if (CommaInUse()) {
            SwitchToPointAndSay();
            state.DezimaltrennerOriginal = false;
        } else {
            state.DezimaltrennerOriginal = true;
        }
        state.checked = true;
    }
    // After a switch in the first call the format in use is ".", so this second test is false and
    // no second message appears.
    if (CommaInUse()) SwitchToPointAndSay();
}

bool SetzeDezimaltrennzeichen(const QString& dezimal, const QString& tausender, bool systemweit) {
    (void)systemweit;  // one format per process
    NumberFormat format;
    format.currencyDecimal = dezimal;
    format.currencyThousands = tausender;
    format.numberDecimal = dezimal;
    format.numberThousands = tausender;
    FormatInUse() = format;
    ApplyToProcess(format);
    return true;
}

void RestoreDecimalSeparator(DecimalSeparatorState& state) {
    if (state.DezimaltrennerOriginal) return;
    state.DezimaltrennerOriginal = true;
    SetzeDezimaltrennzeichen(QStringLiteral(","), QStringLiteral("."), true);
    CurrentServices().MsgBox(
        QStringLiteral("Das Dezimalkennzeichen wurde von 'Punkt' nach 'Komma' geändert!"), vbInformation);
}

}  // namespace vermalto
