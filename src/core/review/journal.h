#pragma once

// The attempts the results window lists: the result log's lines with the
// answer records joined to them by the log line each record repeats, and
// what the window's filters and a student's history take from them.

#include "core/records/answer_record.h"
#include "core/records/attempt.h"
#include "core/records/log_reader.h"
#include "core/text/name_key.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QTime>

#include <QHash>

#include <limits>
#include <optional>
#include <vector>

namespace kvizard {

// What a journal row is of. Every record of one attempt holds its
// identity: the attempt is one, however often it was saved.
enum class RowKind : quint8 {
    // A save: of an attempt saved once, the first save of one saved again,
    // a record of format 1 or a log line, each an attempt of its own.
    save,
    // A save of an attempt saved before, under the same name or another.
    repeated_save,
    // An attempt whose test ended and that was never saved: its finished
    // record alone.
    unsaved,
};

struct JournalRow {
    // The line's number in the log, from 1; 0 for a record whose line the
    // log does not hold, and for an unsaved attempt.
    qint64 log_line = 0;
    RowKind kind = RowKind::save;
    // Where its attempt was saved more than once: the index of its saves in
    // Journal::saves_of, else -1.
    qint32 saves = -1;
    // Whether an answer record belongs to the attempt.
    bool has_record = false;
    // When it was saved, in the saving machine's time: the record's, or
    // read from the log's texts for a line without one. Invalid when the
    // texts cannot be read.
    QDate date;
    QTime time;
    // The log's date and time as written; empty for a record alone.
    QString date_text;
    QString time_text;
    // student_key() of the name without a default name: the name folded
    // for comparing.
    QString student;
    // What disagrees in a saved record, with itself or with its log line
    // (record_disagreements(), joined by "; "); empty where all agrees, and
    // for a row without a record or of an unsaved attempt.
    QString disagreement;
    // The class of the log the row is of (class_of_log()).
    QString class_name;
};

// Whether a row is a saved record whose line the log does not hold. The
// finished record of an unsaved attempt has no line by design, and is not.
inline bool unlogged(const JournalRow &row)
{
    return row.has_record && row.log_line == 0 && row.kind != RowKind::unsaved;
}

// Whether a row's record disagrees with itself or with its log line.
inline bool inconsistent(const JournalRow &row)
{
    return !row.disagreement.isEmpty();
}

struct Journal {
    // The log's lines in the log's order, then the records whose line the
    // log lacks, in the record file's order.
    std::vector<JournalRow> rows;
    // rows[i]'s attempt: the record where there is one, else the log's four
    // fields alone (name, rating, its text, the time saved where the texts
    // give it), without questions, bank or grade, and of format 0, which no
    // record has.
    std::vector<Attempt> attempts;
    // The lines with a record, and the saved records with no line in the
    // log.
    qint64 joined = 0;
    qint64 records_without_line = 0;
    // The rows of repeated saves, and of unsaved attempts.
    qint64 repeated_saves = 0;
    qint64 unsaved = 0;
    // The rows whose records disagree (inconsistent()).
    qint64 inconsistent = 0;
    // For each attempt saved more than once, the rows of its saves: the
    // first save first, then the others in the order of their numbers.
    std::vector<std::vector<size_t>> saves_of;
};

// Joins the records of saves to the log's lines: each line takes the first
// record not yet taken whose log_line is the line's text, so that two equal
// lines take two equal records in turn. The times of lines without a record
// are read with parse_log_time() in the locale the log's dates were read
// in. The saves of one attempt (one identity) are told apart by their
// numbers: the lowest is its first save, the earlier row among equal
// numbers; the others are repeated saves. A finished record whose attempt
// has no save becomes a row of an unsaved attempt, after all others, in the
// file's order; one whose attempt was saved adds no row. Each saved record
// is checked against itself and its log line (record_disagreements()):
// the line the log holds, or where it holds none the record's own, its date
// and time read in the locale.
Journal join_journal(LogFile log, RecordFile records, const QLocale &locale);

// join_journal() a log line at a time, as the log is read: the records
// first, then each of the log's entries in its order, then finish() once.
class JournalJoin {
public:
    JournalJoin(RecordFile records, const QLocale &locale);
    void add(LogEntry &&entry);
    Journal finish();

private:
    static constexpr size_t none = std::numeric_limits<size_t>::max();
    // The records of saves not yet taken, by their log line, in the file's
    // order: the first and the last of each line, and each record's next
    // of the same line (next_waiting_). Nearly every line is a record's
    // own, and a queue of its own for each took 600 bytes a record.
    struct Waiting {
        size_t first = none;
        size_t last = none;
    };

