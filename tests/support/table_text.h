#pragma once

// Tables shown as text for comparing: a row as a list of its cells, a
// number marked with "#" before its text (cell_text()), a blank as "".

#include "core/export/table.h"

#include <QStringList>

#include <vector>

namespace kvizard::testing {

inline QString shown(const Cell &cell)
{
    return cell.kind == Cell::Kind::number ? u'#' + cell_text(cell) : cell_text(cell);
}

inline QStringList shown(const TableRow &row)
{
    QStringList cells;
    for (const Cell &cell : row)
        cells.append(shown(cell));
    return cells;
}

inline QList<QStringList> shown(const std::vector<TableRow> &rows)
{
    QList<QStringList> shown_rows;
    for (const TableRow &row : rows)
        shown_rows.append(shown(row));
    return shown_rows;
}

inline QStringList header_of(const Table &table)
{
    return QStringList(table.header.begin(), table.header.end());
}

} // namespace kvizard::testing
