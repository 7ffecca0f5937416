// The local queue of records bound for a school's server: appended and
// flushed before sending, read back line by line, a torn last line
// reported, and the lines the server has dropped.

#include "core/server/server_queue.h"

#include "support/files.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// Builds a record whose attempt id ends in n mod 10, so records 1 to 4 differ in that one digit.
// The escaped quotes, Cyrillic letters and long fraction are there to show any rewriting of the
// bytes. Numbers ten apart would give the same record.
QByteArray sample_record(int n)
{
    return QByteArray("{\"format\":2,\"program\":\"0.1.0\",\"attempt\":\"0000000000000000000000000000000")
        + QByteArray::number(n % 10)
        + "\",\"name\":\"Иванов \\\"Пётр\\\"\",\"rating\":83.33333333333333,\"questions\":[]}";
}

} // namespace

// Checks the queue at two levels: queue_line() and parse_queue() on bytes alone, then appending,
// reading and dropping on a file in a temporary folder. The link between them is the bytes of a
// line, which a reading hands out and drop_from_queue() takes back to find the lines to remove.
class TestServerQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void line_read_back_data();
    void line_read_back();
    void other_lines_are_unreadable_data();
    void other_lines_are_unreadable();
    void appended_in_order_owner_alone();
    void torn_last_line_data();
    void torn_last_line();
    void line_end_missing();
    void dropped_lines_leave();
    void appends_and_drops_at_once();
};

void TestServerQueue::line_read_back_data()
{
    QTest::addColumn<QString>("class_name");
    QTest::addColumn<QByteArray>("record");

    QTest::addRow("plain") << u"7А"_qs << sample_record(1);
    // The class name is put into JSON by queue_line(), so quotes and backslashes in it must be
    // escaped and come back unchanged.
    QTest::addRow("quotes and a backslash in the class") << u"7\"А\\'; DROP"_qs << sample_record(2);
    QTest::addRow("empty class") << QString() << sample_record(3);
    // Parsing and writing this again would lose the spaces and turn 1.10 into 1.1, so it passes
    // only if the record is copied as it is.
    QTest::addRow("record with spaces") << u"10Б"_qs << QByteArray("{ \"a\" : 1.10 , \"b\" : [ ] }");
}

void TestServerQueue::line_read_back()
{
    QFETCH(QString, class_name);
    QFETCH(QByteArray, record);

    const QByteArray line = queue_line(class_name, record);
    QVERIFY(line.endsWith('\n'));
    // One LF and no other: the queue is split at LFs, so one inside the line would cut the record
    // in two.
    QCOMPARE(line.count('\n'), 1);
    // The same line twice must give two records, as reading does not merge duplicates.
    const QueueReading reading = parse_queue(line + line);
    QCOMPARE(reading.unreadable.count, 0);
    QCOMPARE(reading.records.size(), size_t(2));
    for (size_t i = 0; i < 2; ++i) {
        QCOMPARE(reading.records[i].line, qint64(i + 1));
        QCOMPARE(reading.records[i].class_name, class_name);
        // The very bytes: the server compares what is sent again.
        QCOMPARE(reading.records[i].record, record);
        // The bytes of a record are its whole line without the LF, the form drop_from_queue()
        // expects.
        QCOMPARE(reading.records[i].bytes + '\n', line);
    }
}

void TestServerQueue::other_lines_are_unreadable_data()
{
    QTest::addColumn<QByteArray>("line");

    // A blank line is reported as well, not skipped in silence.
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("not JSON") << QByteArray("garbage");
    QTest::addRow("record not an object") << QByteArray("{\"class\":\"7А\",\"record\":[1]}");
    QTest::addRow("no class") << QByteArray("{\"record\":{}}");
    // Valid JSON is not enough: the line must have exactly the class and then the record, as
    // queue_line() writes them. An extra field or, in the next row, another order makes it
    // unreadable.
    QTest::addRow("another field") << QByteArray("{\"class\":\"7А\",\"record\":{},\"x\":1}");
    QTest::addRow("fields in another order") << QByteArray("{\"record\":{},\"class\":\"7А\"}");
}

