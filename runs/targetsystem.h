#pragma once
// The target side shared by the transformation runs: the constants of the target system taken once for a
// walk, a point's place in the target plane, and the panels of the first point.

#include "base/numtext.h"
#include "foundation/ellipsoidrecord.h"
#include "foundation/maincontrols.h"
#include "geodesy/projection.h"

#include <QString>
#include <QStringView>

#include <cstdint>

namespace vermalto {

// The constants of the target system for the walk, taken once.
struct TargetSystem {
    double a = 0;
    double e = 0;
    double m = 1;
    MeridianCoefficients coefficients{};
    QString ellipsoidName;
    bool utmZoneDigit = false;  // a "WGS1984" target: eastings carry the zone digit
};

// Derives B, E, the scale and the meridian coefficients in the record and takes them for the walk.
TargetSystem PrepareTargetSystem(EllipsoidDaten& b);

// A point in the target plane: the zone of its longitude, that zone's false easting, and the texts of
// northing and easting (four decimals; for a "WGS1984" target the easting carries the zone digit).
struct TargetPlane {
    std::int32_t zone = 0;
    double ellipsKO = 0;
    NumberText northing;
    NumberText easting;
};

// fi, lambda: the point in radians; longitude: its longitude in degrees as the text the run wrote reads,
// which chooses the zone.
TargetPlane ToTargetPlane(const TargetSystem& target, double longitude, double fi, double lambda);

// The status panels of the target zone, scale and false easting, shown for the first point of a walk.
void ShowTargetPanels(MainWindowControls& c, const EllipsoidDaten& b);

// The refusals both runs share: no start or target system, an empty point table.
inline const QString kSystemparameterFehlen = QStringLiteral("Systemparameter fehlen! Abbruch!");
inline const QString kDatenFehlen = QStringLiteral("Daten fehlen! Abbruch!");

// The message of a direction the start system does not fit.
QString DirectionMessage(const QString& direction, const QString& system);

}  // namespace vermalto
