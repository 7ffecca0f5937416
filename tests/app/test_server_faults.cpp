// Records bound for a school's server when things go wrong, against the
// real throwaway server (scripts/test-server): the server stopped in the
// middle of sixteen senders, a connection dropped, stalled or reset by a
// proxy while the student's window saves, and a queue cut short by a kill.
// Nothing is lost and nothing arrives twice.

#include "app/sender_process.h"
#include "app/server_commands.h"
#include "core/bank/settings_reader.h"
#include "core/records/answer_record.h"
#include "core/server/server_queue.h"

#include "app/faulty_proxy.h"
#include "support/app_harness.h"
#include "support/files.h"
#include "support/program_runs.h"
#include "support/server_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <unistd.h>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

constexpr int senders = 16;
constexpr int attempts_each = 1000;

QString queue_in(const QString &home)
{
    return server_queue_path(home + u"/.local/share/kvizard"_qs);
}

// The cluster stopped (every connection cut) or started again.
void control_cluster(const char *action)
{
    const int status = QProcess::execute(QStringLiteral(KVIZARD_SOURCE "/scripts/test-server"),
                                         {u"--cluster"_qs, QString::fromLatin1(action)});
    if (status != 0)
        qFatal("scripts/test-server --cluster %s failed", action);
}

} // namespace

Q_DECLARE_METATYPE(kvizard::testing::FaultyProxy::Mode)

class TestServerFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void server_stopped_in_the_middle();
    void window_saves_through_a_faulty_connection_data();
    void window_saves_through_a_faulty_connection();
    void queue_cut_by_a_kill_data();
    void queue_cut_by_a_kill();
    void sender_is_killed_at_its_time();

private:
    std::vector<ConnectionKeyword> admin() const { return server_connection(server_superuser(), database_); }
    QString pupil() const { return u"pupil"_qs + suffix_; }
    QString address() const
    {
        return u"postgresql:///"_qs + database_ + u"?host="_qs + server_host() + u"&user="_qs + pupil();
    }
    // A fresh identity of this run: the process and n in hex.
    QByteArray fresh_id(quint64 n) const
    {
        return (QByteArray::number(quint64(QCoreApplication::applicationPid()), 16).rightJustified(8, '0')
                + QByteArray::number(n, 16).rightJustified(24, '0'));
    }
    // How many times the server holds each of the attempts.
    QStringList stored(const QByteArray &id) const
    {
        return run_sql(admin(), u"SELECT save FROM kvizard.attempts WHERE attempt_id = ? ORDER BY save"_qs,
                       {QString::fromLatin1(id)})
            .rows;
    }

    QString suffix_;
    QString database_;
    quint64 next_id_ = 1;
};

void TestServerFaults::initTestCase()
{
    if (server_host().isEmpty())
        QSKIP("KVIZARD_TEST_PGHOST is not set: these tests need the server that ./test or scripts/test-server "
              "starts");
    suffix_ = QStringLiteral("_f%1").arg(QCoreApplication::applicationPid());
    database_ = u"kvizard_faults"_qs + suffix_;
    QVERIFY(run_sql(server_connection(server_superuser(), u"postgres"_qs), u"CREATE DATABASE "_qs + database_).ok);
    QString text;
    QTextStream out(&text), err(&text);
    QCOMPARE(run_server_init(admin(), out, err), 0);
    QVERIFY(run_sql(admin(), u"CREATE ROLE "_qs + pupil() + u" LOGIN IN ROLE kvizard_student"_qs).ok);
    QVERIFY(run_sql(admin(), u"CREATE ROLE teacher"_qs + suffix_ + u" LOGIN"_qs).ok);
    QCOMPARE(run_server_grant(admin(), {u"teacher"_qs + suffix_, u"7А"_qs}, out, err), 0);
}

void TestServerFaults::cleanupTestCase()
{
    if (server_host().isEmpty())
        return;
    const auto postgres = server_connection(server_superuser(), u"postgres"_qs);
    QVERIFY(run_sql(postgres, u"DROP DATABASE IF EXISTS "_qs + database_ + u" WITH (FORCE)"_qs).ok);
    for (const QString &role : {pupil(), u"teacher"_qs + suffix_})
        QVERIFY(run_sql(postgres, u"DROP ROLE IF EXISTS "_qs + role).ok);
}

