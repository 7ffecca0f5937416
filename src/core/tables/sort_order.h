#pragma once

// The order in which the results window sorts a table's rows by a column:
// each row's key made once (texts by the collation of the default locale,
// numbers, dates and times as numbers), an index sorted over the keys,
// and the other direction taken from it without sorting again.

#include <QtGlobal>

#include <vector>

namespace kvizard {

class TableSource;

struct SortedColumn {
    // The positions in the rows given (not the rows themselves), by
    // ascending key; equal keys keep the rows' order. Those without a
    // value (sort_value() none) come last, in the rows' order.
    std::vector<quint32> order;
    // By position in order: whether its key differs from the one before.
    std::vector<bool> starts_run;
    // How many of order have a value.
    size_t valued = 0;
};

// rows: the table's rows that the window shows, as indices into it; null
// for all of them. Texts come after numbers where a column holds both.
// Runs off the window's thread: it only reads the table.
SortedColumn sort_column(const TableSource &table, size_t column, const std::vector<size_t> *rows = nullptr);

// The positions in the order of `sorted`, or in its other direction: the
// runs of equal keys reversed, each still in the rows' order, and the
// positions without a value still last, as a stable sort by the other
// direction would give them.
std::vector<quint32> sorted_positions(const SortedColumn &sorted, bool descending);

} // namespace kvizard
