#include "core/tables/column_table.h"

namespace kvizard {

std::vector<size_t> columns_shown(const TableSource &source, quint8 where)
{
    std::vector<size_t> shown;
    const std::vector<ColumnInfo> &columns = source.columns();
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].shown & where)
            shown.push_back(c);
    return shown;
}

Table file_table(const TableSource &source, quint8 where, const std::vector<size_t> *order)
{
    std::vector<TableRow> rows;
    rows.reserve(order ? order->size() : source.row_count());
    Table table = file_table(source, where, order, [&rows](TableRow &row) { rows.push_back(std::move(row)); });
    table.rows = std::move(rows);
    return table;
}

Table file_table(const TableSource &source, quint8 where, const std::vector<size_t> *order, const RowSink &take)
{
    const std::vector<size_t> columns = columns_shown(source, where);
    Table table;
    table.name = source.name;
    // The frozen columns are those on the left; none of them is left out.
    table.frozen_columns = source.frozen_columns;
    for (const size_t c : columns)
        table.header.push_back(source.columns()[c].header);
    TableRow cells;
    const auto row_of = [&](size_t r) {
        cells.clear();
        cells.reserve(columns.size());
        for (const size_t c : columns)
            cells.push_back(file_cell(source.value(r, c)));
        take(cells);
    };
    if (order) {
        for (const size_t r : *order)
            row_of(r);
    } else {
        for (size_t r = 0; r < source.row_count(); ++r)
            if (source.row_shown(r) & where)
                row_of(r);
    }
    for (const std::vector<Value> &totals : source.footer) {
        TableRow footer;
        footer.reserve(columns.size());
        for (const size_t c : columns)
            footer.push_back(c < totals.size() ? file_cell(totals[c]) : Cell::blank());
        table.footer.push_back(std::move(footer));
    }
    return table;
}

} // namespace kvizard