void TestServerQueue::other_lines_are_unreadable()
{
    QFETCH(QByteArray, line);

    const QByteArray good = queue_line(u"7А"_qs, sample_record(1));
    const QueueReading reading = parse_queue(good + line + '\n' + good);
    QCOMPARE(reading.records.size(), size_t(2));
    QCOMPARE(reading.records[1].line, qint64(3));
    QCOMPARE(reading.unreadable.count, 1);
    QCOMPARE(reading.unreadable.listed.at(0).line, qint64(2));
    // The bytes of an unreadable line are kept without the LF, so the caller still has what could
    // not be read.
    QCOMPARE(reading.unreadable_bytes, std::vector<QByteArray>{line});
}

void TestServerQueue::appended_in_order_owner_alone()
{
    QTemporaryDir dir;
    // The temporary folder is empty and nothing here makes share/kvizard, so queueing must work
    // where the folder does not exist yet.
    const QString path = server_queue_path(dir.filePath(u"share/kvizard"_qs));
    QCOMPARE(path, dir.filePath(u"share/kvizard/server-queue.jsonl"_qs));
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(append_to_queue(path, u"7А"_qs, sample_record(n)), std::nullopt);
    // Takes the owner's reading and writing out of the permissions; anything left would be a right
    // of others or to execute. Qt reports the user's and the owner's bits separately, so both
    // pairs are masked.
    QCOMPARE(QFileInfo(path).permissions()
                 & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFileDevice::Permissions());
    const QueueReading reading = read_queue(path);
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.records.size(), size_t(3));
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(reading.records[size_t(n - 1)].record, sample_record(n));
    // A queue that was not written yet is an empty one, with no records and no error.
    QVERIFY(read_queue(dir.filePath(u"none.jsonl"_qs)).records.empty());
    QCOMPARE(read_queue(dir.filePath(u"none.jsonl"_qs)).error, QString());
}

// A kill in the middle of a write leaves the last line cut at any byte.
void TestServerQueue::torn_last_line_data()
{
    QTest::addColumn<int>("cut");

    const QByteArray line = queue_line(u"7А"_qs, sample_record(3));
    // The cuts run from 1 to at most two bytes short of the line. With one byte less than the line
    // only the LF is gone and the record is whole, which line_end_missing() covers.
    for (int cut = 1; cut < line.size() - 1; cut += 7)
        QTest::addRow("cut at %d", cut) << cut;
}

void TestServerQueue::torn_last_line()
{
    QFETCH(int, cut);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"server-queue.jsonl"_qs);
    const QByteArray whole = queue_line(u"7А"_qs, sample_record(1)) + queue_line(u"7Б"_qs, sample_record(2));
    // Two whole lines and then the first bytes of a third, as a stopped write would leave them.
    QVERIFY(write_file(path, whole + queue_line(u"7А"_qs, sample_record(3)).left(cut)));

    QueueReading reading = read_queue(path);
    QCOMPARE(reading.records.size(), size_t(2));
    // The whole lines before the torn one are still read, and the torn one is reported once with a
    // reason that says it is cut off.
    QCOMPARE(reading.unreadable.count, 1);
    QCOMPARE(reading.unreadable.listed.at(0).line, qint64(3));
    QVERIFY(reading.unreadable.listed.at(0).reason.contains(u"оборвана"_qs));

    // The next record goes on a line of its own after the torn one.
    QCOMPARE(append_to_queue(path, u"8В"_qs, sample_record(4)), std::nullopt);
    reading = read_queue(path);
    QCOMPARE(reading.records.size(), size_t(3));
    QCOMPARE(reading.records[2].line, qint64(4));
    QCOMPARE(reading.records[2].record, sample_record(4));
    QCOMPARE(reading.unreadable.count, 1);
}

