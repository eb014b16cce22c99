#include "geodesy/geocentric.h"

#include "base/numtext.h"
#include "geodesy/angles.h"

#include <cmath>
#include <numbers>

namespace vermalto {

namespace {

// Parameters pass through their 15-digit text form, as they are read from the catalogue's text cells.
double Reduced(double value) {
    return CDbl(NumText(value));
}

// Height from latitude where X / (cos B cos L) cannot be formed.
double HeightFromLatitude(double p, double Z, double B, double A, double e2) {
    const double sinB = std::sin(B);
    return p * std::cos(B) + Z * sinB - A * std::sqrt(1 - e2 * sinB * sinB);
}

}  // namespace

GeoPoint EllToGeoZent(double fi, double lambda, double H, double A, double e) {
    const double sinFi = std::sin(fi);
    const double cosFi = std::cos(fi);
    const double e2 = e * e;
    const double N = A / std::sqrt(1 - e2 * sinFi * sinFi);
    return {(N + H) * cosFi * std::cos(lambda), (N + H) * cosFi * std::sin(lambda),
            ((1 - e2) * N + H) * sinFi};
}

GeoPoint GeoZentToEll(double X, double Y, double Z, double A, double e, int* passes) {
    // Step 1.
    const double e2 = e * e;
    const double p = std::sqrt(X * X + Y * Y);
    if (passes) *passes = 0;

    if (p == 0) {
        // On the axis: no longitude; the pole, or the centre.
        const double B = Z > 0 ? std::numbers::pi / 2 : Z < 0 ? -std::numbers::pi / 2 : 0.0;
        return {B, 0.0, HeightFromLatitude(p, Z, B, A, e2)};
    }

    // Step 2: longitude in its quadrant.
    double L;
    if (X == 0) {
        L = Y > 0 ? kPi / 2 : -kPi / 2;
    } else {
        L = std::atan(Y / X);
        if (X < 0 && Y < 0) L = L - kPi;
        if (X < 0 && Y >= 0) L = L + kPi;  // Y = 0 included: longitude 180°
    }

    // Step 3: start latitude.
    double B = std::atan(Z / p);
    double sinB = std::sin(B);
    double N = A / std::sqrt(1 - e2 * sinB * sinB);

    // Step 4: iterate the latitude; the pass limit only matters for points far inside the earth, where the
    // iteration need not settle.
    double previous = 99999;
    int count = 0;
    while (std::abs(previous - B) > 1e-12 && count < kMaxPasses) {
        previous = B;
        B = std::atan((Z + e2 * N * sinB) / p);
        sinB = std::sin(B);
        N = A / std::sqrt(1 - e2 * sinB * sinB);
        ++count;
    }
    if (passes) *passes = count;

    // Step 5: height.
    const double h = X == 0 ? HeightFromLatitude(p, Z, B, A, e2) : X / (std::cos(B) * std::cos(L)) - N;
    return {B, L, h};
}

GeoPoint BursaWolfTrans(double X, double Y, double Z, double dx, double dy, double dz, double Rx, double Ry,
                        double Rz, double MF) {
    return SevenParameters::BursaWolf(dx, dy, dz, Rx, Ry, Rz, MF).Apply(X, Y, Z);
}

GeoPoint MolodenskyBadekasTrans(double X, double Y, double Z, double dx, double dy, double dz, double Rx,
                                double Ry, double Rz, double x0, double y0, double z0, double MF) {
    return SevenParameters::MolodenskyBadekas(dx, dy, dz, Rx, Ry, Rz, x0, y0, z0, MF).Apply(X, Y, Z);
}

SevenParameters SevenParameters::BursaWolf(double dx, double dy, double dz, double Rx, double Ry, double Rz,
                                           double MF) {
    SevenParameters s;
    s.dx_ = dx;
    s.dy_ = dy;
    s.dz_ = dz;
    s.m_ = 1 + Reduced(MF) / 1000000;
    s.rx_ = Reduced(Rx) * kArcSecond;
    s.ry_ = Reduced(Ry) * kArcSecond;
    s.rz_ = Reduced(Rz) * kArcSecond;
    return s;
}

SevenParameters SevenParameters::MolodenskyBadekas(double dx, double dy, double dz, double Rx, double Ry,
                                                   double Rz, double x0, double y0, double z0, double MF) {
    SevenParameters s = BursaWolf(dx, dy, dz, Rx, Ry, Rz, MF);
    s.badekas_ = true;
    s.x0_ = x0;
    s.y0_ = y0;
    s.z0_ = z0;
    return s;
}

GeoPoint SevenParameters::Apply(double X, double Y, double Z) const {
    if (!badekas_) {
        return {(X + rz_ * Y - ry_ * Z) * m_ + dx_, (-rz_ * X + Y + rx_ * Z) * m_ + dy_,
                (ry_ * X - rx_ * Y + Z) * m_ + dz_};
    }
    const double u = X - x0_;
    const double v = Y - y0_;
    const double w = Z - z0_;
    return {x0_ + dx_ + (u + rz_ * v - ry_ * w) * m_, y0_ + dy_ + (-rz_ * u + v + rx_ * w) * m_,
            z0_ + dz_ + (ry_ * u - rx_ * v + w) * m_};
}

}  // namespace vermalto
