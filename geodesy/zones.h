#pragma once
// Zone and false-easting rules.
//
// A zone is named by its central meridian L0 in whole degrees east; 0 means that no zone was found. The rules
// depend only on the ellipsoid name (exact, case-sensitive):
//   "GRS1980", "WGS1984"     UTM, 6° zones, central meridians 3, 9, 15, 21 (UTM zones 31 to 34),
//                            false easting 500000 m;
//   "Krassowski", "Bessel"   Gauss-Krüger, 3° strips, central meridians 3, 6, ..., 21 (strips 1 to 7),
//                            false easting strip × 1000000 + 500000 m.
// A stored UTM easting carries the UTM zone digit (zone number − 30) in front: digit × 1000000 + easting,
// so zone 32 eastings read 2xxxxxx. A Gauss-Krüger easting needs none; its first digit is the strip.
//
// Zone list items: "automatisch", or the meridian with two digits, "/", and for UTM the zone number
// ("09/32"), for Gauss-Krüger the strip followed by 5 ("09/35"). Only the leading number (the meridian) is
// read back; "automatisch" reads as 0.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace vermalto {

// The zone lists of the target-zone choice, in list order.
QStringList UtmZoneList();           // "automatisch", "03/31", "09/32", "15/33", "21/34"
QStringList GaussKruegerZoneList();  // "automatisch", "03/15", "06/25", ..., "21/75"

// Central meridian for a longitude in decimal degrees given as text (its leading number; no number reads
// as 0). A longitude on a boundary belongs to the zone east of it; there is no upper limit (30° gives 21).
// UTM: from 18 on 21, from 12 on 15, from 6 on 9, from 0 on 3, below 0 gives 0.
// Gauss-Krüger: from 19.5 on 21, 16.5 on 18, 13.5 on 15, 10.5 on 12, 7.5 on 9, 4.5 on 6, 1.5 on 3, below
// 1.5 gives 0. Any other ellipsoid name gives 0. No message.
std::int32_t ErmittleZoneGeographisch(QStringView longitude, QStringView ellipsoidName);
// The same for the longitude as the number its text reads as.
std::int32_t ErmittleZoneGeographisch(double longitude, QStringView ellipsoidName);

// Central meridian from the first character of the easting's plain number text (metres, zone digit or
// strip number in front). "GRS1980": "1" -> 3, "2" -> 9, "3" -> 15, "4" -> 21. "Krassowski", "Bessel":
// "1" to "7" -> 3 to 21 (digit × 3). Any other first character with these three ellipsoids shows
// "Zone bzw. Koordinatensystem ungültig! Abbruch!" (critical, title "Vermalto ErmittleZoneVerebnet")
// through the services and gives 0. Any other ellipsoid name, "WGS1984" included, gives 0 silently.
std::int32_t ErmittleZoneVerebnet(double easting, QStringView ellipsoidName);

// False easting in metres of a zone (central meridian in whole degrees): 500000 for "GRS1980" and "WGS1984"
// whatever the zone; for "Krassowski" and "Bessel" 1500000 for 3 up to 7500000 for 21, 0 for any other
// zone; 0 for any other ellipsoid name.
double ErmittleEllipsKO(std::int32_t zone, QStringView ellipsoidName);

// The UTM zone digit put before UTM eastings: (zone − 3) / 6 + 1 rounded with halves to even; 3, 9, 15, 21
// give 1, 2, 3, 4. Meant for UTM meridians only; other meridians give the rounded value (6 and 12 give 2).
std::int16_t ZoneNrAusMittelmeridian(std::int16_t zone);

}  // namespace vermalto
