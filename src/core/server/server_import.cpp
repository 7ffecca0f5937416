/*
 * Turns what the readers give of a bank, a log and a record file into values ready to send. Each
 * record is first brought to the current format and then serialised, while the log is joined with
 * the records so that its lines without one go separately. Nothing is kept between calls, and
 * identities are derived from the content, so a repeated run gives the same ones.
 */
#include "core/server/server_import.h"

#include "core/records/identity.h"
#include "core/review/journal.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kvizard {

QByteArray published_questions_json(const TestBank &bank)
{
    QJsonArray questions;
    for (qint32 number = 1; number <= bank.total_questions; ++number) {
        // Numbers index the vector directly and start at 1, so slot 0 is passed over. A gap in the
        // bank stays a gap in the numbers sent; later questions are not renumbered.
        if (size_t(number) >= bank.questions.size() || bank.questions[size_t(number)].line <= 0)
            continue;
        const Question &question = bank.questions[size_t(number)];
        QJsonArray offered;
        for (int slot = 1; slot <= answer_count(question); ++slot)
            offered.append(int(question.score[size_t(slot)]));
        questions.append(QJsonObject{{QStringLiteral("number"), number},
                                     {QStringLiteral("identity"), QString::fromLatin1(question_identity(bank, number))},
                                     {QStringLiteral("offered"), offered}});
    }
    return QJsonDocument(questions).toJson(QJsonDocument::Compact);
}

QByteArray attempt_id_of_line(const QString &log_line)
{
    return QCryptographicHash::hash(log_line.toUtf8(), QCryptographicHash::Sha256).toHex().left(attempt_id_digits);
}

Attempt record_for_server(Attempt attempt)
{
    if (attempt.format >= answer_record_format)
        return attempt;
    attempt.format = answer_record_format;
    attempt.id = attempt_id_of_line(attempt.log_line);
    attempt.state = AttemptState::saved;
    attempt.default_name.clear();
    return attempt;
}

ImportBatch import_batch(const LogFile &log, const RecordFile &records, const QLocale &locale)
{
    ImportBatch batch;
    batch.records.reserve(records.attempts.size());
    for (size_t k = 0; k < records.attempts.size(); ++k) {
        QByteArray line = record_line(record_for_server(records.attempts[k]));
        line.chop(1);
        batch.records.push_back({records.lines[k], std::move(line)});
    }

    // Which of the log's equal lines each is: by its number.
    QHash<qint64, qint32> occurrence;
    {
        QHash<QString, qint32> seen;
        for (const LogEntry &entry : log.entries)
            occurrence.insert(entry.line, ++seen[entry.text]);
    }
    const Journal journal = join_journal(log, records, locale);
    for (size_t r = 0; r < journal.rows.size(); ++r) {
        const JournalRow &row = journal.rows[r];
        // Log lines count from 1, so 0 means a row with no line to send.
        if (row.has_record || row.log_line == 0)
            continue;
        const Attempt &attempt = journal.attempts[r];
        batch.lines.push_back({row.log_line, attempt.log_line, occurrence.value(row.log_line, 1), row.date_text,
                               row.time_text, attempt.name, attempt.rating_text});
    }
    return batch;
}

} // namespace kvizard
