#include "core/tables/column_table.h"

#include "core/base/parallel.h"

#include <algorithm>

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
    return file_table(source, where, order, 1, {{}, [&take](size_t, TableRow &row) { take(row); }});
}

Table file_table(const TableSource &source, quint8 where, const std::vector<size_t> *order, size_t most_pieces,
                 const PieceSink &sink)
{
    const std::vector<size_t> columns = columns_shown(source, where);
    Table table;
    table.name = source.name;
    // The frozen columns are those on the left; none of them is left out.
    table.frozen_columns = source.frozen_columns;
    for (const size_t c : columns)
        table.header.push_back(source.columns()[c].header);
    std::vector<size_t> chosen;
    const std::vector<size_t> *rows = order;
    if (!rows) {
        for (size_t r = 0; r < source.row_count(); ++r)
            if (source.row_shown(r) & where)
                chosen.push_back(r);
        rows = &chosen;
    }
    // A piece of some 32,768 cells at least: a school's journal is a
    // million cells, each a call through its column and a text written,
    // and its answer matrix as many in a few thousand rows.
    const size_t fewest = std::max<size_t>(32768 / std::max<size_t>(columns.size(), 1), 16);
    const size_t pieces = std::clamp<size_t>(rows->size() / fewest, 1, std::max<size_t>(most_pieces, 1));
    if (sink.start)
        sink.start(pieces);
    const auto make = [&](size_t piece) {
        TableRow cells;
        for (size_t k = rows->size() * piece / pieces; k < rows->size() * (piece + 1) / pieces; ++k) {
            cells.clear();
            cells.reserve(columns.size());
            for (const size_t c : columns)
                cells.push_back(file_cell(source.value((*rows)[k], c)));
            sink.take(piece, cells);
        }
    };
    if (pieces == 1)
        make(0);
    else
        for_each_piece(pieces, 1, [&](size_t begin, size_t end) {
            for (size_t piece = begin; piece < end; ++piece)
                make(piece);
        });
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
