#pragma once

// The Темы tab: the students' ratings on each topic of the bank (its
// groups), shaded from red (0 %) to green (100 %), with the class on each
// topic: a table of the means and the shares below 50 %, and a bar chart
// of the means.

#include <QWidget>

#include <memory>
#include <vector>

class QAbstractItemModel;
class QChartView;
class QLabel;
class QTableView;

namespace kvizard {

class ColumnModel;
class RatingShade;
struct ResultsView;
struct TopicResults;

class TopicsTab final : public QWidget {
    Q_OBJECT
public:
    explicit TopicsTab(QWidget *parent = nullptr);
    ~TopicsTab() override;

    // The tab keeps the view for as long as it shows it: the rows name
    // its attempts.
    void show_view(std::shared_ptr<const ResultsView> view);

    // The students' table as it is shown, sorted; its rows, as indices
    // into the topics' students, in the order shown.
    const QAbstractItemModel *table() const;
    // Whether a sort of the students is still being computed.
    bool sorting() const;
    std::vector<size_t> row_order() const;
    const TopicResults *results() const { return results_.get(); }

    QTableView *view() const { return students_view_; }
    QTableView *summary_view() const { return summary_view_; }
    QChartView *chart_view() const { return chart_view_; }
    QLabel *note() const { return note_; }

private:
    std::shared_ptr<const ResultsView> view_;
    std::shared_ptr<const TopicResults> results_;
    ColumnModel *students_model_ = nullptr;
    RatingShade *students_proxy_ = nullptr;
    QTableView *students_view_ = nullptr;
    ColumnModel *summary_model_ = nullptr;
    QTableView *summary_view_ = nullptr;
    QChartView *chart_view_ = nullptr;
    QLabel *note_ = nullptr;
};

} // namespace kvizard
