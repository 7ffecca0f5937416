/*
 * Shows the rows of a ColumnModel in the order of one column without moving them in the source.
 * column_ and order_ hold what was asked for, sorted_column_ and sorted_ the order at hand; while
 * the columns differ, start_sort() has a job compute the order and sort_done() takes the result.
 * arrange() builds rows_ from that order and the rows given, and the two mapping methods translate
 * through it. arrange() announces nothing itself, so its callers wrap it in a model reset or, in
 * rearrange(), in a layout change.
 */
#include "ui/results/sort_proxy.h"

#include "core/tables/sort_order.h"
#include "ui/results/column_model.h"

#include <QtConcurrent/QtConcurrentRun>

#include <numeric>

namespace kvizard {

SortProxy::SortProxy(QObject *parent) : QAbstractProxyModel(parent)
{
    // The watcher reports in the thread it lives in, not the job's, so sort_done() can change the
    // members without a lock.
    QObject::connect(&watcher_, &QFutureWatcherBase::finished, this, &SortProxy::sort_done);
}

SortProxy::~SortProxy()
{
    // The job holds the table it reads; it only has to end before the
    // program does. (A future whose result was taken is not finished.)
    if (watcher_.isRunning())
        watcher_.waitForFinished();
}

void SortProxy::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    if (model_)
        QObject::disconnect(model_, nullptr, this, nullptr);
    model_ = qobject_cast<ColumnModel *>(source);
    Q_ASSERT(model_ || !source);
    QAbstractProxyModel::setSourceModel(source);
    if (model_) {
        QObject::connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &SortProxy::source_about_to_be_reset);
        QObject::connect(model_, &QAbstractItemModel::modelReset, this, &SortProxy::source_reset);
        QObject::connect(model_, &QAbstractItemModel::dataChanged, this,
                         [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                             // A ColumnModel changes by resets; this is for
                             // completeness, and re-reads every row.
                             if (rowCount() > 0 && columnCount() > 0)
                                 Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), roles);
                         });
        QObject::connect(model_, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    // The rows given and the order computed belong to the old source and go with it. column_ and
    // order_ stay, so start_sort() below sorts the new source by the same column.
    all_ = true;
    given_.clear();
    sorted_.reset();
    sorted_column_ = -1;
    arrange();
    endResetModel();
    start_sort();
}

void SortProxy::set_rows(std::vector<size_t> rows)
{
    beginResetModel();
    all_ = false;
    // The rows must be ascending and within the source: source_reset() tests just the last one,
    // and arrange() uses them as indices unchecked.
    given_.assign(rows.begin(), rows.end());
    arrange();
    endResetModel();
}

void SortProxy::show_all_rows()
{
    beginResetModel();
    all_ = true;
    given_.clear();
    arrange();
    endResetModel();
}

std::vector<size_t> SortProxy::source_rows() const
{
    std::vector<size_t> rows(static_cast<size_t>(rowCount()));
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = identity_ ? r : rows_[r];
    return rows;
}

bool SortProxy::sorting() const
{
    return column_ >= 0 && sorted_column_ != column_;
}

void SortProxy::sort(int column, Qt::SortOrder order)
{
    if (column == column_ && order == order_)
        return;
    if (column >= columnCount())
        column = -1;
    column_ = column;
    order_ = order;
    // The other direction of a column already sorted, or no column at all, is shown at once. A new
    // column leaves the old order on the screen until sort_done().
    if (column_ < 0 || sorted_column_ == column_)
        rearrange();
    else
        start_sort();
}

void SortProxy::start_sort()
{
    // One job runs at a time. If column 5 is clicked while column 2 is being sorted, this returns,
    // and sort_done() finds that 2 is no longer wanted and calls here again for 5.
    if (!model_ || column_ < 0 || sorted_column_ == column_ || watcher_.isRunning())
        return;
    std::shared_ptr<const TableSource> table = model_->shared_table();
    if (!table)
        return;
    sorting_table_ = table;
    sorting_column_ = column_;
    const size_t column = model_->source_column(column_);
    std::vector<size_t> rows = model_->shown_rows();
    // The job owns its table and list of rows and uses no member, so a reset of the source
    // meanwhile does not disturb it.
    watcher_.setFuture(QtConcurrent::run([table = std::move(table), column, rows = std::move(rows)] {
        return std::make_shared<const SortedColumn>(
            kvizard::sort_column(*table, column, rows.empty() ? nullptr : &rows));
    }));
}

