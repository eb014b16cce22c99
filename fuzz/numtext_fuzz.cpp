// The number rules on arbitrary doubles and texts. A double either fails as an overflow or gives texts that
// CDbl reads back: NumText to the double nearest its 15-digit value (the C library's %.14e and strtod are
// the independent reading), the masks with exactly their decimals. Reading a text fails only with the
// program's own error kinds.

#include "base/errors.h"
#include "base/numtext.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace vermalto;

[[noreturn]] void Fail(const char* what, double value, const QString& text = {}) {
    std::fprintf(stderr, "%s: %.17g '%s'\n", what, value, text.left(80).toUtf8().constData());
    std::abort();
}

// Runs a rule; false when it failed as an overflow, the only failure a double may give.
template <typename Rule>
bool Overflowed(Rule&& rule, double value) {
    try {
        rule();
        return false;
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::Overflow) Fail("not an overflow", value);
        return true;
    }
}

double FifteenDigitValue(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.14e", value);
    return std::strtod(text, nullptr);
}

qsizetype DecimalsOf(const QString& text) {
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? 0 : text.size() - point - 1;
}

void CheckDouble(double value, int decimals) {
    QString text;
    if (Overflowed([&] { text = NumText(value); }, value)) {
        // Exactly the values without a finite 15-digit value overflow.
        if (std::isfinite(value) && std::isfinite(FifteenDigitValue(value))) Fail("NumText overflow", value);
        // ... and then every rule on the 15-digit value does.
        if (!Overflowed([&] { FormatFixed(value, 2); }, value)) Fail("FormatFixed no overflow", value);
        if (!Overflowed([&] { Round(value, decimals); }, value)) Fail("Round no overflow", value);
        return;
    }
    if (!std::isfinite(FifteenDigitValue(value))) Fail("NumText without overflow", value, text);
    if (text.contains(u'e') || text.contains(u'E')) Fail("NumText exponent", value, text);
    if (CDbl(text) != FifteenDigitValue(value)) Fail("NumText read back", value, text);

    const int maskDecimals = 1 + decimals % 6;
    const QString fixed = FormatFixed(value, maskDecimals);
    if (DecimalsOf(fixed) != maskDecimals) Fail("FormatFixed decimals", value, fixed);
    const double fixedValue = CDbl(fixed);
    if (fixed.startsWith(u'-') && fixedValue == 0.0) Fail("FormatFixed negative zero", value, fixed);
    if (FormatMask(value, u"0") != FormatFixed(value, 0)) Fail("FormatMask 0", value);

    const double rounded = Round(value, decimals);
    if (!std::isfinite(rounded)) Fail("Round not finite", value);
    // The rounded value has no more decimals than asked for.
    if (DecimalsOf(NumText(rounded)) > decimals) Fail("Round decimals", value, NumText(rounded));

    for (const auto whole : {&IntLng, &FixLng}) {
        try {
            (void)whole(value);
        } catch (const Error& e) {
            if (e.kind() != ErrorKind::Overflow) Fail("whole number", value);
        }
    }
}

void CheckText(const QString& text) {
    double strict = 0;
    bool read = false;
    try {
        strict = CDbl(text);
        read = true;
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::TypeMismatch && e.kind() != ErrorKind::Overflow)
            Fail("CDbl kind", 0, text);
    }
    if (read) {
        if (!std::isfinite(strict)) Fail("CDbl not finite", strict, text);
        CheckDouble(strict, 15);
    }
    try {
        const double leading = Val(text);
        if (!std::isfinite(leading)) Fail("Val not finite", leading, text);
    } catch (const Error& e) {
        if (e.kind() != ErrorKind::Overflow) Fail("Val kind", 0, text);
    }
    for (const auto whole : {+[](QStringView t) { return static_cast<double>(CLng(t)); },
                             +[](QStringView t) { return static_cast<double>(CInt(t)); }}) {
        try {
            (void)whole(text);
        } catch (const Error& e) {
            if (e.kind() != ErrorKind::TypeMismatch && e.kind() != ErrorKind::Overflow)
                Fail("whole", 0, text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "C");  // the oracle's %.14e and strtod
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const int decimals = input.ConsumeIntegralInRange(0, 15);
    if (input.ConsumeBool()) {
        while (input.remaining_bytes() >= sizeof(double)) {
            double value = 0;
            const std::vector<std::uint8_t> bits = input.ConsumeBytes<std::uint8_t>(sizeof value);
            std::memcpy(&value, bits.data(), sizeof value);
            CheckDouble(value, decimals);
        }
    } else {
        const std::string bytes = input.ConsumeRemainingBytesAsString();
        CheckText(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    return 0;
}
