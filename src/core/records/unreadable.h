#pragma once

// What the readers of the result log and of the answer record file share:
// the lines they could not read, and how a long reading tells its progress
// and is cancelled.

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace kvizard {

struct UnreadableLine {
    // Counted from 1, as an editor counts.
    qint64 line = 0;
    // Why it was not read, in Russian, for the teacher.
    QString reason;
};

// The lines a reader could not read. It lists the first listed_at_most of
// them and counts them all, so that a file of garbage costs no more memory
// than a few lines.
struct UnreadableLines {
    static constexpr qsizetype listed_at_most = 1000;

    std::vector<UnreadableLine> listed;
    qint64 count = 0;

    void add(qint64 line, const QString &reason)
    {
        ++count;
        if (qsizetype(listed.size()) < listed_at_most)
            listed.push_back({line, reason});
    }
};

// Called now and then while a file is read: the bytes read so far and the
// file's size in bytes (-1 when not known). It runs on the reading thread.
using ReadProgress = std::function<void(qint64 done, qint64 total)>;

// Set from another thread to stop a reading; the reader then gives what it
// has read so far, marked as cancelled.
using CancelFlag = std::atomic<bool>;

} // namespace kvizard