void SortProxy::sort_done()
{
    std::shared_ptr<const SortedColumn> done = watcher_.future().takeResult();
    // Comparing pointers is enough: sorting_table_ has kept the old table alive, so a new one
    // cannot have the same address. The direction is not compared, as arrange() applies whichever
    // is asked for by now.
    const bool current = model_ && sorting_table_ == model_->shared_table() && sorting_column_ == column_;
    sorting_table_.reset();
    if (!current) {
        // The table or the column changed meanwhile.
        start_sort();
        return;
    }
    sorted_ = std::move(done);
    sorted_column_ = column_;
    rearrange();
    Q_EMIT sorted();
}

void SortProxy::source_about_to_be_reset()
{
    rows_before_ = model_->rowCount();
    beginResetModel();
}

void SortProxy::source_reset()
{
    const int rows = model_->rowCount();
    // Rows 3 and 7 given, with 5 rows left, no longer fit, and the whole table is shown. A list
    // that still fits is kept, and so is an empty one, which shows no rows.
    if (!all_ && !given_.empty() && given_.back() >= quint32(rows)) {
        all_ = true;
        given_.clear();
    }
    // The order computed is of the table before; the one shown stays while
    // the new one is computed, where it still fits.
    sorted_.reset();
    sorted_column_ = -1;
    if (column_ >= model_->columnCount())
        column_ = -1;
    // With the same number of rows the old order still names valid rows, so the table does not
    // jump to the source's order and back while the new one is computed.
    if (column_ >= 0 && !identity_ && rows == rows_before_)
        position_made_ = false;
    else
        arrange();
    endResetModel();
    start_sort();
}

void SortProxy::arrange()
{
    position_made_ = false;
    const quint32 count = model_ ? quint32(model_->rowCount()) : 0;
    if (column_ < 0 || sorted_column_ != column_ || !sorted_) {
        identity_ = all_;
        if (all_)
            rows_.clear();
        else
            rows_ = given_;
        return;
    }
    std::vector<quint32> positions = sorted_positions(*sorted_, order_ == Qt::DescendingOrder);
    identity_ = false;
    if (all_) {
        rows_ = std::move(positions);
        return;
    }
    // Marking the rows given lets one pass over the sorted positions pick them out in order:
    // positions 4, 1, 3, 0, 2 with rows 0, 3, 4 given make 4, 3, 0.
    std::vector<bool> kept(count, false);
    for (const quint32 r : given_)
        kept[r] = true;
    rows_.clear();
    rows_.reserve(given_.size());
    for (const quint32 r : positions)
        if (kept[r])
            rows_.push_back(r);
}

void SortProxy::rearrange()
{
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The source rows must be noted before arrange() overwrites rows_, since afterwards the old
    // proxy rows can no longer be translated.
    std::vector<int> source_of;
    source_of.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        source_of.push_back(
            index.row() < rowCount() ? int(identity_ ? quint32(index.row()) : rows_[size_t(index.row())]) : -1);
    arrange();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
        const int source = source_of[size_t(k)];
        const QModelIndex now = source < 0 ? QModelIndex() : mapFromSource(model_->index(source, before[k].column()));
        after.push_back(now);
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QModelIndex SortProxy::mapToSource(const QModelIndex &proxy_index) const
{
    if (!model_ || !proxy_index.isValid() || proxy_index.row() >= rowCount())
        return {};
    const int row = identity_ ? proxy_index.row() : int(rows_[size_t(proxy_index.row())]);
    return model_->index(row, proxy_index.column());
}

QModelIndex SortProxy::mapFromSource(const QModelIndex &source_index) const
{
    if (!model_ || !source_index.isValid())
        return {};
    if (identity_)
        return index(source_index.row(), source_index.column());
    // Built at the first look-up after a change and reused until the next. For rows_ 4, 3, 0 over
    // five source rows it holds 2, -1, -1, 1, 0.
    if (!position_made_) {
        position_.assign(size_t(model_->rowCount()), -1);
        for (size_t r = 0; r < rows_.size(); ++r)
            if (rows_[r] < position_.size())
                position_[rows_[r]] = qint32(r);
        position_made_ = true;
    }
    const size_t row = size_t(source_index.row());
    return row < position_.size() && position_[row] >= 0 ? index(position_[row], source_index.column()) : QModelIndex();
}

QModelIndex SortProxy::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex SortProxy::parent(const QModelIndex &) const
{
    return {};
}

int SortProxy::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !model_)
        return 0;
    return identity_ ? model_->rowCount() : int(rows_.size());
}

int SortProxy::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !model_ ? 0 : model_->columnCount();
}

bool SortProxy::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0 && columnCount() > 0;
}

QVariant SortProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The columns are the source's, whatever rows are shown.
    if (!model_ || orientation != Qt::Horizontal)
        return QAbstractProxyModel::headerData(section, orientation, role);
    // The base class would look the column up through the index of row 0, which does not exist
    // when no rows are shown; asking the source keeps the headings over an empty table.
    return model_->headerData(section, orientation, role);
}

} // namespace kvizard