// Sixteen machines' senders, a thousand attempts queued on each, while the
// server is stopped and started again: the senders that lost it leave the
// rest queued, and sending again brings every attempt once.
void TestServerFaults::server_stopped_in_the_middle()
{
    QTemporaryDir dir;
    std::vector<QString> homes;
    const quint64 first = next_id_;
    for (int s = 0; s < senders; ++s) {
        homes.push_back(dir.filePath(QStringLiteral("home%1").arg(s)));
        QByteArray queue;
        for (int n = 0; n < attempts_each; ++n)
            queue += queue_line(u"7А"_qs, record_line(server_sample_attempt(fresh_id(next_id_++))).trimmed());
        QVERIFY(QDir().mkpath(QFileInfo(queue_in(homes.back())).absolutePath()));
        QVERIFY(write_file(queue_in(homes.back()), queue));
    }
    const QString ours = QString::fromLatin1(fresh_id(first).left(8));
    const auto count_stored = [&] {
        return run_sql(admin(), u"SELECT count(*) FROM kvizard.attempts WHERE left(attempt_id, 8) = ?"_qs, {ours})
            .rows.value(0, u"-1"_qs)
            .toInt();
    };
    const auto send_all = [&] {
        std::vector<std::unique_ptr<QProcess>> running;
        for (const QString &home : homes) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->setProcessEnvironment(program_environment(home));
            running.back()->start(QStringLiteral(KVIZARD_BINARY),
                                  {u"--send-queue"_qs, u"--server-settings"_qs, address()});
        }
        return running;
    };

    std::vector<std::unique_ptr<QProcess>> running = send_all();
    // In the middle: once the server has some of them and before it has
    // them all.
    QTRY_VERIFY_WITH_TIMEOUT(count_stored() > 0, 20000);
    control_cluster("stop");
    for (const auto &process : running)
        QVERIFY(process->waitForFinished(30000));
    control_cluster("start");
    const int before_restart = count_stored();
    QVERIFY2(before_restart < senders * attempts_each, "the server was stopped after every attempt had arrived");
    int stopped = 0;
    for (const auto &process : running)
        stopped += process->exitCode() != 0 ? 1 : 0;
    QVERIFY(stopped > 0);

    // The next sending of each queue, until each is empty: every record
    // the server took before it stopped is acknowledged and adds nothing.
    for (int round = 0; round < 3; ++round) {
        running = send_all();
        for (const auto &process : running) {
            QVERIFY(process->waitForFinished(60000));
            QCOMPARE(process->readAllStandardError(), QByteArray());
        }
        if (std::ranges::all_of(homes, [](const QString &home) { return read_bytes(queue_in(home)).isEmpty(); }))
            break;
    }
    for (const QString &home : homes)
        QCOMPARE(read_bytes(queue_in(home)), QByteArray());
    QCOMPARE(count_stored(), senders * attempts_each);
    QCOMPARE(run_sql(admin(),
                     u"SELECT count(DISTINCT attempt_id) FROM kvizard.attempts WHERE left(attempt_id, 8) = ?"_qs,
                     {ours})
                 .rows,
             QStringList{QString::number(senders * attempts_each)});
}

void TestServerFaults::window_saves_through_a_faulty_connection_data()
{
    QTest::addColumn<FaultyProxy::Mode>("fault");

    QTest::addRow("dropped") << FaultyProxy::Mode::drop;
    QTest::addRow("stalled") << FaultyProxy::Mode::stall;
    QTest::addRow("reset") << FaultyProxy::Mode::reset;
}

// The student's window with the real sender (kvizard --send-queue in a
// process of its own) and a connection that fails: the save returns
// before the sender is done, the window goes on running its timers, the
// taker sees nothing, and once the connection is whole again the next
// save sends everything queued.
void TestServerFaults::window_saves_through_a_faulty_connection()
{
    QFETCH(FaultyProxy::Mode, fault);

    QTemporaryDir dir;
    FaultyProxy proxy(dir.path(), server_host());
    proxy.set_mode(fault);
    const QString server_settings = dir.filePath(u"Kvizard-server.ini"_qs);
    QVERIFY(write_file(
        server_settings,
        (u"host="_qs + dir.path() + u" dbname="_qs + database_ + u" user="_qs + pupil() + u"\n7А\n"_qs).toUtf8()));
    // The sender's data folder, which it finds as the window's.
    const QString data_home = dir.filePath(u"data"_qs);
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_home));
    const QString queue = server_queue_path(data_home + u"/kvizard"_qs);
    SenderProcess sender(QStringLiteral(KVIZARD_BINARY),
                         {u"--send-queue"_qs, u"--server-settings"_qs, server_settings});

    Harness h(u"eight.txt"_qs);
    h.app = std::make_unique<KvizardApp>(h.fake.platform(), settings_path_in(h.dir.path()),
                                         ServerSubmission{queue, u"7А"_qs, &sender});
    QVERIFY(h.app->start_up());
    QVERIFY(write_file(answer_record_path(h.log_path()), QByteArray()));
    // An attempt of this run and row alone.
    h.fake.random.identity_words = {quint32(QCoreApplication::applicationPid()), 0xfa017u, quint32(next_id_++), 0};
    int beats = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&beats] { ++beats; });
    heartbeat.start(5);

    h.new_test();
    h.f1().but_finish()->click();
    h.fake.clock.time = h.fake.clock.time.addSecs(60);
    h.f1().txt_name()->setText(u"Иванов Пётр"_qs);
    const int beats_before = beats;
    h.f1().but_save()->click();
    // The save has returned; the senders of the finished record and of
    // the save meet the fault only now, while the window's timer beats.
    const auto faulted = [&] {
        switch (fault) {
        case FaultyProxy::Mode::stall:
            return proxy.stalled() >= 2;
        case FaultyProxy::Mode::reset:
            return proxy.reset() >= 2;
        default:
            return proxy.taken() >= 2;
        }
    };
    QTRY_VERIFY_WITH_TIMEOUT(faulted(), 20000);
    QVERIFY(beats > beats_before);
    QVERIFY(h.fake.boxes.shown.isEmpty());
    const QueueReading waiting = read_queue(queue);
    QCOMPARE(waiting.records.size(), size_t(2));
    const auto attempt = parse_record_line(waiting.records.front().record);
    QVERIFY(attempt);
    const QByteArray id = attempt.value().id;
    QCOMPARE(stored(id), QStringList());

    // The connection whole again: the next save sends all three.
    proxy.set_mode(FaultyProxy::Mode::pass);
    h.fake.clock.time = h.fake.clock.time.addSecs(60);
    h.f1().but_save()->click();
    QTRY_COMPARE_WITH_TIMEOUT(stored(id), (QStringList{u"0"_qs, u"1"_qs, u"2"_qs}), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(read_bytes(queue), QByteArray(), 20000);
    QVERIFY(h.fake.boxes.shown.isEmpty());
    qunsetenv("XDG_DATA_HOME");
    h.app.reset();
}

