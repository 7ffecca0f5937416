#pragma once

// Reading the result log back, for the results window: each line as the
// fields that log_line() (core/results/scoring.h) joined, "DATE  TIME",
// TAB, name, TAB, rating. The log may hold lines that the program did not
// write (a heading a teacher typed, a line cut short); they are listed with
// their numbers and reasons, never dropped in silence.

#include "core/base/outcome.h"
#include "core/base/progress.h"
#include "core/base/unreadable.h"
#include "core/text/text_file.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace kvizard {

struct LogLine {
    // The texts exactly as written: the date and the time in the saving
    // machine's short forms, the name as logged, the rating in per cent.
    QString date_text;
    QString time_text;
    QString name;
    QString rating_text;
    // rating_text as a number.
    double rating = 0;
};

// One line of the log, without its line end. The date and the time part at
// the first two blanks; the name lies between the first TAB and the last
// (a name logged by the program has none of its own); the rating after the
// last TAB must be a number as the program writes it (digits, a point and
// digits, a minus before). A refusal's message is the Russian reason.
Outcome<LogLine> parse_log_line(QStringView line);

// A date text as some machine's short form wrote it: the locale's short
// form, then dd.MM.yyyy, d MMM yyyy (month names of the locale, then
// English ones) and M/d/yy, the first that fits whole. Two-digit years are
// 1970 to 2069. An invalid date when none fits, or when the one that fits
// names no day (29.02.2025).
QDate parse_log_date(QStringView text, const QLocale &locale);

struct LogEntry {
    // The line's number in the file, from 1.
    qint64 line = 0;
    // The line as read, which an answer record's log_line joins.
    QString text;
    LogLine fields;
    // parse_log_date() of the date text; invalid when no form fits.
    QDate date;
};

struct LogFile {
    std::vector<LogEntry> entries;
    UnreadableLines unreadable;
    // The lines read, entries and others.
    qint64 line_count = 0;
    TextEncoding encoding = TextEncoding::windows_1251;
    bool cancelled = false;
    // The system's reason when the file could not be opened or read to its
    // end (or why it is not an ordinary file); what was read before stays. A
    // line over longest_line_bytes is one of the unreadable, skipped.
    QString error;
};

// Reads the whole log at path in its encoding (text_file.h), dates read
// with parse_log_date() in the locale. progress is called every few
// thousand lines, and cancel is looked at as often.
LogFile read_log_file(const QString &path, const QLocale &locale, const ReadProgress &progress = {},
                      const CancelFlag *cancel = nullptr);
// The same, handing each entry to take as it is read rather than keeping
// it (entries stays empty): a school's log, joined line by line to its
// records, is never held whole beside them.
LogFile read_log_file(const QString &path, const QLocale &locale, const std::function<void(LogEntry &&)> &take,
                      const ReadProgress &progress = {}, const CancelFlag *cancel = nullptr);

} // namespace kvizard
