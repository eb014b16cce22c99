#include "platform/db/value.h"

#include "base/errors.h"
#include "base/numtext.h"
#include "platform/db/internal.h"

namespace vermalto::db {

// Accepts exactly the FieldType values other than Other, so code 0 yields false and leaves `type`
// untouched.
bool FieldTypeFromCode(int code, FieldType& type) {
    switch (code) {
        case 4:
        case 6:
        case 7:
        case 8:
        case 10:
        case 12:
            type = static_cast<FieldType>(code);
            return true;
        default:
            return false;
    }
}

namespace detail {

Error InvalidUseOfNull() {
    return Error::Engine(94, QStringLiteral("Ungültige Verwendung von Null"));
}

}  // namespace detail

using detail::InvalidUseOfNull;

QString Value::toText() const {
    switch (kind()) {
        case Kind::Null:
            throw InvalidUseOfNull();
        case Kind::Integer:
            return QString::number(integer());
        case Kind::Real:
            return NumText(real());
        case Kind::Text:
            break;
    }
    return text();
}

QString Value::textOrEmpty() const {
    return isNull() ? QString() : toText();
}

double Value::toDouble() const {
    switch (kind()) {
        case Kind::Null:
            throw InvalidUseOfNull();
        case Kind::Integer:
            return static_cast<double>(integer());
        case Kind::Real:
            return real();
        case Kind::Text:
            break;
    }
    return CDbl(text());
}

// A stored whole number is checked against the 32-bit range before narrowing: 3000000000 throws an
// overflow instead of wrapping to a negative number.
std::int32_t Value::toLong() const {
    if (kind() == Kind::Integer) {
        const std::int64_t v = integer();
        if (v < INT32_MIN || v > INT32_MAX) throw Error::Overflow();
        return static_cast<std::int32_t>(v);
    }
    return CLng(toDouble());
}

}  // namespace vermalto::db
