/*
 * Evaluates the Gauss-Krüger series both ways. MeridianbogenKoeffizienten turns a and e into six
 * meridian-arc coefficients, which the caller passes to GeographischInVerebnet. That function adds
 * the even longitude series to the arc for the northing, uses the odd series for the easting, then
 * applies m0 and FE. VerebnetInGeographisch works without those coefficients: it removes FE and
 * m0, finds the footpoint latitude from its own series in n, and evaluates the latitude and
 * longitude series there. No function keeps state.
 */
#include "geodesy/projection.h"

#include "geodesy/angles.h"

#include <cmath>

namespace vermalto {

MeridianCoefficients MeridianbogenKoeffizienten(double a, double e) {
    // b = a√(1 − e²), so ep = a·e/b is the second eccentricity e′.
    const double b = std::sqrt(a * a * (1 - e * e));
    const double ep = a * e / b;
    // Polar radius of curvature a/√(1 − e²) = a²/b, which scales every coefficient.
    const double c = a / std::sqrt(1 - e * e);
    const double s1 = ep * ep;  // e'²
    const double s2 = s1 * s1;
    const double s3 = s2 * s1;
    const double s4 = s3 * s1;
    const double s5 = s4 * s1;

    // The E terms are Helmert's series in the powers s1..s5 of e′²; with e = 0 they give E0 = 1
    // and all others 0.
    const double E0 =
        1 - 3.0 / 4 * s1 + 45.0 / 64 * s2 - 175.0 / 256 * s3 + 11025.0 / 16384 * s4 - 43659.0 / 65536 * s5;
    const double E2 =
        3.0 / 4 * s1 - 15.0 / 16 * s2 + 525.0 / 512 * s3 - 2205.0 / 2048 * s4 + 72765.0 / 65536 * s5;
    const double E4 = 15.0 / 64 * s2 - 105.0 / 256 * s3 + 2205.0 / 4096 * s4 - 10395.0 / 16384 * s5;
    const double E6 = 35.0 / 512 * s3 - 315.0 / 2048 * s4 + 31185.0 / 131072 * s5;
    const double E8 = 315.0 / 16384 * s4 - 3465.0 / 65536 * s5;
    const double E10 = 693.0 / 131072 * s5;

    // Each E₂ₖ is divided by 2k, so the result multiplies sin 2kB directly. For a sphere (e = 0)
    // this is {a, 0, 0, 0, 0, 0}, and the arc becomes a·B.
    return {c * E0, c * E2 / 2, c * E4 / 4, c * E6 / 6, c * E8 / 8, c * E10 / 10};
}

PlanePoint GeographischInVerebnet(double B, double L, double a, double e, const MeridianCoefficients& K,
                                  double m0, double FE, std::int32_t L0) {
    // Step 1: radius of curvature in the prime vertical and the auxiliary quantities.
    const double sinB = std::sin(B);
    const double cosB = std::cos(B);
    const double N = a / std::sqrt(1 - e * e * sinB * sinB);
    const double t = std::tan(B);
    const double ep2 = e * e / (1 - e * e);
    // η² = e′² cos²B, which falls to 0 at the poles.
    const double h2 = ep2 * cosB * cosB;  // η²
    const double h4 = h2 * h2;
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double c2 = cosB * cosB;
    const double c3 = c2 * cosB;
    const double c5 = c3 * c2;
    const double c7 = c5 * c2;

    // Step 2: meridian arc.
    const double G = K[0] * B - K[1] * std::sin(2 * B) + K[2] * std::sin(4 * B) - K[3] * std::sin(6 * B) +
                     K[4] * std::sin(8 * B) - K[5] * std::sin(10 * B);

    // Step 3: series coefficients.
    const double a1 = N * cosB;
    // The even coefficients carry sin B and feed the northing; the odd ones feed the easting. a2 =
    // t·N·cos²B/2 = N sin B cos B/2.
    const double a2 = 1.0 / 2 * t * N * c2;
    const double a3 = 1.0 / 6 * N * c3 * (1 - t2 + h2);
    const double a4 = 1.0 / 24 * N * sinB * c3 * (5 - t2 + 9 * h2 + 4 * h4);
    const double a5 =
        1.0 / 120 * N * c5 * (5 - 18 * t2 + t4 + 14 * h2 - 58 * t2 * h2 + 13 * h4 - 64 * t2 * h4);
    const double a6 = 1.0 / 720 * N * sinB * c5 * (61 - 58 * t2 + t4 + 270 * h2 - 330 * t2 * h2);
    const double a7 = 1.0 / 5040 * N * c7 * (61 - 479 * t2 + 179 * t4 - t6);
    const double a8 = 1.0 / 40320 * N * sinB * c7 * (1385 - 3111 * t2 + 543 * t4 - t6);

    // Step 4: longitude difference, formed through degrees.
    const double l = (L / kPi * 180 - L0) * kPi / 180;
    const double l2 = l * l;
    const double l3 = l2 * l;
    const double l4 = l2 * l2;
    const double l5 = l4 * l;
    const double l6 = l4 * l2;
    const double l7 = l6 * l;
    const double l8 = l4 * l4;

    // Steps 5 and 6.
    const double x = (G + a2 * l2 + a4 * l4 + a6 * l6 + a8 * l8) * m0;
    const double y = (a1 * l + a3 * l3 + a5 * l5 + a7 * l7) * m0 + FE;
    return {x, y};
}

PlanePoint VerebnetInGeographisch(double x, double y, double a, double /*e*/, double m0, double FE,
                                  std::int32_t L0, QStringView /*ellipsoidName*/, double b) {
    // Step 1.
    const double rho = 180 / kPi;
    // e′² is formed from the axes, which is why e is not needed.
    const double ep2 = (a * a - b * b) / (b * b);

    // Step 2: scale and false easting off.
    const double xs = x / m0;
    // Gives northing and easting on the unscaled projection, with the easting relative to the
    // central meridian.
    const double ys = (y - FE) / m0;

    // Step 3: footpoint latitude.
    const double n = (a - b) / (a + b);
    const double n2 = n * n;
    const double n3 = n2 * n;
    const double n4 = n2 * n2;
    const double n5 = n4 * n;
    // A mean meridian radius; sigma = xs/alpha is the rectifying latitude that the series corrects
    // to the footpoint latitude.
    const double alpha = (a + b) / 2 * (1 + n2 / 4 + n4 / 64);
    const double sigma = xs / alpha;
    const double phi = sigma + (3.0 / 2 * n - 27.0 / 32 * n3 + 269.0 / 512 * n5) * std::sin(2 * sigma) +
                       (21.0 / 16 * n2 - 55.0 / 32 * n4) * std::sin(4 * sigma) +
                       (151.0 / 96 * n3 - 417.0 / 128 * n5) * std::sin(6 * sigma) +
                       1097.0 / 512 * n4 * std::sin(8 * sigma);
    // The sign is dropped here, so the series below always give a northern latitude.
    const double pf = std::abs(phi);

    // Step 4: quantities at the footpoint.
    const double cosF = std::cos(pf);
    const double h2 = ep2 * cosF * cosF;  // η²
    const double h4 = h2 * h2;
    // a²/(b√(1 + η²)) is the prime-vertical radius at the footpoint, equal to a/√(1 − e² sin²φ).
    const double N = a * a / (b * std::sqrt(1 + h2));
    const double t = std::tan(pf);
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double N2 = N * N;
    const double N3 = N2 * N;
    const double N4 = N2 * N2;
    const double N5 = N4 * N;
    const double N6 = N4 * N2;
    const double N7 = N6 * N;
    const double N8 = N4 * N4;
    // The series below run in powers of ys/N: even powers give the latitude correction and odd
    // powers give the longitude.
    const double y2 = ys * ys;
    const double y3 = y2 * ys;
    const double y4 = y2 * y2;
    const double y5 = y4 * ys;
    const double y6 = y4 * y2;
    const double y7 = y6 * ys;
    const double y8 = y4 * y4;

    // Step 5: latitude in degrees.
    const double Bdeg =
        rho * (pf - t / (2 * N2) * (1 + h2) * y2 +
               t / (24 * N4) * (5 + 3 * t2 + 6 * h2 - 6 * t2 * h2 - 3 * h4 - 9 * t2 * h4) * y4 -
               t / (720 * N6) * (61 + 90 * t2 + 45 * t4 + 107 * h2 - 162 * t2 * h2 - 45 * t4 * h2) * y6 +
               t / (40320 * N8) * (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) * y8);

    // Step 6: longitude in degrees.
    const double Ldeg = L0 + rho * (ys / (N * cosF) - (1 + 2 * t2 + h2) * y3 / (6 * N3 * cosF) +
                                    (5 + 28 * t2 + 24 * t4 + 6 * h2 + 8 * t2 * h2) * y5 / (120 * N5 * cosF) -
                                    (61 + 662 * t2 + 1320 * t4 + 720 * t6) * y7 / (5040 * N7 * cosF));

    // Step 7.
    return {Bdeg / 180 * kPi, Ldeg / 180 * kPi};
}

}  // namespace vermalto
