#include "core/review/class_figures.h"

#include "core/review/results_query.h"
#include "core/review/topic_results.h"
#include "core/stats/statistics.h"

#include <QSet>

#include <algorithm>

namespace kvizard {

namespace {

ClassFigures figures_of(const ResultsView &view, const QString &name, const AttemptSet &pool, qint64 left_out,
                        const MarkScale &scale, bool topics)
{
    const QString &default_name = view.data->default_name;
    ClassFigures figures;
    figures.name = name;
    const StatisticsSet set = statistics_set(pool, view.query.selection, default_name, left_out);
    const AttemptSet every = statistics_set(pool, Selection::all, default_name, left_out).attempts;
    figures.attempts = qint64(every.size());
    QSet<QString> students;
    for (const Attempt *attempt : every)
        if (!of_no_student(*attempt, default_name))
            students.insert(student_key(attempt->name, default_name));
    figures.students = students.size();
    const TestStatistics test = test_statistics(set.attempts, view.grade_order);
    figures.mean = test.mean;
    figures.median = test.median;
    if (topics) {
        const TopicResults results = topic_results(set.attempts, *view.bank);
        for (const TopicSummary &topic : results.topics)
            figures.topics.push_back(topic.mean);
    }
    if (scale.reason.isEmpty()) {
        const Selection one = view.query.selection == Selection::all ? Selection::first : view.query.selection;
        std::vector<int> marks;
        for (const Attempt *attempt : statistics_set(pool, one, default_name, left_out).attempts)
            if (const std::optional<int> mark = mark_of(attempt->grade, view.grade_order, scale))
                marks.push_back(*mark);
        figures.school = school_figures(marks, 0);
    }
    return figures;
}

} // namespace

ClassesFigures class_figures(const ResultsView &view)
{
    const ResultsData &data = *view.data;
    ClassesFigures result;
    MarkScale scale;
    if (!view.bank)
        scale.reason = data.banks.empty() ? QStringLiteral("нет записей ответов, по которым известна шкала оценок")
                                          : QStringLiteral("попытки по нескольким банкам: выберите один банк");
    else if (!view.bank->bank)
        scale.reason = QStringLiteral("файл банка не прочитан, и шкала оценок не известна");
    else
        scale = mark_scale(*view.bank->bank);
    result.marks_off = scale.reason;
    const TestBank *bank = view.bank && view.bank->bank ? &*view.bank->bank : nullptr;
    const bool topics = bank && (bank->group_count > 1 || !bank->group_names.empty());
    if (topics)
        result.topic_names = topic_names(*bank);

    // Each attempt once, as run_query() takes them for the figures.
    std::vector<AttemptSet> pools(data.classes.size());
    std::vector<qint64> left_out(data.classes.size());
    std::vector<bool> seen(data.classes.size());
    AttemptSet all;
    qint64 all_left_out = 0;
    for (const size_t k : view.shown) {
        const JournalRow &row = data.journal.rows[k];
        const size_t c =
            size_t(std::find(data.classes.begin(), data.classes.end(), row.class_name) - data.classes.begin());
        if (c >= data.classes.size())
            continue;
        seen[c] = true;
        if (row.kind != RowKind::save)
            continue;
        if (figures_take(row, view.query)) {
            pools[c].push_back(&view.attempt(k));
            all.push_back(&view.attempt(k));
        } else {
            ++left_out[c];
            ++all_left_out;
        }
    }
    for (size_t c = 0; c < data.classes.size(); ++c)
        if (seen[c])
            result.classes.push_back(figures_of(view, data.classes[c], pools[c], left_out[c], scale, topics));
    result.total = figures_of(view, QStringLiteral("Все классы"), all, all_left_out, scale, topics);
    return result;
}

} // namespace kvizard