void TestServerFaults::queue_cut_by_a_kill_data()
{
    QTest::addColumn<bool>("queued_after");
    QTest::addColumn<QString>("reported");

    QTest::addRow("the last line torn")
        << false << u"kvizard: строка 4 очереди: строка оборвана: запись в очередь прервалась\n"_qs;
    QTest::addRow("a record queued after the torn line")
        << true << u"kvizard: строка 4 очереди: строка — не запись очереди\n"_qs;
}

// A program killed while it wrote a line of the queue: kvizard
// --send-queue sends the whole lines, reports the torn one and drops it.
void TestServerFaults::queue_cut_by_a_kill()
{
    QFETCH(bool, queued_after);
    QFETCH(QString, reported);

    QTemporaryDir dir;
    const QString home = dir.filePath(u"home"_qs);
    const QString queue = queue_in(home);
    std::vector<QByteArray> ids;
    for (int n = 0; n < 3; ++n) {
        ids.push_back(fresh_id(next_id_++));
        QCOMPARE(append_to_queue(queue, u"7А"_qs, record_line(server_sample_attempt(ids.back())).trimmed()),
                 std::nullopt);
    }
    // A writer that has written the first part of its line when the kill
    // comes.
    const QByteArray torn_id = fresh_id(next_id_++);
    const QByteArray line = queue_line(u"7А"_qs, record_line(server_sample_attempt(torn_id)).trimmed());
    const qint64 whole = QFileInfo(queue).size();
    QProcess writer;
    writer.start(
        u"/bin/sh"_qs,
        {u"-c"_qs, u"printf %s \"$1\" >>\"$2\"; exec sleep 60"_qs, u"sh"_qs, QString::fromUtf8(line.left(60)), queue});
    QVERIFY(writer.waitForStarted());
    QTRY_VERIFY(QFileInfo(queue).size() > whole);
    writer.kill();
    QVERIFY(writer.waitForFinished());
    if (queued_after) {
        ids.push_back(fresh_id(next_id_++));
        QCOMPARE(append_to_queue(queue, u"7А"_qs, record_line(server_sample_attempt(ids.back())).trimmed()),
                 std::nullopt);
    }

    Run run =
        run_program(QStringLiteral(KVIZARD_BINARY), {u"--send-queue"_qs, u"--server-settings"_qs, address()}, home);
    QCOMPARE(run.err, reported);
    QCOMPARE(run.out, u"Отправлено записей: %1.\n"_qs.arg(ids.size()));
    QCOMPARE(run.status, 1);
    for (const QByteArray &id : ids)
        QCOMPARE(stored(id), QStringList{u"1"_qs});
    QCOMPARE(stored(torn_id), QStringList());
    QCOMPARE(read_bytes(queue), QByteArray());

    run = run_program(QStringLiteral(KVIZARD_BINARY), {u"--send-queue"_qs, u"--server-settings"_qs, address()}, home);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, u"Отправлено записей: 0.\n"_qs);
    QCOMPARE(run.status, 0);
}

// The sender runs in a session of its own, its output going nowhere, and
// is killed when its time is up whatever it waits for: here a program
// that would sleep for a minute.
void TestServerFaults::sender_is_killed_at_its_time()
{
    QTemporaryDir dir;
    const QString told = dir.filePath(u"pid"_qs);
    SenderProcess sender(u"/bin/sh"_qs,
                         {u"-c"_qs,
                          u"echo $$ >\"$1.part\" && mv \"$1.part\" \"$1\" && echo to-no-one && exec sleep 60"_qs,
                          u"sh"_qs, told},
                         1);
    sender.start();
    QTRY_VERIFY(QFileInfo::exists(told));
    const pid_t pid = read_bytes(told).trimmed().toInt();
    QVERIFY(pid > 0);
    QVERIFY(::getsid(pid) > 0);
    QVERIFY(::getsid(pid) != ::getsid(0));
    // Gone, or left unreaped by a system without an init that reaps.
    const auto ended = [pid] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 10000);
}

QTEST_MAIN(TestServerFaults)
#include "test_server_faults.moc"
