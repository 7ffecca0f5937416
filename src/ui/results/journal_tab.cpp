#include "ui/results/journal_tab.h"

#include "core/export/class_report.h"
#include "core/review/results_query.h"
#include "core/tables/attempt_table.h"
#include "core/tables/journal_table.h"
#include "core/tables/summary_table.h"
#include "core/tables/view_tables.h"
#include "ui/results/column_model.h"
#include "ui/results/controls.h"
#include "ui/results/frozen_table_view.h"
#include "ui/results/journal_proxy.h"
#include "ui/results/sort_proxy.h"
#include "ui/results_charts.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kvizard {

namespace {

// «Фёдоров Илья» (2), «Федоров Илья» (1; латинские буквы «o»): each with
// its attempts, and what tells apart those that look alike.
QString spellings_text(const std::vector<Spelling> &spellings)
{
    QStringList items;
    for (const Spelling &spelling : spellings) {
        QStringList notes{QString::number(spelling.attempts)};
        if (!spelling.latin.isEmpty()) {
            QStringList letters;
            for (const QChar letter : spelling.latin)
                letters << QStringLiteral("«%1»").arg(letter);
            notes << QStringLiteral("латинские буквы %1").arg(letters.join(u", "));
        }
        if (spelling.invisible)
            notes << QStringLiteral("невидимые знаки");
        items << QStringLiteral("«%1» (%2)").arg(spelling.name, notes.join(u"; "));
    }
    return items.join(u", ");
}

} // namespace

