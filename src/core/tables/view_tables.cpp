#include "core/tables/view_tables.h"

#include "core/review/results_query.h"
#include "core/review/topic_results.h"
#include "core/tables/class_table.h"
#include "core/tables/figures_table.h"
#include "core/tables/journal_table.h"
#include "core/tables/matrix_table.h"
#include "core/tables/question_table.h"
#include "core/tables/summary_table.h"
#include "core/tables/topic_table.h"

#include <QDir>

#include <QHash>

namespace kvizard {

namespace {

QString view_table_marks_off(const ResultsView &view)
{
    return view.classes.classes.empty() ? class_figures(view).marks_off : view.classes.marks_off;
}

// The answers' table of a matrix, with each attempt's class where the
// journal holds several.
std::shared_ptr<const TableSource> matrix_source(const ResultsView &view, std::shared_ptr<const AnswerMatrix> matrix)
{
    if (view.classes.classes.empty())
        return matrix_table(std::move(matrix));
    // Each attempt's class, by the journal row it is of.
    QHash<const Attempt *, QString> classes;
    for (const size_t k : view.shown)
        classes.insert(&view.attempt(k), view.data->journal.rows[k].class_name);
    return matrix_table(std::move(matrix), [classes](const Attempt *attempt) { return classes.value(attempt); });
}

// The table's source over the view; with borrow, the matrix's source reads
// the view's matrix rather than a copy of it, for a caller that is done
// with the source before the view is (a file's table: the copy doubled
// the memory that --matrix holds).
std::shared_ptr<const TableSource> table_source(const ResultsView &view, ViewTable which, bool borrow)
{
    switch (which) {
    case ViewTable::journal:
        return journal_table(view.data, view.regrade_on ? view.regraded : nullptr, view.exclusions);
    case ViewTable::questions: {
        std::vector<QByteArray> changed;
        for (const QuestionChange &change : view.changed_questions())
            changed.push_back(change.identity);
        return question_table(view.figures.questions, std::move(changed));
    }
    case ViewTable::matrix: {
        if (borrow)
            return matrix_source(view,
                                 std::shared_ptr<const AnswerMatrix>(std::shared_ptr<void>(), &view.figures.matrix));
        // The matrix's rows point at the attempts of the view's data or of
        // its regrade: the table holds them, so that a window that drops the
        // view still paints what it shows until the next one comes.
        struct Held {
            AnswerMatrix matrix;
            std::shared_ptr<const ResultsData> data;
            std::shared_ptr<const RegradedJournal> regraded;
        };
        const auto held = std::make_shared<const Held>(Held{view.figures.matrix, view.data, view.regraded});
        return matrix_source(view, std::shared_ptr<const AnswerMatrix>(held, &held->matrix));
    }
    case ViewTable::summary:
        return summary_table(view);
    case ViewTable::topics:
        return topic_table(topics_of(view));
    case ViewTable::classes:
        return class_table(view.classes.classes.empty() ? class_figures(view) : view.classes);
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

std::shared_ptr<const TableSource> view_table(const std::shared_ptr<const ResultsView> &view, ViewTable which)
{
    if (which == ViewTable::matrix)
        return matrix_source(*view, std::shared_ptr<const AnswerMatrix>(view, &view->figures.matrix));
    return view_table(*view, which);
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
    return view_file_table(view, which, order, 1, {{}, [&take](size_t, TableRow &row) { take(row); }});
}

Table view_file_table(const ResultsView &view, ViewTable which, const std::vector<size_t> *order, size_t most_pieces,
                      const PieceSink &sink)
{
    const RowSink take = [&sink](TableRow &row) { sink.take(0, row); };
    const bool journal = which == ViewTable::journal;
    // The topics are computed once, for the table and its notes.
    std::shared_ptr<const TopicResults> topics;
    if (which == ViewTable::topics)
        topics = topics_of(view);
    const std::shared_ptr<const TableSource> source = topics ? topic_table(topics) : table_source(view, which, true);
    if (which == ViewTable::summary) {
        // The list's students alone, so that the marks paste in one go; the
        // names outside it in a table of their own.
        std::vector<size_t> listed(view.summary.rows.size());
        for (size_t k = 0; k < listed.size(); ++k)
            listed[k] = k;
        if (sink.start)
            sink.start(1);
        Table table = file_table(*source, shown::files, &listed, take);
        if (!view.summary.outside.empty()) {
            std::vector<size_t> outside(view.summary.outside.size());
            for (size_t k = 0; k < outside.size(); ++k)
                outside[k] = listed.size() + k;
            Table apart = file_table(*source, shown::files, &outside);
            apart.name = QStringLiteral("Нет в списке");
            table.then.push_back(std::move(apart));
        }
        table.notes = view_notes(view, table.name, true);
        if (const std::optional<ClassList> &list = view.data->class_list; list && !list->error.isEmpty())
            table.notes.push_back(QStringLiteral("Список класса %1 не прочитан: %2; в сводке ученики, которые писали")
                                      .arg(QDir::toNativeSeparators(list->path), list->error));
        else if (list)
            table.notes.push_back(QStringLiteral("Список класса: %1").arg(QDir::toNativeSeparators(list->path)));
        else
            table.notes.push_back(QStringLiteral("Списка класса нет: в сводке ученики, которые писали"));
        for (QString &note : summary_notes(view.summary))
            table.notes.push_back(std::move(note));
        return table;
    }
    Table table = file_table(*source, shown::files, journal ? (order ? order : &view.shown) : order,
                             journal || which == ViewTable::matrix ? most_pieces : 1, sink);
    // The figures come with the two charts beside them, as tables.
    if (which == ViewTable::figures)
        for (const auto &chart : {grades_table(view.figures.test), ratings_table(view.figures.test),
                                  selections_table(view.figures.selections)})
            table.then.push_back(file_table(*chart, shown::files));
    if (which == ViewTable::figures && !view.classes.classes.empty())
        table.then.push_back(file_table(*class_table(view.classes), shown::files));
    table.notes = view_notes(view, table.name, !journal);
    if (topics)
        for (QString &note : topic_notes(*topics))
            table.notes.push_back(std::move(note));
    if (which == ViewTable::classes || (which == ViewTable::figures && !view.classes.classes.empty()))
        if (const QString off = view_table_marks_off(view); !off.isEmpty())
            table.notes.push_back(QStringLiteral("Успеваемость, качество знаний и СОУ не считаются: %1").arg(off));
    return table;
}

} // namespace kvizard
