#pragma once

// The Распределение tab: the test's figures over the attempts that the
// statistics take, with the charts of ratings and grades and a note of
// what the figures are of.

#include <QWidget>

class QAbstractItemModel;
class QChartView;
class QLabel;
class QTableView;

namespace kvizard {

class ColumnModel;
struct ResultsView;

class DistributionTab final : public QWidget {
    Q_OBJECT
public:
    explicit DistributionTab(QWidget *parent = nullptr);

    void show_view(const ResultsView &view);

    const QAbstractItemModel *table() const;

    QTableView *view() const { return figures_view_; }
    // The first, the last, the best and all attempts side by side.
    QTableView *selections_view() const { return selections_view_; }
    // The classes side by side, shown where the journal holds several.
    QTableView *classes_view() const { return classes_view_; }
    QChartView *ratings_view() const { return ratings_view_; }
    QChartView *grades_view() const { return grades_view_; }
    QLabel *statistics_note() const { return statistics_note_; }
    // Успеваемость, качество знаний and СОУ, one a line.
    QLabel *school_figures() const { return school_figures_; }

private:
    ColumnModel *figures_model_ = nullptr;
    QTableView *figures_view_ = nullptr;
    ColumnModel *selections_model_ = nullptr;
    QTableView *selections_view_ = nullptr;
    ColumnModel *classes_model_ = nullptr;
    QTableView *classes_view_ = nullptr;
    QChartView *ratings_view_ = nullptr;
    QChartView *grades_view_ = nullptr;
    QLabel *statistics_note_ = nullptr;
    QLabel *school_figures_ = nullptr;
};

} // namespace kvizard
