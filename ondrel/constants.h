#pragma once
// Fixed numbers of the geoid tool. They are the tool's own values, not derived ones: degrees per radian is
// the literal 57.29577951 (not 180/pi), and its inverse is the double nearest to 1/57.29577951.

namespace ondrel {

inline constexpr double kRho = 57.29577951;                     // degrees per radian
inline constexpr double kInvRho = 0.017453292520882225;         // radians per degree, 1 / kRho
inline constexpr double kGrs80A = 6378137.0;                    // GRS80 semi-major axis, metres
inline constexpr double kGrs80E2 = 0.0066943800229;             // GRS80 first eccentricity squared
inline constexpr double kGrs80AOneMinusE2 = 6335439.327083881;  // a (1 - e^2), metres

inline constexpr double kNoValue = 999999.0;       // undulation without value, metres
inline constexpr double kMissingAbove = 90000.0;   // node values above this (metres) count as missing
inline constexpr int kMissingStored = 99999999;    // stored node integers from here on have no value
inline constexpr double kStoredToMetres = 0.0001;  // stored node unit: a tenth of a millimetre
inline constexpr double kSnapFactor = 0.002;       // snap tolerance as a fraction of the grid step

}  // namespace ondrel
