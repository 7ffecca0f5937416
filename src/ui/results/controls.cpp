#include "ui/results/controls.h"

#include "core/review/results_query.h"
#include "ui/results/chart_data.h"
#include "ui/results/marks.h"
#include "ui/results_charts.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QtConcurrent/QtConcurrentRun>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kvizard {

QTableView *new_table(const QString &name, QAbstractItemModel *model, bool sortable)
{
    auto *view = new QTableView;
    set_up_table(view, name, model, sortable);
    return view;
}

void set_up_table(QTableView *view, const QString &name, QAbstractItemModel *model, bool sortable)
{
    view->setObjectName(name);
    view->setModel(model);
    view->setItemDelegate(new MarkDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->setWordWrap(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->horizontalHeader()->setHighlightSections(false);
    if (sortable) {
        // The rows' own order (the log's, or worst question first) until a
        // heading is clicked; a third click brings it back.
        view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        view->horizontalHeader()->setSortIndicatorClearable(true);
        view->setSortingEnabled(true);
    }
}

QChartView *new_chart_view(const QString &name)
{
    auto *view = new QChartView;
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(260, 200);
    view->setAccessibleDescription(QStringLiteral("График пуст: для него нет попыток"));
    // Its figures are a key away for whoever reaches it by Tab.
    view->setFocusPolicy(Qt::StrongFocus);
    auto *data = new QAction(QStringLiteral("Данные графика…"), view);
    data->setObjectName(QStringLiteral("chart_data_action"));
    data->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Space)});
    data->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(data, &QAction::triggered, view, [view] { show_chart_data(view); });
    view->addAction(data);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    return view;
}

void replace_chart(QChartView *view, QChart *chart)
{
    QChart *old = view->chart();
    style_chart(chart, view->palette());
    view->setChart(chart);
    delete old;
    const QString sentence = chart_description(chart);
    view->setAccessibleDescription(sentence.isEmpty() ? chart->title() : sentence);
}

QLabel *wrapped_label(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

int current_source_row(const QTableView *view, const QAbstractProxyModel *proxy)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return -1;
    return proxy ? proxy->mapToSource(current).row() : current.row();
}

void release_elsewhere(std::shared_ptr<const void> held)
{
    if (held)
        (void)QtConcurrent::run([held = std::move(held)]() mutable { held.reset(); });
}

void give_back_memory()
{
    (void)QtConcurrent::run([] { give_back_memory_now(); });
}

void give_back_memory_now()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::shared_ptr<const RegradedJournal> shown_regrade(const ResultsView &view)
{
    return view.regrade_on ? view.regraded : nullptr;
}

namespace {

constexpr int widest_column = 380;

} // namespace

void fit_columns(QTableView *view)
{
    view->resizeColumnsToContents();
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->columnWidth(c) > widest_column)
            view->setColumnWidth(c, widest_column);
}

void fit_column(QTableView *view, int column)
{
    view->resizeColumnToContents(column);
    if (view->columnWidth(column) > widest_column)
        view->setColumnWidth(column, widest_column);
}

namespace {

// Enter on a table: the view itself would only move on.
class EnterFilter final : public QObject {
public:
    EnterFilter(QObject *parent, std::function<void()> opened) : QObject(parent), opened_(std::move(opened)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            auto *view = static_cast<QTableView *>(watched);
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && view->currentIndex().isValid()) {
                opened_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> opened_;
};

} // namespace

void on_row_opened(QTableView *view, std::function<void()> opened)
{
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, [opened] { opened(); });
    view->installEventFilter(new EnterFilter(view, std::move(opened)));
}

namespace {

// Gives the last column what is left of the view's width.
void fill_last_column(QTableView *view)
{
    const int columns = view->model()->columnCount();
    if (columns == 0)
        return;
    constexpr int narrowest = 160;
    int taken = 0;
    for (int c = 0; c + 1 < columns; ++c)
        taken += view->columnWidth(c);
    view->setColumnWidth(columns - 1, std::max(narrowest, view->viewport()->width() - taken));
}

// Fills the last column again when the view is resized.
class ResizeFilter final : public QObject {
public:
    explicit ResizeFilter(QTableView *view) : QObject(view), view_(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            fill_last_column(view_);
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView *view_;
};

} // namespace

void fit_last_column(QTableView *view)
{
    fit_columns(view);
    if (!view->property("fills_last_column").toBool()) {
        view->setProperty("fills_last_column", true);
        view->horizontalHeader()->setStretchLastSection(false);
        view->viewport()->installEventFilter(new ResizeFilter(view));
    }
    fill_last_column(view);
}

} // namespace kvizard
