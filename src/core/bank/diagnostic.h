#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <variant>

namespace kvizard {

// A message about a file, as the program shows it in a box (lines joined
// with CR LF), with the place it concerns.
struct Diagnostic {
    QString file;
    // The 1-based line at fault, or 0 when no single line is.
    qint64 line = 0;
    QString message;
    // Lines that explain the message to a teacher, for --check; the boxes
    // of the program's start show the message alone.
    QStringList hints;

    friend bool operator==(const Diagnostic &, const Diagnostic &) = default;
};

// Receives the messages that let reading go on (a duplicate question), and
// the warnings of --check: a line read in a way its writer may not mean, as
// one line of text in message.
using WarningSink = std::function<void(const Diagnostic &)>;

// Whether an ordinary file exists at a path.
using FileExists = std::function<bool(const QString &)>;

// Either a value or the message that stopped its making.
template <typename T>
class Outcome {
public:
    Outcome(T value) : state_(std::move(value)) {}
    Outcome(Diagnostic failure) : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }
    T &value() { return std::get<T>(state_); }
    const T &value() const { return std::get<T>(state_); }
    const Diagnostic &failure() const { return std::get<Diagnostic>(state_); }

private:
    std::variant<T, Diagnostic> state_;
};

} // namespace kvizard
