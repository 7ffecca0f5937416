#pragma once

// The marks 2 to 5 a Russian school gives, read off a bank's grading
// scale, and the figures a head of department asks of a class: успеваемость,
// качество знаний and СОУ (степень обученности учащихся).

#include <QString>

#include <optional>
#include <vector>

namespace kvizard {

// The mark of each grade of a scale (slot 0 for «не выявлена.», then one
// per grade in the scale's order), or why the scale gives no marks. Four
// grades with rising thresholds are 2, 3, 4 and 5; three are 3, 4 and 5;
// a rating below the lowest threshold is 2 either way.
struct MarkScale {
    std::vector<int> marks;
    // Empty where the scale gives marks.
    QString off;
};

// thresholds and grade_count as the bank holds them (slots 0..grade_count,
// slot k the lowest rating in per cent of grade k).
MarkScale mark_scale(const std::vector<qint16> &thresholds, qint16 grade_count);

// The mark a rating in per cent has on the scale, as grade_of() reads the
// thresholds; 0 where the scale gives no marks.
int mark_of(const MarkScale &scale, const std::vector<qint16> &thresholds, double rating);

struct SchoolFigures {
    // The students with each mark, n[2] .. n[5]; n[0], n[1] unused.
    qint64 n[6] = {};
    // The students counted: those with a mark.
    qint64 students = 0;
    // In per cent; none where no student wrote or the scale gives no marks.
    // Успеваемость: the share with 3 or more. Качество знаний: with 4 or 5.
    // СОУ: (n₅·100 + n₄·64 + n₃·36 + n₂·16) / n.
    std::optional<double> success;
    std::optional<double> quality;
    std::optional<double> sou;
};

// The figures of one mark a student; denominator, where it is greater than
// 0, is the number they are over instead of the marks' count (the length
// of a class list).
SchoolFigures school_figures(const std::vector<int> &marks, qint64 denominator = 0);

// A share in per cent rounded to one decimal, half away from zero, as
// every output of the figures gives it.
double rounded_tenth(double percent);

// A share in per cent as the figures are written: one decimal, rounded half
// away from zero, a decimal comma and a blank before %: «52,4 %».
QString school_percent_text(double percent);

} // namespace kvizard
