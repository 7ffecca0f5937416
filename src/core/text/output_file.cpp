#include "core/text/output_file.h"

#include "core/text/text_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvizard {

std::optional<QString> output_refusal(const QString &path, bool force, const QStringList &inputs)
{
    for (const QString &input : inputs)
        if (!input.isEmpty() && same_file(path, input))
            return QStringLiteral("это тот же файл, который читается: укажите для --output другой файл");
    struct stat at {};
    if (::lstat(QFile::encodeName(path).constData(), &at) != 0)
        return std::nullopt;
    if (S_ISLNK(at.st_mode)) {
        if (!force)
            return QStringLiteral("это символическая ссылка: вместо неё файл записывается только с --force");
        return std::nullopt;
    }
    if (S_ISDIR(at.st_mode))
        return QStringLiteral("это папка, а не файл");
    if (!S_ISREG(at.st_mode))
        return QStringLiteral("это не обычный файл, а устройство или канал: в него не пишут");
    return std::nullopt;
}

std::optional<OutputFailure> write_output(const QString &path, const QByteArray &bytes, const OutputOptions &options)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                             + QStringLiteral(".kvizard-XXXXXX"));
    const auto failure = [](int error) {
        return std::optional<OutputFailure>(OutputFailure{system_error_text(error)});
    };
    // mkstemp makes the file the owner's alone.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return failure(errno);
    const auto failed = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return failure(error);
    };
    // A file replaced keeps its mode and group; a new one is the owner's
    // alone, or as the umask says.
    struct stat existing {};
    mode_t mode = 0600;
    // A link at the name is replaced by a new file: what it pointed to
    // gives nothing.
    if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        mode = existing.st_mode & 07777;
        if (::fchown(fd, uid_t(-1), existing.st_gid) != 0 && errno != EPERM)
            return failed(errno);
    } else if (options.readers == Readers::umask) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return failed(errno);
        }
        done += wrote;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        return failed(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failure(error);
    }
    const auto given_up = [&](std::optional<OutputFailure> why) {
        ::unlink(temporary.constData());
        return why;
    };
    if (options.check && !options.check(QFile::decodeName(temporary)))
        return given_up(OutputFailure{});
    if (!options.replace) {
        // A file that appeared meanwhile stays as it is.
        if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return std::nullopt;
        const int error = errno;
        if (error == EEXIST)
            return given_up(OutputFailure{system_error_text(error), true});
        // A file system without the flag: the caller's look must do.
        if (error != EINVAL && error != ENOSYS)
            return given_up(failure(error));
    }
    // rename() replaces a link at the name itself, never what it points to.
    if (std::rename(temporary.constData(), target.constData()) != 0)
        return given_up(failure(errno));
    return std::nullopt;
}

std::optional<QString> write_output(const QString &path, const QByteArray &bytes, Readers readers)
{
    if (const std::optional<OutputFailure> failed = write_output(path, bytes, OutputOptions{readers, true, {}}))
        return failed->reason;
    return std::nullopt;
}

QString system_error_text(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("нет свободного места на диске");
    case EDQUOT:
        return QStringLiteral("исчерпана квота на диске");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в эту папку или этот файл");
    case EROFS:
        return QStringLiteral("диск открыт только для чтения");
    case ENOENT:
        return QStringLiteral("такой папки нет");
    case ENOTDIR:
        return QStringLiteral("часть пути — не папка");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода на диске");
    case EXDEV:
        return QStringLiteral("файл и временный файл на разных дисках");
    case EBUSY:
        return QStringLiteral("файл занят");
    case EEXIST:
        return QStringLiteral("такой файл уже есть");
    default:
        break;
    }
    return QStringLiteral("ошибка системы № %1").arg(error);
}

} // namespace kvizard
