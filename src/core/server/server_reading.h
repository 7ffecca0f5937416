#pragma once

// The teacher's side of a school's server: the statement that reads the
// attempts a teacher's login may see (row-level security keeps the other
// classes out), with the window's filters as bound values, and the rows it
// gives made into the same ResultsData that load_results() makes of files,
// so that every table and figure comes from one path. A record's log_line
// is its line of the log: the server holds no log of its own.

#include "core/review/journal.h"
#include "core/review/published_points.h"
#include "core/review/results_data.h"

#include <QByteArrayView>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

#include <vector>

namespace kvizard {

// A statement with libpq's placeholders $1, $2… and their values, in
// order; a value is never part of the text.
struct ServerStatement {
    QString sql;
    QStringList values;
};

// The attempts that pass what of filter the server can judge (dates, a part
// of the name, the bank, the class), whole: every save of an attempt one
// of whose saves passes, so that the journal tells first and repeated
// saves apart as it does for the files. Three columns, the class, the
// record's JSON text and its save, ordered by class and then as a log
// holds them. The window's own filter then takes what it shows from these
// rows exactly as from files; the server only spares the reading of the
// rest. A name part is matched as lower case with «ё» as «е», which lets
// through at least what student_key() does.
ServerStatement server_read_statement(const JournalFilter &filter);
// How many rows server_read_statement() gives, for the progress: one row,
// one column; the same values.
ServerStatement server_count_statement(const JournalFilter &filter);
// The classes of every attempt the login may read, and the banks their
// records name, each once: one column. The filters leave no class or bank
// out of the window's choices.
QString server_classes_query();
QString server_banks_query();

// Whether the filter asks anything of the server at all.
bool filters_on_server(const JournalFilter &filter);
// Whether two filters ask the server the same.
bool same_on_server(const JournalFilter &a, const JournalFilter &b);

// The channel on which the server tells of new attempts, with no payload:
// any role may listen to any channel.
inline constexpr QStringView server_attempts_channel = u"kvizard_attempts";

// A record as PostgreSQL's jsonb gives it back (its keys in its own order,
// a blank after each ":" and ","), in the form record_line() writes, which
// parse_written_record() reads without QJsonDocument; empty where it is
// not a record of today's format with every field and no other. The
// values are the bytes jsonb gave: only the order and the blanks change.
QByteArray written_form(QByteArrayView json);
// The same into out, whose memory is kept from one record to the next;
// false, out empty, where the record is not of that form.
bool written_form(QByteArrayView json, QByteArray &out);

// One row of server_read_statement() read: its attempt, or why it cannot
// be read; and where it is a save with a log line, that line's fields, or
// why they cannot be read. Rows are read apart, on any thread, and added
// in their order.
struct ServerRow {
    QString class_name;
    std::optional<Attempt> attempt;
    QString reason;
    bool logged = false;
    std::optional<LogLine> fields;
    QDate date;
};
ServerRow parse_server_row(QString class_name, QByteArrayView record, const QLocale &locale);

// What the server keeps beside the attempts, read in the same snapshot:
// the positions whose points differ from a published bank's
// (server_points_mismatches_query()), and the login's exclusions as the
// rows of server_exclusions_query().
struct ServerMarks {
    std::vector<PointsMismatch> mismatches;
    QList<QStringList> exclusion_rows;
};

// Builds a ResultsData from the rows of server_read_statement(), one row
// at a time as they come, holding no row's text after it. The class's
// attempts make one part each, named as label says ("сервер …, класс
// 7А"); within it, the records' log lines are the log, in the order the
// rows come, numbered from 1.
class ServerResults {
public:
    // label names the server for the window's title and messages.
    ServerResults(QString label, QLocale locale);

    void add(QStringView class_name, QByteArrayView record);
    // A row read by parse_server_row() in this object's locale.
    void add(ServerRow row);
    const QLocale &locale() const { return locale_; }
    // The rows taken so far.
    qint64 rows() const { return rows_; }
    // The data, as load_results() leaves it but for the files beside a log:
    // the class list is read from class_list_path where one is named, the
    // exclusions from exclusion_files, and the banks from the paths the
    // records name. classes and banks are what server_classes_query() and
    // server_banks_query() gave, in their order; a class or bank of the rows
    // that they lack comes after them. The records that marks names
    // disagree as mark_published_points() says, and its exclusions come
    // before those of the files, under the server's label.
    ResultsData finish(const ResultsSources &sources, const QStringList &classes = {}, const QStringList &banks = {},
                       const ServerMarks &marks = {});

private:
    void close_part();

    QString label_;
    QLocale locale_;
    qint64 rows_ = 0;
    ResultsData data_;
    // The class being read, its log and its records.
    QString class_name_;
    bool open_ = false;
    LogFile log_;
    RecordFile records_;
    LogPart part_;
};

// A failure of the server's reading as the data shows it: the first part's
// log_error, with the server's label as its log.
ResultsData server_failure(const QString &label, const QString &reason);

} // namespace kvizard
