/*
 * Lays out the ratings by topic: a note on top, the sortable table of students under it, and below
 * that the summary table beside the bar chart. show_view() takes the topic results out of the view
 * and fills both models, the chart and the note from them, so the four parts agree. The students'
 * table goes through a proxy that sorts and shades it, while the summary shows its model directly.
 */
#include "ui/results/topics_tab.h"

#include "core/review/results_query.h"
#include "core/review/topic_results.h"
#include "core/tables/topic_table.h"
#include "ui/results/column_model.h"
#include "ui/results/controls.h"
#include "ui/results/marks.h"
#include "ui/results/sort_proxy.h"
#include "ui/results_charts.h"

#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QLabel>
#include <QSplitter>
#include <QStringList>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace kvizard {

// Sorts as the other tables do, and shades each topic's cell by its
// rating: red at 0 %, yellow at 50 %, green at 100 %, light enough to read.
class RatingShade final : public SortProxy {
public:
    using SortProxy::SortProxy;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::BackgroundRole || index.column() < int(topic_column::lead_count))
            return SortProxy::data(index, role);
        // The value to sort by is the bare rating, where the cell's text also carries a count in
        // brackets.
        const QVariant rating = SortProxy::data(index, sort_role);
        // A cell without a rating keeps the usual background, so that a topic the student never
        // met does not look like a red 0 %.
        if (rating.typeId() != QMetaType::Double)
            return SortProxy::data(index, role);
        return QBrush(rating_shade(rating.toDouble()));
    }
};

TopicsTab::TopicsTab(QWidget *parent) : QWidget(parent)
{
    students_model_ = new ColumnModel(this);
    students_proxy_ = new RatingShade(this);
    students_proxy_->setSourceModel(students_model_);
    students_view_ = new_table(QStringLiteral("topics"), students_proxy_, true);
    summary_model_ = new ColumnModel(this);
    summary_view_ = new_table(QStringLiteral("topic_summary"), summary_model_, false);
    summary_view_->setSelectionMode(QAbstractItemView::NoSelection);
    chart_view_ = new_chart_view(QStringLiteral("topics_chart"));
    note_ = wrapped_label(QStringLiteral("topics_note"));
    students_view_->setAccessibleName(QStringLiteral("Рейтинги учеников по темам"));
    summary_view_->setAccessibleName(QStringLiteral("Темы класса"));
    chart_view_->setAccessibleName(QStringLiteral("График тем"));
    note_->setAccessibleName(QStringLiteral("О темах"));

    auto *lower = new QSplitter(Qt::Horizontal);
    lower->setChildrenCollapsible(false);
    lower->addWidget(summary_view_);
    lower->addWidget(chart_view_);
    // The splitter treats these as proportions once it has its real width, so the chart gets a
    // little more room than the table.
    lower->setSizes({520, 640});
    auto *split = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    split->addWidget(students_view_);
    split->addWidget(lower);
    split->setSizes({380, 360});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(split, 1);
}

TopicsTab::~TopicsTab() = default;

// The view must not be null: it is read before it is stored.
void TopicsTab::show_view(std::shared_ptr<const ResultsView> view)
{
    // The new table first: the old one names the old view's attempts.
    // Computed with the figures, off the window's thread.
    results_ = topics_of(*view);
    students_model_->set_table(topic_table(results_));
    summary_model_->set_table(topic_summary_table(results_));
    fit_columns(students_view_);
    fit_columns(summary_view_);
    keep_columns_in_view(summary_view_);
    replace_chart(chart_view_, topics_chart(results_->topics));
    QStringList note;
    for (const QString &line : topic_notes(*results_))
        note << line;
    // The key to cells and colours is added when results_ reports nothing missing; otherwise the
    // note holds just the lines of topic_notes().
    if (results_->missing.isEmpty())
        note << QStringLiteral("В клетке — рейтинг по теме, в скобках — сколько её вопросов выпало; пустая клетка — "
                               "ни одного. Цвет: от красного (0 %) до зелёного (100 %).");
    note_->setText(note.join(u' '));
    // Stored last, so that the old view outlives the filling of the models above.
    view_ = std::move(view);
}

bool TopicsTab::sorting() const
{
    // The summary table has no proxy, so the students' table is the one that can be waiting for an
    // order.
    return students_proxy_->sorting();
}

const QAbstractItemModel *TopicsTab::table() const
{
    return students_proxy_;
}

std::vector<size_t> TopicsTab::row_order() const
{
    return students_proxy_->source_rows();
}

} // namespace kvizard
