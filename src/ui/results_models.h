#pragma once

// The tables of the results window: one model over the core's plain
// records for each, and the proxies that sort and filter them. Every cell
// gives its text (Qt::DisplayRole), the value it sorts by (sort_role) and
// the value an export writes (value_role): numbers as numbers, dates as
// dates, nothing for an empty cell.

#include "core/review/answer_matrix.h"
#include "core/review/bank_file.h"
#include "core/review/journal.h"
#include "core/review/regraded_journal.h"
#include "core/review/results_data.h"
#include "core/stats/statistics.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <memory>
#include <optional>
#include <vector>

namespace kvizard {

inline constexpr int sort_role = Qt::UserRole;
inline constexpr int value_role = Qt::UserRole + 1;
// The decimals an export writes a fractional value_role with, where the
// cell's are not the usual 3 (export_table()).
inline constexpr int decimals_role = Qt::UserRole + 2;

// Sorts by sort_role; a cell without a sort value (an empty cell, a date
// that could not be read) comes last in either order.
class SortProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit SortProxy(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// Every attempt of the log, with its record's figures where there is one,
// and beside them, while a regrade is shown, the attempts of its bank
// scored under the bank as it is now.
class JournalModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { date, time, name, rating, points, maximum, grade, bank, minutes, column_count };
    // The columns of a regrade, after the others.
    enum Regraded { new_points = column_count, new_maximum, new_rating, new_grade, with_regrade };

    explicit JournalModel(QObject *parent = nullptr);

    void set_data(std::shared_ptr<const ResultsData> data);
    const ResultsData *results() const { return data_.get(); }
    // The regrade of data's journal to show, or none.
    void set_regraded(std::shared_ptr<const RegradedJournal> regraded);
    const RegradedJournal *regraded() const { return regraded_.get(); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant regraded_data(const QModelIndex &index, int role) const;

    std::shared_ptr<const ResultsData> data_;
    std::shared_ptr<const RegradedJournal> regraded_;
};

// The journal's rows that a filter lets through.
class JournalProxy final : public SortProxy {
    Q_OBJECT
public:
    explicit JournalProxy(QObject *parent = nullptr);

    void set_filter(const JournalFilter &filter);
    const JournalFilter &filter() const { return filter_; }

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex &source_parent) const override;

private:
    JournalFilter filter_;
};

// The lines of the log and of the record file that could not be read.
class UnreadableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit UnreadableModel(QObject *parent = nullptr);

    void set_data(const ResultsData *data);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Line {
        QString file;
        qint64 line = 0;
        QString reason;
    };
    std::vector<Line> lines_;
};

// The figures of the test, one per row: its name, its value and what it
// means.
class FiguresModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FiguresModel(QObject *parent = nullptr);

    void set_figures(const TestStatistics &test);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Figure {
        QString name;
        QString text;
        QVariant value;
        QString meaning;
    };
    std::vector<Figure> figures_;
};

// The statistics of each question, worst first.
class QuestionsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        number,
        attempts,
        facility,
        sd,
        discrimination,
        efficiency,
        guess_score,
        unanswered,
        flags,
        bank,
        column_count
    };

    explicit QuestionsModel(QObject *parent = nullptr);

    // changed: the identities of the questions whose points the bank now
    // has changed, which the table marks.
    void set_questions(std::vector<QuestionStatistics> questions, std::vector<QByteArray> changed = {});
    const std::vector<QuestionStatistics> &questions() const { return questions_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool changed(const QuestionStatistics &question) const;

    std::vector<QuestionStatistics> questions_;
    std::vector<QByteArray> changed_;
};

// The answers of one question: points, texts where the bank still has
// them, and the shares of all attempts, the top and the bottom group.
class AnswerSharesModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { answer, text, points, share, top_share, bottom_share, column_count };

    explicit AnswerSharesModel(QObject *parent = nullptr);

    void set_question(const QuestionStatistics *question, const std::optional<BankQuestion> &now);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<AnswerStatistics> answers_;
    std::vector<QString> texts_;
};

// The matrix of students and questions.
class MatrixModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns before those of the questions: the attempt, and how
    // many of its answers were right, wrong or not given.
    enum Lead { student, date, points, right, wrong, unanswered, lead_count };

    explicit MatrixModel(QObject *parent = nullptr);

    void set_matrix(AnswerMatrix matrix);
    const AnswerMatrix &matrix() const { return matrix_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    AnswerMatrix matrix_;
};

// One attempt: a row for each question and, below it, a row for each of
// its answers.
class AttemptModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { position, question, text, offered, chosen, earned, column_count };

    explicit AttemptModel(QObject *parent = nullptr);

    void set_lines(std::vector<AttemptLine> lines);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        // The line, and the answer 1..n of it, or 0 for the question's own
        // row.
        size_t line = 0;
        qint32 answer = 0;
    };
    std::vector<AttemptLine> lines_;
    std::vector<Row> rows_;
};

} // namespace kvizard