JournalTab::JournalTab(QString default_name, QWidget *parent) : QWidget(parent), default_name_(std::move(default_name))
{
    journal_model_ = new ColumnModel(this);
    journal_proxy_ = new JournalProxy(this);
    journal_proxy_->setSourceModel(journal_model_);
    student_proxy_ = new JournalProxy(this);
    student_proxy_->setSourceModel(journal_model_);
    unreadable_model_ = new ColumnModel(this);
    // Empty tables until there is something to show, so that the views
    // have their columns.
    unreadable_model_->set_table(unreadable_table(ResultsData()));

    // The date, the time and the name stay in view when the rescored
    // columns come in at the right.
    auto *journal = new FrozenTableView;
    set_up_table(journal, QStringLiteral("journal"), journal_proxy_, true);
    // Several rows at once, for the students a sheet is printed for.
    journal->setSelectionMode(QAbstractItemView::ExtendedSelection);
    journal->set_frozen_columns(int(journal_column::name) + 1);
    journal_view_ = journal;
    journal_view_->setToolTip({});
    journal_view_->setAccessibleName(QStringLiteral("Журнал попыток"));
    journal_view_->setAccessibleDescription(
        QStringLiteral("Попытки, которые пропускает отбор; Enter открывает попытку"));
    student_view_ = new_table(QStringLiteral("student_attempts"), student_proxy_, true);
    unreadable_view_ = new_table(QStringLiteral("unreadable"), unreadable_model_, false);
    student_view_->setAccessibleName(QStringLiteral("Попытки ученика"));
    student_view_->setAccessibleDescription(QStringLiteral("Все попытки ученика выбранной попытки"));
    unreadable_view_->setAccessibleName(QStringLiteral("Строки, которые не удалось прочитать"));
    unreadable_view_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    history_view_ = new_chart_view(QStringLiteral("history"));
    history_view_->setAccessibleName(QStringLiteral("График рейтинга ученика"));

    student_heading_ = wrapped_label(QStringLiteral("student_heading"));
    student_heading_->setAccessibleName(QStringLiteral("Ученик"));
    student_heading_->setText(QStringLiteral("Выберите попытку в таблице: здесь появятся все попытки этого ученика "
                                             "и его рейтинг по датам. Двойной щелчок открывает попытку."));
    auto *student = new QWidget;
    auto *student_layout = new QVBoxLayout(student);
    student_layout->setContentsMargins(0, 0, 0, 0);
    student_layout->addWidget(student_heading_);
    student_layout->addWidget(student_view_, 1);
    student_view_->hide();

    auto *lower = new QSplitter(Qt::Horizontal);
    lower->setChildrenCollapsible(false);
    lower->addWidget(student);
    lower->addWidget(history_view_);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 2);
    history_view_->hide();

    unreadable_box_ = new QGroupBox;
    unreadable_box_->setObjectName(QStringLiteral("unreadable_box"));
    unreadable_box_->setAccessibleName(QStringLiteral("Строки, которые не удалось прочитать"));
    auto *unreadable_layout = new QVBoxLayout(unreadable_box_);
    unreadable_layout->addWidget(unreadable_view_);
    unreadable_box_->hide();

    auto *split = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    split->addWidget(journal_view_);
    split->addWidget(lower);
    split->addWidget(unreadable_box_);
    split->setStretchFactor(0, 5);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 1);
    // The class by its list: the same rows as the «Сводка» exports.
    class_model_ = new ColumnModel(this);
    class_proxy_ = new SortProxy(this);
    class_proxy_->setSourceModel(class_model_);
    class_view_ = new_table(QStringLiteral("class_list"), class_proxy_, true);
    class_view_->setAccessibleName(QStringLiteral("Класс по списку"));
    class_view_->setAccessibleDescription(QStringLiteral("Ученики списка класса с попыткой, которую берёт статистика"));
    class_note_ = wrapped_label(QStringLiteral("class_note"));
    class_note_->setAccessibleName(QStringLiteral("О классе"));
    auto *by_class = new QWidget;
    auto *class_layout = new QVBoxLayout(by_class);
    class_layout->setContentsMargins(0, 0, 0, 0);
    class_layout->addWidget(class_note_);
    class_layout->addWidget(class_view_, 1);

    views_ = new QStackedWidget;
    views_->addWidget(split);
    views_->addWidget(by_class);
    view_choice_ = new QComboBox;
    view_choice_->setObjectName(QStringLiteral("journal_view_choice"));
    view_choice_->setAccessibleName(QStringLiteral("Вид журнала"));
    view_choice_->addItems({QStringLiteral("попытки"), QStringLiteral("класс по списку")});
    view_choice_->setToolTip(QStringLiteral("Попытки — все попытки журнала; класс по списку — ученик в строке в "
                                            "порядке списка класса, с попыткой, которую берёт статистика, и её "
                                            "отметкой, или «не писал»."));
    view_choice_->setAccessibleDescription(view_choice_->toolTip());
    auto *choice = new QHBoxLayout;
    auto *choice_label = new QLabel(QStringLiteral("Вид:"));
    choice_label->setBuddy(view_choice_);
    choice->addWidget(choice_label);
    choice->addWidget(view_choice_);
    choice->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(choice);
    layout->addWidget(views_, 1);
    QObject::connect(view_choice_, &QComboBox::currentIndexChanged, views_, &QStackedWidget::setCurrentIndex);

    QObject::connect(journal_view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = current_source_row(journal_view_, journal_proxy_);
        // The attempt chosen again in a table made again has the student
        // shown already: a pass over a school's journal spared.
        if (!reselecting_ || row != student_row_)
            show_student(row);
        Q_EMIT attempt_chosen(row);
    });
    QObject::connect(student_view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this] { Q_EMIT attempt_chosen(current_source_row(student_view_, student_proxy_)); });
    // A student of the class with an attempt chooses it, as the journal's
    // row of that attempt would.
    QObject::connect(class_view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int shown = current_source_row(class_view_, class_proxy_);
        const auto *rows = dynamic_cast<const ColumnTable<SummaryRow> *>(class_model_->table());
        const SummaryRow *row = shown >= 0 && rows ? &rows->rows().at(class_model_->source_row(shown)) : nullptr;
        Q_EMIT attempt_chosen(row && row->attempt ? int(row->row) : -1);
    });
    for (QTableView *view : {journal_view_, student_view_, class_view_})
        on_row_opened(view, [this] { Q_EMIT attempt_opened(); });
}

