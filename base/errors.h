#pragma once
// The program's failure type. Callers tell failures apart by their kind, as the runs decide per kind whether
// to stop silently or to report "err: <number>, <description>, Abbruch!".

#include <QString>

#include <exception>
#include <stdexcept>
#include <vector>

namespace vermalto {

enum class ErrorKind {
    TypeMismatch,     // a text that is not a number where a number was required
    Overflow,         // a value outside the range of its target type, or not finite
    NoCurrentRecord,  // a cursor positioned before the first or after the last record
    EngineError,      // the database engine or the file system refused an operation
};

class Error : public std::runtime_error {
  public:
    Error(ErrorKind kind, const QString& description);

    ErrorKind kind() const { return kind_; }
    // The failure number the messages show (13 type mismatch, 6 overflow, 3021 no current record, else the
    // engine's).
    int number() const { return number_; }
    const QString& description() const { return description_; }

    static Error TypeMismatch(const QString& detail = {});
    static Error Overflow(const QString& detail = {});
    static Error NoCurrentRecord();
    static Error Engine(int number, const QString& description);

  private:
    Error(ErrorKind kind, int number, const QString& description);

    ErrorKind kind_;
    int number_;
    QString description_;
};

// The failures of the steps that a sequence skipped, in order: what the program would have lost silently,
// kept so that tests (and a later message) can see it.
using SkippedSteps = std::vector<QString>;

// Runs one step of a sequence whose failing steps are skipped: a failure ends only this step. Returns
// whether the step ran to its end; a failure's text is added to `skipped` when one is given.
template <typename Step>
bool Attempt(Step&& step, SkippedSteps* skipped = nullptr) {
    try {
        step();
        return true;
    } catch (const std::exception& failure) {
        if (skipped) skipped->push_back(QString::fromUtf8(failure.what()));
        return false;
    }
}

}  // namespace vermalto
