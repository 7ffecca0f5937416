#pragma once

// Work on mistakes: which students chose each answer of a question, and
// for each student a sheet of the questions got wrong or left unanswered,
// with the answer chosen and the one worth the most points. Both are of a
// query's view: the attempts its figures take, scored as they take them.

#include "core/records/attempt.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>

#include <vector>

namespace kvizard {

struct ResultsView;

// The students of the view's chosen attempts that chose each answer of
// the question of identity: answers 1.. up to the last one offered or
// chosen, after them answer 0 for the attempts that gave none (left out
// where none did). Names as logged, each once, in the Russian alphabet's
// order. An attempt that drew the question twice counts at each answer it
// chose.
struct AnswerStudents {
    qint32 answer = 0;
    std::vector<QString> names;
};

std::vector<AnswerStudents> answer_students(const ResultsView &view, const QByteArray &identity);

// An answer as the sheet names it: its number, its text in the bank now
// (empty where the bank no longer has the question) and the points it
// offered in the attempt.
struct SheetAnswer {
    qint32 answer = 0;
    QString text;
    qint16 points = 0;
};

// A position of the attempt that did not earn the most the question
// offered: answered wrong (or for fewer points than the best answer), or
// not answered. A question that offers no points is never one.
struct SheetQuestion {
    // The position in the test, from 1, and the question's number in the
    // bank when the attempt was saved.
    qint32 position = 0;
    qint32 number = 0;
    // The wording as the bank has it now; known is false when the bank
    // no longer has the question (or cannot be read), and the wording is
    // then empty.
    bool known = false;
    QString wording;
    AnswerKind kind = AnswerKind::wrong;
    // Answer 0 when none was chosen.
    SheetAnswer chosen;
    // The answers that offered the most points, in slot order (more than
    // one where they tie).
    std::vector<SheetAnswer> best;
};

struct MistakeSheet {
    // The attempt's row in the journal as read.
    size_t row = 0;
    QString name;
    // The bank's file name, and the date and time of the attempt as the
    // journal shows them.
    QString test;
    QDate date;
    QTime time;
    qint64 points = 0;
    qint64 maximum = 0;
    // As the journal shows it, with the decimal comma: "71,4".
    QString rating;
    QString grade;
    qint32 questions = 0;
    std::vector<SheetQuestion> mistakes;
};

// A sheet for each of the view's chosen attempts whose student is the
// student of one of rows (rows of the journal as read; an attempt of no
// student only for its own row), in the order in which rows first name
// each student, a student's attempts in the log's order. Pass the rows
// shown for the whole class, or those the teacher chose.
std::vector<MistakeSheet> mistake_sheets(const ResultsView &view, const std::vector<size_t> &rows);

} // namespace kvizard
