#include "core/tables/view_tables.h"

#include "core/review/results_query.h"
#include "core/tables/figures_table.h"
#include "core/tables/journal_table.h"
#include "core/tables/matrix_table.h"
#include "core/tables/question_table.h"

namespace kvizard {

namespace {

// The table's source over the view; with borrow, the matrix's source reads
// the view's matrix rather than a copy of it, for a caller that is done
// with the source before the view is (a file's table: the copy doubled
// the memory that --matrix holds).
std::shared_ptr<const TableSource> table_source(const ResultsView &view, ViewTable which, bool borrow)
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
    case ViewTable::matrix:
        return matrix_table(borrow ? std::shared_ptr<const AnswerMatrix>(std::shared_ptr<void>(), &view.figures.matrix)
                                   : std::make_shared<const AnswerMatrix>(view.figures.matrix));
    case ViewTable::figures:
        break;
    }
    return figures_table(view.figures.test);
}

} // namespace

std::shared_ptr<const TableSource> view_table(const ResultsView &view, ViewTable which)
{
    return table_source(view, which, false);
}

Table view_file_table(const ResultsView &view, ViewTable which, const std::vector<size_t> *order)
{
    std::vector<TableRow> rows;
    Table table = view_file_table(view, which, order, [&rows](TableRow &row) { rows.push_back(std::move(row)); });
    table.rows = std::move(rows);
    return table;
}

Table view_file_table(const ResultsView &view, ViewTable which, const std::vector<size_t> *order, const RowSink &take)
{
    const bool journal = which == ViewTable::journal;
    const std::shared_ptr<const TableSource> source = table_source(view, which, true);
    Table table = file_table(*source, shown::files, journal ? (order ? order : &view.shown) : order, take);
    // The figures come with the two charts beside them, as tables.
    if (which == ViewTable::figures)
        for (const auto &chart : {grades_table(view.figures.test), ratings_table(view.figures.test),
                                  selections_table(view.figures.selections)})
            table.then.push_back(file_table(*chart, shown::files));
    table.notes = view_notes(view, table.name, !journal);
    return table;
}

} // namespace kvizard
