// With a school's server configured, every record the window writes to the
// answer record file goes to the server's queue as well, and a sender is
// started; the log and the record file are written as without a server,
// and the taker sees nothing of it. The sender here is scripted: it counts
// its starts.

#include "core/bank/settings_reader.h"
#include "core/records/answer_record.h"
#include "core/server/server_queue.h"

#include "support/app_harness.h"
#include "support/files.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

class CountingSender final : public SenderStart {
public:
    void start() override { ++started; }
    int started = 0;
};

// The harness's program with its log at log (relative to its folder,
// created there) and the answer record file beside it where records is
// set, handing the window server.
void prepare(Harness &h, const QString &log, bool records, const ServerSubmission &server)
{
    const QString log_path = h.dir.filePath(log);
    QDir().mkpath(QFileInfo(log_path).absolutePath());
    if (!write_file(settings_path_in(h.dir.path()), settings_text(h.bank_path(), log_path).toUtf8())
        || !write_file(log_path, QByteArray()) || (records && !write_file(answer_record_path(log_path), QByteArray())))
        qFatal("cannot prepare the program folder");
    h.app = std::make_unique<KvizardApp>(h.fake.platform(), settings_path_in(h.dir.path()), server);
}

// A test begun and finished at once, then saved twice under a name.
void finish_and_save_twice(Harness &h, const std::function<void()> &after_finish = {})
{
    if (!h.app->start_up())
        qFatal("start-up failed");
    h.new_test();
    const QDateTime now = h.fake.clock.time;
    h.fake.clock.time = now.addSecs(-60);
    h.f1().but_finish()->click();
    h.fake.clock.time = now;
    if (after_finish)
        after_finish();
    h.f1().txt_name()->setText(u"Иванов Пётр"_qs);
    h.f1().but_save()->click();
    h.fake.clock.time = h.fake.clock.time.addSecs(61);
    h.f1().but_save()->click();
}

QList<QByteArray> lines_of(const QByteArray &bytes)
{
    return bytes.split('\n').mid(0, bytes.count('\n'));
}

} // namespace

class TestQueueForServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void records_are_queued_data();
    void records_are_queued();
    void without_a_server_nothing_is_queued();
    void start_sends_what_is_queued_data();
    void start_sends_what_is_queued();
    void a_save_that_writes_nothing_sends_what_waits();
    void cleanup();
};

void TestQueueForServer::records_are_queued_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("settings_class");
    QTest::addColumn<QString>("queued_class");

    QTest::addRow("the class of the settings") << u"log.txt"_qs << true << u"7А"_qs << u"7А"_qs;
    QTest::addRow("the class of the log's name") << u"7Б.txt"_qs << true << QString() << u"7Б"_qs;
    QTest::addRow("the class of the log's folder") << u"8В/results.txt"_qs << true << QString() << u"8В"_qs;
    QTest::addRow("no record file beside the log") << u"9Г.txt"_qs << false << QString() << u"9Г"_qs;
}

