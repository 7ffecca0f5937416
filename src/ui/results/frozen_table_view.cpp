#include "ui/results/frozen_table_view.h"

#include "ui/results/marks.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

namespace kvizard {

FrozenTableView::FrozenTableView(QWidget *parent) : QTableView(parent), frozen_(new QTableView(this))
{
    frozen_->setObjectName(QStringLiteral("frozen_columns"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setItemDelegate(new MarkDelegate(frozen_));
    frozen_->setAccessibleName(QStringLiteral("Закреплённые столбцы"));
    frozen_->verticalHeader()->hide();
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->hide();
    viewport()->stackUnder(frozen_);

    // Up and down together; the widths and the sort of the table.
    QObject::connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                     &QAbstractSlider::setValue);
    QObject::connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
                     &QAbstractSlider::setValue);
    QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column < columns_) {
            frozen_->setColumnWidth(column, width);
            place_frozen();
        }
    });
    QObject::connect(verticalHeader(), &QHeaderView::sectionResized, this,
                     [this](int row, int, int height) { frozen_->setRowHeight(row, height); });
    QObject::connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
                     [this](int column, Qt::SortOrder order) {
                         const QSignalBlocker quiet(frozen_->horizontalHeader());
                         frozen_->horizontalHeader()->setSortIndicator(column, order);
                     });
    // A click on a frozen column's heading sorts the table as a click on
    // the table's own heading does.
    QObject::connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!isSortingEnabled())
            return;
        QHeaderView *header = horizontalHeader();
        // The table's own cycle: rising, falling, the rows' own order.
        if (header->sortIndicatorSection() != column)
            header->setSortIndicator(column, Qt::AscendingOrder);
        else if (header->sortIndicatorOrder() == Qt::AscendingOrder)
            header->setSortIndicator(column, Qt::DescendingOrder);
        else
            header->setSortIndicator(-1, Qt::AscendingOrder);
    });
}

void FrozenTableView::set_frozen_columns(int columns)
{
    columns_ = std::max(0, columns);
    follow_model();
}

void FrozenTableView::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    frozen_->setModel(model);
    frozen_->setSelectionModel(selectionModel());
    if (model) {
        QObject::connect(model, &QAbstractItemModel::modelReset, this, &FrozenTableView::follow_model);
        QObject::connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenTableView::follow_model);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, this, &FrozenTableView::follow_model);
    }
    follow_model();
}

void FrozenTableView::follow_model()
{
    QAbstractItemModel *shown = model();
    const int columns = shown ? shown->columnCount() : 0;
    frozen_->setVisible(columns_ > 0 && columns > columns_);
    if (!frozen_->isVisible())
        return;
    // The overlay looks like the table it lies on.
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    frozen_->setEditTriggers(editTriggers());
    frozen_->setAlternatingRowColors(alternatingRowColors());
    frozen_->setWordWrap(wordWrap());
    frozen_->setSortingEnabled(false);
    frozen_->horizontalHeader()->setSortIndicatorShown(isSortingEnabled());
    frozen_->horizontalHeader()->setSectionsClickable(isSortingEnabled());
    frozen_->horizontalHeader()->setHighlightSections(horizontalHeader()->highlightSections());
    frozen_->horizontalHeader()->setSortIndicator(horizontalHeader()->sortIndicatorSection(),
                                                  horizontalHeader()->sortIndicatorOrder());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < columns; ++column) {
        frozen_->setColumnHidden(column, column >= columns_);
        if (column < columns_)
            frozen_->setColumnWidth(column, columnWidth(column));
    }
    place_frozen();
}

int FrozenTableView::frozen_width() const
{
    int width = 0;
    for (int column = 0; column < columns_; ++column)
        width += columnWidth(column);
    return width;
}

void FrozenTableView::place_frozen()
{
    if (!frozen_->isVisible())
        return;
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozen_width(),
                         viewport()->height() + horizontalHeader()->height());
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void FrozenTableView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    place_frozen();
}

void FrozenTableView::updateGeometries()
{
    QTableView::updateGeometries();
    place_frozen();
}

QModelIndex FrozenTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Moving left onto a column under the overlay scrolls it out from
    // under the overlay.
    if (frozen_->isVisible() && action == MoveLeft && current.column() >= columns_
        && visualRect(current).topLeft().x() < frozen_width()) {
        const int by = visualRect(current).topLeft().x() - frozen_width();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + by);
    }
    return current;
}

void FrozenTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // A frozen column is always in view: only scroll up and down for it.
    if (index.column() >= columns_ || !frozen_->isVisible())
        QTableView::scrollTo(index, hint);
}

} // namespace kvizard
