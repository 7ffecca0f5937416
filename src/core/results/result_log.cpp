#include "core/results/result_log.h"

#include "core/text/text_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvizard {

namespace {

QString reason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool is_ascii(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// What the log's text shows of its encoding, read from its start only as
// far as needed.
struct ShownEncoding {
    // None when it shows none: nothing but ASCII, which reads the same in
    // both encodings.
    std::optional<TextEncoding> encoding;
    // The system's error when the log could not be read; 0 when it was.
    int error = 0;
};

ShownEncoding encoding_of_log(int fd)
{
    EncodingDetector detector;
    char chunk[1 << 16];
    off_t offset = 0;
    while (!detector.decided()) {
        const ssize_t got = ::pread(fd, chunk, sizeof chunk, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ShownEncoding{std::nullopt, errno};
        if (got == 0)
            break;
        detector.feed(QByteArrayView(chunk, got));
        offset += got;
    }
    if (!detector.saw_non_ascii())
        return {};
    return ShownEncoding{detector.result(), 0};
}

// A whole-file write lock, waited for; released when the file is closed.
bool lock_whole_file(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    while (::fcntl(fd, F_SETLKW, &lock) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }
    // Closes now, for its error.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// The log opened once more, for reading what it holds before appending;
// -1 where the user may append but not read, or where the path has come to
// name another file than the one being appended to. O_NONBLOCK: a FIFO put
// in the log's place must not hold the program up (pread of an ordinary
// file does not heed it).
int open_for_reading(const QByteArray &native_path, const struct stat &appending)
{
    const int fd = ::open(native_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat read {};
    if (::fstat(fd, &read) != 0 || read.st_dev != appending.st_dev || read.st_ino != appending.st_ino) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<QString> append_log_line(const QString &path, const QString &line, TextEncoding system_encoding)
{
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK for the open alone: a FIFO put in the log's place would
    // keep an open for writing waiting for a reader.
    FileDescriptor file(::open(native.constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return reason(errno);
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0)
        return reason(errno);
    if (!S_ISREG(opened.st_mode))
        return reason(EINVAL);
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return reason(errno);
    // Every look at what the log holds goes through this descriptor and is
    // left out where it is not open. Closing a descriptor of the file gives
    // up the process's lock on it, so this one is opened before the lock is
    // taken and stays open until the line is written.
    const FileDescriptor contents(open_for_reading(native, opened));
    if (!lock_whole_file(file.get()))
        return reason(errno);

    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return reason(errno);
    const off_t size_before = status.st_size;

    // A line of ASCII alone is the same in both encodings: only a line with
    // other characters needs to know the log's.
    TextEncoding encoding = system_encoding;
    if (!is_ascii(line) && contents.is_open()) {
        const ShownEncoding shown = encoding_of_log(contents.get());
        if (shown.error != 0)
            return reason(shown.error);
        encoding = shown.encoding.value_or(system_encoding);
    }
    QByteArray bytes = encoding == TextEncoding::utf8 ? line.toUtf8() : encode_windows_1251(line);
    bytes += "\r\n";

    const ssize_t written = ::write(file.get(), bytes.constData(), static_cast<size_t>(bytes.size()));
    const int write_error = written < 0 ? errno : ENOSPC;
    if (written != static_cast<ssize_t>(bytes.size()) || ::fsync(file.get()) != 0) {
        const int error = written == static_cast<ssize_t>(bytes.size()) ? errno : write_error;
        // Take back whatever part of the line reached the file.
        if (::ftruncate(file.get(), size_before) != 0) {
            // The reason already told is the one that matters.
        }
        return reason(error);
    }
    if (file.close() != 0)
        return reason(errno);
    return std::nullopt;
}

} // namespace kvizard
