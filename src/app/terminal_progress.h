#pragma once

// How far a long command has got, on standard error when that is a
// terminal: one line rewritten in place, shown only once the work has
// taken a second, so that a short run prints nothing, and never into a
// file or a pipe, where it would only be noise.

#include "core/base/clock.h"

#include <QByteArray>
#include <QString>

namespace kvizard {

// The line of a reading's progress: "kvizard: чтение файлов: 37 %"; the
// per cent are rounded down, and a total not known (or 0) gives the bytes
// read so far in MB instead: "kvizard: чтение файлов: 125 МБ".
QString progress_line(qint64 done, qint64 total);

class TerminalProgress {
public:
    // Writes to the descriptor fd when isatty() says it is a terminal, the
    // time of the work measured on clock from now. The clock must outlive
    // the object.
    TerminalProgress(int fd, const Clock &clock);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    // A reading's progress, as ReadProgress gives it.
    void read(qint64 done, qint64 total);
    // The step that follows the reading, such as "kvizard: составляется
    // отчёт…".
    void step(const QString &text);
    // Clears the line, where one was written, so that what the command
    // prints next starts at the line's beginning.
    void finish();

private:
    void show(const QString &text);

    int fd_ = -1;
    bool terminal_ = false;
    const Clock &clock_;
    qint64 started_ = 0;
    // What the line shows now, to write nothing when it has not changed,
    // and its length in characters, to clear it.
    QString shown_;
};

} // namespace kvizard
