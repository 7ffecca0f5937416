#pragma once

// What the two file-reading fuzz targets share: turning an input into the
// bytes of a teacher's file, and writing them to one scratch file per
// process, since the readers take a path, not bytes.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace kvizard::fuzz {

// The largest read buffer of the reader (text_file.cpp); a smaller file is
// read whole into a buffer of its own size, so only a file beyond this is
// read in pieces. Inputs can ask for padding that puts their own bytes
// across this boundary, where a line, a CR LF pair or a UTF-8 sequence is
// cut between two reads.
inline constexpr qsizetype reader_chunk = qsizetype(1) << 20;

inline const QByteArray utf8_bom = QByteArrayLiteral("\xEF\xBB\xBF");

// An input whose first byte is 0x00..0x07 is that mode byte and the file's
// bytes behind it; any other input is the file as it stands, so that plain
// banks work as seeds. Mode bits:
//   1: a UTF-8 byte order mark before everything (the UTF-8 paths);
//   2: a comment line of padding, so that the bytes after the next input
//      byte (an offset 0..255) start that many bytes before the reader's
//      buffer boundary;
//   4 (with 2): the padding has no line end, so its line runs into the
//      input's first line and may outgrow the buffer.
// A padded input costs some 30 ms against a fraction of a millisecond for
// the rest (the reader scans the whole megabyte under the sanitizers), so
// the padding is only written when KVIZARD_FUZZ_BOUNDARY=1 is in the
// environment; without it bits 2 and 4 are read and their offset byte
// dropped, and nothing more.
inline bool boundary_padding_on()
{
    static const bool on = [] {
        const char *value = std::getenv("KVIZARD_FUZZ_BOUNDARY");
        return value && value[0] == '1';
    }();
    return on;
}

inline QByteArray file_bytes(const uint8_t *data, size_t size)
{
    const auto *chars = reinterpret_cast<const char *>(data);
    if (size == 0 || data[0] > 0x07)
        return QByteArray(chars, qsizetype(size));
    const unsigned mode = data[0];
    ++chars, --size;
    QByteArray bytes;
    if (mode & 1)
        bytes += utf8_bom;
    if (mode & 2) {
        qsizetype offset = 0;
        if (size > 0) {
            offset = static_cast<unsigned char>(*chars);
            ++chars, --size;
        }
        if (!boundary_padding_on()) {
            bytes.append(chars, qsizetype(size));
            return bytes;
        }
        const bool line_end = !(mode & 4);
        const qsizetype padding = reader_chunk - offset - bytes.size();
        bytes += "//";
        bytes += QByteArray(padding - 2 - (line_end ? 1 : 0), 'x');
        if (line_end)
            bytes += '\n';
    }
    bytes.append(chars, qsizetype(size));
    return bytes;
}

// An upper bound of the line numbers a reader can report for these bytes:
// every CR and every LF may end a line, and one more line may follow.
inline qint64 line_bound(const QByteArray &bytes)
{
    return bytes.count('\n') + bytes.count('\r') + 1;
}

// One file per process, rewritten for each input; the pid keeps parallel
// workers apart. It lies in $TMPDIR, else /tmp; scripts/fuzz points TMPDIR
// at /dev/shm, since on a disk the rewrites keep the journal busy and the
// workers wait for it.
class ScratchFile {
public:
    explicit ScratchFile(const char *stem)
    {
        const char *dir = std::getenv("TMPDIR");
        std::string name = dir && *dir ? dir : "/tmp";
        name += "/kvizard-";
        name += stem;
        name += '-';
        name += std::to_string(::getpid());
        name += ".txt";
        name_ = name;
        path_ = QString::fromLocal8Bit(name.c_str());
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            std::perror(name.c_str());
            std::abort();
        }
    }
    ~ScratchFile()
    {
        ::close(fd_);
        ::unlink(name_.c_str());
    }
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    const QString &path() const { return path_; }

    void write(const QByteArray &bytes)
    {
        // A failed write would make the reader see another file than the
        // harness checks against, so it stops the run.
        if (::ftruncate(fd_, 0) != 0)
            std::abort();
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::pwrite(fd_, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
            if (got <= 0)
                std::abort();
            done += got;
        }
    }

private:
    std::string name_;
    QString path_;
    int fd_ = -1;
};

} // namespace kvizard::fuzz
