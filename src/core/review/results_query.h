#pragma once

// The one path of the teacher's figures. load_results() reads what a class
// left (results_data.h); a ResultsQuery says what the teacher asks of it;
// run_query() gives the ResultsView, from which the results window, its
// exports, the class report and --report all take every figure and table.

#include "core/review/class_figures.h"
#include "core/review/class_summary.h"
#include "core/review/regraded_journal.h"
#include "core/review/results_data.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace kvizard {

struct TopicResults;

struct ResultsQuery {
    // The attempts shown: by name, dates and bank, and whether the unsaved
    // ones with them.
    JournalFilter filter;
    // The attempts the figures take of those shown.
    Selection selection = default_selection;
    // Whether the figures take the attempts of the bank rescored under its
    // file as it is now.
    bool regrade = false;
    // Whether the figures (and the choice of one attempt per student) take
    // the records that disagree with themselves or their log line, and the
    // saved records that have no line in the log. The journal shows them
    // either way, marked.
    bool inconsistent = false;
    bool unlogged = false;
    // Whether the figures hold the answers' matrix: a report of another
    // table does without it, which at a school's size is tens of MB.
    bool matrix = true;
    // Whether the view holds the results by topic (topic_results()): the
    // window's «Темы», --topics and the class report take them, and at a
    // school's size they are a pass over every question drawn.
    bool topics = true;
    // The attempts left out of the figures whatever else is asked: those
    // of the data's files where null. The window puts its own here when
    // the teacher leaves one out or puts one back.
    std::shared_ptr<const Exclusions> exclusions;
};

struct ResultsView {
    std::shared_ptr<const ResultsData> data;
    ResultsQuery query;
    // The journal's rows the filter lets through, in the log's order:
    // repeated saves among them, and the unsaved attempts where the filter
    // lets those through, which the figures leave out.
    std::vector<size_t> shown;
    // The bank the figures are of: the one the filter names, or the only
    // one of the records; null where there is none, or several.
    const BankFile *bank = nullptr;
    // The questions whose points that bank's file now gives otherwise than
    // some of its attempts saved (bank_changes()), where it can be read,
    // whether or not the figures take the regrade; null otherwise.
    std::shared_ptr<const std::vector<QuestionChange>> changes;
    // That bank's attempts rescored under its file now, where the query
    // asks for the regrade and the file can be read; then regrade_on.
    std::shared_ptr<const RegradedJournal> regraded;
    bool regrade_on = false;
    // The bank's grades in the order of its scale (grade_scale()), where
    // its file can be read.
    std::vector<QString> grade_order;
    // The exclusions in force, and the entries of the attempts shown that
    // they leave out, in the journal's order.
    std::shared_ptr<const Exclusions> exclusions;
    std::vector<const Exclusion *> left_out;
    StatisticsSet set;
    ViewFigures figures;
    // One attempt of each student with its mark, by the class list where
    // there is one, and the school's figures.
    ClassSummary summary;
    // The classes side by side, where the journal holds several; empty
    // otherwise.
    ClassesFigures classes;
    // The results by topic of the attempts the figures take, computed once
    // for the window's tab, the files and the class report; null where the
    // query did not ask for them.
    std::shared_ptr<const TopicResults> topics;

    // The journal row's attempt as the figures take it: rescored where the
    // regrade is on and the row is of its bank.
    const Attempt &attempt(size_t row) const;
    // *changes, or none.
    const std::vector<QuestionChange> &changed_questions() const;
};

// previous: the view of an earlier query, whose changes and regrade are
// taken where they are of the same data and bank, instead of computing
// them again.
ResultsView run_query(std::shared_ptr<const ResultsData> data, const ResultsQuery &query,
                      std::shared_ptr<const ResultsView> previous = {});

// The journal's rows that the filter lets through (passes()), in the
// log's order.
std::vector<size_t> rows_passing(const Journal &journal, const JournalFilter &filter);
// The same among some rows, such as a student's (rows_of_student()), in
// their order.
std::vector<size_t> rows_passing(const Journal &journal, const JournalFilter &filter, const std::vector<size_t> &among);

// What some rows of the journal hold beside the attempts the statistics
// take, for the status line and the class report.
struct RowCounts {
    qint64 repeated_saves = 0;
    qint64 unsaved = 0;
    // The saves (first or only) that belong to no student: of_no_student()
    // by the data's default name.
    qint64 no_student = 0;
    // The rows whose records disagree (inconsistent()), and the saved
    // records without a line in the log (unlogged()), of every kind.
    qint64 inconsistent = 0;
    qint64 unlogged = 0;
};

// Whether the figures of a query take a journal row's attempt, as far as
// its record goes: one that disagrees or has no log line only where the
// query takes those. Exclusions are apart (ResultsView::left_out).
bool figures_take(const JournalRow &row, const ResultsQuery &query);

RowCounts count_rows(const ResultsData &data, const std::vector<size_t> &rows);
// The same of every row.
RowCounts count_rows(const ResultsData &data);

// The filter in words, as notes and reports give it: "Отбор: имя содержит
// «…», даты с … по …, банк …, с несохранёнными попытками", or "Отбор: все
// попытки журнала".
QString filter_note(const JournalFilter &filter);

// How many records disagree, or have no log line, among the rows a table
// is of, and whether the figures take them, as a note.
QString inconsistent_note(qint64 records, bool taken);
QString unlogged_note(qint64 records, bool taken);

// What the banks' paths say beside the attempts, as notes: banks of one
// file name in other folders, which are other banks (each named by its
// path), and the view's bank (every bank where it has none) when its
// attempts were taken from several versions of its file.
std::vector<QString> bank_notes(const ResultsView &view);

// The file names that more than one of the banks has.
QSet<QString> shared_file_names(const std::vector<BankFile> &banks);

// The attempts the figures take and how they are scored, in words, as the
// notes of an export give them.
QString selection_note(const ResultsView &view);
QString scoring_note(const ResultsView &view, bool journal);

// What a table of the view is of, as its file's notes: the files, the
// table, the filter, the bank, the attempts the figures take and how they
// are scored. of_figures is false for the journal, which lists every
// attempt shown whatever the figures take.
std::vector<QString> view_notes(const ResultsView &view, const QString &table_name, bool of_figures);
// What the data was read from, for a file's notes: each log and its
// record file, or the server.
std::vector<QString> data_source_notes(const ResultsData &data);

} // namespace kvizard
