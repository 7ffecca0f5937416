#include "app/terminal_progress.h"

#include <unistd.h>

namespace kvizard {

namespace {

// A second, the least work that is shown.
constexpr qint64 shown_after_ms = 1000;

void write_all(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written <= 0)
            return;
        at += written;
        left -= written;
    }
}

} // namespace

QString progress_line(qint64 done, qint64 total)
{
    done = std::max<qint64>(done, 0);
    if (total <= 0)
        return QStringLiteral("kvizard: чтение файлов: %1 МБ").arg(done >> 20);
    const qint64 per_cent = std::min<qint64>(done, total) * 100 / total;
    return QStringLiteral("kvizard: чтение файлов: %1 %").arg(per_cent);
}

TerminalProgress::TerminalProgress(int fd, const Clock &clock)
    : fd_(fd), terminal_(isatty(fd) == 1), clock_(clock), started_(clock.steady_ms())
{}

TerminalProgress::~TerminalProgress()
{
    finish();
}

void TerminalProgress::read(qint64 done, qint64 total)
{
    show(progress_line(done, total));
}

void TerminalProgress::step(const QString &text)
{
    show(text);
}

void TerminalProgress::show(const QString &text)
{
    if (!terminal_ || text == shown_ || clock_.steady_ms() - started_ < shown_after_ms)
        return;
    // The new text over the old, and blanks over what the old had more.
    QString line = u'\r' + text;
    if (shown_.size() > text.size())
        line += QString(shown_.size() - text.size(), u' ');
    write_all(fd_, line.toUtf8());
    shown_ = text;
}

void TerminalProgress::finish()
{
    if (shown_.isEmpty())
        return;
    write_all(fd_, (u'\r' + QString(shown_.size(), u' ') + u'\r').toUtf8());
    shown_.clear();
}

} // namespace kvizard
