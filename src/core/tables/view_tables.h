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
enum class ViewTable { journal, questions, matrix, figures, classes };

// The journal is over every row of the view's journal (a filter picks the
// rows to show or write); the others over the view's figures.
std::shared_ptr<const TableSource> view_table(const ResultsView &view, ViewTable which);

// The table as a CSV or XLSX file writes it, with its notes (view_notes()):
// the journal's rows in `order` (the view's shown rows where it is null),
// the others in their own order. The test's figures are followed by the
// grades and the histogram (Table::then), and where the journal holds
// several classes, by the classes.
Table view_file_table(const ResultsView &view, ViewTable which, const std::vector<size_t> *order = nullptr);

} // namespace kvizard
