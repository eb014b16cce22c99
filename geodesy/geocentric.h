#pragma once
// Geocentric conversion and the two seven-parameter similarity models of the parameter catalogue
// ("Bursa Wolf" and "Molodensky Badekas").
//
// Geocentric coordinates X, Y, Z in metres: Z along the ellipsoid's axis, X towards longitude 0, Y towards
// 90° east. Ellipsoidal coordinates: latitude and longitude in radians (north and east positive), height in
// metres above the ellipsoid. An ellipsoid is given by its semi-major axis A [m] and first eccentricity e
// (not its square). Results are {element 0, 1, 2}.
//
// Seven parameters: translations dx, dy, dz [m]; rotations Rx, Ry, Rz [arc seconds]; scale difference MF
// [ppm]; Molodensky-Badekas also the rotation point x0, y0, z0 [m]. Rotations use the small-angle matrix of
// the coordinate-frame convention (rows (1, rz, −ry), (−rz, 1, rx), (ry, −rx, 1)), applied to the
// untranslated vector and scaled by m = 1 + MF/1e6 before the translation is added. Before use MF, Rx, Ry
// and Rz are reduced to their 15-significant-digit text value, as they come from the catalogue.

#include <array>

namespace vermalto {

using GeoPoint = std::array<double, 3>;

// Ellipsoidal to geocentric: N = A / √(1 − e² sin²fi); X = (N + H) cos fi cos lambda;
// Y = (N + H) cos fi sin lambda; Z = ((1 − e²) N + H) sin fi. Any finite input gives a finite result.
GeoPoint EllToGeoZent(double fi, double lambda, double H, double A, double e);

// Geocentric to ellipsoidal: {latitude [rad], longitude [rad] in (−π, π], ellipsoidal height [m]}.
// Longitude = atan(Y/X) moved into the right quadrant by ± kPi; latitude by fixed-point iteration from
// atan(Z/p), p = √(X² + Y²), until two successive values differ by at most 1e-12 rad (five passes for
// points of the earth's surface), at most kMaxPasses passes; height = X / (cos B cos L) − N.
// Points where that arithmetic breaks down get a sound result instead:
//   X < 0, Y = 0: longitude kPi (the height formula then holds as it is);
//   X = 0, Y ≠ 0: longitude ±kPi/2;
//   on the axis (p = 0): latitude ±90° (0 at the centre), longitude 0, no loop pass;
//   in these two cases the height is p cos B + Z sin B − A √(1 − e² sin²B) (|Z| − b at a pole).
// Non-finite input gives a non-finite result.
// `passes`, when given, receives the number of loop passes.
inline constexpr int kMaxPasses = 100;
GeoPoint GeoZentToEll(double X, double Y, double Z, double A, double e, int* passes = nullptr);

// Bursa-Wolf: X' = (X + rz Y − ry Z) m + dx, Y' = (−rz X + Y + rx Z) m + dy, Z' = (ry X − rx Y + Z) m + dz.
// Throws Error::TypeMismatch when MF or a rotation is not finite.
GeoPoint BursaWolfTrans(double X, double Y, double Z, double dx, double dy, double dz, double Rx, double Ry,
                        double Rz, double MF);

// Molodensky-Badekas about the rotation point (x0, y0, z0), with u, v, w = X − x0, Y − y0, Z − z0:
// X' = x0 + dx + (u + rz v − ry w) m, Y' = y0 + dy + (−rz u + v + rx w) m, Z' = z0 + dz + (ry u − rx v + w)
// m. With x0 = y0 = z0 = 0 it equals Bursa-Wolf. Throws Error::TypeMismatch like BursaWolfTrans.
GeoPoint MolodenskyBadekasTrans(double X, double Y, double Z, double dx, double dy, double dz, double Rx,
                                double Ry, double Rz, double x0, double y0, double z0, double MF);

// One parameter set prepared once for many points: the 15-digit reduction and the conversion of the
// rotations and the scale happen here, so Apply gives exactly the results of the two functions above
// without their text round trip per point. The rotation point is zero for Bursa-Wolf.
class SevenParameters {
  public:
    static SevenParameters BursaWolf(double dx, double dy, double dz, double Rx, double Ry, double Rz,
                                     double MF);
    static SevenParameters MolodenskyBadekas(double dx, double dy, double dz, double Rx, double Ry, double Rz,
                                             double x0, double y0, double z0, double MF);
    GeoPoint Apply(double X, double Y, double Z) const;

  private:
    SevenParameters() = default;
    bool badekas_ = false;
    double dx_ = 0, dy_ = 0, dz_ = 0;
    double rx_ = 0, ry_ = 0, rz_ = 0;
    double x0_ = 0, y0_ = 0, z0_ = 0;
    double m_ = 1;
};

}  // namespace vermalto
