#include "core/tables/view_tables.h"

#include "core/review/results_query.h"
#include "core/tables/class_table.h"
#include "core/tables/figures_table.h"
#include "core/tables/journal_table.h"
#include "core/tables/matrix_table.h"
#include "core/tables/question_table.h"

#include <QHash>

namespace kvizard {

namespace {

QString view_table_marks_off(const ResultsView &view)
{
    return view.classes.classes.empty() ? class_figures(view).marks_off : view.classes.marks_off;
}

} // namespace

std::shared_ptr<const TableSource> view_table(const ResultsView &view, ViewTable which)
{
    switch (which) {
    case ViewTable::journal:
        return journal_table(view.data, view.regrade_on ? view.regraded : nullptr);
    case ViewTable::questions: {
        std::vector<QByteArray> changed;
        if (view.regraded)
            for (const QuestionChange &change : view.regraded->changes)
                changed.push_back(change.identity);
        return question_table(view.figures.questions, std::move(changed));
    }
    case ViewTable::matrix: {
        if (view.classes.classes.empty())
            return matrix_table(std::make_shared<const AnswerMatrix>(view.figures.matrix));
        // Each attempt's class, by the journal row it is of.
        QHash<const Attempt *, QString> classes;
        for (const size_t k : view.shown)
            classes.insert(&view.attempt(k), view.data->journal.rows[k].class_name);
        return matrix_table(std::make_shared<const AnswerMatrix>(view.figures.matrix),
                            [classes](const Attempt *attempt) { return classes.value(attempt); });
    }
    case ViewTable::classes:
        return class_table(view.classes.classes.empty() ? class_figures(view) : view.classes);
    case ViewTable::figures:
        break;
    }
    return figures_table(view.figures.test);
}

Table view_file_table(const ResultsView &view, ViewTable which, const std::vector<size_t> *order)
{
    const bool journal = which == ViewTable::journal;
    const std::shared_ptr<const TableSource> source = view_table(view, which);
    Table table = file_table(*source, shown::files, journal ? (order ? order : &view.shown) : order);
    // The figures come with the two charts beside them, as tables.
    if (which == ViewTable::figures)
        for (const auto &chart : {grades_table(view.figures.test), ratings_table(view.figures.test),
                                  selections_table(view.figures.selections)})
            table.then.push_back(file_table(*chart, shown::files));
    if (which == ViewTable::figures && !view.classes.classes.empty())
        table.then.push_back(file_table(*class_table(view.classes), shown::files));
    table.notes = view_notes(view, table.name, !journal);
    if (which == ViewTable::classes || (which == ViewTable::figures && !view.classes.classes.empty()))
        if (const QString off = view_table_marks_off(view); !off.isEmpty())
            table.notes.push_back(QStringLiteral("Успеваемость, качество знаний и СОУ не считаются: %1").arg(off));
    return table;
}

} // namespace kvizard
