/*
 * Prepares the target side of a transformation run. PrepareTargetSystem derives the ellipsoid
 * constants and meridian coefficients into the record once and copies them into a TargetSystem
 * value. ToTargetPlane then uses that value for each point to choose the zone and its false
 * easting and to project the point. ShowTargetPanels shows the record's zone, scale and false
 * easting, and DirectionMessage builds the text for a wrong direction.
 */
#include "runs/targetsystem.h"

#include "base/numtext.h"
#include "geodesy/systems.h"
#include "geodesy/zones.h"

namespace vermalto {

TargetSystem PrepareTargetSystem(EllipsoidDaten& b) {
    DeriveEllipsoidConstants(b);
    b.Koeffizienten = MeridianbogenKoeffizienten(b.A, b.E);
    // The zone digit is added only for a target whose name is exactly "WGS1984".
    return {b.A, b.E, b.M, b.Koeffizienten, b.Ellipsoidname, b.Ellipsoidname == u"WGS1984"};
}

TargetPlane ToTargetPlane(const TargetSystem& target, double longitude, double fi, double lambda) {
    TargetPlane plane;
    plane.zone = ErmittleZoneGeographisch(longitude, target.ellipsoidName);
    plane.ellipsKO = ErmittleEllipsKO(plane.zone, target.ellipsoidName);
    const PlanePoint xy = GeographischInVerebnet(fi, lambda, target.a, target.e, target.coefficients,
                                                 target.m, plane.ellipsKO, plane.zone);
    plane.northing = FixedTextOf(xy[0], 4);
    plane.easting = FixedTextOf(xy[1], 4);
    if (target.utmZoneDigit) {
        // The UTM zone number minus 30 in front of the six-digit easting: 1,000,000 for meridian 3.
        const double offset = (plane.zone + 3) / 6.0 * 1000000;
        // The offset goes onto the easting already rounded to four decimals, not onto the
        // unrounded value.
        plane.easting = FixedTextOf(plane.easting.value() + offset, 4);
    }
    return plane;
}

void ShowTargetPanels(MainWindowControls& c, const EllipsoidDaten& b) {
    c.xpStatusBar1.SetPanelText(6, QStringLiteral("Ziel-Zone: ") + NumText(b.Zone) + QStringLiteral("  "));
    c.xpStatusBar1.SetPanelText(7, QStringLiteral("Ziel-Maßstab: ") + NumText(b.M) + QStringLiteral("  "));
    c.xpStatusBar1.SetPanelText(8, QStringLiteral("Ziel-K0: ") + NumText(b.EllipsKO) + QStringLiteral("m  "));
}

QString DirectionMessage(const QString& direction, const QString& system) {
    return QStringLiteral("Die Transformationsrichtung \"") + direction + QStringLiteral("\" mit \"") +
           system + QStringLiteral("\" ist falsch!   ");
}

}  // namespace vermalto
