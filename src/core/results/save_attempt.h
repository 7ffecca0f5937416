#pragma once

// Recording a test: when it ends, the attempt as it ended goes to the
// record file beside the log, where the teacher has made that file; each
// save then appends its line to the result log and the attempt's record
// of that save to the record file. Both files may be shared by several
// machines, so a save waits a while for a file that another program holds
// locked; the end of a test waits for nothing.

#include "core/bank/records.h"
#include "core/results/scoring.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

namespace kvizard {

class Clock;
class FileSystem;
class RandomSource;

// How long a save waits for a file that another program holds locked, in
// milliseconds, and the pause before each new try.
inline constexpr int lock_patience_ms = 5000;
inline constexpr int lock_retry_ms = 75;

// A new attempt's identity: attempt_id_digits lowercase hex digits of 128
// bits from random.fill_identity().
QByteArray new_attempt_id(RandomSource &random);

// What the program keeps of an attempt from the end of its test to its
// last save.
struct AttemptRecords {
    // new_attempt_id(), which each of its records holds.
    QByteArray id;
    // The saves that reached the log so far: the next save is number
    // saves + 1.
    qint32 saves = 0;
    // The finished record's line where it could not be written when the
    // test ended; the next save's record goes out after it, in the same
    // write. Empty once written.
    QByteArray unwritten;
    // The finished record's line, LF included, where the log counts: what
    // goes to a school's server besides the record file. Empty where the
    // log does not count.
    QByteArray finished = {};
};

// A test as it ended, whose finished record finish_attempt() writes.
struct EndedTest {
    const TestBank &bank;
    const TestSession &session;
    const TestScore &score;
    // file_sha256() of the bank's file as read at start-up; empty when it
    // could not be read.
    QByteArray bank_sha256;
};

// At the end of a test: the attempt's finished record (state finished,
// save 0, no name, the time clock.now()) appended to the record file
// beside the log, where files finds the log and that file. It is tried
// once: a file locked by another program is not waited for. Where it is
// not written, for any reason, the record is kept in unwritten for the
// first save. Reports nothing: the taker is told nothing of it.
AttemptRecords finish_attempt(const EndedTest &test, QByteArray id, const FileSystem &files, const Clock &clock);

// What a save writes.
struct AttemptToSave {
    // The bank the test was drawn from; its log_path names the log.
    const TestBank &bank;
    const TestSession &session;
    // The score that finishing the test gave (score_test()), which the
    // report showed.
    const TestScore &score;
    // file_sha256() of the bank's file as read at start-up; empty when it
    // could not be read.
    QByteArray bank_sha256;
    // The name as the taker typed it; log_name() makes it the logged one.
    QString typed_name;
    // The locale the date and the time are written in: the system's.
    QLocale locale;
};

// What became of a save.
struct SaveOutcome {
    enum class Kind {
        // The line is in the log and the attempt in the record file.
        saved,
        // The line is in the log; there is no record file beside it, so
        // the answers are not kept.
        saved_without_records,
        // No ordinary file at the log's path, or a hidden file's name there:
        // nothing written.
        log_missing,
        // Another program held the log locked for all of the patience:
        // nothing written.
        log_in_use,
        // The system refused to write the log; reason says why. Nothing
        // written.
        log_failed,
        // The line is in the log, but another program held the record file
        // locked for all of the patience.
        records_in_use,
        // The line is in the log, but the system refused to write the record
        // file; reason says why.
        records_failed,
    };
    Kind kind = Kind::saved;
    // The system's reason for log_failed and records_failed; else empty.
    QString reason;
    // The record of this save, its line with the LF, wherever the log was
    // written (the record file there or not): what goes to a school's
    // server. Empty where the log was not written.
    QByteArray record = {};
};

// Appends the attempt's line to the log (append_log_line(), in the log's
// encoding or else the system's, files.text_codeset()) and then, where
// files finds the record file beside the log (answer_record_path()), the
// record of this save (append_record_line()): state saved, the save's
// number and records' id, and the line as the log holds it. The finished
// record that the end of the test could not write goes first, in the same
// write. The record is not tried when the log was not written; a save that
// reached the log counts in records.saves whatever became of its record.
// The time saved is clock.now() at the start. Each file locked by another
// program is tried again after each clock.pause(lock_retry_ms) until
// lock_patience_ms have passed on clock.steady_ms() since its first try.
SaveOutcome save_attempt(const AttemptToSave &attempt, const FileSystem &files, Clock &clock, AttemptRecords &records);

} // namespace kvizard
