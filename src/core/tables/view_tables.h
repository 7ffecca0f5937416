#pragma once

// The tables of a ResultsView, made the same way for the results window,
// its exports and --report.

#include "core/export/table.h"
#include "core/tables/column_table.h"

#include <QString>

#include <memory>
#include <vector>

namespace kvizard {

struct ResultsView;

// classes: the classes side by side (class_table()), of the view's classes
// or, for a journal of one class, of that one.
enum class ViewTable { journal, questions, matrix, figures, summary, topics, classes };

// The journal is over every row of the view's journal (a filter picks the
// rows to show or write); the others over the view's figures.
std::shared_ptr<const TableSource> view_table(const ResultsView &view, ViewTable which);
// The same, where the table may hold the view rather than a copy of what
// it shows (the matrix of every attempt).
std::shared_ptr<const TableSource> view_table(const std::shared_ptr<const ResultsView> &view, ViewTable which);

// The table as a CSV or XLSX file writes it, with its notes (view_notes()):
// the journal's rows in `order` (the view's shown rows where it is null),
// the others in their own order. The test's figures are followed by the
// grades and the histogram (Table::then); the summary by the students
// outside the class list, and its notes give the school's figures. The
// topics' notes say which questions could not be placed in a topic, and
// why there are no topics where there are none. Where the journal holds
// several classes, the figures are followed by the classes.
Table view_file_table(const ResultsView &view, ViewTable which, const std::vector<size_t> *order = nullptr);
// The same with the rows handed to take as they are made (file_table()),
// the table given without them.
Table view_file_table(const ResultsView &view, ViewTable which, const std::vector<size_t> *order, const RowSink &take);
// The same with the journal's and the answer matrix's rows made in up to
// most_pieces pieces at once (file_table()); the other tables' rows come
// in one piece.
Table view_file_table(const ResultsView &view, ViewTable which, const std::vector<size_t> *order, size_t most_pieces,
                      const PieceSink &sink);

} // namespace kvizard
