#pragma once
// The built-in coordinate-system table, the derived constants of a working ellipsoid record, and the name
// mappings between systems, ellipsoids and zone digits. The working records themselves (EllipsoidDatenA,
// EllipsoidDatenB) and the start and target ellipsoid names are fields of the shared state.
//
// The ellipsoid names "GRS1980", "Krassowski", "Bessel" and "WGS1984" are the keys of every lookup; all name
// comparisons are exact and case-sensitive. The table names the Bessel system "RD40/83"; the start-data
// choice, the catalogues and SystemInEllipsoid name it "RD83".

#include "foundation/ellipsoidrecord.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

namespace vermalto {

// One row of the coordinate-system table. Every cell is text; numbers are their plain 15-digit text.
struct KoordSystem {
    QString Systemname;
    QString Ellipsoidname;
    QString A;   // semi-major axis a [m]
    QString B;   // semi-minor axis b [m], (1 − F) × A rounded to 15 decimals
    QString sF;  // the flattening as shown ("1 / 298.3")
    QString F;   // flattening f, 1 / inverse flattening rounded to 15 decimals (WGS1984: 0.00335281066474)
    QString M;   // scale factor on the central meridian
    QString Bemerkung;
};

// The column keys (= captions) in field order and their widths in twips as the columns are added.
struct CoordinateSystemColumn {
    QString key;
    int widthTwips;
};
const std::array<CoordinateSystemColumn, 8>& CoordinateSystemColumns();

// The four rows ETRS89/GRS1980, GK42/83/Krassowski, RD40/83/Bessel, WGS1984/WGS1984, in this order.
const std::array<KoordSystem, 4>& CoordinateSystemTable();

// A row as the one text the grid adds: the cells joined by TAB in column order; only a row with a remark
// has the eighth cell.
QString CoordinateSystemRowText(const KoordSystem& row);

// Start-ellipsoid index: 0 "GRS1980", 1 "Krassowski", 2 "Bessel", 3 "WGS1984" (the order of the start-system
// options and of the start-ellipsoid list).
const QStringList& StartEllipsoidNames();

// Derives B = A × (1 − F) and E = ((A² − B²) / A²)^0.5 and sets M to 1 when it is 0, as every user of a
// record does before it projects or converts. A must be > 0 for a meaningful E.
void DeriveEllipsoidConstants(EllipsoidDaten& record);

// System name to ellipsoid name: "ETRS89" -> "GRS1980", "WGS1984" -> "WGS1984", "GK42/83" -> "Krassowski",
// "RD83" -> "Bessel"; anything else (also "RD40/83") gives the empty text.
QString SystemInEllipsoid(QStringView systemName);

// Meridian text and ellipsoid name to the UTM zone digit as text: for "GRS1980" and "WGS1984" "3" -> "1",
// "9" -> "2", "15" -> "3", "21" -> "4"; the text is compared exactly ("09" gives ""). Every other case gives
// the empty text (Gauss-Krüger eastings carry their strip in the false easting).
QString MeridianInZonenIndex(QStringView meridian, QStringView ellipsoidName);

}  // namespace vermalto