void JournalTab::show_data(std::shared_ptr<const ResultsData> data)
{
    data_ = std::move(data);
    regrade_.reset();
    exclusions_ = data_->exclusions;
    const ResultsData &results = *data_;
    journal_proxy_->set_data(data_);
    student_proxy_->set_data(data_);
    journal_model_->set_table(journal_table(data_));
    unreadable_model_->set_table(unreadable_table(results));
    qint64 unreadable = results.log_unreadable.count + results.records_unreadable.count;
    qsizetype listed = qsizetype(results.log_unreadable.listed.size() + results.records_unreadable.listed.size());
    for (size_t k = 1; k < results.parts.size(); ++k) {
        const LogPart &part = results.parts[k];
        unreadable += part.log_unreadable.count + part.records_unreadable.count;
        listed += qsizetype(part.log_unreadable.listed.size() + part.records_unreadable.listed.size());
    }
    for (const ExclusionFile &file : results.exclusion_files) {
        unreadable += file.unreadable.count;
        listed += qsizetype(file.unreadable.listed.size());
    }
    QString title = QStringLiteral("Строки, которые не удалось прочитать: %1").arg(unreadable);
    if (listed < unreadable)
        title += QStringLiteral(" (показаны первые %1)").arg(listed);
    unreadable_box_->setTitle(title);
    unreadable_box_->setVisible(unreadable > 0);
    // The columns are fitted once the rows of the filters come
    // (show_rows()): with the table's reset they held the window's thread
    // too long at a school's size.
    ++data_shown_;
    fit_pending_ = true;
    fit_columns(unreadable_view_);
    show_student(-1);
}

void JournalTab::show_view(const ResultsView &view)
{
    class_model_->set_table(view_table(view, ViewTable::summary));
    fit_columns(class_view_);
    QStringList note;
    if (const std::optional<ClassList> &list = view.data->class_list; list && !list->error.isEmpty())
        note << QStringLiteral("Список класса %1 не прочитан: %2. Показаны ученики, которые писали.")
                    .arg(QDir::toNativeSeparators(list->path), list->error);
    else if (list)
        note << QStringLiteral("Список класса: %1.").arg(QDir::toNativeSeparators(list->path));
    else
        note << QStringLiteral("Списка класса нет: показаны ученики, которые писали. Список кладут рядом с файлом "
                               "учёта под именем %1 (ученик в строке, в порядке журнала).")
                    .arg(QFileInfo(class_list_path(view.data->log_path)).fileName());
    note << QStringLiteral("В строке попытка ученика: %1.").arg(selection_text(view.query.selection));
    for (const QString &line : summary_notes(view.summary))
        note << line + u'.';
    if (view.data->class_list)
        for (const UnreadableLine &line : view.data->class_list->warnings)
            note << QStringLiteral("Строка %1 списка: %2.").arg(line.line).arg(line.reason);
    class_note_->setText(note.join(u' '));
    const std::shared_ptr<const RegradedJournal> was_regraded = regrade_;
    const std::shared_ptr<const Exclusions> was_excluded = exclusions_;
    regrade_ = shown_regrade(view);
    exclusions_ = view.exclusions;
    if (regrade_ == was_regraded && exclusions_ == was_excluded)
        return;
    // The columns of the scores as saved keep their widths; the rescored
    // ones are fitted as they come. The attempt chosen stays chosen when
    // the table is made again.
    const int chosen = current_source_row(journal_view_, journal_proxy_);
    std::vector<int> widths;
    for (int c = 0; c < journal_model_->columnCount(); ++c)
        widths.push_back(journal_view_->columnWidth(c));
    journal_model_->set_table(journal_table(data_, regrade_, exclusions_));
    for (int c = 0; c < journal_model_->columnCount(); ++c) {
        if (size_t(c) < widths.size())
            journal_view_->setColumnWidth(c, widths[size_t(c)]);
        else
            fit_column(journal_view_, c);
    }
    if (chosen >= 0) {
        const QModelIndex again = journal_proxy_->mapFromSource(journal_model_->index(chosen, 0));
        if (again.isValid()) {
            reselecting_ = true;
            journal_view_->setCurrentIndex(again);
            reselecting_ = false;
        }
    }
    // The student's table has the journal's columns: the new ones fitted.
    if (student_view_->isVisibleTo(this))
        for (int c = int(widths.size()); c < journal_model_->columnCount(); ++c)
            fit_column(student_view_, c);
    // The rescored columns come in at the right: brought into view.
    if (regrade_ && !was_regraded)
        journal_view_->horizontalScrollBar()->setValue(journal_view_->horizontalScrollBar()->maximum());
}

bool JournalTab::class_shown() const
{
    return view_choice_->currentIndex() == 1;
}

void JournalTab::show_class(bool shown)
{
    view_choice_->setCurrentIndex(shown ? 1 : 0);
}

