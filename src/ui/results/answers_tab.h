#pragma once

// The Ответы tab: the matrix of the attempts that the statistics take
// against the questions, each cell the points of one answer.

#include "core/records/attempt.h"

#include <QWidget>

#include <memory>
#include <vector>

class QAbstractItemModel;
class QTableView;

namespace kvizard {

class ColumnModel;
class SortProxy;
struct ResultsView;

class AnswersTab final : public QWidget {
    Q_OBJECT
public:
    explicit AnswersTab(QWidget *parent = nullptr);

    // The view's matrix; the tab keeps the view for the attempt of a row
    // chosen later.
    void show_view(std::shared_ptr<const ResultsView> view);
    // Forgets the view shown, whose data is no longer the window's: a row
    // chosen opens nothing until show_view() gives the next.
    void drop_view();

    // The matrix as it is shown, sorted; its rows, as indices into the
    // view's matrix, in the order shown.
    const QAbstractItemModel *table() const;
    std::vector<size_t> row_order() const;
    // Whether the table's order is still being computed.
    bool sorting() const;

    QTableView *view() const { return matrix_view_; }

Q_SIGNALS:
    // The attempt of the row chosen, as the figures take it (rescored
    // where they take the regrade); it stays valid while the view shown
    // does.
    void attempt_chosen(const Attempt *attempt);
    // A row double-clicked, to open its attempt.
    void attempt_opened();

private:
    void choose_row(int matrix_row);

    std::shared_ptr<const ResultsView> view_;
    ColumnModel *matrix_model_ = nullptr;
    SortProxy *matrix_proxy_ = nullptr;
    QTableView *matrix_view_ = nullptr;
};

} // namespace kvizard