    std::vector<Attempt> records_;
    QLocale locale_;
    Journal journal_;
    // Each row's record (an index into records_), or none for a log line
    // without one, whose attempt is the next of of_log_. The records are
    // put in the rows' order at the end, in their own vector.
    std::vector<size_t> source_;
    std::vector<Attempt> of_log_;
    QHash<QString, Waiting> waiting_;
    std::vector<size_t> next_waiting_;
    std::vector<bool> taken_;
    // A class's names come again and again: each folded once, and the
    // rows' keys share their text.
    NameKeys keys_;
    // student_of() a record's name, by the address of its text.
    struct Student {
        qsizetype size = 0;
        QString key;
    };
    QHash<const QChar *, Student> students_;
    const QString &student_of(const Attempt &record);
};

// Whether an attempt belongs to no student: saved without a name, or under
// the default name, the settings' (default_name, which may be empty) or the
// one its record holds from the time it was saved. The statistics of one
// attempt per student leave such attempts out.
bool of_no_student(const Attempt &attempt, const QString &default_name);

// of_no_student() for a pass over many attempts, which folds each distinct
// name once rather than three times an attempt. One object per pass and
// thread, as NameKeys.
class NoStudent {
public:
    explicit NoStudent(const QString &default_name);
    bool operator()(const Attempt &attempt);

private:
    NameKeys keys_;
    QString default_key_;
};

// A time text as some machine's long form without its zone wrote it: the
// locale's form, then H:mm:ss and h:mm:ss AP; an invalid time when none
// fits.
QTime parse_log_time(QStringView text, const QLocale &locale);

// Whether a date falls in [from, to], either bound null for none. A date
// that is not valid (one the log's text did not give) falls outside any
// range with a bound.
bool in_date_range(const QDate &date, const QDate &from, const QDate &to);

// What the window's filters let through.
struct JournalFilter {
    // A part of the name, folded as student_key() folds names; empty for
    // any name.
    QString name_part;
    // A student_key() the name must have; empty for any student. A
    // student's attempts are the rows of saves alone: each attempt once,
    // under the name of its first save.
    QString student;
    QDate from;
    QDate to;
    // The bank's path as the records name it; none for any bank. A line
    // without a record has no bank and falls outside.
    std::optional<QString> bank;
    // The class the row must be of; empty for any class.
    QString class_name;
    // Whether the attempts finished and never saved are let through; a
    // student's attempts never include them.
    bool unsaved = false;
};

bool passes(const JournalRow &row, const Attempt &attempt, const JournalFilter &filter);

// passes() for the rows of a whole journal: the name part folded once.
class JournalMatch {
public:
    explicit JournalMatch(JournalFilter filter = {});

    bool operator()(const JournalRow &row, const Attempt &attempt) const;
    const JournalFilter &filter() const { return filter_; }

private:
    JournalFilter filter_;
    QString name_key_;
};

// The banks the records name, each once, in the order of their paths.
std::vector<QString> banks_of(const Journal &journal);

// Each student's rows of a journal: a student_key() to the rows whose
// student it is, in the journal's order. Built once for a journal read, so
// that a student's attempts are found without a pass over a school's rows.
struct StudentRows {
    QHash<QString, std::vector<size_t>> rows;
};
StudentRows index_students(const Journal &journal);
// The rows of student: the index's, or without one the journal's found by a
// pass over it. Empty for no student.
std::vector<size_t> rows_of_student(const Journal &journal, const StudentRows *index, const QString &student);

struct RatingPoint {
    QDateTime when;
    double rating = 0;
    // The journal's row.
    qsizetype row = 0;
};

// One way a student's attempts typed the name.
struct Spelling {
    // The name in NFC, blanks trimmed and collapsed.
    QString name;
    // The attempts saved under it.
    qint64 attempts = 0;
    // What sets it apart from a spelling that looks the same on the
    // screen: the Latin letters among Cyrillic ones, and whether it holds
    // invisible characters (latin_among_cyrillic(), has_invisible()).
    QString latin;
    bool invisible = false;
};

// The spellings of one student (a student_key()), in the order of the
// attempts that first used them: the first is that of the student's first
// attempt (the earliest saved; of equal times, and after those with a
// time, the first in the journal), under which the student is shown.
// Empty for no student.
std::vector<Spelling> student_spellings(const Journal &journal, const QString &student);
// The same of the student's rows (rows_of_student()), in the journal's order.
std::vector<Spelling> student_spellings(const Journal &journal, const std::vector<size_t> &rows);

// The ratings of one student (a student_key()) over time: every attempt
// whose name folds to it, in the order of their times; attempts without a
// time that can be read are left out, and so are repeated saves and
// unsaved attempts: each attempt counts once, under its first save's name.
std::vector<RatingPoint> rating_series(const Journal &journal, const QString &student);
// The same of the student's rows (rows_of_student()), in the journal's order.
std::vector<RatingPoint> rating_series(const Journal &journal, const std::vector<size_t> &rows);

} // namespace kvizard
