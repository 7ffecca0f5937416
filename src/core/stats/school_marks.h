#pragma once

// The marks of a Russian school (2 to 5) that a bank's grades stand for, and
// the figures a head of department asks of a class: успеваемость, качество
// знаний and СОУ (степень обученности учащихся).

#include <QString>

#include <optional>
#include <vector>

namespace kvizard {

struct TestBank;

// The marks of a bank's scale, one for each grade of grade_scale() (the
// first for «не выявлена.»), or why the grades are not marks.
struct MarkScale {
    // Empty where the grades are not marks.
    std::vector<int> marks;
    QString reason;
};

// Four grades with rising thresholds are the marks 2, 3, 4 and 5 in the
// scale's order, three are 3, 4 and 5; a rating below the lowest threshold
// is 2 either way. Any other scale keeps its names.
MarkScale mark_scale(const TestBank &bank);

// The mark of a grade as an attempt has it (its name, compared without outer
// blanks) on the scale whose grades in order are grade_order; none for a
// grade that is not on it, or a scale without marks.
std::optional<int> mark_of(const QString &grade, const std::vector<QString> &grade_order, const MarkScale &scale);

// The figures over the marks of the students who wrote, one mark each, and
// over a class list of list_size students (0 where there is no list).
struct SchoolFigures {
    // The students of each mark, n[2] to n[5]; n[0] and n[1] stay 0.
    qint64 n[6] = {};
    qint64 wrote = 0;
    qint64 listed = 0;
    // In per cent; none where the denominator is 0.
    std::optional<double> progress;
    std::optional<double> quality;
    std::optional<double> sou;
    std::optional<double> progress_listed;
    std::optional<double> quality_listed;
    std::optional<double> sou_listed;
};

// успеваемость: the share with 3 or more; качество знаний: with 4 or 5;
// СОУ: (n₅·100 + n₄·64 + n₃·36 + n₂·16) / n. Over the students who wrote,
// and with the same numerators over the list's length.
SchoolFigures school_figures(const std::vector<int> &marks, qint64 list_size);

// A share in per cent as the school's papers write it: one decimal, rounded
// half away from zero, a decimal comma and a blank before the sign:
// "75,0 %".
QString school_percent(double percent);
// That share as a number: one decimal, rounded half away from zero, as
// school_percent() writes it.
double rounded_tenth(double percent);

// «Успеваемость: 75,0 %», «Качество знаний: 50,0 %», «СОУ: 52,4 %», then
// where there is a list «Успеваемость по списку: 70,0 %» and so on; a
// figure without students is left out.
std::vector<QString> school_figure_lines(const SchoolFigures &figures);

} // namespace kvizard
