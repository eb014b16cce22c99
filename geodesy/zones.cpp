/*
 * Classifies an ellipsoid name as UTM or Gauss-Krüger and applies that rule: the zone lists, the
 * central meridian from a longitude or from the leading digit of a projected easting, a zone's
 * false easting, and the UTM zone digit. Most functions classify through IsUtm and IsGaussKrueger;
 * ErmittleZoneVerebnet checks its UTM case against "GRS1980" alone.
 */
#include "geodesy/zones.h"

#include "base/numtext.h"
#include "base/services.h"

namespace vermalto {

namespace {

bool IsUtm(QStringView name) {
    return name == u"GRS1980" || name == u"WGS1984";
}

bool IsGaussKrueger(QStringView name) {
    return name == u"Krassowski" || name == u"Bessel";
}

}  // namespace

QStringList UtmZoneList() {
    return {QStringLiteral("automatisch"), QStringLiteral("03/31"), QStringLiteral("09/32"),
            QStringLiteral("15/33"), QStringLiteral("21/34")};
}

QStringList GaussKruegerZoneList() {
    return {QStringLiteral("automatisch"), QStringLiteral("03/15"), QStringLiteral("06/25"),
            QStringLiteral("09/35"),       QStringLiteral("12/45"), QStringLiteral("15/55"),
            QStringLiteral("18/65"),       QStringLiteral("21/75")};
}

std::int32_t ErmittleZoneGeographisch(QStringView longitude, QStringView ellipsoidName) {
    // The text overload parses with Val and defers to the numeric one.
    return ErmittleZoneGeographisch(Val(longitude), ellipsoidName);
}

std::int32_t ErmittleZoneGeographisch(double v, QStringView ellipsoidName) {
    if (IsUtm(ellipsoidName)) {
        // Thresholds run from east to west and the first one met wins: 7.2 fails 18 and 12, meets
        // 6, and gives 9.
        if (v >= 18) return 21;
        if (v >= 12) return 15;
        if (v >= 6) return 9;
        if (v >= 0) return 3;
        return 0;
    }
    if (IsGaussKrueger(ellipsoidName)) {
        // Each strip reaches 1.5° on both sides of its meridian: 10.0 fails 19.5 down to 10.5,
        // meets 7.5, and gives 9.
        if (v >= 19.5) return 21;
        if (v >= 16.5) return 18;
        if (v >= 13.5) return 15;
        if (v >= 10.5) return 12;
        if (v >= 7.5) return 9;
        if (v >= 4.5) return 6;
        if (v >= 1.5) return 3;
        return 0;
    }
    return 0;
}

std::int32_t ErmittleZoneVerebnet(double easting, QStringView ellipsoidName) {
    const bool utm = ellipsoidName == u"GRS1980";
    if (!utm && !IsGaussKrueger(ellipsoidName)) return 0;
    // The leading character of the number text carries the zone: 2512345.6 starts with '2' and
    // gives (2 − 1) × 6 + 3 = 9; a negative easting starts with '-' and reaches the message.
    const QString text = NumText(easting).trimmed();
    const char16_t d = text.isEmpty() ? u' ' : text.front().unicode();
    if (utm && d >= u'1' && d <= u'4') return (d - u'1') * 6 + 3;
    // Strip digit times 3: '4' gives 12.
    if (!utm && d >= u'1' && d <= u'7') return (d - u'0') * 3;
    CurrentServices().MsgBox(QStringLiteral("Zone bzw. Koordinatensystem ungültig! Abbruch!"), vbCritical,
                             QStringLiteral("Vermalto ErmittleZoneVerebnet"));
    return 0;
}

double ErmittleEllipsKO(std::int32_t zone, QStringView ellipsoidName) {
    if (IsUtm(ellipsoidName)) return 500000.0;
    // Zone 12 gives 4 × 1000000 + 500000 = 4500000; the % 3 test rejects meridians that fall
    // between strip meridians.
    if (IsGaussKrueger(ellipsoidName) && zone >= 3 && zone <= 21 && zone % 3 == 0)
        return (zone / 3) * 1000000.0 + 500000.0;
    return 0.0;
}

std::int16_t ZoneNrAusMittelmeridian(std::int16_t zone) {
    // Zone 15 gives 12 / 6 + 1 = 3.0, so CInt returns 3.
    return CInt((zone - 3) / 6.0 + 1.0);
}

}  // namespace vermalto
