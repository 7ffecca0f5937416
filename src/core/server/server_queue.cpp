/*
 * Keeps records meant for the server in a local file, one JSON object a line, until they are
 * dropped. Appending, dropping and reading an existing queue hold the same exclusive lock
 * throughout, so none meets another's half-done change. Reading gives each record together with
 * the bytes of its line, and dropping compares those bytes, so they must be passed back unchanged.
 * A line that does not parse is set apart with its number and bytes, and stays in the file unless
 * it is dropped by them too.
 */
#include "core/server/server_queue.h"

#include "core/text/output_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvizard {

namespace {

// Both keys are matched byte for byte when a line is read back, so changing their spelling or
// spacing makes lines already queued unreadable.
constexpr QByteArrayView class_key = "{\"class\":";
constexpr QByteArrayView record_key = ",\"record\":";

// A text as a JSON string, quotes included, as Qt writes it.
QByteArray json_string(const QString &text)
{
    // The text is wrapped in an array to get Qt's own escaping, then the brackets are cut off:
    // ["5A"] becomes "5A".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    int release()
    {
        // The member is cleared before closing so that the destructor does not close the number
        // again, by when it may belong to another file. Closing here lets the caller see the
        // result, which the destructor drops.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

// The queue's lock, held while the object lives: an exclusive flock() of
// the lock file beside the queue, which the program and --send-queue both
// take. Changes are short, so it is waited for.
class QueueLock {
public:
    // The lock goes when the descriptor is closed. flock() belongs to the opened file, so a second
    // QueueLock on the same path blocks even within one thread: code that holds one must not call
    // a function that takes another.
    explicit QueueLock(const QString &queue_path)
        : fd_(::open(QFile::encodeName(queue_path + QStringLiteral(".lock")).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (fd_.get() < 0) {
            error_ = errno;
            return;
        }
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            // A signal can interrupt the wait without the lock being taken, so only that error
            // leads to another try.
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
    }
    // 0 when held, else the system's error.
    int error() const { return error_; }

private:
    Descriptor fd_;
    int error_ = 0;
};

QString queue_error(const QString &path, int error)
{
    return QStringLiteral("очередь записей для сервера %1: %2")
        .arg(QDir::toNativeSeparators(path), system_error_text(error));
}

std::optional<QueuedRecord> parse_line(QByteArrayView line)
{
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.size() != 2 || !object.value(u"class").isString() || !object.value(u"record").isObject())
        return std::nullopt;
    const QString class_name = object.value(u"class").toString();
    // The record's own bytes, between the prefix that queue_line() wrote
    // and the closing brace.
    const QByteArray prefix = class_key.toByteArray() + json_string(class_name) + record_key.toByteArray();
    // Valid JSON is not enough: with other spacing or key order the prefix does not match and the
    // line is refused. For {"class":"5A","record":{"x":1}} the prefix takes 23 of the 31 bytes,
    // and the 7 between it and the last brace are the record, {"x":1}, exactly as queued rather
    // than serialised anew.
    if (!line.startsWith(prefix) || !line.endsWith('}'))
        return std::nullopt;
    const QByteArrayView record = line.sliced(prefix.size(), line.size() - prefix.size() - 1);
    // The line number 0 is a placeholder that parse_queue() replaces.
    return QueuedRecord{0, line.toByteArray(), class_name, record.toByteArray()};
}

} // namespace

QString server_queue_path(const QString &data_folder)
{
    return data_folder + u'/' + server_queue_file_name.toString();
}

QByteArray queue_line(const QString &class_name, QByteArrayView record)
{
    QByteArray line = class_key.toByteArray();
    line += json_string(class_name);
    line += record_key;
    // The record goes in as it is, so it must be a JSON object without a line feed; otherwise the
    // line cannot be read back as one record.
    line += record;
    line += "}\n";
    return line;
}

QueueReading parse_queue(QByteArrayView bytes)
{
    QueueReading reading;
    qint64 number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        ++number;
        const qsizetype end = bytes.indexOf('\n', start);
        const bool whole = end >= 0;
        const QByteArrayView line = bytes.sliced(start, (whole ? end : bytes.size()) - start);
        // After a final line feed start equals the size and the loop ends, so no empty last line
        // is reported. An empty line in the middle is still counted and lands among the unreadable
        // ones.
        start = whole ? end + 1 : bytes.size();
        // A last line that lacks only its LF holds the whole record: a
        // prefix of a queue line is never a whole JSON object.
        std::optional<QueuedRecord> record = parse_line(line);
        if (record) {
            record->line = number;
            reading.records.push_back(std::move(*record));
            continue;
        }
        reading.unreadable.add(number,
                               whole ? QStringLiteral("строка — не запись очереди")
                                     : QStringLiteral("строка оборвана: запись в очередь прервалась"));
        reading.unreadable_bytes.push_back(line.toByteArray());
    }
    return reading;
}

QueueReading read_queue(const QString &path)
{
    QFile file(path);
    // A missing queue reads as empty, and leaving before the lock avoids creating a lock file for
    // it.
    if (!file.exists())
        return {};
    // Under the lock: a line being appended is not a torn one.
    const QueueLock lock(path);
    if (lock.error() != 0) {
        QueueReading failed;
        failed.error = queue_error(path, lock.error());
        return failed;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        QueueReading failed;
        failed.error = file.errorString();
        return failed;
    }
    return parse_queue(file.readAll());
}

std::optional<QString> append_to_queue(const QString &path, const QString &class_name, QByteArrayView record)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The folder must exist before the lock is taken, since the lock file lies in it. mkpath()
    // tells only success or failure, so a fixed error code is reported.
    if (!QDir().mkpath(folder))
        return queue_error(path, EACCES);
    const QueueLock lock(path);
    if (lock.error() != 0)
        return queue_error(path, lock.error());
    Descriptor file(::open(QFile::encodeName(path).constData(),
                           O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600));
    if (file.get() < 0)
        return queue_error(path, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return queue_error(path, errno);
    if (!S_ISREG(status.st_mode))
        return queue_error(path, EINVAL);
    QByteArray bytes;
    if (status.st_size > 0) {
        char last = '\n';
        if (::pread(file.get(), &last, 1, status.st_size - 1) != 1)
            return queue_error(path, errno);
        // A torn last line is closed off first; otherwise the new record would be glued to it and
        // both would be unreadable.
        if (last != '\n')
            bytes += '\n';
    }
    bytes += queue_line(class_name, record);
    const ssize_t written = ::write(file.get(), bytes.constData(), size_t(bytes.size()));
    // A short write sets no errno, so it is reported as a full disk.
    const int write_error = written < 0 ? errno : ENOSPC;
    if (written != ssize_t(bytes.size()) || ::fsync(file.get()) != 0) {
        const int error = written == ssize_t(bytes.size()) ? errno : write_error;
        // Cutting back to the size taken under the lock removes a partial line, along with any
        // line feed added before it.
        if (::ftruncate(file.get(), status.st_size) != 0) {
            // The reason already told is the one that matters.
        }
        return queue_error(path, error);
    }
    if (file.release() != 0)
        return queue_error(path, errno);
    return std::nullopt;
}

std::optional<QString> drop_from_queue(const QString &path, const QSet<QByteArray> &lines)
{
    // Held from the read to the write below: a record appended in between would be missing from
    // the kept bytes and so be lost.
    const QueueLock lock(path);
    if (lock.error() != 0)
        return queue_error(path, lock.error());
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("очередь записей для сервера %1: %2")
            .arg(QDir::toNativeSeparators(path), file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();
    QByteArray kept;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArray line = bytes.mid(start, end - start);
        // Every line equal to a given one goes, duplicates included. A kept last line without its
        // line feed gains one.
        if (!lines.contains(line)) {
            kept += line;
            kept += '\n';
        }
        start = end + 1;
    }
    return write_output(path, kept, Readers::owner);
}

} // namespace kvizard
