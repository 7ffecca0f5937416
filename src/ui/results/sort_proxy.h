#pragma once

// The rows of a ColumnModel as a table shows them: those it is given (a
// filter's, computed elsewhere), in the order of the column clicked.
// Sorting by a column builds each row's key once and sorts an index off
// the window's thread (sort_column()); the other direction and a change
// of the rows given reorder that index without sorting again. A cell
// without a sort value (an empty cell, a date that could not be read)
// comes last in either order; equal values keep the rows' own order.

#include <QAbstractProxyModel>
#include <QFutureWatcher>

#include <memory>
#include <vector>

namespace kvizard {

class ColumnModel;
class TableSource;
struct SortedColumn;

class SortProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit SortProxy(QObject *parent = nullptr);
    ~SortProxy() override;

    // The source must be a ColumnModel.
    void setSourceModel(QAbstractItemModel *source) override;
    // The source's rows to show, ascending, in one reset; all of them
    // after show_all_rows(), as at first, and after the source is reset
    // with another number of rows.
    void set_rows(std::vector<size_t> rows);
    void show_all_rows();

    // The source's rows in the proxy's order.
    std::vector<size_t> source_rows() const;
    // Whether the order of the column asked for is still being computed;
    // sorted() says when it is shown.
    bool sorting() const;
    int sort_column() const { return column_; }
    Qt::SortOrder sort_order() const { return order_; }

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QModelIndex mapToSource(const QModelIndex &proxy_index) const override;
    QModelIndex mapFromSource(const QModelIndex &source_index) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The rows stand in the order asked for.
    void sorted();

private:
    struct Job;
    void source_about_to_be_reset();
    void source_reset();
    // Starts computing the order of column_ where it is not at hand.
    void start_sort();
    void sort_done();
    // order_rows_ from the rows given and the order at hand.
    void arrange();
    // Reorders the rows, keeping the persistent indices on their rows.
    void rearrange();

    ColumnModel *model_ = nullptr;
    // The source's rows given, ascending; all where all_.
    std::vector<quint32> given_;
    bool all_ = true;
    int column_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    // The order of sorted_column_ over every source row, once computed.
    std::shared_ptr<const SortedColumn> sorted_;
    int sorted_column_ = -1;
    // By row of the proxy, the source's row; the identity where empty and
    // identity_.
    std::vector<quint32> rows_;
    bool identity_ = true;
    // By source row, its row in the proxy or -1, made when first asked.
    mutable std::vector<qint32> position_;
    mutable bool position_made_ = false;
    QFutureWatcher<std::shared_ptr<const SortedColumn>> watcher_;
    // The source's rows before its reset.
    int rows_before_ = 0;
    // The table and column being sorted.
    std::shared_ptr<const TableSource> sorting_table_;
    int sorting_column_ = -1;
};

} // namespace kvizard
