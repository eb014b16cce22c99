#pragma once
// One field value of the database engine: no value (null), a whole number, a floating-point number or a
// text. Null and the empty text are different values.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <variant>

namespace vermalto::db {

// The field types of a table, numbered with the type codes the program passes when it defines fields.
enum class FieldType {
    Long = 4,    // 32-bit signed whole number
    Single = 6,  // single-precision floating point
    Double = 7,  // double-precision floating point
    Date = 8,    // a date as a floating-point day number
    Text = 10,   // text (no length limit)
    Memo = 12,   // long text
    Other = 0,   // a column of a database this program did not define; values are kept as given
};

// The field type of a type code, or nothing when the code names no field type.
bool FieldTypeFromCode(int code, FieldType& type);

class Value {
  public:
    enum class Kind { Null, Integer, Real, Text };

    Value() = default;
    Value(int value) : data_(std::int64_t{value}) {}
    Value(long value) : data_(static_cast<std::int64_t>(value)) {}
    Value(long long value) : data_(static_cast<std::int64_t>(value)) {}
    Value(double value) : data_(value) {}
    Value(const QString& text) : data_(text) {}
    Value(QString&& text) : data_(std::move(text)) {}
    Value(QStringView text) : data_(text.toString()) {}
    // No implicit truth values or C strings: the program's texts are QStrings.
    Value(bool) = delete;
    Value(const char*) = delete;

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // The value as text: numbers as plain number text; null fails with "Ungültige Verwendung von Null".
    QString toText() const;
    // The value as text, the empty text for null (the way a null joins a text).
    QString textOrEmpty() const;
    // The value as a number: texts must be numbers (type mismatch otherwise); null fails as in toText.
    double toDouble() const;
    // The value as a 32-bit whole number, halves to even; out of range gives an overflow.
    std::int32_t toLong() const;

    // Direct access for code that already checked kind().
    std::int64_t integer() const { return std::get<std::int64_t>(data_); }
    double real() const { return std::get<double>(data_); }
    const QString& text() const { return std::get<QString>(data_); }

    friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

  private:
    std::variant<std::monostate, std::int64_t, double, QString> data_;
};

}  // namespace vermalto::db
