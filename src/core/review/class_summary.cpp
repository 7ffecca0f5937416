#include "core/review/class_summary.h"

#include "core/review/results_query.h"

#include <QDir>
#include <QHash>
#include <QStringList>

#include <functional>

namespace kvizard {

namespace {

MarkScale view_scale(const ResultsView &view)
{
    if (view.bank && view.bank->bank)
        return mark_scale(*view.bank->bank);
    MarkScale scale;
    if (view.data->banks.empty())
        scale.reason = QStringLiteral("записей ответов нет, и банк с его шкалой оценок не известен");
    else if (!view.bank)
        scale.reason = QStringLiteral("попытки разных банков, у каждого своя шкала оценок: выберите банк");
    else
        scale.reason =
            QStringLiteral("банк %1 не прочитан: %2").arg(QDir::toNativeSeparators(view.bank->path), view.bank->error);
    return scale;
}

// The journal's row of an attempt the figures take: it points into the
// journal's attempts, or among the regrade's rescored ones, whose rows
// rescored_rows gives.
size_t row_of(const ResultsView &view, const std::vector<size_t> &rescored_rows, const Attempt *attempt)
{
    const std::vector<Attempt> &saved = view.data->journal.attempts;
    const std::less<const Attempt *> before;
    if (!saved.empty() && !before(attempt, saved.data()) && before(attempt, saved.data() + saved.size()))
        return size_t(attempt - saved.data());
    return rescored_rows[size_t(attempt - view.regraded->rescored.data())];
}

// By the place of a rescored attempt, its journal's row.
std::vector<size_t> rescored_rows(const ResultsView &view)
{
    std::vector<size_t> rows;
    if (!view.regraded)
        return rows;
    rows.resize(view.regraded->rescored.size());
    for (size_t k = 0; k < view.regraded->rescored_of.size(); ++k)
        if (const qint32 at = view.regraded->rescored_of[k]; at >= 0)
            rows[size_t(at)] = k;
    return rows;
}

} // namespace

ClassSummary class_summary(const ResultsView &view)
{
    const ResultsData &data = *view.data;
    ClassSummary summary;
    summary.scale = view_scale(view);
    summary.without_record = view.set.left_without_record;
    std::vector<SummaryRow> wrote;
    QHash<QString, size_t> by_student;
    const std::vector<size_t> rescored = rescored_rows(view);
    for (const Attempt *attempt : view.set.attempts) {
        const size_t k = row_of(view, rescored, attempt);
        const QString &key = data.journal.rows[k].student;
        if (key.isEmpty() || data.of_no_student(k) || by_student.contains(key))
            continue;
        by_student.insert(key, wrote.size());
        wrote.push_back({0, attempt->name, attempt, k, mark_of(attempt->grade, view.grade_order, summary.scale)});
    }

    // The marks of the rows the figures are over: with a list, its
    // students alone (a name outside it is a typo or another class's
    // student, and would take the figures over the list past 100 %).
    const auto marks_of = [&summary](const std::vector<SummaryRow> &rows) {
        std::vector<int> marks;
        for (const SummaryRow &row : rows) {
            if (!row.attempt)
                continue;
            if (row.mark)
                marks.push_back(*row.mark);
            else if (!summary.scale.marks.empty())
                ++summary.without_mark;
        }
        return marks;
    };
    summary.has_list = data.class_list && data.class_list->error.isEmpty();
    if (!summary.has_list) {
        summary.rows = std::move(wrote);
        summary.figures = school_figures(marks_of(summary.rows), 0);
        return summary;
    }
    const std::vector<ClassListStudent> &students = data.class_list->students;
    std::vector<bool> listed(wrote.size(), false);
    for (size_t s = 0; s < students.size(); ++s) {
        SummaryRow row;
        row.number = qint64(s + 1);
        row.name = students[s].name;
        if (const auto found = by_student.constFind(students[s].key); found != by_student.cend()) {
            const SummaryRow &attempt = wrote[*found];
            row.attempt = attempt.attempt;
            row.row = attempt.row;
            row.mark = attempt.mark;
            listed[*found] = true;
        }
        summary.rows.push_back(std::move(row));
    }
    for (size_t w = 0; w < wrote.size(); ++w)
        if (!listed[w])
            summary.outside.push_back(wrote[w]);
    summary.figures = school_figures(marks_of(summary.rows), qint64(students.size()));
    return summary;
}

std::vector<QString> summary_notes(const ClassSummary &summary)
{
    std::vector<QString> notes;
    if (summary.scale.marks.empty())
        notes.push_back(QStringLiteral("Отметки 2–5, успеваемость, качество знаний и СОУ не считаются: %1")
                            .arg(summary.scale.reason));
    else
        notes = school_figure_lines(summary.figures);
    if (!summary.scale.marks.empty() && summary.figures.wrote == 0)
        notes.push_back(QStringLiteral("Успеваемость, качество знаний и СОУ: нет учеников с отметкой"));
    if (summary.without_mark > 0)
        notes.push_back(QStringLiteral("Учеников без отметки (оценки нет в шкале банка): %1; в показатели они не "
                                       "входят")
                            .arg(summary.without_mark));
    if (summary.without_record > 0)
        notes.push_back(QStringLiteral("Попыток без записи ответов: %1; в сводку и показатели они не входят")
                            .arg(summary.without_record));
    if (summary.has_list) {
        qint64 absent = 0;
        for (const SummaryRow &row : summary.rows)
            absent += row.attempt ? 0 : 1;
        notes.push_back(
            QStringLiteral("Учеников в списке класса: %1; не писали: %2").arg(qint64(summary.rows.size())).arg(absent));
        if (!summary.outside.empty()) {
            QStringList names;
            for (const SummaryRow &row : summary.outside)
                names << QStringLiteral("«%1»").arg(row.name);
            notes.push_back(QStringLiteral("Нет в списке класса (опечатка или ученик другого класса), в показатели не "
                                           "входят: %1")
                                .arg(names.join(QStringLiteral(", "))));
        }
    }
    return notes;
}

} // namespace kvizard
