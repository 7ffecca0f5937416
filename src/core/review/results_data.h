#pragma once

// Everything the results window shows, read from a result log, the answer
// record file beside it and the banks the records name: one plain
// function, which the window runs off its own thread, and the figures of
// the attempts a filter lets through.

#include "core/base/progress.h"
#include "core/base/unreadable.h"
#include "core/review/answer_matrix.h"
#include "core/review/bank_file.h"
#include "core/review/journal.h"
#include "core/stats/attempt_selection.h"
#include "core/stats/statistics.h"

#include <QLocale>
#include <QString>

#include <vector>

namespace kvizard {

// What load_results() reads: today a result log with the answer records
// beside it and the banks they name.
struct ResultsSources {
    QString log_path;
    // The settings' default name, which belongs to no student.
    QString default_name;
    // The locale the log's dates and times are read in first.
    QLocale locale = QLocale::system();
};

struct ResultsData {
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
    // The banks the records name (banks_of()), as their files are now.
    std::vector<BankFile> banks;
    // Whether the cancel flag stopped the reading; nothing else is then
    // filled.
    bool cancelled = false;
    // By journal row: of_no_student() of its attempt by default_name, as
    // set_default_name() found it once for all rows, since the tables ask
    // for it for every cell they show; and the default name it is by.
    std::vector<bool> no_student;
    QString no_student_by;

    // The bank of that path, or null when the records name no such bank.
    const BankFile *bank(const QString &path) const;
    // of_no_student() of the journal row's attempt by default_name.
    bool of_no_student(size_t row) const;
};

// Sets the data's default name, and no_student by it.
void set_default_name(ResultsData &data, const QString &default_name);

// Reads the log (dates and times in the locale, then the common forms),
// the record file beside it where there is one, and each bank the records
// name. progress gets the bytes of the two files read so far and their
// sum; cancel is looked at as often.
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
};

StatisticsSet statistics_set(const AttemptSet &shown, Selection selection, const QString &default_name);

// The figures of the statistics tabs over the chosen attempts; grade_order
// as test_statistics() takes it.
struct ViewFigures {
    TestStatistics test;
    std::vector<QuestionStatistics> questions;
    AnswerMatrix matrix;
};

ViewFigures view_figures(const AttemptSet &attempts, const std::vector<QString> &grade_order);

} // namespace kvizard
