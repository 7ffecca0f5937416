#pragma once

// The «Сводка» of a view: one attempt of each student, in the order of the
// class list where there is one (with those who did not write), with the
// mark the bank's grade stands for, and the school's figures over the
// marks.

#include "core/stats/school_marks.h"

#include <QString>

#include <optional>
#include <vector>

namespace kvizard {

struct Attempt;
struct ResultsView;

struct SummaryRow {
    // The place in the class list, from 1; 0 for a student outside it, and
    // where there is no list.
    qint64 number = 0;
    // The list's name, or the attempt's for a student outside it.
    QString name;
    // The attempt the figures take of the student, and its row of the
    // journal as read; none for a listed student who did not write.
    const Attempt *attempt = nullptr;
    size_t row = 0;
    // The mark, where the bank's grades are marks.
    std::optional<int> mark;
};

struct ClassSummary {
    // Whether a class list was read; without one, the rows are the
    // students who wrote, in the order they first did.
    bool has_list = false;
    std::vector<SummaryRow> rows;
    // The names of the log that match no one of the list, for the teacher
    // to look at: a typo, or a student of another class.
    std::vector<SummaryRow> outside;
    MarkScale scale;
    // Over the marks of the rows (with a list, of its students who wrote;
    // those outside it are left out), and over the list's length.
    SchoolFigures figures;
    // Students who wrote, but whose grade is not on the bank's scale.
    qint64 without_mark = 0;
    // The attempts shown without an answer record, which the figures leave
    // out beside those with one (StatisticsSet::left_without_record).
    qint64 without_record = 0;
};

// One attempt per student, as the view's selection chooses it (the first
// of each where it takes all); the students matched to the list by the
// journal's student key. With a list, the figures are of its students.
ClassSummary class_summary(const ResultsView &view);

// What the figures are of, or why there are none, as notes:
// school_figure_lines(), the students outside the list by name, the
// students without a mark.
std::vector<QString> summary_notes(const ClassSummary &summary);

} // namespace kvizard
