#pragma once
// The working record of a reference system that the lookups fill and the runs compute with.

#include <QString>

#include <array>
#include <cstdint>

namespace vermalto {

// Working record of one system: the start system (A) or the target system (B).
struct EllipsoidDaten {
    QString Systemname;
    double A = 0;           // semi-major axis [m]
    double F = 0;           // flattening
    double B = 0;           // semi-minor axis [m], derived by the users: A × (1 − F)
    double E = 0;           // first eccentricity, derived by the users: ((A² − B²) / A²)^0.5
    double M = 0;           // scale factor m0; the users take 0 as 1
    double EllipsKO = 0;    // false easting [m] of Zone
    std::int32_t Zone = 0;  // central meridian [whole degrees]
    std::array<double, 6> Koeffizienten{};  // meridian-arc coefficients (target record only)
    QString Ellipsoidname;
};

}  // namespace vermalto
