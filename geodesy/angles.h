#pragma once
// Angle units and the degree-minute-second texts of the point table and the point files.
//
// Angle text: whole degrees as plain number text, "°", minutes with two digits, "'", seconds with two integer
// digits and five decimals, and a double quote as seconds sign, no blanks: 52°30'00.00000".
// The whole degrees are the largest whole number not above the angle, so a negative angle carries negative
// degrees and positive minutes and seconds that add to them: -0.5° is -1°30'00.00000".

#include <QString>
#include <QStringView>

#include <string>

namespace vermalto {

// The program converts between degrees and radians with this literal, not with the exact π; every angle
// that is stored or compared goes through it, so it must stay this value.
inline constexpr double kPi = 3.14159265358979;

// One arc second in radians, formed as π / 180 / 3600 in that order.
inline constexpr double kArcSecond = kPi / 180.0 / 3600.0;

// Reads an angle text into radians.
// `text`: the angle text above, with or without seconds sign and with any number of second decimals, or
// degrees, minutes and seconds separated by single blanks ("52 30"). "°" and "'" count as single blanks,
// double quotes are dropped, and each of the first three blank-separated fields is read as its leading
// number; a missing or non-numeric field reads as 0, so a blank after a sign makes an empty minutes field
// and the next number counts as seconds. Result = (degrees + minutes/60 + seconds/3600) × kPi / 180.
// Numbers beyond the double range give Error::Overflow; nothing else fails.
double GradInRad(QStringView text);

// Writes the angle text of an angle in radians (converted as rad × 180 / kPi).
// Throws Error::Overflow for a value that is not finite.
QString RadInGrad(double rad);
// The same text in UTF-8, written into `out` (its content replaced; nothing allocated once it has grown).
void RadInGradUtf8(double rad, std::string& out);

// Writes the angle text of an angle in decimal degrees. The seconds are rounded to five decimals with
// halves to even; there is no carry, so an angle less than 0.000005" below a whole minute is written with
// the seconds 60.00000 and the minute unchanged (GradInRad reads that back to the right angle).
// Throws Error::Overflow for a value that is not finite.
QString DezGradInGrad(double degrees);

// The angle text of its parts as given: `degrees` as plain number text, "°", `minutes` with the mask "00",
// "'", `seconds` with the mask "00.00000" (halves away from zero, no carry), the seconds sign. GradInRad
// reads it back as degrees + minutes / 60 + seconds / 3600 for parts of any sign.
QString AngleText(double degrees, double minutes, double seconds);

// Rewrites a degrees-and-decimal-minutes text DDMM.mmmm (exactly two degree digits, two minute digits,
// one separator character that is not checked, then the fraction of the minute) as angle text. Each part is
// read as its leading number (nothing readable gives 0); the seconds pass through the 15-digit text form
// once, as f × 60 / 100 read back and multiplied by 100, and the "00.00000" mask rounds them.
QString DezMinInGrad(QStringView text);

// Writes an angle given in seconds of arc as degrees, minutes and seconds without seconds sign.
// Degrees and minutes are cut towards zero, so a negative angle gives each part its own sign
// (-3700" is -1°-01'-40.00000). `form`:
//   "hh:nn:ss"  -> degrees "00", "°", minutes "00", "'", whole seconds (fraction cut off) "00"
//   "h:nn:ss.s" -> degrees "0", "°", minutes "00", "'", seconds "00.0"
//   otherwise   -> degrees "0", "°", minutes "00", "'", seconds "00.00000"
// Masks round halves away from zero. Throws Error::Overflow when the degrees or minutes do not fit a 32-bit
// whole number or the value is not finite.
QString FormatSeconds(double seconds, QStringView form);

}  // namespace vermalto
