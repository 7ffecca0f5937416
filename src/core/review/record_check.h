#pragma once

// Whether a saved answer record agrees with itself and with its line of
// the result log. A student who can append to the two files can write a
// record of his own: its figures are then not to be believed, and the
// teacher is shown what disagrees.

#include "core/records/attempt.h"

#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QTime>

namespace kvizard {

struct LogLine;

// The most seconds a log line's date and time may lie from the record's
// `saved`: the log is written just after the record.
inline constexpr qint64 logged_time_slack = 120;

// The ways a saved record disagrees, each a short Russian reason, in this
// order: its points against the sum of its questions' points (and each
// question's points against the answer chosen), its maximum against the sum
// of their best points, its rating and its text against the points, its
// log line's name and rating against the record's, and the line's date and
// time against `saved`, at most logged_time_slack seconds apart. The date
// and the time are the line's as read in the log's form; either invalid
// where it could not be read, which skips that check. Empty where all
// agrees, and for a record that is not a save.
QStringList record_disagreements(const Attempt &attempt, const QDate &logged_date, const QTime &logged_time);

// The same of a record whose log line was read already: line is
// parse_log_line() of attempt.log_line, which read.
QStringList record_disagreements(const Attempt &attempt, const LogLine &line, const QDate &logged_date,
                                 const QTime &logged_time);

// The two halves of that, in its order: the record against itself, then
// against its log line, so that the first can be checked where the
// records are, apart from the log.
QStringList record_self_disagreements(const Attempt &attempt);
QStringList record_line_disagreements(const Attempt &attempt, const LogLine &line, const QDate &logged_date,
                                      const QTime &logged_time);

// A log line's time text read as parse_log_time() reads it, the common
// H:mm:ss form read directly (a school's log holds it on every line).
QTime logged_time(QStringView text, const QLocale &locale);

} // namespace kvizard
