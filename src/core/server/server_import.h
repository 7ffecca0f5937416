#pragma once

// What a school's files give its server: a bank's questions and their
// points to publish (kvizard --publish), and a class's log and answer
// records to move in (kvizard --server-import). Plain functions over what
// the readers give; the app sends the result.

#include "core/bank/records.h"
#include "core/records/answer_record.h"
#include "core/records/log_reader.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <vector>

namespace kvizard {

// The bank's questions as the publishing function takes them: a JSON
// array, a question an object {"number", "identity", "offered"} in the
// bank's order, identity as question_identity() gives it and offered the
// points of answers 1..answer_count(). Numbers without a question of
// their own in the file are left out.
QByteArray published_questions_json(const TestBank &bank);

// The identity a record without one (of format 1) gets: the first
// attempt_id_digits hex digits of the SHA-256 of its log line in UTF-8, so
// that moving it in again gives it the same one.
QByteArray attempt_id_of_line(const QString &log_line);

// A record as the server takes it: of the current format, a record of
// format 1 with the identity of its log line, no default name and the
// save it reads as; a record of the current format as it is.
Attempt record_for_server(Attempt attempt);

// A log line without a record, with its four fields.
struct JournalLineToSend {
    // The line's number in the log, from 1, and its text.
    qint64 line = 0;
    QString text;
    // Which of the log's lines of this text it is, from 1.
    qint32 occurrence = 1;
    QString date_text;
    QString time_text;
    QString name;
    QString rating_text;
};

struct RecordToSend {
    // The record's line in the record file, from 1.
    qint64 line = 0;
    // record_line() of record_for_server(), without its LF.
    QByteArray record;
};

// What one log sends: every record of the file, and the log's lines that
// no record joins as join_journal() joins them.
struct ImportBatch {
    std::vector<RecordToSend> records;
    std::vector<JournalLineToSend> lines;
};

// The batch of a log and its record file as the readers gave them; the
// times are read in locale as join_journal() reads them.
ImportBatch import_batch(const LogFile &log, const RecordFile &records, const QLocale &locale);

} // namespace kvizard
