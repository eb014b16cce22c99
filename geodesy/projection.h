#pragma once
// Meridian arc and the Gauss-Krüger/UTM projection (transverse Mercator) both ways.
//
// One set of series serves both projections: Gauss-Krüger on Krassowski and Bessel (m0 = 1, 3° strips) and
// UTM on GRS1980 and WGS1984 (m0 = 0.9996, 6° zones). The caller supplies ellipsoid, scale factor, central
// meridian and false easting (zones.h); nothing here keeps state.
//
// Formula: the classical Gauss-Krüger series in the longitude difference l:
//   forward  - Helmert's meridian arc in e'² up to e'¹⁰, then the easting series to l⁷ and the
//              northing series to l⁸, with the η-terms truncated after η⁴ in a4/a5, after η² in a6
//              and dropped in a7/a8;
//   inverse  - footpoint latitude by the series in n = (a − b)/(a + b) up to n⁵, then the latitude series to
//              y'⁸ and the longitude series to y'⁷.
// Deliberate differences from an exact transverse Mercator (such as PROJ's Poder/Engsager algorithm):
//   - The series are truncated; within 4° of the central meridian both directions stay within 0.1 mm of the
//     exact projection on all four ellipsoids. Further out they drift apart (centimetres at 10°), and there
//     is no check of the distance from the central meridian in either direction.
//   - There is no false northing. The inverse takes the absolute value of the footpoint latitude, so a
//     negative northing gives the latitude of the positive northing of the same size: points south of the
//     equator do not come back to their latitude.
//   - Degrees and radians are converted with kPi = 3.14159265358979 (angles.h), not the exact π.
// These are the program's own numbers; stored coordinates depend on them, so they must not be "improved".

#include <QStringView>

#include <array>
#include <cstdint>

namespace vermalto {

// K0 to K5 of the meridian-arc series, metres; all positive, falling by orders of magnitude.
using MeridianCoefficients = std::array<double, 6>;

// Northing and easting [m] (element 0 = x northing, element 1 = y easting incl. false easting), or latitude
// and longitude [rad] (element 0 = B, element 1 = L).
using PlanePoint = std::array<double, 2>;

// Coefficients of the meridian arc G(B) = K0·B − K1·sin 2B + K2·sin 4B − K3·sin 6B + K4·sin 8B − K5·sin 10B.
// a: semi-major axis [m] (> 0); e: first eccentricity, not its square (0 ≤ e < 1).
// At B = 90° the arc is K0·π/2, the meridian quadrant.
MeridianCoefficients MeridianbogenKoeffizienten(double a, double e);

// Geographic to projected coordinates.
// B, L: latitude and longitude [rad], north and east positive; a [m], e (first eccentricity); K from
// MeridianbogenKoeffizienten(a, e); m0: scale factor on the central meridian (1 or 0.9996); FE: false easting
// [m]; L0: central meridian [whole degrees]. Result: x = northing [m] from the equator (negative in the
// south), y = easting [m] with FE. Valid for |B| < 90°; meant for |L − L0| up to about 4° (see above).
PlanePoint GeographischInVerebnet(double B, double L, double a, double e, const MeridianCoefficients& K,
                                  double m0, double FE, std::int32_t L0);

// Projected to geographic coordinates.
// x: northing [m], y: easting [m] with the false easting FE [m] (a UTM zone digit must already be removed);
// a, b: semi-major and semi-minor axis [m]; m0: scale factor (≠ 0); L0: central meridian [whole degrees].
// e and the ellipsoid name are accepted for the callers' sake and not used. Result: B, L [rad]. A negative
// northing gives the latitude of |x| (see above).
PlanePoint VerebnetInGeographisch(double x, double y, double a, double e, double m0, double FE,
                                  std::int32_t L0, QStringView ellipsoidName, double b);

}  // namespace vermalto
