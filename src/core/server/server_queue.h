#pragma once

// The local queue of records bound for a school's server
// (~/.local/share/kvizard/server-queue.jsonl): a record is appended here,
// flushed to disk, before it is sent, and leaves only once the server has
// it, so that nothing is lost when the network or the program drops. One
// JSON object a line, LF-terminated: {"class":CLASS,"record":RECORD}, the
// record exactly as the answer record file holds it, so that sending it
// again gives the server the same bytes. The program and `kvizard
// --send-queue` may use it at once: every change is made under a lock on
// a file beside it (server-queue.jsonl.lock).

#include "core/base/unreadable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace kvizard {

inline constexpr QStringView server_queue_file_name = u"server-queue.jsonl";

// The queue in a data folder (QStandardPaths' AppDataLocation).
QString server_queue_path(const QString &data_folder);

// One record as its line of the queue, with its LF. record is one line of
// the answer record file without its LF.
QByteArray queue_line(const QString &class_name, QByteArrayView record);

struct QueuedRecord {
    // Its line in the queue, from 1, and that line's bytes without the LF.
    qint64 line = 0;
    QByteArray bytes;
    QString class_name;
    QByteArray record;
};

struct QueueReading {
    std::vector<QueuedRecord> records;
    // Lines that are not a queued record: above all the last one, cut short
    // by a kill in the middle of a write.
    UnreadableLines unreadable;
    // The bytes of those lines, to drop them once they are reported.
    std::vector<QByteArray> unreadable_bytes;
    // The system's reason where the file could not be read; a queue that
    // does not exist is empty, not an error.
    QString error;
};

// The lines of a queue's bytes: the records read, a last line without its
// LF reported as cut short unless it holds a whole record.
QueueReading parse_queue(QByteArrayView bytes);

QueueReading read_queue(const QString &path);

// Appends one record, creating the queue (mode 0600) and its folder where
// they are missing, with one write flushed to disk; a queue that does not
// end with a line break (a write cut short) gets one first, so that the
// torn line stays a line of its own. The Russian reason when it cannot.
std::optional<QString> append_to_queue(const QString &path, const QString &class_name, QByteArrayView record);

// Rewrites the queue without the lines whose bytes (without LF) are in
// lines: the records the server has, the unreadable lines reported. Lines
// appended meanwhile stay. The new file replaces the old one by a rename,
// flushed, so that a crash leaves one or the other whole.
std::optional<QString> drop_from_queue(const QString &path, const QSet<QByteArray> &lines);

} // namespace kvizard
