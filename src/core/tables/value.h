#pragma once

// One cell of a teacher's table as a typed value, before it is written: the
// screen shows it as text in the teacher's conventions (decimal commas,
// dd.MM.yyyy), a CSV file writes the same text, a workbook keeps numbers as
// numbers. Every table of the teacher's side is a list of columns that give
// such values (column_table.h).

#include "core/export/table.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

namespace kvizard {

// Where a column is shown, as bits: the results window's table, the CSV and
// XLSX files (of the window's export and of --report), the class report's
// pages.
namespace shown {
inline constexpr quint8 screen = 1;
inline constexpr quint8 files = 2;
inline constexpr quint8 print = 4;
inline constexpr quint8 screen_and_files = screen | files;
inline constexpr quint8 everywhere = screen | files | print;
} // namespace shown

// What a cell says beyond its value, which the window shows as a colour
// beside the words that say it, and a file leaves out.
enum class Mark : quint8 {
    none,
    // An answer that earned the best points, one that did not, none given.
    right,
    wrong,
    unanswered,
    // The bank's points now score it otherwise.
    changed,
    // A question with a reason to check it («проверьте»), and one that
    // could work better («к сведению»).
    flagged,
    noted,
    // A part of a row that has no value: a log line without its record.
    missing,
    // A value the file's text did not give (a date that cannot be read).
    unread,
    // A row that heads the rows below it (a question above its answers).
    heading,
    // A journal's attempt that is not one of a student's as it stands: a
    // save of an attempt saved before, an attempt never saved, a save
    // without a name or under the default name.
    repeated_save,
    unsaved,
    no_student,
    // A saved record that disagrees with itself or its log line, and one
    // that the log has no line for: neither is taken by the figures unless
    // the teacher asks.
    inconsistent,
    unlogged,
    // An attempt the teacher left out of the figures.
    excluded,
};

struct Value {
    enum class Kind : quint8 { blank, text, number, share, date, time };

    Kind kind = Kind::blank;
    // A text; for a number, the whole of its text on the screen where it
    // is not the number's own (a rating as the log wrote it, a matrix's
    // points with the answer chosen); for a date or a time that could not
    // be read, the text as written.
    QString text;
    double number = 0;
    // A number's decimals in files, and on the screen (where they are
    // kept, "0,50").
    qint8 decimals = 0;
    qint8 screen_decimals = 0;
    // After the number, in every output: " ×2" for a question drawn twice.
    QString suffix;
    QDate date;
    QTime time;
    Mark mark = Mark::none;
    // What the window sorts the cell by, where it is not the value itself
    // (a date sorted with its time of day).
    QVariant order;
    // A figure that is not defined, shown as words::no_figure: it sorts
    // last, as a blank does.
    bool undefined = false;

    static Value blank_with(Mark mark = Mark::none);
    static Value of_text(QString text);
    static Value count(qint64 number);
    // A fractional figure, decimals in files and on the screen.
    static Value figure(double number, int decimals, int screen_decimals);
    // A figure that may not be defined: its value, or words::no_figure.
    static Value figure(std::optional<double> number, int decimals, int screen_decimals);
    // A fraction from 0 to 1 shown in whole per cent on the screen, "45 %",
    // written as the fraction to a thousandth.
    static Value share(double fraction);
    // A date or a time; invalid ones are the text as written.
    static Value of_date(const QDate &date, const QString &written = {});
    static Value of_time(const QTime &time, const QString &written = {});
    Value &marked(Mark new_mark)
    {
        mark = new_mark;
        return *this;
    }
};

// The text the window shows.
QString screen_text(const Value &value);

// The value the window sorts by: numbers, dates and times as themselves,
// texts as texts; none for a blank, which sorts last.
QVariant sort_value(const Value &value);

// The cell a CSV or XLSX file writes: numbers as numbers with their file
// decimals, dates as dd.MM.yyyy, times as HH:mm:ss, a share as its
// fraction.
Cell file_cell(const Value &value);

} // namespace kvizard
