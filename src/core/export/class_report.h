#pragma once

// What the class report holds, as plain data: the PDF (src/report) lays it
// out on pages, the results window prints the same.

#include "core/export/table.h"
#include "core/stats/attempt_selection.h"
#include "core/stats/statistics.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace kvizard {

struct ResultsView;

// The first and the last of the dates it has taken; a date that is not
// valid (a log's text that could not be read) is passed over.
struct DayRange {
    QDate first;
    QDate last;
    void take(const QDate &day);
};

struct ClassReport {
    // The bank the figures are of, as the records name it; empty when
    // there are no records.
    QString bank_path;
    // The first and the last day of the Журнал's rows; invalid when no
    // row's date could be read.
    QDate first_day;
    QDate last_day;
    // The rows of the Журнал, and among them the repeated saves, the
    // unsaved attempts and the saves that belong to no student (count_rows()),
    // each said in a note where there are any.
    qint64 journal_attempts = 0;
    qint64 repeated_saves = 0;
    qint64 unsaved_attempts = 0;
    qint64 no_student_attempts = 0;
    // Which attempts the figures take, in words, and how they were scored.
    QString selection_text;
    QString scoring_text;
    TestStatistics test;
    Table figures;
    // The attempts and mean rating of each choice of attempts; no rows
    // where the report has none to give.
    Table selections;
    // The classes side by side where the journal holds several; no rows
    // otherwise. classes_off: why the school's figures are left out of it.
    Table classes;
    QString classes_off;
    // The Журнал's table, without the column of the bank where the report
    // has one bank.
    Table journal;
    // The questions with a reason to look at them again, worst first; a
    // question whose only flag is few_attempts is counted apart.
    std::vector<QuestionStatistics> flagged;
    // Their wordings as the bank has them now, in the same order; empty
    // where the bank no longer holds the question or cannot be read.
    std::vector<QString> flagged_wordings;
    qint64 few_attempt_questions = 0;
    // The school's figures over the marks, one a line («Успеваемость:
    // 75,0 %»), or why there are none (school_lines()).
    QStringList school_figures;
    // The results by topic (topic_table()), where the bank has topics: two
    // groups or more, or a group named; empty otherwise. Their notes.
    Table topics;
    std::vector<QString> topic_notes;
    // More lines for the reader, such as the log's lines that have no
    // answer record and so no bank.
    QStringList notes;
};

// The school's figures of a view as the report and «Распределение» give
// them: school_figure_lines(), or why the grades are not marks.
QStringList school_lines(const ResultsView &view);

// The selection in words, as a report names it: "первая попытка каждого
// ученика", "все попытки".
QString selection_text(Selection selection);

// How the attempts were scored, in words: as saved, or again under the
// current bank.
QString scoring_text(bool regraded);

// The report of a view: the Журнал's rows given (the view's shown rows,
// in the order the teacher sees them), the figures of the view. Where the
// view is rescored, the Журнал prints the rescored points, maximum, rating
// and grade instead of those saved, so that the report has one scoring.
ClassReport class_report(const ResultsView &view, const std::vector<size_t> &journal_rows);

// What an export was made from, as its first notes: "Файл учёта: …",
// then "Файл ответов: …", or why answers are not recorded where
// records_off gives a reason.
std::vector<QString> source_notes(const QString &log_path, const QString &records_path, const QString &records_off);

// The class report's note where answers are not recorded, for that reason.
QString journal_only_note(const QString &records_off);

// "01.12.2026 — 21.12.2026", or one date when both are the same day;
// empty when neither is valid.
QString period_text(const QDate &first, const QDate &last);

} // namespace kvizard
