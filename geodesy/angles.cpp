#include "geodesy/angles.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "base/text.h"

#include <array>
#include <cmath>

namespace vermalto {

namespace {

const QString kDegreeSign = QStringLiteral("°");
const QString kMinuteSign = QStringLiteral("'");
const QString kSecondsSign = QStringLiteral("\"");

// Masks such as "00" and "00.00000": FormatFixed with the integer part padded with leading zeros to
// `intDigits` after the sign.
QString Padded(double value, int intDigits, int decimals) {
    QString text = FormatFixed(value, decimals);
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    qsizetype point = text.indexOf(u'.');
    if (point < 0) point = text.size();
    const qsizetype missing = intDigits - (point - start);
    if (missing > 0) text.insert(start, QString(missing, u'0'));
    return text;
}

void RequireFinite(double value) {
    if (!std::isfinite(value))
        throw Error::Overflow(std::isnan(value) ? QStringLiteral("NaN") : QStringLiteral("Inf"));
}

}  // namespace

QString AngleText(double degrees, double minutes, double seconds) {
    return NumText(degrees) + kDegreeSign + Padded(minutes, 2, 0) + kMinuteSign + Padded(seconds, 2, 5) +
           kSecondsSign;
}

double GradInRad(QStringView text) {
    // Without a double quote before the end, the fields are the pieces between blanks, "°" and "'": read
    // them in place instead of rewriting the text.
    QStringView rest = text;
    if (rest.endsWith(u'"')) rest.chop(1);
    if (!rest.contains(u'"')) {
        const auto isSeparator = [](QChar c) { return c == u' ' || c == u'\u00B0' || c == u'\''; };
        std::array<double, 3> parts{};
        qsizetype from = 0;
        for (double& part : parts) {
            qsizetype at = from;
            while (at < rest.size() && !isSeparator(rest[at]))
                ++at;
            part = Val(rest.sliced(from, at - from));
            if (at >= rest.size()) break;
            from = at + 1;
        }
        return (parts[0] + parts[1] / 60.0 + parts[2] / 3600.0) * kPi / 180.0;
    }
    QString plain = text.toString();
    plain.replace(kDegreeSign, QStringLiteral(" "));
    plain.replace(kMinuteSign, QStringLiteral(" "));
    plain.remove(kSecondsSign);
    const double degrees = Val(GetField(plain, 1, u" "));
    const double minutes = Val(GetField(plain, 2, u" "));
    const double seconds = Val(GetField(plain, 3, u" "));
    return (degrees + minutes / 60.0 + seconds / 3600.0) * kPi / 180.0;
}

namespace {

// An angle in decimal degrees as whole degrees, minutes and seconds rounded to five decimals (halves to
// even, no carry into the minute).
struct AngleParts {
    double degrees;
    double minutes;
    double seconds;
};

AngleParts PartsOf(double degrees) {
    RequireFinite(degrees);
    const double d = std::floor(degrees);
    const double m = std::floor((degrees - d) * 60.0);
    return {d, m, Round(((degrees - d) * 60.0 - m) * 60.0, 5)};
}

// Writes the angle text of parts whose degrees are below 10^15 with integers, in the code units of `Char`
// (UTF-16, or UTF-8 with the degree sign as two bytes), to `text`; returns its length. The same text as
// AngleText gives, several times faster, for the two million points of a run.
template <typename Char>
std::size_t PutAngle(const AngleParts& parts, Char* text) {
    std::size_t n = 0;
    const auto put = [text, &n](long long value, int width) {
        std::array<Char, 20> digits{};
        int count = 0;
        do {
            digits[static_cast<std::size_t>(count++)] = static_cast<Char>('0' + value % 10);
            value /= 10;
        } while (value > 0 || count < width);
        while (count > 0)
            text[n++] = digits[static_cast<std::size_t>(--count)];
    };
    const long long wholeDegrees = std::llround(parts.degrees);
    if (wholeDegrees < 0) text[n++] = static_cast<Char>('-');
    put(wholeDegrees < 0 ? -wholeDegrees : wholeDegrees, 1);
    if constexpr (sizeof(Char) == 1) {
        text[n++] = static_cast<Char>(0xC2);
        text[n++] = static_cast<Char>(0xB0);
    } else {
        text[n++] = static_cast<Char>(0x00B0);
    }
    put(std::llround(parts.minutes), 2);
    text[n++] = static_cast<Char>('\'');
    const long long fifthDecimals = std::llround(parts.seconds * 1e5);
    put(fifthDecimals / 100000, 2);
    text[n++] = static_cast<Char>('.');
    put(fifthDecimals % 100000, 5);
    text[n++] = static_cast<Char>('"');
    return n;
}

constexpr double kIntegerDegrees = 1e15;

}  // namespace

QString RadInGrad(double rad) {
    return DezGradInGrad(rad * 180.0 / kPi);
}

void RadInGradUtf8(double rad, std::string& out) {
    const AngleParts parts = PartsOf(rad * 180.0 / kPi);
    if (std::abs(parts.degrees) < kIntegerDegrees) {
        if (out.size() < 48) out.resize(48);
        out.resize(PutAngle(parts, out.data()));
        return;
    }
    out = AngleText(parts.degrees, parts.minutes, parts.seconds).toStdString();
}

QString DezGradInGrad(double degrees) {
    const AngleParts parts = PartsOf(degrees);
    if (std::abs(parts.degrees) < kIntegerDegrees) {
        std::array<char16_t, 48> text{};
        const std::size_t n = PutAngle(parts, text.data());
        return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(n));
    }
    return AngleText(parts.degrees, parts.minutes, parts.seconds);
}

QString DezMinInGrad(QStringView text) {
    const double d = Val(text.mid(0, 2));
    const double m = Val(text.mid(2, 2));
    const double f = Val(QStringLiteral("0.") + text.mid(5).toString());
    const double s = Val(NumText(f * 60.0 / 100.0)) * 100.0;
    return AngleText(d, m, s);
}

QString FormatSeconds(double seconds, QStringView form) {
    const std::int32_t h = FixLng(seconds / 3600.0);
    seconds -= h * 3600.0;
    const std::int32_t m = FixLng(seconds / 60.0);
    seconds -= m * 60.0;
    if (form == u"hh:nn:ss")
        return Padded(h, 2, 0) + kDegreeSign + Padded(m, 2, 0) + kMinuteSign +
               Padded(std::trunc(seconds), 2, 0);
    if (form == u"h:nn:ss.s")
        return Padded(h, 1, 0) + kDegreeSign + Padded(m, 2, 0) + kMinuteSign + Padded(seconds, 2, 1);
    return Padded(h, 1, 0) + kDegreeSign + Padded(m, 2, 0) + kMinuteSign + Padded(seconds, 2, 5);
}

}  // namespace vermalto
