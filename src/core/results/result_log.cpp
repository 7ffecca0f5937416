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

// The log's encoding, reading from its start only as far as needed.
std::optional<TextEncoding> encoding_of_file(int fd)
{
    EncodingDetector detector;
    char chunk[1 << 16];
    off_t offset = 0;
    while (!detector.decided()) {
        const ssize_t got = ::pread(fd, chunk, sizeof chunk, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        detector.feed(QByteArrayView(chunk, got));
        offset += got;
    }
    return detector.result();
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

} // namespace

std::optional<QString> append_log_line(const QString &path, const QString &line)
{
    const QByteArray native = QFile::encodeName(path);
    FileDescriptor file(::open(native.constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return reason(errno);
    if (!lock_whole_file(file.get()))
        return reason(errno);

    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return reason(errno);
    const off_t size_before = status.st_size;

    // A line of ASCII alone is the same in both encodings: only a line with
    // other characters needs to know the log's.
    TextEncoding encoding = TextEncoding::windows_1251;
    if (!is_ascii(line)) {
        const auto found = encoding_of_file(file.get());
        if (!found)
            return reason(errno);
        encoding = *found;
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
