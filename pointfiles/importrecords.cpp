/*
 * Turns one cleaned import line into the start-side fields of an ImportRecord through one of three
 * branches: Projected reads easting, northing and height, Geocentric reads X, Y and Z, and
 * Geographic reads latitude and longitude in the notation of state.GeoEingabeFormat. Each branch
 * checks its fields and finds the zone and false easting from the coordinate. It writes them into
 * state.EllipsoidDatenA, converts the point into the other start-side representations and stores
 * each as fixed-decimal text. Where a later value is derived, it mostly uses the earlier value as
 * read back from its stored text. A branch that cannot go on shows its own message and returns
 * StopReading; the zone and false-easting texts stay cached in the RecordBranches object from
 * record to record.
 */
#include "pointfiles/importrecords.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/services.h"
#include "base/text.h"
#include "geodesy/angles.h"
#include "geodesy/geocentric.h"
#include "geodesy/zones.h"

namespace vermalto {

namespace {

using namespace daten;

const QString kTitle = QStringLiteral("Vermalto");
const QString kGrs1980 = QStringLiteral("GRS1980");
constexpr QChar kDegree = u'°';
constexpr QChar kLineFeed = u'\n';

// Plane coordinates and heights are stored with four decimals.
NumberText Metres(double value) {
    return FixedTextOf(value, 4);
}

// Geocentric coordinates computed from other representations get five decimals.
NumberText GeocentricMetres(double value) {
    return FixedTextOf(value, 5);
}

// A number text with at least two integer digits, as the masks "00" and "00.000000" write it.
QString TwoIntegerDigits(QString text) {
    // Pads with zeros after any minus sign, e.g. "-5.25": sign 1, point at 2, one integer digit,
    // so one "0" is inserted to give "-05.25"; "123" stays as it is.
    const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
    const qsizetype point = text.indexOf(u'.');
    const qsizetype digits = (point < 0 ? text.size() : point) - sign;
    if (digits < 2) text.insert(sign, QString(2 - digits, u'0'));
    return text;
}

// A text formatted with "00" (no decimals) or "00.000000" (six): empty stays empty, and a text that is no
// number is kept as it is.
QString FormatAnglePart(QStringView part, int decimals) {
    if (part.isEmpty()) return {};
    double value = 0;
    try {
        value = CDbl(part);
    } catch (const Error&) {
        return part.toString();
    }
    // With no decimals the value is rounded by the mask "0", otherwise it gets fixed decimals: "7"
    // gives "07", and "3.5" with six gives "03.500000".
    return TwoIntegerDigits(decimals == 0 ? FormatMask(value, u"0") : FormatFixed(value, decimals));
}

QString Without(QStringView text, std::initializer_list<QChar> letters) {
    QString result = text.toString();
    // Every occurrence of each letter is removed, not only a leading or trailing one, before the
    // blanks are trimmed.
    for (const QChar letter : letters)
        result.remove(letter);
    return TrimBlanks(result).toString();
}

// The point number as the message names it.
QString MessagePoint(QStringView punkt) {
    return MessageQuote(TrimBlanks(punkt));
}

}  // namespace

QString RebuiltAngle(QStringView field) {
    // Blank-separated parts: "52 37 5" gives 52°37'05.000000", and a bare "52" gives 52°'" with
    // empty minutes and seconds, which IsMarkedAngle reports.
    return GetField(field, 1, u" ") + kDegree + FormatAnglePart(GetField(field, 2, u" "), 0) + u'\'' +
           FormatAnglePart(GetField(field, 3, u" "), 6) + u'"';
}

bool IsMarkedAngle(QStringView angleText) {
    return angleText.contains(QStringView(u"°'\""));
}

QString LatitudeText(QStringView field) {
    return Without(field, {u'N'});
}

QString LongitudeText(QStringView field) {
    return Without(field, {u'E', u'O'});
}

void RecordBranches::SetZoneFields(ImportRecord& record) {
    const EllipsoidDaten& a = state_.EllipsoidDatenA;
    // The texts are made again only on the first record, where zoneText_ is still empty, or when
    // the zone or false easting differs from the one they were made for.
    if (zoneText_.text().empty() || a.Zone != zoneOfTexts_ || a.EllipsKO != falseEastingOfTexts_) {
        zoneOfTexts_ = a.Zone;
        falseEastingOfTexts_ = a.EllipsKO;
        zoneText_ = NumTextOf(a.Zone);
        falseEastingText_ = NumTextOf(a.EllipsKO);
    }
    record.Set(kZone, zoneText_);
    record.Set(kEllipsKO, falseEastingText_);
}

void RecordBranches::SetAngle(ImportRecord& record, int field, double radians) {
    // RadInGradUtf8 writes into the reused buffer angle_; Set copies its bytes into the record, so
    // the buffer can be overwritten for the next angle.
    RadInGradUtf8(radians, angle_);
    record.Set(field, std::string_view(angle_));
}

double RecordBranches::ApproximateHeight() const {
    // A height given through UseApproximateHeight takes precedence over the current text of the
    // box.
    if (approximateHeight_) return *approximateHeight_;
    return Val(controls_.orthoNaeherungshoehe.Text());
}

void RecordBranches::FormatFailure(QStringView line, const QString& layout) {
    // The grid is redrawn before the message, so it shows the state at the stop.
    controls_.GridKooDb.SuspendRedraw(false);
    controls_.GridKooDb.RefreshGrid();
    CurrentServices().MsgBox(QStringLiteral("Format ungültig!") + kLineFeed + MessageQuote(line) + kLineFeed +
                                 layout + kLineFeed + QStringLiteral("Auswahl Punktcode beachten!") +
                                 kLineFeed + QStringLiteral("Abbruch!"),
                             vbCritical, kTitle);
}

// Reading stops at a point whose zone cannot be determined; the message says where.
BranchResult RecordBranches::NoZone(QStringView punkt) {
    CurrentServices().MsgBox(QStringLiteral("Punkt ") + MessagePoint(punkt) +
                                 QStringLiteral(": Zone bzw. Koordinatensystem ungültig! Abbruch!"),
                             vbCritical, kTitle);
    return BranchResult::StopReading;
}

void RecordBranches::AskForMeridiankennziffer() {
    const QString answer = CurrentServices().InputBox(
        QStringLiteral("Vorgabe der Meridiankennziffer") + kLineFeed +
            QStringLiteral("im Startsystem ETRS89 (GRS1980)") + kLineFeed + kLineFeed +
            QStringLiteral("MKZ/Zone°: 31/3° - 32/9° - 33/15° - 34/21°"),
        QStringLiteral("Meridiankennziffer MKZ des Startsystems unbestimmt!"), QStringLiteral("33"));
    // 33 and 3 both give 3: only the last digit counts.
    const QString number = NumText(CLng(QStringView(answer)));
    // E.g. the answer "32" gives CLng 32, then the last character "2", so StartMKZ becomes 2.
    state_.StartMKZ = static_cast<std::int32_t>(Val(QStringView(number).right(1)));
}

// The zone rules of a projected easting by its count of integer digits and the ellipsoid; the easting
// loses a UTM zone digit where the rules say so. Where no rule applies the zone of the previous record
// stays. `messageShown` tells whether the zone lookup has already shown its own message.
std::int32_t RecordBranches::ProjectedZone(double& easting, bool& messageShown) {
    EllipsoidDaten& a = state_.EllipsoidDatenA;
    const bool utm = a.Ellipsoidname == kGrs1980;
    const bool gaussKrueger = a.Ellipsoidname == u"Krassowski" || a.Ellipsoidname == u"Bessel";
    const auto zoneOf = [&](double value) {
        const std::int32_t zone = ErmittleZoneVerebnet(value, a.Ellipsoidname);
        // Only a zero zone under GRS1980, Krassowski or Bessel counts as already reported; other
        // ellipsoids leave the message to NoZone.
        messageShown = zone == 0 && (utm || gaussKrueger);
        return zone;
    };
    const NumberText plain = NumTextOf(easting);
    const std::string_view text = plain.text();
    // A whole-metre easting has no decimal point: all its characters count.
    const std::size_t digits = std::min(text.find('.'), text.size());
    switch (digits) {
        case 6:
            // The question comes only while StartMKZ is 0. Later six-digit eastings fall through
            // to the previous zone. The zone is looked up on the MKZ in the millions place (MKZ 3,
            // easting 500000 gives 3500000), while the easting itself stays unchanged.
            if (utm && state_.StartMKZ == 0) {
                AskForMeridiankennziffer();
                return zoneOf(state_.StartMKZ * 1000000.0 + easting);
            }
            break;
        case 7:
            if (utm) {
                const std::int32_t zone = zoneOf(easting);
                // The zone is taken from the full value before the leading digit goes: 3500000.5
                // gives the zone of 3500000.5, and the easting becomes 500000.5.
                easting = Val(text.substr(1));
                return zone;
            }
            if (gaussKrueger) return zoneOf(easting);
            break;
        case 8:
            if (utm) {
                // Here the digit is dropped first and the zone is looked up on the shortened
                // easting, e.g. 42500000 gives 2500000.
                easting = Val(text.substr(1));
                return zoneOf(easting);
            }
            break;
        default:
            break;
    }
    // No rule matched: the zone of the previous record is returned unchanged.
    return a.Zone;
}

BranchResult RecordBranches::Projected(const ImportLine& line, ImportRecord& r) {
    EllipsoidDaten& a = state_.EllipsoidDatenA;
    const TabFields& f = line.fields;
    double easting = Val(f[3]);
    // E.g. 32500000 becomes 2500000, which then counts as seven digits in ProjectedZone.
    if (easting > 9999999) easting -= 30000000;
    const double northing = Val(f[4]);
    // A degree sign or a zero easting or northing means the line is not in the projected layout;
    // reading stops with the layout message.
    if (line.cleaned.contains(kDegree) || easting == 0 || northing == 0) {
        FormatFailure(line.cleaned, QStringLiteral("Format: [P C X Y H] nicht vorgefunden!"));
        return BranchResult::StopReading;
    }
    double height = Val(f[5]);
    // A height of 0 is replaced by the approximate height before any text is made.
    if (height == 0) height = ApproximateHeight();
    const NumberText heightText = Metres(height);
    const NumberText eastingText = Metres(easting);
    const NumberText northingText = Metres(northing);
    // The ori fields keep the easting as read, before ProjectedZone may remove a zone digit.
    r.Set(kSYori, eastingText);
    r.Set(kSXori, northingText);
    r.Set(kSZori, heightText);

    bool messageShown = false;
    const double eastingAsRead = easting;
    a.Zone = ProjectedZone(easting, messageShown);
    a.EllipsKO = ErmittleEllipsKO(a.Zone, a.Ellipsoidname);
    // With zone 0, reading stops silently if the lookup already showed a message, otherwise NoZone
    // reports the point.
    if (a.Zone == 0) return messageShown ? BranchResult::StopReading : NoZone(f[1]);
    SetZoneFields(r);
    r.Set(kPunkt, AlignedPointNumber(f[1]));
    r.Set(kC, f[2]);
    // The easting text is made again only when ProjectedZone shortened the easting.
    if (easting == eastingAsRead)
        r.Set(kSYe, eastingText);
    else
        r.Set(kSYe, Metres(easting));
    r.Set(kSXe, northingText);
    r.Set(kSZe, heightText);

    const PlanePoint geo =
        VerebnetInGeographisch(northing, easting, a.A, a.E, a.M, a.EllipsKO, a.Zone, a.Ellipsoidname, a.B);
    r.Set(kSHg, heightText);
    SetAngle(r, kSBg, geo[0]);
    SetAngle(r, kSLg, geo[1]);
    const NumberText radBg = NumTextOf(geo[0]);
    const NumberText radLg = NumTextOf(geo[1]);
    r.Set(kRadBg, radBg);
    r.Set(kRadLg, radLg);
    // The geocentric conversion uses the radians as read back from their stored texts, so it
    // matches radBg and radLg.
    const GeoPoint xyz = EllToGeoZent(radBg.value(), radLg.value(), height, a.A, a.E);
    r.Set(kSXz, GeocentricMetres(xyz[0]));
    r.Set(kSYz, GeocentricMetres(xyz[1]));
    r.Set(kSZz, GeocentricMetres(xyz[2]));
    r.latitude = geo[0];
    r.longitude = geo[1];
    return BranchResult::Complete;
}

BranchResult RecordBranches::Geocentric(const ImportLine& line, ImportRecord& r) {
    EllipsoidDaten& a = state_.EllipsoidDatenA;
    const TabFields& f = line.fields;
    const double x = Val(f[3]);
    const double y = Val(f[4]);
    if (line.cleaned.contains(kDegree) || y == 0 || x == 0) {
        FormatFailure(line.cleaned, QStringLiteral("Format: [P C X Y Z] nicht vorgefunden!"));
        return BranchResult::StopReading;
    }
    const double z = Val(f[5]);
    const QString punkt = AlignedPointNumber(f[1]);
    r.Set(kPunkt, punkt);
    r.Set(kC, f[2]);
    r.Set(kSXz, Metres(x));
    r.Set(kSYz, Metres(y));
    r.Set(kSZz, Metres(z));

    // The values go on as their stored texts read them back.
    const GeoPoint ell = GeoZentToEll(x, y, z, a.A, a.E);
    const NumberText radBg = NumTextOf(ell[0]);
    const NumberText radLg = NumTextOf(ell[1]);
    const double lat = radBg.value();
    const double lon = radLg.value();
    // The ellipsoidal height is also taken as read back from its text, and sZe gets the same
    // four-decimal value as sHg.
    const double h = NumTextOf(ell[2]).value();
    const NumberText heightText = Metres(h);
    r.Set(kSHg, heightText);
    r.Set(kRadBg, radBg);
    r.Set(kRadLg, radLg);
    SetAngle(r, kSBg, lat);
    SetAngle(r, kSLg, lon);
    // The zone is found from the longitude in degrees as stored in LgDez, not from the unrounded
    // value.
    const NumberText lgDez = NumTextOf(lon * 180 / kPi);
    r.Set(kLgDez, lgDez);

    a.Zone = ErmittleZoneGeographisch(lgDez.value(), a.Ellipsoidname);
    a.EllipsKO = ErmittleEllipsKO(a.Zone, a.Ellipsoidname);
    if (a.Zone == 0) return NoZone(punkt);
    SetZoneFields(r);

    const PlanePoint plane = GeographischInVerebnet(lat, lon, a.A, a.E, k_, a.M, a.EllipsKO, a.Zone);
    r.Set(kSXe, Metres(plane[0]));
    r.Set(kSYe, Metres(plane[1]));
    r.Set(kSZe, Metres(heightText.value()));
    r.latitude = lat;
    r.longitude = lon;
    return BranchResult::Complete;
}

BranchResult RecordBranches::Geographic(const ImportLine& line, ImportRecord& r) {
    EllipsoidDaten& a = state_.EllipsoidDatenA;
    const TabFields& f = line.fields;
    const bool varnel = line.filterIndex == kFormatVarnel;
    QString latText = LatitudeText(f[3]);
    QString lonText = LongitudeText(f[4]);
    NumberText heightText = Metres(Val(f[5]));
    // A zero height falls back to the approximate height, here as NumTextOf rather than with four
    // decimals.
    if (heightText.value() == 0) heightText = NumTextOf(ApproximateHeight());

    // The angles are read from the texts without their hemisphere letters.
    switch (state_.GeoEingabeFormat) {
        case 1:
            // Decimal degrees: the texts as read go into BgDez and LgDez, then the degree sign is
            // dropped and the numbers are converted to angle texts.
            r.Set(kBgDez, latText);
            r.Set(kLgDez, lonText);
            latText = DezGradInGrad(Val(Without(latText, {kDegree})));
            lonText = DezGradInGrad(Val(Without(lonText, {kDegree})));
            break;
        case 2:
            latText = DezMinInGrad(f[2]);
            lonText = DezMinInGrad(f[3]);
            break;
        case 3:
            // Decimal seconds: the texts as read go into BgDezSek and LgDezSek before
            // FormatSeconds converts them.
            r.Set(kBgDezSek, latText);
            r.Set(kLgDezSek, lonText);
            latText = FormatSeconds(Val(latText), u"");
            lonText = FormatSeconds(Val(lonText), u"");
            break;
        default:
            break;
    }
    if (!latText.contains(kDegree) || !lonText.contains(kDegree)) {
        // Only the notations without "°" of their own come here, so both texts are still the fields without
        // their hemisphere letters: a letter rebuilt into the angle would stand in its seconds, or make its
        // degrees read as 0.
        latText = RebuiltAngle(latText);
        lonText = RebuiltAngle(lonText);
        heightText = Metres(Val(f[5]));
    }

    const double lon = GradInRad(lonText);
    // As in the geocentric branch, the zone comes from the longitude in degrees read back from its
    // text.
    a.Zone = ErmittleZoneGeographisch(NumTextOf(lon * 180 / kPi).value(), a.Ellipsoidname);
    a.EllipsKO = ErmittleEllipsKO(a.Zone, a.Ellipsoidname);
    if (a.Zone == 0) return NoZone(f[1]);
    SetZoneFields(r);

    QString punkt = AlignedPointNumber(f[1]);
    if (varnel) {
        // Equal time stamps in a row get the suffixes _01, _02, ... behind the first one.
        if (punkt == previousPunkt_) {
            // E.g. counter "01" gives Val 1 plus 1, mask "0" gives "2", padded to "02", and point
            // "120000" becomes "120000_02".
            repeatCounter_ = TwoIntegerDigits(FormatMask(Val(repeatCounter_) + 1, u"0"));
            punkt += u'_' + repeatCounter_;
        } else {
            previousPunkt_ = punkt;
            repeatCounter_.clear();
        }
        // The stored line is the point number with any suffix, then everything after the first
        // semicolon; without a semicolon, indexOf gives -1 and the whole raw line follows.
        const qsizetype semicolon = line.raw.indexOf(u';');
        QString zeile = TrimBlanks(punkt).toString();
        zeile += u';';
        zeile += line.raw.sliced(semicolon + 1);
        r.Set(kZeile, std::move(zeile));
    }
    r.Set(kPunkt, punkt);
    if (varnel) {
        r.Set(kC, QString());
        // Varnel records get no code, and the height read from the line is replaced.
        heightText = NumTextOf(75);
    } else {
        r.Set(kC, f[2]);
    }
    // An angle text with an empty minutes-and-seconds part is stored as the kEingabeformat marker
    // instead of itself.
    r.Set(kSBg, IsMarkedAngle(latText) ? kEingabeformat : latText);
    r.Set(kSLg, IsMarkedAngle(lonText) ? kEingabeformat : lonText);
    r.Set(kSHg, heightText);

    const double lat = GradInRad(latText);
    const NumberText radBg = NumTextOf(lat);
    const NumberText radLg = NumTextOf(lon);
    r.Set(kRadBg, radBg);
    r.Set(kRadLg, radLg);
    // The plane and geocentric conversions use the radians as read back from their texts.
    const double latStored = radBg.value();
    const double lonStored = radLg.value();
    const PlanePoint plane =
        GeographischInVerebnet(latStored, lonStored, a.A, a.E, k_, a.M, a.EllipsKO, a.Zone);
    r.Set(kSXe, Metres(plane[0]));
    r.Set(kSYe, Metres(plane[1]));
    r.Set(kSZe, heightText);
    const GeoPoint xyz = EllToGeoZent(latStored, lonStored, heightText.value(), a.A, a.E);
    r.Set(kSXz, GeocentricMetres(xyz[0]));
    r.Set(kSYz, GeocentricMetres(xyz[1]));
    r.Set(kSZz, GeocentricMetres(xyz[2]));
    // The record keeps the unrounded latitude and longitude for the completion, not the read-back
    // values used above.
    r.latitude = lat;
    r.longitude = lon;
    return BranchResult::Complete;
}

}  // namespace vermalto
