#include "ui/results/answers_tab.h"

#include "core/review/results_query.h"
#include "core/tables/matrix_table.h"
#include "core/tables/view_tables.h"
#include "ui/results/column_model.h"
#include "ui/results/controls.h"
#include "ui/results/sort_proxy.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace kvizard {

namespace {

// The matrix's columns sized from its column list: the leading ones to their
// contents, each question's to its heading or to a cell of points with two
// answers chosen, whichever is wider. Measuring the cells of 400 columns
// held the window for the better part of a second.
void size_matrix_columns(QTableView *view)
{
    const QAbstractItemModel *model = view->model();
    const int columns = model->columnCount();
    const int lead = std::min<int>(columns, int(matrix_column::lead_count));
    for (int c = 0; c < lead; ++c)
        fit_column(view, c);
    const QHeaderView *header = view->horizontalHeader();
    const QStyle *style = view->style();
    const int cell_margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
    const int cell = view->fontMetrics().horizontalAdvance(QStringLiteral("10 (1, 2)")) + cell_margin;
    const int header_margin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header)
        + style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 4;
    const QFontMetrics header_font(header->font());
    for (int c = lead; c < columns; ++c) {
        const QString heading = model->headerData(c, Qt::Horizontal).toString();
        view->setColumnWidth(c, std::max(cell, header_font.horizontalAdvance(heading) + header_margin));
    }
}

} // namespace

AnswersTab::AnswersTab(QWidget *parent) : QWidget(parent)
{
    matrix_model_ = new ColumnModel(this);
    matrix_proxy_ = new SortProxy(this);
    matrix_proxy_->setSourceModel(matrix_model_);
    matrix_view_ = new_table(QStringLiteral("matrix"), matrix_proxy_, true);
    matrix_view_->setAccessibleName(QStringLiteral("Баллы попыток по вопросам"));
    matrix_view_->setAccessibleDescription(
        QStringLiteral("Строка — попытка, столбец — вопрос; Enter открывает попытку"));
    auto *legend = wrapped_label(QStringLiteral("matrix_legend"));
    legend->setAccessibleName(QStringLiteral("Пояснение к таблице"));
    legend->setText(QStringLiteral("В клетке — баллы попытки за вопрос; пустая клетка — вопрос в попытку не попал. "
                                   "«✓» на зелёном: верно (лучшие баллы вопроса), «✗» на красном: неверно, "
                                   "серая без знака: без ответа. "
                                   "Двойной щелчок по строке открывает попытку."));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(legend);
    layout->addWidget(matrix_view_, 1);
    QObject::connect(matrix_view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this] { choose_row(current_source_row(matrix_view_, matrix_proxy_)); });
    on_row_opened(matrix_view_, [this] { Q_EMIT attempt_opened(); });
}

void AnswersTab::show_view(std::shared_ptr<const ResultsView> view)
{
    view_ = std::move(view);
    matrix_model_->set_table(view_table(view_, ViewTable::matrix));
    size_matrix_columns(matrix_view_);
}

void AnswersTab::drop_view()
{
    view_.reset();
}

const QAbstractItemModel *AnswersTab::table() const
{
    return matrix_proxy_;
}

std::vector<size_t> AnswersTab::row_order() const
{
    return matrix_proxy_->source_rows();
}

bool AnswersTab::sorting() const
{
    return matrix_proxy_->sorting();
}

void AnswersTab::choose_row(int matrix_row)
{
    if (!view_ || matrix_row < 0 || size_t(matrix_row) >= view_->figures.matrix.rows.size())
        return;
    Q_EMIT attempt_chosen(view_->figures.matrix.rows[size_t(matrix_row)].attempt);
}

} // namespace kvizard
