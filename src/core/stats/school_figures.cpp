/*
 * Turns a rating in per cent into a mark from 2 to 5, and a class's marks into percentages.
 * mark_scale() checks the thresholds that mark_of() then indexes. The 0 that mark_of() gives for a
 * scale without marks is passed over by school_figures().
 */
#include "core/stats/school_figures.h"

#include <cmath>

namespace kvizard {

MarkScale mark_scale(const std::vector<qint16> &thresholds, qint16 grade_count)
{
    MarkScale scale;
    if (grade_count != 3 && grade_count != 4) {
        scale.off = QStringLiteral("в шкале банка %1 оценок, а отметки 2–5 дают шкалы из трёх или четырёх оценок")
                        .arg(grade_count);
        return scale;
    }
    if (thresholds.size() < size_t(grade_count) + 1) {
        scale.off = QStringLiteral("в шкале банка не все пороги оценок");
        return scale;
    }
    // Slot 1 has no lower grade to compare with; equal thresholds are refused too.
    for (qint16 g = 2; g <= grade_count; ++g)
        if (thresholds[size_t(g)] <= thresholds[size_t(g) - 1]) {
            scale.off = QStringLiteral("пороги оценок в шкале банка не возрастают");
            return scale;
        }
    scale.marks.push_back(2);
    // Three grades give 2, 3, 4, 5 and four give 2, 2, 3, 4, 5, so marks and thresholds share one
    // index.
    for (int mark = 6 - grade_count; mark <= 5; ++mark)
        scale.marks.push_back(mark);
    return scale;
}

int mark_of(const MarkScale &scale, const std::vector<qint16> &thresholds, double rating)
{
    if (!scale.off.isEmpty() || scale.marks.empty())
        return 0;
    // The last threshold reached wins: with 50, 70 and 90 a rating of 75 ends at slot 2, mark 4.
    // As floats 69.9999999 and 70 are equal, so a rounding residue costs no grade.
    size_t grade = 0;
    for (size_t g = 1; g < scale.marks.size(); ++g)
        if (static_cast<float>(rating) >= static_cast<float>(thresholds[g]))
            grade = g;
    return scale.marks[grade];
}

SchoolFigures school_figures(const std::vector<int> &marks, qint64 denominator)
{
    SchoolFigures figures;
    for (const int mark : marks)
        if (mark >= 2 && mark <= 5) {
            ++figures.n[mark];
            ++figures.students;
        }
    const qint64 over = denominator > 0 ? denominator : figures.students;
    // Without marks the figures stay unset, even over a class list.
    if (figures.students == 0 || over == 0)
        return figures;
    const double n = double(over);
    figures.success = 100.0 * double(figures.n[3] + figures.n[4] + figures.n[5]) / n;
    figures.quality = 100.0 * double(figures.n[4] + figures.n[5]) / n;
    figures.sou = double(figures.n[5] * 100 + figures.n[4] * 64 + figures.n[3] * 36 + figures.n[2] * 16) / n;
    return figures;
}

double rounded_tenth(double percent)
{
    // Tenths counted in whole numbers, so that 52.45 is 52.5 as printed; the
    // nudge keeps a half that the division left a hair below it a half.
    const double tenths = percent * 10.0;
    return std::round(tenths + std::copysign(1e-9, tenths)) / 10.0;
}

QString school_percent_text(double percent)
{
    QString text = QString::number(rounded_tenth(percent), 'f', 1);
    text.replace(u'.', u',');
    return text + QStringLiteral(" %");
}

} // namespace kvizard
