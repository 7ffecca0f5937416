#pragma once

// A table as an export writes it, taken from the model a view shows, with
// its sorting and filtering: what the user sees, in that order.

#include "core/export/table.h"

#include <QStringList>
#include <QVariant>

#include <vector>

class QAbstractItemModel;

namespace kvizard {

struct TableRows {
    // The column headings.
    QStringList header;
    // One row per row of the model, one cell per column: its value_role
    // (results_models.h): numbers as numbers, dates as QDate, texts as
    // texts; its text where it has no value; an invalid QVariant for an
    // empty cell.
    std::vector<std::vector<QVariant>> rows;
};

TableRows table_rows(const QAbstractItemModel &model);

// The same as an export writes it (core/export/table.h): whole numbers
// with no decimals, fractional ones with the cell's decimals_role or 3,
// dates as dd.MM.yyyy, times as HH:mm:ss, texts as texts, an empty cell
// blank.
Table export_table(const QAbstractItemModel &model, const QString &name, int frozen_columns = 0);

} // namespace kvizard
