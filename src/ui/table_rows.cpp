/*
 * Copies a Qt item model, in the row and column order it presents, into plain rows of typed
 * values, and turns those into cells for an export. The first step prefers the model's raw values
 * to its display text; the second picks each cell's form by the type of the value. Since the model
 * is read as given, a proxy passed in yields its own sorting and filtering.
 */
#include "ui/table_rows.h"

#include "ui/results_models.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QTime>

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
            // A cell with no raw value falls back to its display text; with that empty too, the
            // variant stays invalid but is still pushed, so later columns keep their place under
            // the header.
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

Table export_table(const QAbstractItemModel &model, const QString &name, int frozen_columns)
{
    // No row or column is skipped here, so r and c below also address the model, which must not
    // change before the decimals are read.
    TableRows rows = table_rows(model);
    Table table;
    table.name = name;
    table.frozen_columns = frozen_columns;
    table.header.assign(rows.header.begin(), rows.header.end());
    table.rows.reserve(rows.rows.size());
    for (size_t r = 0; r < rows.rows.size(); ++r) {
        TableRow row;
        row.reserve(rows.rows[r].size());
        for (size_t c = 0; c < rows.rows[r].size(); ++c) {
            const QVariant &value = rows.rows[r][c];
            switch (value.typeId()) {
            case QMetaType::UnknownType:
                row.push_back(Cell::blank());
                break;
            // Whole numbers pass through a double, which is exact up to 2^53.
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                row.push_back(Cell::of_number(value.toDouble()));
                break;
            case QMetaType::Double:
            case QMetaType::Float: {
                // The copied value carries no precision, so the model is asked again; without an
                // answer, 3 decimals are used.
                const QVariant decimals = model.data(model.index(int(r), int(c)), decimals_role);
                row.push_back(Cell::of_number(value.toDouble(), decimals.isValid() ? decimals.toInt() : 3));
                break;
            }
            // Dates and times become text in a fixed pattern, whatever the locale: 5 March 2024
            // gives "05.03.2024".
            case QMetaType::QDate:
                row.push_back(Cell::of_text(value.toDate().toString(QStringLiteral("dd.MM.yyyy"))));
                break;
            case QMetaType::QTime:
                row.push_back(Cell::of_text(value.toTime().toString(QStringLiteral("HH:mm:ss"))));
                break;
            case QMetaType::QDateTime:
                row.push_back(Cell::of_text(value.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))));
                break;
            // Other types, such as strings, go by their text form; an empty one gives a blank
            // cell, as a missing value does.
            default: {
                const QString text = value.toString();
                row.push_back(text.isEmpty() ? Cell::blank() : Cell::of_text(text));
                break;
            }
            }
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

} // namespace kvizard
