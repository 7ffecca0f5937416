// The progress of a long --report: the line's words, written to a
// pseudo-terminal only once the work has taken a second, and never to a
// pipe.

#include "app/terminal_progress.h"

#include "support/fake_clock_and_files.h"

#include <QTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace kvizard;

namespace {

// What a descriptor holds to be read now, without waiting.
QByteArray pending(int fd)
{
    QByteArray bytes;
    char piece[4096];
    for (;;) {
        const ssize_t got = ::read(fd, piece, sizeof piece);
        if (got <= 0)
            break;
        bytes.append(piece, got);
    }
    return bytes;
}

void set_nonblocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The two ends of a pseudo-terminal that passes the bytes as they are.
struct Terminal {
    Terminal()
    {
        if (::openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0)
            return;
        termios modes{};
        ::tcgetattr(terminal, &modes);
        ::cfmakeraw(&modes);
        ::tcsetattr(terminal, TCSANOW, &modes);
        set_nonblocking(controller);
    }
    ~Terminal()
    {
        if (controller >= 0)
            ::close(controller);
        if (terminal >= 0)
            ::close(terminal);
    }
    int controller = -1;
    int terminal = -1;
};

QByteArray utf8(const char16_t *text)
{
    return QString::fromUtf16(text).toUtf8();
}

} // namespace

class TestTerminalProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void line_data();
    void line();
    void on_a_terminal();
    void on_a_pipe();
};

void TestTerminalProgress::line_data()
{
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("expected");
    QTest::addRow("nothing yet") << qint64(0) << qint64(1000) << u"kvizard: чтение файлов: 0 %"_qs;
    QTest::addRow("rounded down") << qint64(379) << qint64(1000) << u"kvizard: чтение файлов: 37 %"_qs;
    QTest::addRow("all") << qint64(1000) << qint64(1000) << u"kvizard: чтение файлов: 100 %"_qs;
    QTest::addRow("more than the total") << qint64(1500) << qint64(1000) << u"kvizard: чтение файлов: 100 %"_qs;
    QTest::addRow("a school's file") << qint64(4) * 1000 * 1000 * 1000 << qint64(5) * 1000 * 1000 * 1000
                                     << u"kvizard: чтение файлов: 80 %"_qs;
    QTest::addRow("total not known") << qint64(5) * (1 << 20) + 7 << qint64(-1) << u"kvizard: чтение файлов: 5 МБ"_qs;
    QTest::addRow("total of nothing") << qint64(0) << qint64(0) << u"kvizard: чтение файлов: 0 МБ"_qs;
}

void TestTerminalProgress::line()
{
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QString, expected);
    QCOMPARE(progress_line(done, total), expected);
}

// Nothing in the first second; then the line, rewritten in place, blanks
// over a longer one before it, and cleared at the end.
void TestTerminalProgress::on_a_terminal()
{
    const Terminal tty;
    QVERIFY(tty.controller >= 0);
    testing::FakeClock clock;
    {
        TerminalProgress progress(tty.terminal, clock);
        progress.read(10, 100);
        clock.steady += 999;
        progress.read(20, 100);
        QCOMPARE(pending(tty.controller), QByteArray());

        clock.steady += 1;
        progress.read(30, 100);
        QCOMPARE(pending(tty.controller), "\r" + utf8(u"kvizard: чтение файлов: 30 %"));
        progress.read(30, 100);
        QCOMPARE(pending(tty.controller), QByteArray());
        progress.read(100, 100);
        QCOMPARE(pending(tty.controller), "\r" + utf8(u"kvizard: чтение файлов: 100 %"));
        progress.step(u"kvizard: готово"_qs);
        QCOMPARE(pending(tty.controller), "\r" + utf8(u"kvizard: готово") + QByteArray(14, ' '));
        progress.finish();
        QCOMPARE(pending(tty.controller), "\r" + QByteArray(15, ' ') + "\r");
        progress.finish();
        QCOMPARE(pending(tty.controller), QByteArray());
        progress.read(50, 100);
        QCOMPARE(pending(tty.controller), "\r" + utf8(u"kvizard: чтение файлов: 50 %"));
    }
    // The object clears what it showed when it goes.
    QCOMPARE(pending(tty.controller), "\r" + QByteArray(28, ' ') + "\r");
}

void TestTerminalProgress::on_a_pipe()
{
    int ends[2] = {-1, -1};
    QCOMPARE(::pipe(ends), 0);
    set_nonblocking(ends[0]);
    testing::FakeClock clock;
    {
        TerminalProgress progress(ends[1], clock);
        clock.steady += 5000;
        progress.read(30, 100);
        progress.step(u"kvizard: готово"_qs);
        progress.finish();
    }
    QCOMPARE(pending(ends[0]), QByteArray());
    ::close(ends[0]);
    ::close(ends[1]);
}

QTEST_GUILESS_MAIN(TestTerminalProgress)
#include "test_terminal_progress.moc"
