/*
 * Decides whether a typed point number or code would come back unchanged from the program's text
 * exports and, if not, gives the first reason for the user. UncarriedTextReason tests in a fixed
 * order: an empty point number, the skipped marker text, the UTF-8 sequences over the whole text,
 * then each character (code page, csv separators, quote, degree sign outside geographic tables),
 * then a sign at the end. TextRefusal wraps that reason into the complete message with the point,
 * the cell's grid caption and the typed text.
 */
#include "pointfiles/pointtexts.h"

#include "base/codec.h"
#include "base/text.h"
#include "pointfiles/importclean.h"
#include "pointfiles/importrecords.h"
#include "pointfiles/pointgridcolumns.h"

namespace vermalto {

namespace {

// The start kind of geographic coordinates, whose reader takes a "°" outside the angles.
constexpr int kGeographicKind = 2;

QString Quoted(QStringView text) {
    return u'"' + text.toString() + u'"';
}

// The character that begins at `at`: a surrogate pair is one.
QStringView CharacterAt(QStringView text, qsizetype at) {
    // A high surrogate without a low one after it, for example at the end of the text, is taken as
    // one unit by itself.
    const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
    return text.sliced(at, pair ? 2 : 1);
}

// The code point as "U+" and at least four hex digits, which names a character that shows nothing.
QString CodePoint(QStringView character) {
    // A surrogate pair is joined into one code point; U+1F600 takes five hex digits, while a code
    // point such as 0xA0 is padded to "U+00A0".
    const char32_t point =
        character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1]) : character[0].unicode();
    return QStringLiteral("U+%1").arg(static_cast<uint>(point), 4, 16, QChar(u'0')).toUpper();
}

bool InCodePage(QStringView character) {
    // Windows-1252 writes a character it does not hold as "?".
    return character == u"?" || ToAnsi(character.toString()) != "?";
}

QString CharacterReason(const LoadedImport& import, QStringView character) {
    // The code page is tested first, so a character outside Windows-1252 is reported as such even
    // if it would also break a reader.
    if (!InCodePage(character))
        return QStringLiteral("Das Zeichen ") + Quoted(character) + QStringLiteral(" (") +
               CodePoint(character) +
               QStringLiteral(") kann in den Dateien (Windows-1252) nicht gespeichert werden.");
    if (character == u";" || character == u",")
        return QStringLiteral("Das Zeichen ") + Quoted(character) +
               QStringLiteral(" trennt die Spalten einer csv-Datei.");
    if (character == u"\"")
        return QStringLiteral("Das Anführungszeichen \" entfällt beim Einlesen einer csv-Datei.");
    // In a geographic table a "°" inside the text passes here; only one at the end is refused
    // further down.
    if (character == u"°" && import.kind != kGeographicKind)
        return QStringLiteral(
            "Das Zeichen \"°\" macht beim Einlesen verebneter und geozentrischer Koordinaten "
            "die Zeile ungültig.");
    return {};
}

}  // namespace

QString UncarriedTextReason(const LoadedImport& import, int field, QStringView text) {
    // Only an empty point number is refused; an empty code passes.
    if (field == daten::kPunkt && text.isEmpty())
        return QStringLiteral("Eine Punktnummer darf nicht leer sein.");
    const QString customCoordinates = QStringLiteral("custom_coords");
    if (text.contains(customCoordinates))
        return QStringLiteral("Eine Zeile mit ") + Quoted(customCoordinates) +
               QStringLiteral(" wird beim Einlesen übersprungen.");
    // The sequences are searched in the whole text before the per-character loop, because their
    // single characters are in Windows-1252 and each would pass on its own.
    for (const QString& sequence : {kUtf8Degree, kUtf8Mark}) {
        if (text.contains(sequence))
            return QStringLiteral("Die Zeichenfolge ") + Quoted(sequence) +
                   QStringLiteral(" wird beim Einlesen als UTF-8 gelesen.");
    }
    for (qsizetype at = 0; at < text.size();) {
        const QStringView character = CharacterAt(text, at);
        if (QString reason = CharacterReason(import, character); !reason.isEmpty()) return reason;
        // The loop advances by one or two units, so a surrogate pair is tested and reported as one
        // character.
        at += character.size();
    }
    // In a geographic table "A°" is refused here while "°A" passes; in other tables any "°" has
    // already been refused by the character loop.
    for (const QChar sign : {QChar(u'°'), QChar(u'\'')}) {
        if (text.endsWith(sign))
            return QStringLiteral("Das Zeichen ") + Quoted(QStringView(&sign, 1)) +
                   QStringLiteral(
                       " am Ende verbindet beim Einlesen einer durch Leerzeichen getrennten Datei den "
                       "Text mit dem folgenden Feld.");
    }
    return {};
}

QString TextRefusal(QStringView punkt, int field, const QString& typed, const QString& reason) {
    // The stored point number is shown with the blanks around it removed; the typed text is shown
    // in quotes after the cell's caption.
    return QStringLiteral("Punkt ") + MessageQuote(TrimBlanks(punkt)) + QStringLiteral(", ") +
           PointGridCaption(field) + QStringLiteral(": ") + Quoted(MessageQuote(typed)) +
           QStringLiteral(" ist kein gültiger Text. ") + reason +
           QStringLiteral(" Die Exportdateien könnten sonst nicht wieder eingelesen werden.");
}

}  // namespace vermalto
