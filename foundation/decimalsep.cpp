/*
 * Keeps one number format per process, taken from the user's locale on first use, and switches
 * between comma and point decimal separators. PruefeDezimaltrennzeichen records on its first call
 * whether a comma was in use and forces a point. DezimaltrennerZuruecksetzen later restores a
 * comma only when that first check switched it. Each switch sets the C numeric locale and Qt's
 * default locale together.
 */
#include "foundation/decimalsep.h"

#include "platform/services/services.h"

#include <QLocale>

#include <clocale>
#include <optional>

namespace vermalto {

bool DezimaltrennerOriginal = true;
bool DezimaltrennerGeprueft = false;

namespace {

std::optional<Zahlenformat>& FormatInUse() {
    // Empty until the first read or the first SetzeDezimaltrennzeichen; after that it holds the
    // format last set.
    static std::optional<Zahlenformat> format;
    return format;
}

Zahlenformat FormatOfUserLocale() {
    const QLocale user = QLocale::system();
    return {user.decimalPoint(), user.groupSeparator(), user.decimalPoint(), user.groupSeparator()};
}

void ApplyToProcess(const Zahlenformat& format) {
    if (format.zahlDezimal == u".") {
        // A point uses the C locale; any other separator falls back to the user's locale, not to
        // the separator given.
        std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(QLocale::c());
    } else {
        std::setlocale(LC_NUMERIC, "");
        QLocale::setDefault(QLocale::system());
    }
}

bool CommaInUse() {
    // Compares the formatted sample with "1,1", so a separator other than comma or point counts as
    // no comma.
    return FormatiereEinsKommaEins() == u"1,1";
}

void SwitchToPointAndSay() {
    SetzeDezimaltrennzeichen(QStringLiteral("."), QStringLiteral(" "), true);
    CurrentServices().MsgBox(
        QStringLiteral("Das Dezimaltrennzeichen wurde von 'Komma' nach 'Punkt' geändert!   "), vbExclamation,
        QStringLiteral("Vermalto Ländereinstellung - Dezimaltrennzeichen"));
}

}  // namespace

const Zahlenformat& AktuellesZahlenformat() {
    auto& format = FormatInUse();
    if (!format) format = FormatOfUserLocale();
    return *format;
}

QString FormatiereEinsKommaEins() {
    return u'1' + AktuellesZahlenformat().zahlDezimal + u'1';
}

void PruefeDezimaltrennzeichen() {
    if (!DezimaltrennerGeprueft) {
        if (CommaInUse()) {
            SwitchToPointAndSay();
            DezimaltrennerOriginal = false;
        } else {
            DezimaltrennerOriginal = true;
        }
        DezimaltrennerGeprueft = true;
    }
    // Runs on every call, so a comma set again after the first check is forced back to a point,
    // with the message.
    if (CommaInUse()) SwitchToPointAndSay();
}

bool SetzeDezimaltrennzeichen(const QString& dezimal, const QString& tausender, bool systemweit) {
    (void)systemweit;  // one format per process
    Zahlenformat format;
    format.waehrungDezimal = dezimal;
    format.waehrungTausender = tausender;
    format.zahlDezimal = dezimal;
    format.zahlTausender = tausender;
    FormatInUse() = format;
    ApplyToProcess(format);
    return true;
}

void DezimaltrennerZuruecksetzen() {
    if (DezimaltrennerOriginal) return;
    DezimaltrennerOriginal = true;
    SetzeDezimaltrennzeichen(QStringLiteral(","), QStringLiteral("."), true);
    CurrentServices().MsgBox(
        QStringLiteral("Das Dezimalkennzeichen wurde von 'Punkt' nach 'Komma' geändert!"), vbInformation);
}

}  // namespace vermalto
