#pragma once

// Appending a result to the log, a file that teachers keep and that may be
// shared by several machines on a network.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace kvizard {

enum class TextEncoding; // core/text/text_file.h

// Why a line was not appended to the log.
struct LogFailure {
    enum class Kind {
        // Another program held the log locked for as long as the save
        // would wait.
        in_use,
        // The system refused; reason says why.
        failed,
    };
    Kind kind = Kind::failed;
    // The system's reason; empty for in_use.
    QString reason;
};

// Asked each time the log is found locked by another program, before the
// lock is tried again: waits a while, then gives true to try again or false
// to give up.
using LockWait = std::function<bool()>;

// Appends the line and its CR LF to the existing file at path, with one
// write under a lock on the file, and flushes it to disk before closing.
// The lock is tried without waiting in the system, wait_for_lock waiting
// between tries, so that the caller decides how long to wait and what goes
// on meanwhile.
// The file is opened for appending only, so that a log others may append to
// but not read serves. The line takes the encoding that the log's whole
// lines show (UTF-8 when they hold UTF-8, Windows-1251 when they hold other
// 8-bit text); a log that shows none, being empty or ASCII alone, or that
// cannot be read, takes system_encoding, the encoding of the system's text.
// Where the log can be read and does not end with a line break (a writer
// died there, or an editor left it so), the line begins with a CR LF of its
// own, and what was there stays, a line of its own.
// Never creates the file. Gives nothing on success, else why not (a read
// failure of a log that may be read counts too); nothing is left of a line
// that could not be written whole.
// written_in, where given, gets the encoding the line was written in.
std::optional<LogFailure> append_log_line(const QString &path, const QString &line, TextEncoding system_encoding,
                                          const LockWait &wait_for_lock, TextEncoding *written_in = nullptr);

// Appends a line of bytes (UTF-8 text and its LF) to the existing file at
// path in the same way: one write under the lock, flushed, taken back when
// cut short, and begun with a LF of its own where the file can be read and
// does not end with a line break. For the answer records beside the log.
std::optional<LogFailure> append_record_line(const QString &path, const QByteArray &line,
                                             const LockWait &wait_for_lock);

} // namespace kvizard
