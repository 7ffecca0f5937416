#include "core/tables/view_tables.h"

#include "core/review/results_query.h"
#include "core/tables/figures_table.h"
#include "core/tables/journal_table.h"
#include "core/tables/matrix_table.h"
#include "core/tables/question_table.h"

namespace kvizard {

std::shared_ptr<const TableSource> view_table(const ResultsView &view, ViewTable which)
{
    switch (which) {
    case ViewTable::journal:
        return journal_table(view.data, view.regrade_on ? view.regraded : nullptr, view.exclusions);
    case ViewTable::questions: {
        std::vector<QByteArray> changed;
        if (view.regraded)
            for (const QuestionChange &change : view.regraded->changes)
                changed.push_back(change.identity);
        return question_table(view.figures.questions, std::move(changed));
    }
    case ViewTable::matrix:
        return matrix_table(std::make_shared<const AnswerMatrix>(view.figures.matrix));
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
    table.notes = view_notes(view, table.name, !journal);
    return table;
}

} // namespace kvizard
