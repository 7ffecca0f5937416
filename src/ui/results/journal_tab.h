#pragma once

// The Журнал tab: the attempts that the filters let through, in the log's
// order; below them the attempts of the chosen attempt's student with his
// ratings over time, and the lines that could not be read. Its other view
// is the class: a row per student of the class list with the attempt the
// figures take (the «Сводка»).

#include "core/review/journal.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractItemModel;
class QChartView;
class QComboBox;
class QGroupBox;
class QStackedWidget;
class QLabel;
class QTableView;

namespace kvizard {

class ColumnModel;
class Exclusions;
class JournalProxy;
class SortProxy;
struct RegradedJournal;
struct ResultsData;
struct ResultsView;

class JournalTab final : public QWidget {
    Q_OBJECT
public:
    // default_name is the settings' name shown by default, which belongs
    // to no student.
    explicit JournalTab(QString default_name, QWidget *parent = nullptr);

    // The journal of data with its scores as saved, and no student shown.
    void show_data(std::shared_ptr<const ResultsData> data);
    // The rescored columns beside the saved ones where the view's figures
    // take its regrade; the saved ones alone otherwise. The attempts its
    // exclusions leave out struck through.
    void show_view(const ResultsView &view);
    // The rows a filter lets through (rows_passing()), in one reset of
    // the table; the attempt chosen stays chosen where it is among them.
    void show_rows(const JournalFilter &filter, std::vector<size_t> rows);
    // Whether a table's order is still being computed.
    bool sorting() const;
    // Makes the first row shown the current one, as the table would make it
    // when it takes the focus.
    void choose_first_row();
    // The attempts of the journal row's student (of the journal as read)
    // and his ratings; what to choose, for -1.
    void show_student(int journal_row);

    // Whether the class view is shown instead of the attempts.
    bool class_shown() const;
    void show_class(bool shown);

    // The journal as it is shown, sorted and filtered; its rows, as
    // indices into the journal as read, in the order shown.
    const QAbstractItemModel *table() const;
    std::vector<size_t> row_order() const;
    // The rows selected, as indices into the journal as read, in the
    // order shown.
    std::vector<size_t> chosen_rows() const;

    QTableView *view() const { return journal_view_; }
    QComboBox *view_choice() const { return view_choice_; }
    QTableView *class_view() const { return class_view_; }
    QLabel *class_note() const { return class_note_; }
    QTableView *student_view() const { return student_view_; }
    QLabel *student_heading() const { return student_heading_; }
    QChartView *history_view() const { return history_view_; }
    QTableView *unreadable_view() const { return unreadable_view_; }

Q_SIGNALS:
    // An attempt chosen in the journal, among the student's attempts or
    // in the class by its list, as its row of the journal as read; -1 when
    // none is.
    void attempt_chosen(int journal_row);
    // An attempt double-clicked, to be opened.
    void attempt_opened();

private:
    QString default_name_;
    std::shared_ptr<const ResultsData> data_;
    // The regrade shown beside the scores as saved, or none.
    std::shared_ptr<const RegradedJournal> regrade_;
    // The attempts left out, as the journal shows them.
    std::shared_ptr<const Exclusions> exclusions_;
    // The journal's row whose student is shown (show_student()), and
    // whether the row is being chosen again in a table made again.
    int student_row_ = -1;
    bool reselecting_ = false;
    // The data shown, counted, so that a fitting of the columns asked for
    // one is not done for the next; and whether its columns are still to
    // be fitted.
    quint64 data_shown_ = 0;
    bool fit_pending_ = false;

    ColumnModel *journal_model_ = nullptr;
    JournalProxy *journal_proxy_ = nullptr;
    JournalProxy *student_proxy_ = nullptr;
    ColumnModel *unreadable_model_ = nullptr;
    QTableView *journal_view_ = nullptr;
    QTableView *student_view_ = nullptr;
    QLabel *student_heading_ = nullptr;
    QChartView *history_view_ = nullptr;
    QGroupBox *unreadable_box_ = nullptr;
    QTableView *unreadable_view_ = nullptr;
    QComboBox *view_choice_ = nullptr;
    QStackedWidget *views_ = nullptr;
    ColumnModel *class_model_ = nullptr;
    SortProxy *class_proxy_ = nullptr;
    QTableView *class_view_ = nullptr;
    QLabel *class_note_ = nullptr;
};

} // namespace kvizard
