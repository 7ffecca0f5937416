#include "ui/results/controls.h"

#include "core/review/results_query.h"
#include "ui/results/chart_data.h"
#include "ui/results/marks.h"
#include "ui/results_charts.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QScrollBar>
#include <QTableView>
#include <QValueAxis>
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
    // Its heading and three rows, whatever the font: a smaller pane
    // scrolls its page instead.
    view->setMinimumHeight(4 * (view->fontMetrics().height() + 8) + view->horizontalScrollBar()->sizeHint().height()
                           + 2 * view->frameWidth() + 4);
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
    // Whole texts at any font: the tab scrolls where the window is smaller.
    view->setMinimumSize(chart_room(chart).expandedTo(QSize(260, 200)));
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

// The texts of an axis's labels, or as many as wide: each category, or
// the ends of a range; and how many labels it draws.
std::pair<QStringList, int> axis_labels(const QAbstractAxis *axis)
{
    // QBarCategoryAxis reads its categories through getters that are not
    // const.
    if (auto *categories = qobject_cast<QBarCategoryAxis *>(const_cast<QAbstractAxis *>(axis)))
        return {categories->categories(), int(categories->count())};
    if (const auto *values = qobject_cast<const QValueAxis *>(axis)) {
        const QString format = values->labelFormat().isEmpty() ? QStringLiteral("%.1f") : values->labelFormat();
        const QByteArray c_format = format.toLatin1();
        return {{QString::asprintf(c_format.constData(), values->min()),
                 QString::asprintf(c_format.constData(), values->max())},
                values->tickCount()};
    }
    if (const auto *dates = qobject_cast<const QDateTimeAxis *>(axis))
        return {{dates->min().toString(dates->format()), dates->max().toString(dates->format())}, dates->tickCount()};
    return {{}, 0};
}

} // namespace

QSize chart_room(const QChart *chart)
{
    if (!chart)
        return {};
    constexpr int margin = 16;
    constexpr int gap = 10;
    const QFontMetrics title(chart->titleFont());
    int top = margin + (chart->title().isEmpty() ? 0 : title.height() + gap);
    int bottom = margin;
    int left = margin;
    int across = 0;
    int down = 0;
    for (const QAbstractAxis *axis : chart->axes()) {
        const QFontMetrics labels(axis->labelsFont());
        const QFontMetrics titles(axis->titleFont());
        const auto [texts, count] = axis_labels(axis);
        int widest = 0;
        for (const QString &text : texts)
            widest = std::max(widest, labels.horizontalAdvance(text));
        const bool titled = axis->isTitleVisible() && !axis->titleText().isEmpty();
        const int title_length = titled ? titles.horizontalAdvance(axis->titleText()) : 0;
        const int title_line = titled ? titles.height() + gap : 0;
        if (axis->orientation() == Qt::Horizontal) {
            across = std::max({across, count * (widest + gap / 2), title_length});
            bottom += labels.height() + gap + title_line;
        } else {
            down = std::max({down, count * (labels.height() + gap / 2), title_length});
            left += widest + gap + title_line;
        }
    }
    int legend_width = 0;
    if (const QLegend *legend = chart->legend(); legend->isVisible()) {
        const QFontMetrics labels(legend->font());
        for (const QLegendMarker *marker : legend->markers())
            if (marker->isVisible())
                legend_width += labels.horizontalAdvance(marker->label()) + labels.height() + 2 * gap;
        (legend->alignment() & Qt::AlignTop ? top : bottom) += labels.height() + 2 * gap;
    }
    const int width = std::max({title.horizontalAdvance(chart->title()), legend_width, left + across}) + 2 * margin;
    return {width, top + down + bottom};
}

void keep_columns_in_view(QTableView *view, int wide_texts)
{
    const QHeaderView *header = view->horizontalHeader();
    int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width() + 2;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        // A stretched column's size is the pane's, not what it needs.
        if (header->sectionResizeMode(c) == QHeaderView::Stretch)
            width += std::max(header->sectionSizeHint(c), wide_texts * view->fontMetrics().averageCharWidth());
        else if (header->stretchLastSection() && c == header->count() - 1)
            width += header->sectionSizeHint(c);
        else
            width += std::max(header->sectionSize(c), header->sectionSizeHint(c));
    }
    view->setMinimumWidth(width);
}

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
