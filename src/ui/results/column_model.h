#pragma once

// A teacher's table on the screen: the columns of a TableSource that are
// shown there, each cell's text, the value it sorts by and its mark's
// colour.

#include "core/tables/column_table.h"

#include <QAbstractTableModel>

#include <memory>

namespace kvizard {

// The value a cell sorts by (sort_value()), for the proxies.
inline constexpr int sort_role = Qt::UserRole;
// The cell's Mark, as an int.
inline constexpr int mark_role = Qt::UserRole + 1;
// Whether the screen shows the cell's mark as a sign after its text: the
// points and other numbers, once a row, not each of its texts and shares;
// and the column that names a row, for the marks of a whole row.
inline constexpr int sign_role = Qt::UserRole + 2;

class ColumnModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ColumnModel(QObject *parent = nullptr);

    // Null for an empty table.
    void set_table(std::shared_ptr<const TableSource> table);
    const TableSource *table() const { return table_.get(); }
    const std::shared_ptr<const TableSource> &shared_table() const { return table_; }
    // The source's rows of the model's, where some are not shown on the
    // screen; empty where the model's rows are the source's.
    const std::vector<size_t> &shown_rows() const { return rows_; }
    // The source's column of a column of the model, and its row of a row.
    size_t source_column(int column) const { return shown_[size_t(column)]; }
    size_t source_row(int row) const { return rows_.empty() ? size_t(row) : rows_[size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const TableSource> table_;
    std::vector<size_t> shown_;
    // The source's rows shown on the screen, where some are not; empty
    // where all are.
    std::vector<size_t> rows_;
    size_t row_count_ = 0;
};

} // namespace kvizard