// Only the LF missing: the record is whole, and is read.
void TestServerQueue::line_end_missing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"server-queue.jsonl"_qs);
    const QByteArray line = queue_line(u"7А"_qs, sample_record(1));
    // Takes off the last byte, the LF.
    QVERIFY(write_file(path, line.chopped(1)));
    QCOMPARE(read_queue(path).records.size(), size_t(1));
    QCOMPARE(read_queue(path).unreadable.count, 0);
    QCOMPARE(append_to_queue(path, u"7А"_qs, sample_record(2)), std::nullopt);
    // Appending must supply the missing LF and nothing more: the file is the two lines exactly,
    // with no blank one between them.
    QCOMPARE(file_bytes(path), line + queue_line(u"7А"_qs, sample_record(2)));
}

void TestServerQueue::dropped_lines_leave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"server-queue.jsonl"_qs);
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(append_to_queue(path, u"7А"_qs, sample_record(n)), std::nullopt);
    QueueReading reading = read_queue(path);
    QCOMPARE(drop_from_queue(path, {reading.records[0].bytes, reading.records[2].bytes}), std::nullopt);
    reading = read_queue(path);
    QCOMPARE(reading.records.size(), size_t(2));
    QCOMPARE(reading.records[0].record, sample_record(2));
    QCOMPARE(reading.records[1].record, sample_record(4));
    // Dropping must not open the file to the group or to others, even if it writes the queue anew.
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    // With every line dropped the queue has no bytes left, not even a stray LF.
    QCOMPARE(drop_from_queue(path, {reading.records[0].bytes, reading.records[1].bytes}), std::nullopt);
    QCOMPARE(file_bytes(path), QByteArray());
}

// Programs queueing while a sender drops what it sent: every record is
// either dropped once or still queued, and no line is torn or mixed.
void TestServerQueue::appends_and_drops_at_once()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"server-queue.jsonl"_qs);
    constexpr int programs = 4;
    constexpr int each = 150;
    // QProcess can be neither copied nor moved, so the vector holds pointers to the processes.
    std::vector<std::unique_ptr<QProcess>> helpers;
    for (int p = 0; p < programs; ++p) {
        helpers.push_back(std::make_unique<QProcess>());
        // Each helper is a process of its own, so the queue must be guarded between processes and
        // not just between threads. It gets the path, its number and how many records to queue.
        helpers.back()->start(QStringLiteral(KVIZARD_QUEUE_HELPER), {path, QString::number(p), QString::number(each)});
    }
    QSet<QByteArray> dropped;
    // One pass of the sender: read, note and drop. A failed check inside leaves only this lambda;
    // the test is marked failed but the loop below goes on.
    const auto drop_what_is_there = [&] {
        const QueueReading reading = read_queue(path);
        QCOMPARE(reading.unreadable.count, 0);
        QSet<QByteArray> lines;
        for (const QueuedRecord &record : reading.records) {
            // A record met again after it was dropped would mean that a drop was undone or a line
            // was written twice.
            QVERIFY2(!dropped.contains(record.record), record.record.left(20).constData());
            lines.insert(record.bytes);
            dropped.insert(record.record);
        }
        // Helpers may append between the reading above and this call, so the drop must take out
        // only the lines given and keep the newer ones.
        QCOMPARE(drop_from_queue(path, lines), std::nullopt);
    };
    bool running = true;
    while (running) {
        drop_what_is_there();
        // Set again to true if some helper is still at work after a wait of up to 10 ms, which
        // also spaces out the passes.
        running = false;
        // waitForFinished() is false for a program that has ended already.
        for (const auto &helper : helpers)
            if (helper->state() != QProcess::NotRunning && !helper->waitForFinished(10))
                running = true;
    }
    for (const auto &helper : helpers) {
        QCOMPARE(helper->exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper->exitCode(), 0);
    }
    // One more pass once all helpers have ended, for records queued after the last pass in the
    // loop had read the file.
    drop_what_is_there();
    // 4 programs with 150 records each make 600. The set holds distinct records, so a lost one or
    // two alike would make it smaller.
    QCOMPARE(dropped.size(), programs * each);
    QCOMPARE(file_bytes(path), QByteArray());
}

QTEST_GUILESS_MAIN(TestServerQueue)
#include "test_server_queue.moc"
