/*
 * Reads marks from 2 to 5 off a bank's grades and works out a class's figures from them, down to
 * the finished lines of text. Here a mark is found by the grade's name, not by its rating, so
 * mark_of() needs the grade names in the same order as the scale that mark_scale() built. The
 * figures come in two sets with the same numerators, over those who wrote and over the class list.
 */
#include "core/stats/school_marks.h"

#include "core/bank/records.h"
#include "core/results/scoring.h"

#include <cmath>

namespace kvizard {

MarkScale mark_scale(const TestBank &bank)
{
    MarkScale scale;
    const std::vector<QString> grades = grade_scale(bank);
    const size_t count = grades.size() - 1;
    if (count != 3 && count != 4) {
        scale.reason =
            QStringLiteral("оценок в шкале банка %1, а отметки 2–5 дают шкалы из четырёх или трёх оценок").arg(count);
        return scale;
    }
    for (size_t g = 2; g <= count; ++g)
        if (bank.grade_thresholds[g] <= bank.grade_thresholds[g - 1]) {
            scale.reason = QStringLiteral("пороги оценок в банке не возрастают, и оценки нельзя считать отметками");
            return scale;
        }
    scale.marks.push_back(2);
    // The top grade is 5 whatever the count: four grades run 1 + 5 - 4 = 2 to 5, three run 1 + 5 -
    // 3 = 3 to 5.
    for (size_t g = 1; g <= count; ++g)
        scale.marks.push_back(int(g + 5 - count));
    return scale;
}

std::optional<int> mark_of(const QString &grade, const std::vector<QString> &grade_order, const MarkScale &scale)
{
    if (scale.marks.empty())
        return std::nullopt;
    // Both sides are trimmed, so outer blanks in the bank's names do not matter either. The search
    // runs down to slot 0, within the shorter of the two lists.
    const QString wanted = grade.trimmed();
    // The last of equal names, as grade_of() gives the last grade reached.
    for (size_t g = std::min(grade_order.size(), scale.marks.size()); g-- > 0;)
        if (grade_order[g].trimmed() == wanted)
            return scale.marks[g];
    return std::nullopt;
}

namespace {

std::optional<double> share(double numerator, qint64 denominator)
{
    if (denominator <= 0)
        return std::nullopt;
    return 100.0 * numerator / double(denominator);
}

} // namespace

SchoolFigures school_figures(const std::vector<int> &marks, qint64 list_size)
{
    SchoolFigures f;
    for (const int mark : marks)
        if (mark >= 2 && mark <= 5) {
            ++f.n[mark];
            ++f.wrote;
        }
    f.listed = list_size;
    const double passed = double(f.n[3] + f.n[4] + f.n[5]);
    const double good = double(f.n[4] + f.n[5]);
    // One student with each mark gives 100 + 64 + 36 + 16 = 216, and over 4 students 54 per cent.
    const double weighted = (double(f.n[5]) * 100 + double(f.n[4]) * 64 + double(f.n[3]) * 36 + double(f.n[2]) * 16);
    // Per cent already: each weight is a per cent.
    const auto sou = [weighted](qint64 n) -> std::optional<double> {
        if (n <= 0)
            return std::nullopt;
        return weighted / double(n);
    };
    f.progress = share(passed, f.wrote);
    f.quality = share(good, f.wrote);
    f.sou = sou(f.wrote);
    // With 7 passed of 8 who wrote and 10 listed, this is 70 per cent where progress is 87.5. If
    // nobody on a list wrote, the listed figures are 0, while those over the students who wrote
    // are none.
    f.progress_listed = share(passed, list_size);
    f.quality_listed = share(good, list_size);
    f.sou_listed = sou(list_size);
    return f;
}

double rounded_tenth(double percent)
{
    // std::round() takes a half away from zero; the hair added lifts a half
    // that a double holds a hair below it (52,45) to where it is written.
    const double tenths = std::round(std::abs(percent) * 10 + 1e-9);
    // The sign returns after the magnitude is rounded, so -x mirrors x.
    return (percent < 0 ? -tenths : tenths) / 10;
}

QString school_percent(double percent)
{
    // Rounded again, since dividing by 10 and multiplying back may land just below a whole number,
    // and the cast to qint64 would then drop a tenth. 52.5 becomes 525, split into 52 and 5.
    const double tenths = std::round(std::abs(rounded_tenth(percent)) * 10);
    const qint64 whole = qint64(tenths) / 10;
    const qint64 tenth = qint64(tenths) % 10;
    // A share such as -0.04 rounds to no tenths and is written without a minus.
    const bool negative = percent < 0 && tenths > 0;
    return QStringLiteral("%1%2,%3 %").arg(negative ? QStringLiteral("-") : QString()).arg(whole).arg(tenth);
}

std::vector<QString> school_figure_lines(const SchoolFigures &figures)
{
    std::vector<QString> lines;
    const auto add = [&lines](const QString &name, const std::optional<double> &value) {
        if (value)
            lines.push_back(QStringLiteral("%1: %2").arg(name, school_percent(*value)));
    };
    add(QStringLiteral("Успеваемость"), figures.progress);
    add(QStringLiteral("Качество знаний"), figures.quality);
    add(QStringLiteral("СОУ"), figures.sou);
    add(QStringLiteral("Успеваемость по списку"), figures.progress_listed);
    add(QStringLiteral("Качество знаний по списку"), figures.quality_listed);
    add(QStringLiteral("СОУ по списку"), figures.sou_listed);
    return lines;
}

} // namespace kvizard
