#include "ui/results/answers_tab.h"

#include "core/review/results_query.h"
#include "core/tables/view_tables.h"
#include "ui/results/column_model.h"
#include "ui/results/controls.h"
#include "ui/results/sort_proxy.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace kvizard {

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
    matrix_model_->set_table(view_table(*view_, ViewTable::matrix));
    fit_columns(matrix_view_);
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

void AnswersTab::choose_row(int matrix_row)
{
    if (!view_ || matrix_row < 0 || size_t(matrix_row) >= view_->figures.matrix.rows.size())
        return;
    Q_EMIT attempt_chosen(view_->figures.matrix.rows[size_t(matrix_row)].attempt);
}

} // namespace kvizard