void JournalTab::show_rows(const JournalFilter &filter, std::vector<size_t> rows)
{
    // One reset for the rows, then the attempt chosen again where it is
    // still shown.
    const int current = current_source_row(journal_view_, journal_proxy_);
    journal_proxy_->set_filter(filter, std::move(rows));
    // On a timer, which comes after the events already posted, with the
    // window's input between.
    if (fit_pending_) {
        fit_pending_ = false;
        QTimer::singleShot(1, this, [this, shown = data_shown_] {
            if (shown == data_shown_)
                fit_columns(journal_view_);
        });
    }
    if (current >= 0) {
        const QModelIndex again = journal_proxy_->mapFromSource(journal_model_->index(current, 0));
        if (again.isValid())
            journal_view_->setCurrentIndex(again);
    }
}

bool JournalTab::sorting() const
{
    return journal_proxy_->sorting() || student_proxy_->sorting() || class_proxy_->sorting();
}

void JournalTab::choose_first_row()
{
    if (journal_proxy_->rowCount() > 0)
        journal_view_->setCurrentIndex(journal_proxy_->index(0, 0));
}

const QAbstractItemModel *JournalTab::table() const
{
    return journal_proxy_;
}

std::vector<size_t> JournalTab::row_order() const
{
    return journal_proxy_->source_rows();
}

std::vector<size_t> JournalTab::chosen_rows() const
{
    QModelIndexList chosen = journal_view_->selectionModel()->selectedRows();
    std::sort(chosen.begin(), chosen.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    std::vector<size_t> rows;
    rows.reserve(size_t(chosen.size()));
    for (const QModelIndex &index : chosen)
        rows.push_back(size_t(journal_proxy_->mapToSource(index).row()));
    return rows;
}

void JournalTab::show_student(int journal_row)
{
    student_row_ = journal_row;
    const auto hide_student = [this](const QString &heading) {
        student_view_->hide();
        history_view_->hide();
        student_heading_->setText(heading);
    };
    if (journal_row < 0 || !data_) {
        hide_student(QStringLiteral("Выберите попытку в таблице: здесь появятся все попытки этого ученика и его "
                                    "рейтинг по датам. Двойной щелчок открывает попытку."));
        return;
    }
    const Journal &journal = data_->journal;
    const JournalRow *row = &journal.rows[size_t(journal_row)];
    if (row->kind == RowKind::unsaved) {
        hide_student(QStringLiteral("Несохранённая попытка: тест завершён, но результат не сохранён, и имени у "
                                    "попытки нет."));
        return;
    }
    // A repeated save is its attempt, which is the first save's student's.
    QString before;
    if (row->kind == RowKind::repeated_save) {
        const size_t first = journal.saves_of[size_t(row->saves)].front();
        before = QStringLiteral("Повторное сохранение под именем «%1» попытки, сохранённой раньше под именем «%2». ")
                     .arg(journal.attempts[size_t(journal_row)].name, journal.attempts[first].name);
        row = &journal.rows[first];
        journal_row = int(first);
    }
    const QString name = journal.attempts[size_t(journal_row)].name;
    if (of_no_student(journal.attempts[size_t(journal_row)], default_name_)) {
        hide_student(before
                     + QStringLiteral("«%1» — имя по умолчанию из настроек или пустое имя: оно не принадлежит ни "
                                      "одному ученику.")
                           .arg(name));
        return;
    }
    JournalFilter filter;
    filter.student = row->student;
    // The student's rows from the reading's index: a pass over them alone.
    const std::vector<size_t> rows = rows_of_student(journal, data_->students.get(), filter.student);
    student_proxy_->set_filter(filter, rows_passing(journal, filter, rows));
    const std::vector<Spelling> spellings = student_spellings(journal, rows);
    // The student goes by the name of the first attempt.
    const QString shown = spellings.empty() ? name.simplified() : spellings.front().name;
    QString heading =
        before + QStringLiteral("Попытки ученика «%1»: %2.").arg(shown, QString::number(student_proxy_->rowCount()));
    if (spellings.size() > 1)
        heading += QStringLiteral(" Имя записано по-разному: %1.").arg(spellings_text(spellings));
    heading += QStringLiteral(" Имена сравниваются без учёта регистра, лишних пробелов, невидимых знаков и "
                              "ударений; ё считается за е, латинские буквы, похожие на русские, — за русские.");
    student_heading_->setText(heading);
    student_view_->show();
    fit_columns(student_view_);
    replace_chart(history_view_, history_chart(rating_series(journal, rows), shown));
    history_view_->show();
}

} // namespace kvizard
