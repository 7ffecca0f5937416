#include "ui/results/distribution_tab.h"

#include "core/export/class_report.h"
#include "core/review/results_query.h"
#include "core/tables/figures_table.h"
#include "core/tables/view_tables.h"
#include "ui/results/column_model.h"
#include "ui/results/controls.h"
#include "ui/results_charts.h"

#include <QChart>
#include <QChartView>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace kvizard {

DistributionTab::DistributionTab(QWidget *parent) : QWidget(parent)
{
    figures_model_ = new ColumnModel(this);
    figures_view_ = new_table(QStringLiteral("figures"), figures_model_, false);
    figures_view_->setSelectionMode(QAbstractItemView::NoSelection);
    figures_view_->horizontalHeader()->setStretchLastSection(true);
    selections_model_ = new ColumnModel(this);
    selections_view_ = new_table(QStringLiteral("selections"), selections_model_, false);
    selections_view_->setSelectionMode(QAbstractItemView::NoSelection);
    selections_view_->horizontalHeader()->setStretchLastSection(true);
    selections_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    classes_model_ = new ColumnModel(this);
    classes_view_ = new_table(QStringLiteral("classes"), classes_model_, false);
    classes_view_->setSelectionMode(QAbstractItemView::NoSelection);
    classes_view_->hide();
    ratings_view_ = new_chart_view(QStringLiteral("ratings_chart"));
    grades_view_ = new_chart_view(QStringLiteral("grades_chart"));
    statistics_note_ = wrapped_label(QStringLiteral("statistics_note"));
    school_figures_ = wrapped_label(QStringLiteral("school_figures"));
    figures_view_->setAccessibleName(QStringLiteral("Показатели теста"));
    selections_view_->setAccessibleName(QStringLiteral("Показатели по выбору попыток"));
    classes_view_->setAccessibleName(QStringLiteral("Классы рядом"));
    classes_view_->setAccessibleDescription(
        QStringLiteral("Каждый класс: попытки, ученики, средний рейтинг, медиана, успеваемость, качество знаний, СОУ"));
    ratings_view_->setAccessibleName(QStringLiteral("График рейтингов"));
    grades_view_->setAccessibleName(QStringLiteral("График оценок"));
    statistics_note_->setAccessibleName(QStringLiteral("Какие попытки взяты"));
    school_figures_->setAccessibleName(QStringLiteral("Показатели для школы"));

    figures_view_->setWordWrap(true);
    figures_view_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *charts = new QSplitter(Qt::Vertical);
    charts->setChildrenCollapsible(false);
    charts->addWidget(ratings_view_);
    charts->addWidget(grades_view_);
    auto *figures = new QWidget;
    auto *figures_layout = new QVBoxLayout(figures);
    figures_layout->setContentsMargins(0, 0, 0, 0);
    figures_layout->addWidget(statistics_note_);
    figures_layout->addWidget(school_figures_);
    figures_layout->addWidget(figures_view_, 1);
    figures_layout->addWidget(selections_view_);
    figures_layout->addWidget(classes_view_);
    auto *split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(charts);
    split->addWidget(figures);
    // The figures' meanings read to their end in a window of 1280 pixels;
    // the charts take the rest.
    split->setSizes({560, 620});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
}

void DistributionTab::show_view(const ResultsView &view)
{
    const TestStatistics &test = view.figures.test;
    figures_model_->set_table(view_table(view, ViewTable::figures));
    // What each figure means reads to its end, however narrow the pane.
    fit_last_column(figures_view_);
    selections_model_->set_table(selections_table(view.figures.selections));
    selections_view_->resizeColumnsToContents();
    keep_columns_in_view(selections_view_);
    // Its four rows whole, and no more room than they take.
    selections_view_->setFixedHeight(selections_view_->horizontalHeader()->sizeHint().height()
                                     + selections_model_->rowCount()
                                         * selections_view_->verticalHeader()->defaultSectionSize()
                                     + 2 * selections_view_->frameWidth());
    classes_view_->setVisible(!view.classes.classes.empty());
    if (!view.classes.classes.empty()) {
        classes_model_->set_table(view_table(view, ViewTable::classes));
        classes_view_->resizeColumnsToContents();
    }
    replace_chart(ratings_view_, ratings_chart(test));
    replace_chart(grades_view_, grades_chart(test));

    QStringList note;
    note << QStringLiteral("В статистике %1 из %2 показанных попыток: %3.")
                .arg(qint64(view.set.attempts.size()))
                .arg(qint64(view.shown.size()))
                .arg(selection_text(view.query.selection));
    if (view.set.left_without_record > 0)
        note << QStringLiteral("Попытки без записи ответов (%1) не учтены.").arg(view.set.left_without_record);
    if (view.set.log_only)
        note << QStringLiteral("Записей ответов нет: распределение взято из рейтингов журнала, оценок и вопросов "
                               "в нём нет.");
    if (!view.query.filter.bank && view.data->banks.size() > 1)
        note << QStringLiteral("Попытки разных банков смешаны: выберите банк, чтобы увидеть один тест.");
    if (!view.changed_questions().empty()) {
        QStringList questions;
        for (const QuestionChange &change : view.changed_questions())
            questions << QStringLiteral("%1 (строка %2)").arg(change.number).arg(change.line);
        if (view.regrade_on)
            note << QStringLiteral("Баллы пересчитаны по текущему банку. В нём другие баллы ответов в вопросах: %1; "
                                   "попыток с другими баллами: %2. В журнале пересчёт стоит рядом с баллами при "
                                   "сохранении.")
                        .arg(questions.join(QStringLiteral(", ")))
                        .arg(view.regraded->changed_attempts);
        else
            note << QStringLiteral("В банке теперь другие баллы ответов в вопросах: %1. Отметьте «Пересчитать по "
                                   "текущему банку», чтобы увидеть попытки с этими баллами.")
                        .arg(questions.join(QStringLiteral(", ")));
    } else if (view.regrade_on) {
        note << QStringLiteral("Баллы ответов в банке те же, что в попытках: пересчёт ничего не меняет.");
    }
    statistics_note_->setText(note.join(u' '));
    school_figures_->setText(school_lines(view).join(u'\n'));
}

const QAbstractItemModel *DistributionTab::table() const
{
    return figures_model_;
}

} // namespace kvizard
