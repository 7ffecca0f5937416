#include "core/results/save_attempt.h"

#include "core/base/clock.h"
#include "core/base/file_system.h"
#include "core/records/answer_record.h"
#include "core/results/result_log.h"
#include "core/session/random_source.h"
#include "core/text/text_file.h"

#include <QDateTime>
#include <QStringDecoder>

#include <array>

namespace kvizard {

namespace {

// The wait for one file: gives up once another pause would take it past
// the patience, counted from now.
LockWait patient_wait(Clock &clock)
{
    const qint64 started = clock.steady_ms();
    return [&clock, started] {
        if (clock.steady_ms() - started + lock_retry_ms > lock_patience_ms)
            return false;
        clock.pause(lock_retry_ms);
        return true;
    };
}

// Where saving writes: a log that counts, an ordinary file whose name is
// not hidden.
bool log_counts(const QString &path, const FileSystem &files)
{
    return files.file_exists(path) && !is_hidden_file_name(path);
}

} // namespace

QByteArray new_attempt_id(RandomSource &random)
{
    std::array<quint32, 4> words{};
    random.fill_identity(words);
    QByteArray id;
    id.reserve(attempt_id_digits);
    for (const quint32 word : words)
        id += QByteArray::number(word, 16).rightJustified(8, '0');
    return id;
}

AttemptRecords finish_attempt(const EndedTest &test, QByteArray id, const FileSystem &files, const Clock &clock)
{
    AttemptRecords records;
    records.id = std::move(id);
    const SavedResult finished{clock.now(), {}, {}, test.bank_sha256, records.id, 0};
    records.unwritten = record_line(make_attempt(test.bank, test.session, test.score, finished));
    const QString &log = test.bank.log_path;
    const QString path = answer_record_path(log);
    if (!log_counts(log, files))
        return records;
    records.finished = records.unwritten;
    if (!files.file_exists(path))
        return records;
    if (!append_record_line(path, records.unwritten, [] { return false; }))
        records.unwritten.clear();
    return records;
}

SaveOutcome save_attempt(const AttemptToSave &attempt, const FileSystem &files, Clock &clock, AttemptRecords &records)
{
    const QString &path = attempt.bank.log_path;
    if (!log_counts(path, files))
        return SaveOutcome{SaveOutcome::Kind::log_missing, {}};
    const QDateTime now = clock.now();
    const QString date = log_date_text(now.date(), attempt.locale);
    const QString time = log_time_text(now.time(), attempt.locale);
    const QString name = log_name(attempt.typed_name);
    const QString line = log_line(date, time, name, attempt.score.rating_text);

    const LockWait log_wait = patient_wait(clock);
    TextEncoding written_in = TextEncoding::utf8;
    if (const auto failure =
            append_log_line(path, line, encoding_of_codeset(files.text_codeset()), log_wait, &written_in)) {
        if (failure->kind == LogFailure::Kind::in_use)
            return SaveOutcome{SaveOutcome::Kind::log_in_use, {}};
        return SaveOutcome{SaveOutcome::Kind::log_failed, failure->reason};
    }
    ++records.saves;

    // The record holds the line as the log does, so that the two join:
    // Windows-1251 has no place for some characters and holds "?".
    const QString logged = written_in == TextEncoding::utf8
        ? line
        : QStringDecoder("windows-1251").decode(encode_windows_1251(line)).operator QString();
    const SavedResult saved{now, logged, name, attempt.bank_sha256, records.id, records.saves};
    const QByteArray record = record_line(make_attempt(attempt.bank, attempt.session, attempt.score, saved));

    // Then the whole attempt goes to the answer records beside the log,
    // where the teacher has made that file.
    const QString record_path = answer_record_path(path);
    if (!files.file_exists(record_path))
        return SaveOutcome{SaveOutcome::Kind::saved_without_records, {}, record};
    const LockWait record_wait = patient_wait(clock);
    if (const auto failure = append_record_line(record_path, records.unwritten + record, record_wait)) {
        if (failure->kind == LogFailure::Kind::in_use)
            return SaveOutcome{SaveOutcome::Kind::records_in_use, {}, record};
        return SaveOutcome{SaveOutcome::Kind::records_failed, failure->reason, record};
    }
    records.unwritten.clear();
    return SaveOutcome{SaveOutcome::Kind::saved, {}, record};
}

} // namespace kvizard
