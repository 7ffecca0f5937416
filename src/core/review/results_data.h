#pragma once

// Everything the results window shows, read from a result log, the answer
// record file beside it and the banks the records name: one plain
// function, which the window runs off its own thread, and the figures of
// the attempts a filter lets through.

#include "core/base/progress.h"
#include "core/base/unreadable.h"
#include "core/review/answer_matrix.h"
#include "core/review/bank_file.h"
#include "core/review/class_list.h"
#include "core/review/exclusions.h"
#include "core/review/journal.h"
#include "core/stats/attempt_selection.h"
#include "core/stats/statistics.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kvizard {

// What load_results() reads: a result log with the answer records beside
// it, the banks they name, the class list, and the logs of other classes
// beside it.
struct ResultsSources {
    QString log_path;
    // The settings' default name, which belongs to no student.
    QString default_name;
    // The locale the log's dates and times are read in first.
    QLocale locale = QLocale::system();
    // The class list; empty for the one beside the log (class_list_path()),
    // where there is one.
    QString class_list_path = {};
    // The logs of further classes, read after log_path into the same
    // journal, each with its own record file.
    QStringList more_logs = {};
    // The teacher's data folder, where the attempts left out are kept when
    // the log's folder may not be written; empty for none.
    QString data_folder = {};
    // Files of attempts left out besides those two (--exclusions).
    QStringList exclusion_files = {};
};

// The class a log's attempts belong to: its file name without the last
// extension, or the folder's name where that is "results" (the name a
// class's own folder gives its log).
QString class_of_log(const QString &log_path);

// The logs the command line names: a file is a log; a folder means each
// ordinary file in it that has its answer record file beside it, in the
// order of their names. Either the logs or why they cannot be taken (a
// folder that holds no such file, or that cannot be listed).
struct LogList {
    QStringList logs;
    QString error;
};
LogList logs_named(const QStringList &arguments);

// One log read into a journal of several, with what its reading left.
struct LogPart {
    QString log_path;
    QString records_path;
    QString class_name;
    QString log_error;
    QString records_off;
    QString records_error;
    UnreadableLines log_unreadable;
    UnreadableLines records_unreadable;
    qint64 log_lines = 0;
    qint64 record_lines = 0;
};

struct ResultsData {
    // The first log's files and what their reading left; parts has them of
    // every log, the first one first.
    QString log_path;
    QString default_name;
    QString records_path;
    // The system's reason when the log could not be read to its end.
    QString log_error;
    // Why no answers are recorded beside this log: records_off_reason();
    // empty when the record file is there.
    QString records_off;
    // The system's reason when the record file could not be opened (no
    // line read) or not read to its end; what was read before stays.
    QString records_error;
    UnreadableLines log_unreadable;
    UnreadableLines records_unreadable;
    qint64 log_lines = 0;
    qint64 record_lines = 0;
    Journal journal;
    // The class list, named or found beside the log; none where there is
    // neither. Its error says why it could not be read.
    std::optional<ClassList> class_list;
    std::vector<LogPart> parts;
    // The classes of the logs, each once, in the order of the logs: a row's
    // JournalRow::class_name is one of them.
    std::vector<QString> classes;
    // The banks the records name (banks_of()), as their files are now.
    std::vector<BankFile> banks;
    // The files of attempts left out, as read: the one beside the log,
    // then the data folder's where there is one, then those named; and
    // their union, which the figures leave out.
    std::vector<ExclusionFile> exclusion_files;
    std::shared_ptr<const Exclusions> exclusions = std::make_shared<const Exclusions>();
    // Whether the cancel flag stopped the reading; nothing else is then
    // filled.
    bool cancelled = false;
    // The school's server the attempts were read from, as the window names
    // it; empty for files. Each class is then a part, its log the records'
    // lines (core/server/server_reading.h).
    QString server;
    // By journal row: of_no_student() of its attempt by default_name, as
    // set_default_name() found it once for all rows, since the tables ask
    // for it for every cell they show; and the default name it is by.
    std::vector<bool> no_student;
    QString no_student_by;
    // Each student's rows of the journal (index_students()), found with
    // the reading; none where the reading did not, and a student's rows are
    // then found by a pass over the journal.
    std::shared_ptr<const StudentRows> students;

    // The bank of that path, or null when the records name no such bank.
    const BankFile *bank(const QString &path) const;
    // of_no_student() of the journal row's attempt by default_name.
    bool of_no_student(size_t row) const;
};

// Adds a class's journal after the others, its saves' indices moved on.
void append_journal(Journal &to, Journal &&from);
// Gives the data the first part's files, errors, unreadable lines and
// counts, which the notes and the window's status show; parts must not be
// empty.
void take_first_part(ResultsData &data);
// Sets BankFile::versions of each bank, over the saved records.
void count_versions(ResultsData &data);

// Sets the data's default name, and no_student by it.
void set_default_name(ResultsData &data, const QString &default_name);
// Whether the journal holds the attempts of more than one class.
inline bool several_classes(const ResultsData &data)
{
    return data.classes.size() > 1;
}

// Reads the log (dates and times in the locale, then the common forms),
// the record file beside it where there is one, and each bank the records
// name, and so each of the more logs in turn, each row keeping its log's
// class. progress gets the bytes of the files read so far and their sum;
// cancel is looked at as often.
ResultsData load_results(const ResultsSources &sources, const ReadProgress &progress = {},
                         const CancelFlag *cancel = nullptr);

// The attempts the statistics take from the saves shown (each attempt
// once, by its first save): the ones with a record, or where none has one
// (a log from before the records) the log's lines alone; then one per
// student (of_no_student() ones left out), or all, as the selection says.
struct StatisticsSet {
    AttemptSet attempts;
    // Whether the attempts are the log's lines alone, without questions.
    bool log_only = false;
    // The attempts shown without a record, left out beside those with one.
    qint64 left_without_record = 0;
    // The records shown that the figures do not take (statistics_set()).
    qint64 left_out = 0;
};

// left_out: the records shown that the figures do not take (those that
// disagree, or have no log line); where there are any, the figures are of
// records, even when none is left.
StatisticsSet statistics_set(const AttemptSet &shown, Selection selection, const QString &default_name,
                             qint64 left_out = 0);

// The attempts and the mean rating that each choice of attempts gives,
// so that the first attempts can be read beside the best ones.
struct SelectionMean {
    Selection selection = default_selection;
    RatingMean figures;
};

// Of the attempts shown, as statistics_set() takes them for each choice:
// the first, the last, the best and all attempts, in that order.
std::vector<SelectionMean> selection_means(const AttemptSet &shown, const QString &default_name, qint64 left_out = 0);

// statistics_set() and selection_means() of one list at once, each name
// folded once for both.
struct SetAndMeans {
    StatisticsSet set;
    std::vector<SelectionMean> means;
};
SetAndMeans statistics_set_and_means(const AttemptSet &shown, Selection selection, const QString &default_name,
                                     qint64 left_out = 0);

// The figures of the statistics tabs over the chosen attempts; grade_order
// as test_statistics() takes it. selections is filled by run_query(), over
// the attempts shown before one choice is made.
struct ViewFigures {
    TestStatistics test;
    std::vector<QuestionStatistics> questions;
    AnswerMatrix matrix;
    std::vector<SelectionMean> selections;
};

// Without matrix, the matrix is left empty.
ViewFigures view_figures(const AttemptSet &attempts, const std::vector<QString> &grade_order, bool matrix = true);

} // namespace kvizard