void TestQueueForServer::records_are_queued()
{
    QFETCH(QString, log);
    QFETCH(bool, records);
    QFETCH(QString, settings_class);
    QFETCH(QString, queued_class);

    // The same test and saves without a server, for the files it writes.
    Harness plain(u"eight.txt"_qs);
    prepare(plain, log, records, {});
    finish_and_save_twice(plain);

    Harness h(u"eight.txt"_qs);
    CountingSender sender;
    const QString queue = server_queue_path(h.dir.filePath(u"data"_qs));
    prepare(h, log, records, {queue, settings_class, &sender});
    finish_and_save_twice(h, [&] {
        // The finished record is queued and sent as the results appear.
        QCOMPARE(lines_of(file_bytes(queue)).size(), 1);
        QCOMPARE(sender.started, 1);
    });
    QCOMPARE(sender.started, 3);
    QVERIFY(h.fake.boxes.shown.isEmpty());

    const QString log_path = h.dir.filePath(log);
    QCOMPARE(file_bytes(log_path), file_bytes(plain.dir.filePath(log)));
    const QString record_path = answer_record_path(log_path);
    QCOMPARE(QFileInfo::exists(record_path), records);
    // The records name the bank, which is in the harness's own folder.
    QCOMPARE(file_bytes(record_path),
             file_bytes(answer_record_path(plain.dir.filePath(log)))
                 .replace(QFile::encodeName(plain.dir.path()), QFile::encodeName(h.dir.path())));

    const QueueReading reading = read_queue(queue);
    QCOMPARE(reading.unreadable.count, 0);
    QCOMPARE(reading.records.size(), size_t(3));
    QList<QByteArray> expected;
    if (records) {
        // The queue holds the record file's lines, byte for byte.
        expected = lines_of(file_bytes(record_path));
    } else {
        for (const QueuedRecord &record : reading.records)
            QVERIFY(parse_record_line(record.record));
    }
    for (size_t k = 0; k < reading.records.size(); ++k) {
        QCOMPARE(reading.records[k].class_name, queued_class);
        if (records)
            QCOMPARE(reading.records[k].record, expected.value(qsizetype(k)));
        const auto attempt = parse_record_line(reading.records[k].record);
        QVERIFY(attempt);
        QCOMPARE(attempt.value().save, qint32(k));
    }
    QCOMPARE(QFileInfo(queue).permissions()
                 & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
             QFileDevice::Permissions());
}

void TestQueueForServer::without_a_server_nothing_is_queued()
{
    Harness h(u"eight.txt"_qs);
    prepare(h, u"7Б.txt"_qs, true, {});
    finish_and_save_twice(h);
    QVERIFY(h.fake.boxes.shown.isEmpty());
    // Nothing but the program's own files beside the log.
    QDir dir(h.dir.path());
    QStringList expected{QFileInfo(answer_record_path(h.dir.filePath(u"7Б.txt"_qs))).fileName(), u"7Б.txt"_qs,
                         u"Kvizard.ini"_qs, u"bank.txt"_qs, u"log.txt"_qs};
    expected.sort();
    QCOMPARE(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), expected);
}

void TestQueueForServer::start_sends_what_is_queued_data()
{
    QTest::addColumn<QByteArray>("queued");
    QTest::addColumn<int>("started");

    QTest::addRow("no queue") << QByteArray() << 0;
    QTest::addRow("an empty queue") << QByteArray("") << 0;
    QTest::addRow("a record left from before") << queue_line(u"7А"_qs, "{}") << 1;
}

void TestQueueForServer::start_sends_what_is_queued()
{
    QFETCH(QByteArray, queued);
    QFETCH(int, started);

    Harness h(u"eight.txt"_qs);
    CountingSender sender;
    const QString queue = server_queue_path(h.dir.filePath(u"data"_qs));
    if (!queued.isNull()) {
        QVERIFY(QDir().mkpath(h.dir.filePath(u"data"_qs)));
        QVERIFY(write_file(queue, queued));
    }
    prepare(h, u"log.txt"_qs, true, {queue, u"7А"_qs, &sender});
    QVERIFY(h.app->start_up());
    QCOMPARE(sender.started, started);
    QVERIFY(h.fake.boxes.shown.isEmpty());
}

// A save that could not write the log queues nothing, and sends what
// waits from before.
void TestQueueForServer::a_save_that_writes_nothing_sends_what_waits()
{
    Harness h(u"eight.txt"_qs);
    CountingSender sender;
    const QString queue = server_queue_path(h.dir.filePath(u"data"_qs));
    prepare(h, u"log.txt"_qs, true, {queue, u"7А"_qs, &sender});
    QVERIFY(h.app->start_up());
    h.new_test();
    h.f1().but_finish()->click();
    QCOMPARE(sender.started, 1);
    const QByteArray queued = file_bytes(queue);
    QVERIFY(QFile::remove(h.dir.filePath(u"log.txt"_qs)));
    h.fake.clock.time = h.fake.clock.time.addSecs(60);
    h.f1().but_save()->click();
    QCOMPARE(h.fake.boxes.shown.size(), qsizetype(1));
    QCOMPARE(file_bytes(queue), queued);
    QCOMPARE(sender.started, 2);
}

void TestQueueForServer::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestQueueForServer)
#include "test_queue_for_server.moc"
