#pragma once

// The «Сводка»: a row per student of the class list (or per student who
// wrote, where there is none), with the mark, the rating and the date of
// the attempt the figures take; then the names of the log outside the
// list. Its column of marks pastes into a school's electronic journal.

#include "core/tables/column_table.h"

#include <memory>

namespace kvizard {

struct ResultsView;

namespace summary_column {
enum : size_t { number, name, mark, rating, date, count };
} // namespace summary_column

// The words in the rating's cell of a listed student without an attempt.
inline constexpr QStringView did_not_write = u"не писал";

// Over view.summary's rows, then its students outside the list; the table
// holds what its rows point into.
std::shared_ptr<const TableSource> summary_table(const ResultsView &view);

} // namespace kvizard
