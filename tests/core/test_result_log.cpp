// Appending to the result log: the log's own encoding, the file never
// created, failures told and taken back, and many programs at once.

#include "core/results/result_log.h"
#include "core/text/text_file.h"

#include "support/bank_files.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Appends line to the log at path in a child process that first runs
// prepare (false: it could not, status 3). The child's exit status: 0 when
// the append failed with a reason, 1 when it succeeded; -1 when the child
// did not run or end normally.
int refused_in_child(const QString &path, const QString &line, const std::function<bool()> &prepare)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (!prepare())
            _exit(3);
        const auto failure = append_log_line(path, line);
        _exit(failure && !failure->isEmpty() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

class TestResultLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void written_in_the_logs_encoding_data();
    void written_in_the_logs_encoding();
    void two_saves_give_two_lines();
    void missing_log_is_not_created();
    void folder_is_refused();
    void hidden_names();
    void failed_write_leaves_the_log_as_it_was();
    void read_only_log_is_refused();
    void many_programs_at_once();
};

void TestResultLog::written_in_the_logs_encoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("appended");

    const QString ivan = u"Иван"_qs;
    const QByteArray ivan_1251("\xc8\xe2\xe0\xed");
    QTest::addRow("empty log: Windows-1251") << QByteArray() << ivan << QByteArray("d  t\t" + ivan_1251 + "\t5\r\n");
    QTest::addRow("Windows-1251 log") << QByteArray("d  t\t\xcf\xe5\xf2\xf0\t7\r\n") << ivan
                                      << QByteArray("d  t\t" + ivan_1251 + "\t5\r\n");
    QTest::addRow("ASCII log: Windows-1251") << QByteArray("d  t\tPetr\t7\r\n") << ivan
                                             << QByteArray("d  t\t" + ivan_1251 + "\t5\r\n");
    QTest::addRow("UTF-8 log") << QString(u"d  t\tПётр\t7\r\n"_qs).toUtf8() << ivan
                               << QString(u"d  t\tИван\t5\r\n"_qs).toUtf8();
    QTest::addRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") << ivan << QString(u"d  t\tИван\t5\r\n"_qs).toUtf8();
    QTest::addRow("not in Windows-1251: a question mark")
        << QByteArray() << u"Ivan 😀 ō"_qs << QByteArray("d  t\tIvan ? ?\t5\r\n");
    QTest::addRow("UTF-8 keeps everything") << QString(u"Пётр\r\n"_qs).toUtf8() << u"Ivan 😀"_qs
                                            << QString(u"d  t\tIvan 😀\t5\r\n"_qs).toUtf8();
}

void TestResultLog::written_in_the_logs_encoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, name);
    QFETCH(QByteArray, appended);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"журнал.txt"_qs);
    QVERIFY(write_file(path, before));
    QCOMPARE(append_log_line(path, u"d  t\t"_qs + name + u"\t5"_qs), std::nullopt);
    QCOMPARE(contents(path), before + appended);
}

void TestResultLog::two_saves_give_two_lines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.txt"_qs);
    QVERIFY(write_file(path, "old line\r\n"));
    QCOMPARE(append_log_line(path, u"one"_qs), std::nullopt);
    QCOMPARE(append_log_line(path, u"two"_qs), std::nullopt);
    QCOMPARE(contents(path), QByteArray("old line\r\none\r\ntwo\r\n"));
}

void TestResultLog::missing_log_is_not_created()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.txt"_qs);
    const auto failure = append_log_line(path, u"line"_qs);
    QVERIFY(failure.has_value());
    QVERIFY(!failure->isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TestResultLog::folder_is_refused()
{
    QTemporaryDir dir;
    QVERIFY(append_log_line(dir.path(), u"line"_qs).has_value());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestResultLog::hidden_names()
{
    QVERIFY(is_hidden_file_name(u"/tmp/.log.txt"_qs));
    QVERIFY(!is_hidden_file_name(u"/tmp/.folder/log.txt"_qs));
    QVERIFY(!is_hidden_file_name(u"log.txt"_qs));
}

void TestResultLog::failed_write_leaves_the_log_as_it_was()
{
    // A file size limit makes the write fail as a full disk would; it is
    // set in a child process so that the test itself keeps writing.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.txt"_qs);
    const QByteArray before("first\r\n");
    QVERIFY(write_file(path, before));
    const auto limit_file_size = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(before.size() + 3), RLIM_INFINITY};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
    QCOMPARE(refused_in_child(path, u"a line much longer than the three bytes allowed"_qs, limit_file_size), 0);
    QCOMPARE(contents(path), before);
}

void TestResultLog::read_only_log_is_refused()
{
    // The log a user may not write to. Root writes to any file whatever its
    // mode, so the save runs in a child process that has become an ordinary
    // user (nobody) first.
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString path = dir.filePath(u"log.txt"_qs);
    const QByteArray before("first\r\n");
    QVERIFY(write_file(path, before));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    const auto become_nobody = [] { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); };
    const int status = refused_in_child(path, u"a line"_qs, become_nobody);
    if (status == 3)
        QSKIP("the test cannot become an ordinary user on this system");
    QCOMPARE(status, 0);
    QCOMPARE(contents(path), before);
}

void TestResultLog::many_programs_at_once()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shared.txt"_qs);
    QVERIFY(write_file(path, QByteArray()));
    constexpr int programs = 16;
    constexpr int lines_each = 1000;
    std::vector<std::unique_ptr<QProcess>> running;
    for (int id = 0; id < programs; ++id) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(KVIZARD_LOG_HELPER), {path, QString::number(id), QString::number(lines_each)});
        running.push_back(std::move(process));
    }
    for (auto &process : running) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitCode(), 0);
    }

    const QByteArray log = contents(path);
    QVERIFY(log.endsWith("\r\n"));
    const QList<QByteArray> lines = log.first(log.size() - 2).split('\n');
    QCOMPARE(lines.size(), programs * lines_each);
    QList<int> next(programs, 0);
    QStringDecoder decode("windows-1251");
    for (const QByteArray &raw : lines) {
        QVERIFY(raw.endsWith('\r') || &raw == &lines.last());
        const QString line = decode(raw.endsWith('\r') ? raw.chopped(1) : raw);
        const QStringList fields = line.split(u'\t');
        QCOMPARE(fields.size(), 3);
        const QStringList words = fields[1].split(u' ');
        QCOMPARE(words.size(), 5);
        const int id = words[1].toInt();
        // Each program's lines stand whole and in its own order.
        QCOMPARE(words[3].toInt(), next[id]);
        QCOMPARE(words[4], QString(200, QChar(u'ж')));
        QCOMPARE(fields[2].toInt(), next[id]);
        ++next[id];
    }
    QCOMPARE(next, QList<int>(programs, lines_each));
}

QTEST_GUILESS_MAIN(TestResultLog)
#include "test_result_log.moc"
