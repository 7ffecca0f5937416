#pragma once

// The Вопросы tab: the figures of each question, worst first, with the
// chart of their facility and discrimination; below them the question
// chosen as the bank has it now, the shares of its answers and its flags.

#include <QWidget>

#include <memory>
#include <vector>

class QAbstractItemModel;
class QChartView;
class QLabel;
class QListView;
class QPushButton;
class QStringListModel;
class QTableView;

namespace kvizard {

class ColumnModel;
class SortProxy;
struct QuestionScatter;
struct ResultsView;

class QuestionsTab final : public QWidget {
    Q_OBJECT
public:
    explicit QuestionsTab(QWidget *parent = nullptr);
    ~QuestionsTab() override;

    // The view's questions, the worst one chosen; the tab keeps the view
    // for the question chosen later.
    void show_view(std::shared_ptr<const ResultsView> view);
    // Forgets the view shown, whose data is no longer the window's: a
    // question chosen shows what to choose until show_view() gives the
    // next.
    void drop_view();
    // The question of the view's row (of its questions as computed, worst
    // first); what to choose, for -1.
    void show_question(int question_row);
    // Beside the answers, the students who chose the answer of the
    // answers' table row; nothing for -1.
    void show_answer(int answer_row);
    // Puts the students shown on the clipboard, a name a line.
    void copy_students();

    // The questions as they are shown, sorted; their rows, as indices into
    // the view's questions, in the order shown.
    const QAbstractItemModel *table() const;
    std::vector<size_t> row_order() const;
    // Whether the table's order is still being computed.
    bool sorting() const;

    QTableView *view() const { return questions_view_; }
    QChartView *scatter_view() const { return scatter_view_; }
    QTableView *shares_view() const { return shares_view_; }
    QLabel *place() const { return question_place_; }
    QLabel *wording() const { return question_wording_; }
    QLabel *flags() const { return question_flags_; }
    QLabel *students_heading() const { return students_heading_; }
    QListView *students_view() const { return students_view_; }
    QPushButton *copy_button() const { return copy_students_; }

private:
    std::shared_ptr<const ResultsView> view_;

    ColumnModel *questions_model_ = nullptr;
    SortProxy *questions_proxy_ = nullptr;
    QTableView *questions_view_ = nullptr;
    QChartView *scatter_view_ = nullptr;
    std::unique_ptr<QuestionScatter> scatter_;
    QLabel *question_place_ = nullptr;
    QLabel *question_wording_ = nullptr;
    ColumnModel *shares_model_ = nullptr;
    QTableView *shares_view_ = nullptr;
    QLabel *question_flags_ = nullptr;
    // The question shown, as a row of the view's questions; -1 for none.
    int question_row_ = -1;
    QLabel *students_heading_ = nullptr;
    QStringListModel *students_model_ = nullptr;
    QListView *students_view_ = nullptr;
    QPushButton *copy_students_ = nullptr;
};

} // namespace kvizard
