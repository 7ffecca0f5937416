#pragma once

// The Журнал tab: the attempts that the filters let through, in the log's
// order; below them the attempts of the chosen attempt's student with his
// ratings over time, and the lines that could not be read.

#include "core/review/journal.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractItemModel;
class QChartView;
class QGroupBox;
class QLabel;
class QTableView;

namespace kvizard {

class ColumnModel;
class Exclusions;
class JournalProxy;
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
    void set_filter(const JournalFilter &filter);
    // Makes the first row shown the current one, as the table would make it
    // when it takes the focus.
    void choose_first_row();
    // The attempts of the journal row's student (of the journal as read)
    // and his ratings; what to choose, for -1.
    void show_student(int journal_row);

    // The journal as it is shown, sorted and filtered; its rows, as
    // indices into the journal as read, in the order shown.
    const QAbstractItemModel *table() const;
    std::vector<size_t> row_order() const;
    // The rows selected, as indices into the journal as read, in the
    // order shown.
    std::vector<size_t> chosen_rows() const;

    QTableView *view() const { return journal_view_; }
    QTableView *student_view() const { return student_view_; }
    QLabel *student_heading() const { return student_heading_; }
    QChartView *history_view() const { return history_view_; }
    QTableView *unreadable_view() const { return unreadable_view_; }

Q_SIGNALS:
    // An attempt chosen in the journal or among the student's attempts,
    // as its row of the journal as read; -1 when none is.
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
};

} // namespace kvizard
