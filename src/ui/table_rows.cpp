#include "ui/table_rows.h"

#include "ui/results_models.h"

#include <QAbstractItemModel>

namespace kvizard {

TableRows table_rows(const QAbstractItemModel &model)
{
    TableRows table;
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    for (int c = 0; c < columns; ++c)
        table.header << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    table.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        std::vector<QVariant> cells;
        cells.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model.index(r, c);
            QVariant value = model.data(index, value_role);
            if (!value.isValid()) {
                const QString text = model.data(index, Qt::DisplayRole).toString();
                if (!text.isEmpty())
                    value = text;
            }
            cells.push_back(std::move(value));
        }
        table.rows.push_back(std::move(cells));
    }
    return table;
}

} // namespace kvizard
