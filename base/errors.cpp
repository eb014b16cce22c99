#include "base/errors.h"

namespace vermalto {

namespace {

// EngineError, and any value outside the listed kinds, falls through to 3146.
int NumberOf(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::TypeMismatch:
            return 13;
        case ErrorKind::Overflow:
            return 6;
        case ErrorKind::NoCurrentRecord:
            return 3021;
        case ErrorKind::EngineError:
            break;
    }
    return 3146;
}

// For example "Überlauf" with detail "int" gives "Überlauf (int)"; an empty detail leaves the text
// as it is.
QString WithDetail(const QString& text, const QString& detail) {
    return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QStringLiteral(")");
}

}  // namespace

Error::Error(ErrorKind kind, const QString& description) : Error(kind, NumberOf(kind), description) {}

// what() holds the description as UTF-8, which Attempt turns back into text with fromUtf8.
Error::Error(ErrorKind kind, int number, const QString& description)
    : std::runtime_error(description.toStdString()),
      kind_(kind),
      number_(number),
      description_(description) {}

Error Error::TypeMismatch(const QString& detail) {
    return Error(ErrorKind::TypeMismatch, WithDetail(QStringLiteral("Typen unverträglich"), detail));
}

Error Error::Overflow(const QString& detail) {
    return Error(ErrorKind::Overflow, WithDetail(QStringLiteral("Überlauf"), detail));
}

Error Error::NoCurrentRecord() {
    return Error(ErrorKind::NoCurrentRecord, QStringLiteral("Kein aktueller Datensatz."));
}

// Keeps the engine's own number instead of the 3146 that NumberOf gives this kind.
Error Error::Engine(int number, const QString& description) {
    return Error(ErrorKind::EngineError, number, description);
}

}  // namespace vermalto
