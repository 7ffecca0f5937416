// The answer record file: its name beside the log, one attempt as its
// line and back, and reading a whole file that holds lines of every kind.

#include "core/records/answer_record.h"

#include "core/bank/bank_reader.h"
#include "core/records/identity.h"
#include "core/results/scoring.h"
#include "core/version.h"
#include "support/bank_files.h"
#include "support/process_locale.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

#include <sys/resource.h>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// Three questions with numbering on: question 2 has three answers, the
// others two; question 3's second answer takes points away.
const QString bank_text = u"3\n3\n1\n1\n10\n50,80\nзачёт,отлично\n)\n[BEGIN KVIZARD_DB]\n"
                          u"10)Столица России?\n11)1)Москва\n12)0)Киев\n"
                          u"20)Сколько будет 2+2?\n21)0)3\n22)2)4\n23)0)5\n"
                          u"30)Какой знак «кавычки»?\n31)1)\"\n32)-1)\\\n"_qs;

// The bank above as read, at the path the records name.
TestBank sample_bank()
{
    TestBank bank = read_bank_text(bank_text);
    // The bank is read from a text in memory, so its path is set by hand. The record takes its
    // "bank" field from here, while the bank's hash is passed to make_attempt() separately.
    bank.database_path = u"/srv/тесты/bank.txt"_qs;
    bank.default_name = u"Студент"_qs;
    return bank;
}

// Builds a session whose two lists run in parallel by position in the test, not by question
// number. Order {2, 3, 1} with answers {2, 0, 2} means question 2 got answer 2, question 3 none
// and question 1 answer 2.
TestSession session_of(const std::vector<qint32> &order, const std::vector<qint16> &answers, qint16 minutes_left)
{
    TestSession session;
    // Index 0 is a placeholder in both lists, so positions count from 1: the order becomes {0, 2,
    // 3, 1}. Without it the first question would stand where the placeholder is expected.
    session.order = {0};
    session.order.insert(session.order.end(), order.begin(), order.end());
    session.answers = {0};
    session.answers.insert(session.answers.end(), answers.begin(), answers.end());
    session.minutes_left = minutes_left;
    return session;
}

// The offset is fixed at 3 * 3600 = 10800 seconds rather than taken from a time zone, so the
// expected "+03:00" does not depend on the machine's own zone or its zone data.
QDateTime moscow_time()
{
    return QDateTime(QDate(2025, 3, 14), QTime(10, 15, 30), Qt::OffsetFromUTC, 3 * 3600);
}

// These are 32 lowercase hexadecimal digits, the form that refused_lines() shows the reader
// insists on. Some rows replace parts of this text, so "0123456789abcdef" must occur once in a
// sample line.
const QByteArray sample_id = "0123456789abcdef02468ace13579bdf";

// An attempt as its second save makes it: the bank above, questions 2, 3,
// 1 with answers 2, none and 2.
Attempt sample_attempt()
{
    // The steps follow a real save: the score comes from the bank and the session, the log line
    // quotes the score's rating text, and the record is made from all of them. The log line
    // repeats moscow_time() as text, so the two must change together.
    const TestBank bank = sample_bank();
    const TestSession session = session_of({2, 3, 1}, {2, 0, 2}, 4);
    const TestScore score = score_test(bank, session);
    const QString line = log_line(u"14.03.2025"_qs, u"10:15:30"_qs, u"Иванов П."_qs, score.rating_text);
    // The bank hash is 64 times 'a', well formed yet easy to find in a line. replaced() relies on
    // this run standing at one place when a row puts an escape into the hash.
    return make_attempt(bank, session, score,
                        SavedResult{moscow_time(), line, u"Иванов П."_qs, QByteArray(64, 'a'), sample_id, 2});
}

// The sample attempt as a record of format 1 holds it: no identity, state,
// save number or default name.
Attempt format_1_attempt()
{
    // The save number becomes 1 and the state stays "saved", because a format 1 line carries
    // neither and the reader fills in these values. round_trip() compares them after reading, so
    // any other values here would fail.
    Attempt attempt = sample_attempt();
    attempt.format = 1;
    attempt.id.clear();
    attempt.save = 1;
    attempt.default_name.clear();
    return attempt;
}

// The sample attempt as the end of its test recorded it.
Attempt finished_attempt()
{
    // Save number 0 belongs to the finished state alone, and the reader refuses any other pairing.
    // The log line and the name are empty, as both belong to a save.
    Attempt attempt = sample_attempt();
    attempt.state = AttemptState::finished;
    attempt.save = 0;
    attempt.log_line.clear();
    attempt.name.clear();
    return attempt;
}

// Every field of two attempts, the saved time's offset included (QDateTime
// equality compares instants alone).
void compare_attempts(const Attempt &actual, const Attempt &expected)
{
    // On a mismatch QCOMPARE returns from this helper and not from its caller. The test is marked
    // as failed, but the caller goes on with its next statement.
    QCOMPARE(actual.format, expected.format);
    QCOMPARE(actual.program_version, expected.program_version);
    QCOMPARE(actual.id, expected.id);
    QCOMPARE(actual.state, expected.state);
    QCOMPARE(actual.save, expected.save);
    QCOMPARE(actual.default_name, expected.default_name);
    QCOMPARE(actual.saved, expected.saved);
    // Times of equal instant can differ in offset: 10:15:30+03:00 and 07:15:30Z would pass the
    // line above, and this one tells them apart.
    QCOMPARE(actual.saved.offsetFromUtc(), expected.saved.offsetFromUtc());
    QCOMPARE(actual.log_line, expected.log_line);
    QCOMPARE(actual.name, expected.name);
    QCOMPARE(actual.bank_path, expected.bank_path);
    QCOMPARE(actual.bank_sha256, expected.bank_sha256);
    QCOMPARE(actual.time_limit, expected.time_limit);
    QCOMPARE(actual.minutes_used, expected.minutes_used);
    QCOMPARE(actual.points, expected.points);
    QCOMPARE(actual.maximum, expected.maximum);
    QCOMPARE(actual.rating, expected.rating);
    QCOMPARE(actual.rating_text, expected.rating_text);
    QCOMPARE(actual.grade, expected.grade);
    // The sizes must be compared before the loop, which indexes both lists by the size of the
    // first. A mismatch leaves the helper here, before an index can run past the shorter list.
    QCOMPARE(actual.questions.size(), expected.questions.size());
    for (size_t k = 0; k < actual.questions.size(); ++k) {
        const AnsweredQuestion &a = actual.questions[k];
        const AnsweredQuestion &e = expected.questions[k];
        QCOMPARE(a.number, e.number);
        QCOMPARE(a.line, e.line);
        QCOMPARE(a.identity, e.identity);
        QCOMPARE(a.offered, e.offered);
        QCOMPARE(a.chosen, e.chosen);
        QCOMPARE(a.earned, e.earned);
    }
}

// The sample attempt's line with one field changed (or removed, for an
// undefined value), in the first question when in_question.
QByteArray changed_line(const char *field, const QJsonValue &value, bool in_question = false)
{
    // The line passes through QJsonObject, which writes its keys in sorted order. The result
    // therefore differs from a written record in field order even when no value changes, and it
    // has no LF at its end.
    const QByteArray line = record_line(sample_attempt());
    QJsonObject record = QJsonDocument::fromJson(line).object();
    QJsonObject *target = &record;
    QJsonArray questions = record.value(u"questions"_qs).toArray();
    // This is a copy of the first question, as JSON values are taken out by value. Changes to it
    // reach the record only through the two steps that put it back below.
    QJsonObject first = questions.first().toObject();
    if (in_question)
        target = &first;
    if (value.isUndefined())
        target->remove(QLatin1StringView(field));
    else
        target->insert(QLatin1StringView(field), value);
    // The question goes back into the array first and the array into the record second. In the
    // other order the record would keep the array with the unchanged question.
    if (in_question) {
        questions[0] = first;
        record.insert(u"questions"_qs, questions);
    }
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// The line with the one place where `from` stands changed to `to`.
QByteArray replaced(const QByteArray &line, const QByteArray &from, const QByteArray &to)
{
    // The second search starts one byte after the first find, so overlapping repeats count too.
    // Either no place or a second one ends the program, so a data row can't quietly test an
    // unchanged line or change the wrong field.
    const qsizetype at = line.indexOf(from);
    if (at < 0 || line.indexOf(from, at + 1) >= 0)
        qFatal("not one place in the line: %s", from.constData());
    return QByteArray(line).replace(at, from.size(), to);
}

// The same attempt to the bit: compare_attempts() with the sign of a zero
// rating and the time's kind besides.
void compare_exactly(const Attempt &actual, const Attempt &expected)
{
    compare_attempts(actual, expected);
    // -0.0 equals 0.0 in a comparison of values, so the sign bit is compared on its own. The rows
    // "rating -0" and "rating -0.0" depend on it.
    QCOMPARE(std::signbit(actual.rating), std::signbit(expected.rating));
    // A time in UTC and a time with a fixed offset of 0 have the same instant and the same offset.
    // Only the kind of time shows which of them a reader made.
    QCOMPARE(actual.saved.timeSpec(), expected.saved.timeSpec());
}

// One expected entry of the reader's list of unreadable lines. The reason is a beginning, not the
// full message, so whole_files() need not repeat byte positions that vary with the record's
// length.
struct Unreadable {
    qint64 line;
    // How the reason begins.
    QString reason;
};

} // namespace

// Both types are columns of test data, and QFETCH gets them back out of Qt's type-erased storage,
// which needs them as meta types.
Q_DECLARE_METATYPE(QList<Unreadable>)
Q_DECLARE_METATYPE(kvizard::Attempt)

class TestAnswerRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot before the others, wherever its body stands. A slot whose name ends
    // in _data supplies the rows for the slot of the same name without that ending, which then
    // runs once per row.
    void initTestCase();
    void record_path_data();
    void record_path();
    void records_off_data();
    void records_off();
    void attempt_of_a_session();
    void line_of_an_attempt_data();
    void line_of_an_attempt();
    void round_trip_data();
    void round_trip();
    void refused_lines_data();
    void refused_lines();
    void direct_reading_data();
    void direct_reading();
    void whole_files_data();
    void whole_files();
    void huge_line_is_not_held();
    void many_unreadable_lines_are_counted();
    void read_on_several_threads();
    void identity_of_a_number_data();
    void identity_of_a_number();
    void repeated_texts_are_held_once_data();
    void repeated_texts_are_held_once();
    void progress_and_cancel();
    void bank_hash();
};

// The rows fix the naming rule: the last extension of the file's own name gives way to
// ".answers.jsonl", and a name without an extension has it appended. "results.2025.txt" thus keeps
// its ".2025".
void TestAnswerRecord::record_path_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("records");

    QTest::addRow("extension replaced") << u"results.txt"_qs << u"results.answers.jsonl"_qs;
    QTest::addRow("no extension") << u"results"_qs << u"results.answers.jsonl"_qs;
    QTest::addRow("full path") << u"/srv/школа/7А/журнал.txt"_qs << u"/srv/школа/7А/журнал.answers.jsonl"_qs;
    QTest::addRow("only the last extension") << u"results.2025.txt"_qs << u"results.2025.answers.jsonl"_qs;
    // The search for an extension must stop at the last folder separator. Otherwise the cut would
    // fall at ".dot/results" and the records would land beside the folder, not in it.
    QTest::addRow("dot in a folder only")
        << u"/srv/dir.with.dot/results"_qs << u"/srv/dir.with.dot/results.answers.jsonl"_qs;
    // A dot that begins the name starts no extension. If it did, "/srv/.hidden" would lose its
    // whole name and become "/srv/.answers.jsonl".
    QTest::addRow("hidden name, no extension") << u"/srv/.hidden"_qs << u"/srv/.hidden.answers.jsonl"_qs;
    QTest::addRow("hidden name with one") << u"/srv/.hidden.txt"_qs << u"/srv/.hidden.answers.jsonl"_qs;
    QTest::addRow("empty extension") << u"results."_qs << u"results.answers.jsonl"_qs;
    // A backslash has to count as a folder separator too. If it did not, the last dot would be the
    // one in "Тесты.2025" and the result would be "D:\Тесты.answers.jsonl".
    QTest::addRow("Windows folders") << u"D:\\Тесты.2025\\журнал"_qs << u"D:\\Тесты.2025\\журнал.answers.jsonl"_qs;
}

void TestAnswerRecord::record_path()
{
    QFETCH(QString, log);
    QFETCH(QString, records);
    QCOMPARE(answer_record_path(log), records);
}

void TestAnswerRecord::records_off_data()
{
    // What stands at the record file's place: "file", "link" (to a file),
    // "folder" or "nothing"; and how the reason begins, empty for records on.
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("reason");

    // The presence of the record file is what turns records on: an existing file gives no reason,
    // and a missing one gives a reason that asks for it to be created.
    QTest::addRow("file") << u"file"_qs << QString();
    // A symbolic link is followed to its target, so a link to a file counts as a file.
    QTest::addRow("link to a file") << u"link"_qs << QString();
    // PATH is a mark that records_off() replaces with the real path, as the temporary folder's
    // name is known only when the test runs.
    QTest::addRow("folder") << u"folder"_qs << u"на месте файла ответов PATH — папка"_qs;
    QTest::addRow("nothing") << u"nothing"_qs << u"нет файла ответов PATH; чтобы ответы записывались, создайте"_qs;
}

void TestAnswerRecord::records_off()
{
    QFETCH(QString, present);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString log = dir.filePath(u"results.txt"_qs);
    // The log file exists in every row, so the answer can depend on nothing but what stands at the
    // record file's place.
    QVERIFY(write_file(log, {}));
    const QString records = dir.filePath(u"results.answers.jsonl"_qs);
    if (present == u"file")
        QVERIFY(write_file(records, {}));
    if (present == u"link") {
        QVERIFY(write_file(dir.filePath(u"elsewhere"_qs), {}));
        QVERIFY(QFile::link(dir.filePath(u"elsewhere"_qs), records));
    }
    if (present == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(u"results.answers.jsonl"_qs));

    const auto off = records_off_reason(log);
    // An empty expected reason stands for "records on", for which the function returns no value at
    // all rather than an empty text.
    QCOMPARE(off.has_value(), !reason.isEmpty());
    // Messages show paths with the system's own separators, so the expected path is converted in
    // the same way before it replaces PATH.
    if (off)
        QVERIFY2(off->startsWith(QString(reason).replace(u"PATH"_qs, QDir::toNativeSeparators(records))),
                 qPrintable(*off));
}

void TestAnswerRecord::attempt_of_a_session()
{
    const Attempt attempt = sample_attempt();
    const TestBank bank = sample_bank();

    // Records are of format 2 now, with the attempt's identity, the save's
    // number and the settings' default name.
    QCOMPARE(attempt.format, 2);
    // The version is the one this test was built with, so the check holds across releases without
    // an edit.
    QCOMPARE(attempt.program_version, QStringLiteral(KVIZARD_VERSION));
    QCOMPARE(attempt.id, sample_id);
    QCOMPARE(attempt.state, AttemptState::saved);
    QCOMPARE(attempt.save, 2);
    QCOMPARE(attempt.default_name, u"Студент"_qs);
    QCOMPARE(finished_attempt().state, AttemptState::finished);
    QCOMPARE(attempt.bank_path, u"/srv/тесты/bank.txt"_qs);
    QCOMPARE(attempt.time_limit, 10);
    // The bank allows 10 minutes and the session has 4 left, so 10 - 4 = 6 were used.
    QCOMPARE(attempt.minutes_used, 6);
    // Question 2 answered right (2 of 2), question 3 unanswered (0 of 1),
    // question 1 wrong (0 of 1).
    QCOMPARE(attempt.points, 2);
    // The maximum adds the best answer of each question asked: 2 for question 2, 1 for question 3
    // and 1 for question 1. The -1 of question 3 does not lower it.
    QCOMPARE(attempt.maximum, 4);
    // 2 points of 4 make 50 percent.
    QCOMPARE(attempt.rating, 50.0);
    QCOMPARE(attempt.rating_text, u"50"_qs);
    // The bank lists 50,80 beside зачёт,отлично. A rating of exactly 50 already earns зачёт, so
    // the bound belongs to the grade.
    QCOMPARE(attempt.grade, u"зачёт"_qs);

    // The rows are in the order of the session, not of the bank. The line is where the question's
    // text stands in the bank text, and the offered points keep the order of the bank's answers,
    // so {0, 2, 0} with answer 2 chosen earns 2.
    const struct {
        qint32 number;
        qint64 line;
        std::vector<qint16> offered;
        qint32 chosen;
        qint32 earned;
    } expected[] = {
        {2, 13, {0, 2, 0}, 2, 2},
        {3, 17, {1, -1}, 0, 0},
        {1, 10, {1, 0}, 2, 0},
    };
    // The count is checked before the loop indexes the attempt's questions.
    QCOMPARE(attempt.questions.size(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        const AnsweredQuestion &q = attempt.questions[k];
        QCOMPARE(q.number, expected[k].number);
        QCOMPARE(q.line, expected[k].line);
        // The identity is computed from the bank again instead of being written out, so this
        // checks that each question got the identity of its own number, not how an identity is
        // made.
        QCOMPARE(q.identity, question_identity(bank, expected[k].number));
        QCOMPARE(q.offered, expected[k].offered);
        QCOMPARE(q.chosen, expected[k].chosen);
        QCOMPARE(q.earned, expected[k].earned);
    }
}

void TestAnswerRecord::line_of_an_attempt_data()
{
    QTest::addColumn<int>("format");
    // The save number also selects the state: line_of_an_attempt() treats 0 as a finished test and
    // any greater number as a save.
    QTest::addColumn<int>("save");
    // The line up to the name's field, which the three forms differ in;
    // then its name, the default name where there is one, and the rest.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("default_name");

    // The name's quotation marks and the tabs of the log line must appear escaped. The two spaces
    // between date and time stand as they are.
    const QByteArray log = "\"log_line\":\"14.03.2025  10:15:30\\tИванов \\\"Петя\\\"\\t62.5\",";
    QTest::addRow("format 1, as before")
        << 1 << 1 << "{\"format\":1,\"program\":\"0.1.0\",\"saved\":\"2025-03-14T10:15:30+03:00\"," + log
        << QByteArray();
    // Format 2 places the attempt, its state and its save number between the program and the saved
    // time, and the default name right after the name.
    QTest::addRow("format 2, the second save")
        << 2 << 2
        << "{\"format\":2,\"program\":\"0.1.0\",\"attempt\":\"0123456789abcdef02468ace13579bdf\",\"state\":\"saved\","
           "\"save\":2,\"saved\":\"2025-03-14T10:15:30+03:00\","
            + log
        << QByteArray(",\"default_name\":\"Студент\"");
    // A finished test still has its "log_line" and "name" fields, with empty texts. The fields of
    // a format are fixed, so a reader can expect them at their places whatever the state.
    QTest::addRow("format 2, the test as it ended")
        << 2 << 0
        << QByteArray("{\"format\":2,\"program\":\"0.1.0\",\"attempt\":\"0123456789abcdef02468ace13579bdf\","
                      "\"state\":\"finished\",\"save\":0,\"saved\":\"2025-03-14T10:15:30+03:00\",\"log_line\":\"\",")
        << QByteArray(",\"default_name\":\"Студент\"");
}

// The format as the README lists it, pinned to the byte: a record of
// format 1 is written as it always was.
void TestAnswerRecord::line_of_an_attempt()
{
    QFETCH(int, format);
    QFETCH(int, save);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, default_name);
    Attempt attempt;
    attempt.format = format;
    // For format 1 the identity and the default name stay empty, and the expected line has no
    // field for either.
    if (format >= 2) {
        attempt.id = sample_id;
        attempt.default_name = u"Студент"_qs;
    }
    attempt.save = save;
    // The state must agree with the save number, as the format allows 0 for a finished test and
    // numbers from 1 for a save.
    attempt.state = save == 0 ? AttemptState::finished : AttemptState::saved;
    attempt.program_version = u"0.1.0"_qs;
    attempt.saved = moscow_time();
    if (save > 0) {
        attempt.log_line = u"14.03.2025  10:15:30\tИванов \"Петя\"\t62.5"_qs;
        attempt.name = u"Иванов \"Петя\""_qs;
    }
    attempt.bank_path = u"C:\\Тесты\\bank.txt"_qs;
    attempt.bank_sha256 = QByteArray(64, 'b');
    attempt.time_limit = 10;
    attempt.minutes_used = 7;
    attempt.points = 5;
    attempt.maximum = 8;
    // 5 of 8 points make 62.5, a value that a double holds exactly, so its text in the line is
    // certain.
    attempt.rating = 62.5;
    attempt.rating_text = u"62.5"_qs;
    attempt.grade = u"хорошо"_qs;
    // The writer puts down what it is given and derives nothing: the earned points, 3 and 0, do
    // not add up to the attempt's 5. The second question has no offered answers, which must come
    // out as an empty list and not as a missing field.
    attempt.questions = {
        AnsweredQuestion{
            .number = 4, .chosen = 2, .line = 21, .identity = QByteArray(64, 'c'), .offered = {0, 3, -1}, .earned = 3},
        AnsweredQuestion{
            .number = 9, .chosen = 0, .line = 40, .identity = QByteArray(64, 'd'), .offered = {}, .earned = 0}};

    // Each hash is a run of a different letter, so a hash written to the wrong field would show.
    const QByteArray b(64, 'b'), c(64, 'c'), d(64, 'd');
    const QByteArray expected = head
        + (save > 0 ? QByteArray("\"name\":\"Иванов \\\"Петя\\\"\"") : QByteArray("\"name\":\"\"")) + default_name
        + ",\"bank\":\"C:\\\\Тесты\\\\bank.txt\",\"bank_sha256\":\"" + b
        + "\",\"time_limit\":10,\"minutes_used\":7,"
          "\"points\":5,\"maximum\":8,\"rating\":62.5,\"rating_text\":\"62.5\",\"grade\":\"хорошо\","
          "\"questions\":[{\"number\":4,\"line\":21,\"identity\":\""
        + c
        + "\",\"offered\":[0,3,-1],\"chosen\":2,"
          "\"earned\":3},{\"number\":9,\"line\":40,\"identity\":\""
        + d
        + "\",\"offered\":[],\"chosen\":0,"
          "\"earned\":0}]}\n";
    // The whole line is compared, its LF included, so a change in field order, spacing or number
    // style fails here even if the result would still be valid JSON.
    QCOMPARE(record_line(attempt), expected);
}

void TestAnswerRecord::round_trip_data()
{
    QTest::addColumn<QDateTime>("saved");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("rating");
    // Whether the name stands in the line as typed: no mark to escape.
    QTest::addColumn<bool>("as_typed");
    // The record: the sample's second save, or the same as a record of
    // format 1 or as the test ended.
    QTest::addColumn<Attempt>("record");

    const QDate date(2025, 3, 14);
    const QTime time(10, 15, 30);
    const Attempt saved = sample_attempt();
    QTest::addRow("Moscow") << moscow_time() << u"Иванов П."_qs << 50.0 << true << saved;
    // The offset is -(10800 + 1800) = -12600 seconds, that is -03:30. It checks the sign and the
    // minutes, which "+03:00" alone would not.
    QTest::addRow("west of UTC, half hours")
        << QDateTime(date, time, Qt::OffsetFromUTC, -(3 * 3600 + 1800)) << u"Smith"_qs << 62.5 << true << saved;
    // An empty name and a rating of 0 must come back as values and not be taken for missing
    // fields.
    QTest::addRow("UTC") << QDateTime(date, time, Qt::UTC) << QString() << 0.0 << true << saved;
    // The rating has sixteen significant digits, so a writer that rounded it to fewer would not
    // give the same number back.
    QTest::addRow("marks that JSON escapes")
        << moscow_time() << u"a\"b\\c/d\u0001\u001F\u007F"_qs << 66.66666412353516 << false << saved;
    QTest::addRow("beyond the basic plane") << moscow_time() << u"Мария 😀 \U0001D11E"_qs << -12.5 << true << saved;
    // A JSON reader drops a byte order mark that begins a text raw.
    QTest::addRow("a byte order mark first") << moscow_time() << u"\uFEFF|\uFEFF"_qs << 50.0 << false << saved;
    // 10:15:30.999 is written as 10:15:30, cut and not rounded to 10:15:31.
    QTest::addRow("fractions of a second are dropped")
        << QDateTime(date, QTime(10, 15, 30, 999), Qt::OffsetFromUTC, 3600) << u"x"_qs << 100.0 << true << saved;
    QTest::addRow("format 1") << moscow_time() << u"Иванов П."_qs << 50.0 << true << format_1_attempt();
    QTest::addRow("the test as it ended") << moscow_time() << QString() << 50.0 << true << finished_attempt();
    // The name equals the default name, as when nobody typed another. Both fields hold quotation
    // marks, so the default name's escaping is tested too.
    Attempt named_default = sample_attempt();
    named_default.default_name = u"Ученик \"№1\""_qs;
    QTest::addRow("a default name to escape") << moscow_time() << u"Ученик \"№1\""_qs << 50.0 << false << named_default;
}

void TestAnswerRecord::round_trip()
{
    QFETCH(QDateTime, saved);
    QFETCH(QString, name);
    QFETCH(double, rating);
    QFETCH(bool, as_typed);
    QFETCH(Attempt, record);

    // The row's record supplies the format, state and save number, and the three columns below
    // replace its time, name and rating.
    Attempt attempt = record;
    attempt.saved = saved;
    attempt.name = name;
    attempt.rating = rating;
    const QByteArray line = record_line(attempt);

    // One UTF-8 line with its LF.
    QVERIFY(line.endsWith('\n'));
    // Together with the check above, this proves that the LF at the end is the only one. A raw
    // line break in a name would split the record in two for a reader that works by lines.
    QCOMPARE(line.count('\n'), 1);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(line);
    QVERIFY(!utf8.hasError());
    // The quotation mark before "name" keeps the search from matching "default_name". For an empty
    // name the text sought is "name":"", which counts as typed.
    QCOMPARE(decoded.contains(u"\"name\":\""_qs + name + u'"'), as_typed);

    // The parser takes a line without its LF, so the last byte is cut off first.
    const Outcome<Attempt> back = parse_record_line(QByteArrayView(line).chopped(1));
    QVERIFY2(back.ok(), back.ok() ? "" : qPrintable(back.failure().message));
    // The record keeps whole seconds, so the expected time loses its milliseconds: 10:15:30.999
    // becomes 10:15:30.000.
    attempt.saved = saved.addMSecs(-saved.time().msec());
    compare_attempts(back.value(), attempt);
    // Writing the parsed attempt again must give the same bytes, which also covers what a
    // comparison of fields may let through, such as the last digits of the rating.
    QCOMPARE(record_line(back.value()), line);
}

void TestAnswerRecord::refused_lines_data()
{
    // Each row's reason is the whole message, compared exactly, because users see it. The reasons
    // name the field and the form it must have.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("reason");

    const QByteArray good = record_line(sample_attempt()).chopped(1);
    QTest::addRow("empty") << QByteArray() << u"пустая строка"_qs;
    QTest::addRow("blanks") << QByteArray(" \t ") << u"пустая строка"_qs;
    QTest::addRow("garbage") << QByteArray("Иванов сдал")
                             << u"строка не читается как запись JSON: недопустимое значение (около байта 1)"_qs;
    // "log_line": is 11 bytes long, so 15 bytes reach past the opening quotation mark and three
    // characters of the text. The line thus ends inside a quoted text, and the message points at
    // the cut.
    const qsizetype cut = good.indexOf("\"log_line\":") + 15;
    QTest::addRow("cut short") << good.first(
        cut) << u"строка не читается как запись JSON: текст в кавычках не закрыт (около байта %1)"_qs.arg(cut);
    // The first record is complete and valid by itself. The line is still refused, with the
    // position where the second record begins, instead of the second being dropped unnoticed.
    QTest::addRow("two records on one line")
        << good + good
        << u"строка не читается как запись JSON: лишние знаки после записи (около байта %1)"_qs.arg(good.size());
    QTest::addRow("NUL bytes") << QByteArray(4096, '\0')
                               << u"строка не читается как запись JSON: недопустимое значение (около байта 1)"_qs;
    QTest::addRow("NUL bytes before a record") << QByteArray(16, '\0')
            + good << u"строка не читается как запись JSON: недопустимое значение (около байта 1)"_qs;
    // The nine bytes before the text are good. The byte 0xC8 then opens a two-byte sequence that
    // 0xE2 can't continue. The encoding is reported ahead of the many fields this object lacks.
    QTest::addRow("bytes that are not UTF-8")
        << QByteArray("{\"name\":\"\xC8\xE2\xE0\xED\xEE\xE2\"}")
        << u"строка не читается как запись JSON: байты не в кодировке UTF-8 (около байта 9)"_qs;
    QTest::addRow("a list") << QByteArray("[1,2]") << u"строка — не запись: ожидался объект JSON в скобках { }"_qs;
    // The program writes format 2 now: a later one is 3.
    QTest::addRow("a later format") << changed_line(
        "format", 3) << u"запись формата 3, а эта версия программы читает формат 2: обновите программу"_qs;
    // Zero is below the range and counts as a bad value, while 3 in the row above is a valid
    // number of a format not known yet and gets the advice to update.
    QTest::addRow("format zero") << changed_line("format", 0)
                                 << u"поле «format» должно быть таким: целое число от 1 до 2147483647"_qs;
    QTest::addRow("no name") << changed_line("name", QJsonValue::Undefined) << u"нет поля «name»"_qs;
    QTest::addRow("no attempt") << changed_line("attempt", QJsonValue::Undefined) << u"нет поля «attempt»"_qs;
    const QString id_wanted = u"поле «attempt» должно быть таким: 32 шестнадцатеричные цифры 0–9, a–f"_qs;
    QTest::addRow("attempt in capitals") << changed_line("attempt", QString(32, u'A')) << id_wanted;
    QTest::addRow("attempt too short") << changed_line("attempt", QString(31, u'a')) << id_wanted;
    QTest::addRow("attempt as a number") << changed_line("attempt", 7) << id_wanted;
    QTest::addRow("an unknown state") << changed_line("state", u"done"_qs)
                                      << u"поле «state» должно быть таким: «finished» или «saved»"_qs;
    // The sample has save number 2, which a finished record must not have. The next row is the
    // reverse, a saved record numbered 0.
    QTest::addRow("a finished record numbered as a save")
        << changed_line("state", u"finished"_qs)
        << u"поле «save» должно быть таким: 0 в записи завершённого теста (state «finished»)"_qs;
    QTest::addRow("a save numbered 0") << changed_line("save", 0)
                                       << u"поле «save» должно быть таким: номер сохранения от 1 (state «saved»)"_qs;
    // The range of the number is checked before its match with the state, so -1 gets the general
    // message about whole numbers.
    QTest::addRow("a negative save") << changed_line("save", -1)
                                     << u"поле «save» должно быть таким: целое число от 0 до 2147483647"_qs;
    QTest::addRow("no default name") << changed_line("default_name", QJsonValue::Undefined)
                                     << u"нет поля «default_name»"_qs;
    QTest::addRow("no questions") << changed_line("questions", QJsonValue::Undefined) << u"нет поля «questions»"_qs;
    // The bounds are 2 to the power of 53 on either side. Up to there a double, which JSON numbers
    // are commonly read into, holds every whole number exactly.
    QTest::addRow("points as text") << changed_line(
        "points",
        u"2"_qs) << u"поле «points» должно быть таким: целое число от -9007199254740992 до 9007199254740992"_qs;
    QTest::addRow("points not whole") << changed_line(
        "points", 2.5) << u"поле «points» должно быть таким: целое число от -9007199254740992 до 9007199254740992"_qs;
    QTest::addRow("name as a number") << changed_line("name", 7)
                                      << u"поле «name» должно быть таким: текст в кавычках"_qs;
    QTest::addRow("rating as text") << changed_line("rating", u"50"_qs) << u"поле «rating» должно быть таким: число"_qs;
    // Without an offset the time would depend on the zone of the machine that reads it, so it is
    // refused, not taken as local time.
    QTest::addRow("time without its offset")
        << changed_line("saved", u"2025-03-14T10:15:30"_qs)
        << u"поле «saved» должно быть таким: дата и время ISO 8601 со сдвигом от UTC, например 2025-03-14T10:15:30+03:00"_qs;
    QTest::addRow("no time")
        << changed_line("saved", u"вчера"_qs)
        << u"поле «saved» должно быть таким: дата и время ISO 8601 со сдвигом от UTC, например 2025-03-14T10:15:30+03:00"_qs;
    QTest::addRow("bank hash too short") << changed_line(
        "bank_sha256",
        u"abc"_qs) << u"поле «bank_sha256» должно быть таким: SHA-256: 64 шестнадцатеричные цифры 0–9, a–f"_qs;
    QTest::addRow("questions not a list")
        << changed_line("questions", QJsonObject()) << u"поле «questions» должно быть таким: список в скобках [ ]"_qs;
    // Questions are counted from 1 by their place in the list, as a question that can't be read
    // may have no number to name it by.
    QTest::addRow("a question not an object")
        << changed_line("questions", QJsonArray{1}) << u"вопрос 1 по порядку: ожидался объект в скобках { }"_qs;
    QTest::addRow("an answer beyond 9") << changed_line(
        "chosen", 10, true) << u"вопрос 1 по порядку: поле «chosen» должно быть таким: целое число от 0 до 9"_qs;
    QTest::addRow("no identity") << changed_line("identity", QJsonValue::Undefined, true)
                                 << u"вопрос 1 по порядку: нет поля «identity»"_qs;
    QTest::addRow("identity in capitals")
        << changed_line("identity", QString(64, u'A'), true)
        << u"вопрос 1 по порядку: поле «identity» должно быть таким: SHA-256: 64 шестнадцатеричные цифры 0–9, a–f"_qs;
    // Nine answers are the limit, which matches the range 0 to 9 of "chosen", where 0 means no
    // answer.
    QTest::addRow("ten answers offered") << changed_line(
        "offered", QJsonArray{0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        true) << u"вопрос 1 по порядку: поле «offered» должно быть таким: список баллов не больше чем 9 ответов"_qs;
    // 40000 is a valid whole number but does not fit 16 bits, whose greatest value is 32767.
    // Refusing it avoids a silent wrap to a negative score.
    QTest::addRow("points beyond 16 bits")
        << changed_line("offered", QJsonArray{0, 40000}, true)
        << u"вопрос 1 по порядку: поле «offered» должно быть таким: список целых чисел от -32768 до 32767"_qs;
    QTest::addRow("a negative number") << changed_line(
        "number", -1,
        true) << u"вопрос 1 по порядку: поле «number» должно быть таким: целое число от 0 до 2147483647"_qs;
}

void TestAnswerRecord::refused_lines()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, reason);
    const Outcome<Attempt> record = parse_record_line(line);
    QVERIFY(!record.ok());
    // The message is compared in full, so a reworded reason must be changed in the rows as well.
    QCOMPARE(record.failure().message, reason);
}

// A line that the direct reading takes reads as the full reading has it,
// to the bit; any other line, refused or not, is read in full.
void TestAnswerRecord::direct_reading_data()
{
    QTest::addColumn<QByteArray>("line");
    // Whether the direct reading takes it, and the name it holds (null for
    // the sample's).
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QString>("name");

    const QByteArray good = record_line(sample_attempt()).chopped(1);
    const QByteArray name = "\"name\":\"Иванов П.\"";
    // The text goes between the quotation marks as raw bytes, without escaping, so a row can hold
    // escapes and bytes that record_line() would not write.
    const auto named = [&](const QByteArray &text) { return replaced(good, name, "\"name\":\"" + text + '"'); };
    Attempt escaped = sample_attempt();
    escaped.name = u"a\"b\\c/d\u0001\u001F\u007F\t\n\r"_qs;
    Attempt utc = sample_attempt();
    utc.saved = QDateTime(QDate(2025, 3, 14), QTime(7, 15, 30), Qt::UTC);
    // An empty bank hash and an empty list of questions are both valid, although a hash that is
    // present must have its 64 digits.
    Attempt empty = sample_attempt();
    empty.bank_sha256.clear();
    empty.questions.clear();
    // Each number sits at the edge of its accepted range, and the offered list has its full nine
    // answers. One step further, as with ten answers or the answer 10 below, the direct reading
    // declines.
    Attempt bounds = sample_attempt();
    bounds.time_limit = -32768;
    bounds.minutes_used = std::numeric_limits<qint32>::min();
    bounds.points = -(qint64(1) << 53);
    bounds.maximum = qint64(1) << 53;
    bounds.rating = -12.345678901234567;
    bounds.questions[0].number = std::numeric_limits<qint32>::max();
    bounds.questions[0].line = qint64(1) << 53;
    bounds.questions[0].offered = {-32768, 32767, 0, 0, 0, 0, 0, 0, 1};
    bounds.questions[0].chosen = 9;
    bounds.questions[0].earned = -32768;

    QTest::addRow("as written") << good << true << QString();
    // The CR remains when a file with CR LF line ends is split at its LFs, so the direct reading
    // accepts it at the end of a line.
    QTest::addRow("with its CR") << good + '\r' << true << QString();
    QTest::addRow("escapes as written") << record_line(escaped).chopped(1) << true << escaped.name;
    QTest::addRow("escapes the program does not write")
        << named("\\/\\b\\f\\u0041\\u00e9\\u00E9") << true << u"/\b\fAéé"_qs;
    QTest::addRow("a lone surrogate escape") << named("\\ud800x") << true << QString(QChar(0xD800)) + u'x';
    QTest::addRow("a character beyond the basic plane") << named("\xF0\x9F\x98\x80") << true << u"😀"_qs;
    // QJsonDocument drops a byte order mark at the start of a text, but
    // not of one with an escape.
    QTest::addRow("a byte order mark at the start") << named("\xEF\xBB\xBF"
                                                             "a")
                                                    << true << u"a"_qs;
    // The literal is split before the "a" because a \x escape takes in all hexadecimal digits that
    // follow, and "a" is one. Both marks remain in the name here, as the text holds an escape.
    QTest::addRow("a byte order mark at the start, an escape after") << named("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                              "a\\t")
                                                                     << true << QString(2, QChar(0xFEFF)) + u"a\t"_qs;
    QTest::addRow("a noncharacter") << named("\xEF\xBF\xBF") << true << QString(QChar(0xFFFF));
    // The length 5 is given because the text holds a NUL, at which a plain C string would end
    // after its first letter.
    QTest::addRow("NUL and control characters as they stand")
        << named(QByteArray("a\0b\x01\x1F", 5)) << true << QString::fromUtf8("a\0b\x01\x1F", 5);
    QTest::addRow("UTC") << record_line(utc).chopped(1) << true << QString();
    // 07:15:30Z is the same instant as 10:15:30+03:00. The two readings must also agree that its
    // time is of the UTC kind.
    QTest::addRow("Z for UTC") << replaced(good, "2025-03-14T10:15:30+03:00", "2025-03-14T07:15:30Z") << true
                               << QString();
    // 24:00 on the 13th is 00:00 on the 14th, so the direct reading has to carry the day over just
    // as the full reading does.
    QTest::addRow("midnight as 24:00") << replaced(good, "2025-03-14T10:15:30+03:00", "2025-03-13T24:00:00+03:00")
                                       << true << QString();
    QTest::addRow("no bank hash, no questions") << record_line(empty).chopped(1) << true << QString();
    QTest::addRow("format 1 as written") << record_line(format_1_attempt()).chopped(1) << true << QString();
    QTest::addRow("the test as it ended") << record_line(finished_attempt()).chopped(1) << true << QString();
    QTest::addRow("every field at its bounds") << record_line(bounds).chopped(1) << true << QString();
    // The sign of the zero must survive, which compare_exactly() checks apart from the value.
    QTest::addRow("rating -0") << replaced(good, "\"rating\":50", "\"rating\":-0") << true << QString();
    QTest::addRow("rating -0.0") << replaced(good, "\"rating\":50", "\"rating\":-0.0") << true << QString();
    QTest::addRow("rating 50.000") << replaced(good, "\"rating\":50", "\"rating\":50.000") << true << QString();
    QTest::addRow("rating of many digits")
        << replaced(good, "\"rating\":50", "\"rating\":49.99999999999999999999999999") << true << QString();

    // No value changes here. changed_line() merely sorts the fields, which is enough to leave the
    // direct reading, as it expects them in the order they are written.
    QTest::addRow("fields in another order") << changed_line("format", 2) << false << QString();
    QTest::addRow("a field more") << replaced(good, "{\"format\":2,", "{\"format\":2,\"extra\":null,") << false
                                  << QString();
    QTest::addRow("spacing") << replaced(good, "\"format\":2", "\"format\": 2") << false << QString();
    // Format 1 with the fields of format 2, which it does not know.
    QTest::addRow("format 1 with more fields")
        << replaced(good, "{\"format\":2,", "{\"format\":1,") << false << QString();
    QTest::addRow("attempt in capitals") << replaced(good, "0123456789abcdef", "0123456789ABCDEF") << false
                                         << QString();
    QTest::addRow("an escape in the attempt") << replaced(good, "\"0123", "\"\\u0030123") << false << QString();
    QTest::addRow("a save with a leading zero") << replaced(good, "\"save\":2", "\"save\":02") << false << QString();
    QTest::addRow("a finished record numbered as a save")
        << replaced(good, "\"state\":\"saved\"", "\"state\":\"finished\"") << false << QString();
    QTest::addRow("a blank after the record") << good + ' ' << false << QString();
    // 5e1 is 50, but the program writes no exponents, so the direct reading does not handle them.
    QTest::addRow("an exponent") << replaced(good, "\"rating\":50", "\"rating\":5e1") << false << QString();
    QTest::addRow("a whole number with a fraction")
        << replaced(good, "\"points\":2", "\"points\":2.0") << false << QString();
    // JSON has no escape \q. The full reading is lenient and takes it as "q", so the direct
    // reading must hand the line over and not decide for itself.
    QTest::addRow("a lenient escape") << named("\\q") << false << u"q"_qs;
    QTest::addRow("a leading zero") << replaced(good, "\"points\":2", "\"points\":02") << false << QString();
    // The number is 1 with eighteen zeros, far beyond the bound of 2 to the power of 53. The
    // direct reading must not take it.
    QTest::addRow("nineteen digits") << replaced(good, "\"points\":2", "\"points\":1000000000000000000") << false
                                     << QString();
    QTest::addRow("bytes that are not UTF-8") << named("\xC8\xE2\xE0\xED\xEE\xE2") << false << QString();
    // These three bytes would encode the surrogate U+D800, which UTF-8 does not allow. As an
    // escape the same unit is accepted above.
    QTest::addRow("a surrogate in UTF-8") << named("\xED\xA0\x80") << false << QString();
    QTest::addRow("a later format") << replaced(good, "{\"format\":2,", "{\"format\":3,") << false << QString();
    QTest::addRow("a time without its offset")
        << replaced(good, "2025-03-14T10:15:30+03:00", "2025-03-14T10:15:30") << false << QString();
    QTest::addRow("an escape in the hash")
        << replaced(good, QByteArray(64, 'a'), "\\u0061" + QByteArray(63, 'a')) << false << QString();
    QTest::addRow("ten answers offered") << changed_line("offered", QJsonArray{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true)
                                         << false << QString();
    // "chosen":2 alone stands in two questions, so the search includes the earned points after it,
    // which makes the place the only one, as replaced() demands.
    QTest::addRow("an answer beyond 9") << replaced(good, "\"chosen\":2,\"earned\":2", "\"chosen\":10,\"earned\":2")
                                        << false << QString();
    QTest::addRow("cut short") << good.chopped(1) << false << QString();
}

void TestAnswerRecord::direct_reading()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, direct);
    QFETCH(QString, name);

    // The same line goes through three functions: the direct reading, which may decline, the full
    // reading, which serves as the reference, and the reading that callers use, which has to give
    // the full reading's result in either case.
    const std::optional<Attempt> written = parse_written_record(line);
    const Outcome<Attempt> full = parse_record_json(line);
    const Outcome<Attempt> read = parse_record_line(line);
    QCOMPARE(written.has_value(), direct);
    QCOMPARE(read.ok(), full.ok());
    // A line the full reading refuses must not be taken directly, and the callers' function must
    // give the full reading's own message. There is no attempt to compare after that.
    if (!full.ok()) {
        QVERIFY(!direct);
        QCOMPARE(read.failure().message, full.failure().message);
        return;
    }
    compare_exactly(read.value(), full.value());
    if (written)
        compare_exactly(*written, full.value());
    // A null name means that the row has no expectation of its own. An empty but non-null one
    // would still be checked, hence isNull() and not isEmpty().
    if (!name.isNull())
        QCOMPARE(read.value().name, name);
}

// A file's lines, "R" standing for a record line (with its LF): the lines
// of the attempts and the unreadable lines found.
void TestAnswerRecord::whole_files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("line_count");
    QTest::addColumn<QList<qint64>>("attempts");
    QTest::addColumn<QList<Unreadable>>("unreadable");

    const QByteArray r = record_line(sample_attempt());
    // The text ends with an opening bracket, after which the reader puts the parser's own reason.
    // The rows therefore join it with not_json to match both parts.
    const QString torn = u"последняя строка оборвана, в её конце нет перевода строки: запись не дописана ("_qs;
    const QString too_long = u"строка длиннее 1 048 576 байт (1 МиБ)"_qs;
    const QString not_json = u"строка не читается как запись JSON"_qs;

    QTest::addRow("empty file") << QByteArray() << qint64(0) << QList<qint64>{} << QList<Unreadable>{};
    QTest::addRow("two records") << r + r << qint64(2) << QList<qint64>{1, 2} << QList<Unreadable>{};
    QTest::addRow("torn last line") << r + r.first(r.size() / 2) << qint64(2) << QList<qint64>{1}
                                    << QList<Unreadable>{{2, torn + not_json}};
    // Only the LF is missing and the record itself is complete, so it is kept. The torn message is
    // for a last line that also fails to parse.
    QTest::addRow("a whole last record without its LF")
        << r + r.chopped(1) << qint64(2) << QList<qint64>{1, 2} << QList<Unreadable>{};
    // Once an LF follows the torn piece it is an ordinary unreadable line, reported without the
    // words about a torn end, and the record after it is read as usual.
    QTest::addRow("a record after a torn one")
        << r.first(50) + '\n' + r << qint64(2) << QList<qint64>{2} << QList<Unreadable>{{1, not_json}};
    QTest::addRow("garbage and an empty line between") << r + "garbage\n" + "\n" + r << qint64(4) << QList<qint64>{1, 4}
                                                       << QList<Unreadable>{{2, not_json}, {3, u"пустая строка"_qs}};
    QTest::addRow("CR LF line ends") << r.chopped(1) + "\r\n" + r.chopped(1) + "\r\n"
                                     << qint64(2) << QList<qint64>{1, 2} << QList<Unreadable>{};
    // A byte order mark at the start of the file is no part of the first record, which would
    // otherwise fail to parse.
    QTest::addRow("byte order mark") << "\xEF\xBB\xBF" + r + r << qint64(2) << QList<qint64>{1, 2}
                                     << QList<Unreadable>{};
    // One byte over the limit is too much. The reader must find the line's end and go on with the
    // record after it.
    QTest::addRow("a line over 1 MiB between records") << r + QByteArray(longest_record_bytes + 1, 'x') + '\n'
            + r << qint64(3) << QList<qint64>{1, 3} << QList<Unreadable>{{2, too_long}};
    // A line exactly at the limit is still parsed: its reason is that it holds nothing but blanks,
    // not that it is too long.
    QTest::addRow("a line of exactly 1 MiB is read") << r + QByteArray(longest_record_bytes, ' ')
            + '\n' << qint64(2) << QList<qint64>{1} << QList<Unreadable>{{2, u"пустая строка"_qs}};
    QTest::addRow("NUL bytes, a little") << QByteArray(70000, '\0') << qint64(1) << QList<qint64>{}
                                         << QList<Unreadable>{{1, torn + not_json}};
    // 3 << 20 is 3145728 bytes, over the limit of 1048576, so the length is the reason given. The
    // missing LF at the end goes unmentioned, unlike in the row above.
    QTest::addRow("NUL bytes, megabytes")
        << QByteArray(3 << 20, '\0') << qint64(1) << QList<qint64>{} << QList<Unreadable>{{1, too_long}};
    QTest::addRow("NUL bytes, then a fresh line")
        << QByteArray(300, '\0') + '\n' + r << qint64(2) << QList<qint64>{2} << QList<Unreadable>{{1, not_json}};
}

void TestAnswerRecord::whole_files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, line_count);
    QFETCH(QList<qint64>, attempts);
    QFETCH(QList<Unreadable>, unreadable);

    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const RecordFile file = read_answer_records(buffer);
    QCOMPARE(file.error, QString());
    QVERIFY(!file.cancelled);
    QCOMPARE(file.line_count, line_count);
    // The line numbers run parallel to the attempts: lines[k] is where attempts[k] was read. The
    // next check holds the two to the same size.
    QCOMPARE(QList<qint64>(file.lines.begin(), file.lines.end()), attempts);
    QCOMPARE(file.attempts.size(), file.lines.size());
    for (const Attempt &attempt : file.attempts)
        compare_attempts(attempt, sample_attempt());
    // The count covers all unreadable lines, while the list is cut off at a limit. These rows stay
    // far below it, so both must equal the expected number.
    QCOMPARE(file.unreadable.count, qint64(unreadable.size()));
    QCOMPARE(file.unreadable.listed.size(), size_t(unreadable.size()));
    for (qsizetype k = 0; k < unreadable.size(); ++k) {
        QCOMPARE(file.unreadable.listed[size_t(k)].line, unreadable[k].line);
        QVERIFY2(file.unreadable.listed[size_t(k)].reason.startsWith(unreadable[k].reason),
                 qPrintable(file.unreadable.listed[size_t(k)].reason));
    }
}

// 100 MB in one line between two records, as a broken copy leaves one: the
// line is reported at its number and the reader never holds it.
void TestAnswerRecord::huge_line_is_not_held()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"results.answers.jsonl"_qs);
    const QByteArray r = record_line(sample_attempt());
    QVERIFY(write_file(path, r));
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QVERIFY(file.resize(file.size() + 100'000'000)); // zeros, and a sparse file: no disk
    QVERIFY(file.seek(file.size()));
    QVERIFY(file.write("\n" + r) == r.size() + 1);
    // Closing flushes what was written. Without it the reader, which opens the path on its own,
    // could miss the last record.
    file.close();

    // The peak of the process's memory never falls, so the difference of the two values shows how
    // far the reading raised it above all that came before.
    rusage before{};
    QCOMPARE(getrusage(RUSAGE_SELF, &before), 0);
    const RecordFile records = read_answer_records(path);
    rusage after{};
    QCOMPARE(getrusage(RUSAGE_SELF, &after), 0);

    QCOMPARE(records.error, QString());
    QCOMPARE(records.line_count, 3);
    QCOMPARE(QList<qint64>(records.lines.begin(), records.lines.end()), (QList<qint64>{1, 3}));
    QCOMPARE(records.unreadable.count, 1);
    QCOMPARE(records.unreadable.listed.front().line, 2);
    // The peak may grow by the reader's piece and its 1 MiB line, far from 100 MB.
    const long grown_kib = after.ru_maxrss - before.ru_maxrss;
    // The peak is in KiB on Linux. The limit is 32 * 1024 = 32768 KiB, while holding the line
    // would add about 97656, so the check leaves room for noise and still tells the two apart.
    QVERIFY2(grown_kib < 32 * 1024, qPrintable(QString::number(grown_kib) + u" KiB"_qs));
}

void TestAnswerRecord::many_unreadable_lines_are_counted()
{
    QByteArray bytes;
    for (int k = 0; k < 5000; ++k)
        bytes += "x\n";
    bytes += record_line(sample_attempt());
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const RecordFile file = read_answer_records(buffer);
    QCOMPARE(file.line_count, 5001);
    QCOMPARE(file.unreadable.count, 5000);
    QCOMPARE(file.unreadable.listed.size(), size_t(UnreadableLines::listed_at_most));
    // The list keeps the first bad lines and not the last. Every line from 1 on is bad here, so
    // the last one listed has the same number as the limit.
    QCOMPARE(file.unreadable.listed.back().line, qint64(UnreadableLines::listed_at_most));
    QCOMPARE(QList<qint64>(file.lines.begin(), file.lines.end()), QList<qint64>{5001});
}

// A file of some thousands of lines, whose pieces the reader reads on
// several threads, read as it is a line at a time: the same attempts at the
// same lines, and the same lines refused, in the file's order.
void TestAnswerRecord::read_on_several_threads()
{
    QByteArray bytes;
    for (int k = 0; k < 3000; ++k) {
        Attempt attempt = sample_attempt();
        // Each name carries its number, so attempts joined in the wrong order would show up in the
        // comparison.
        attempt.name = QStringLiteral("Ученик %1").arg(k);
        attempt.questions[size_t(k % 3)].chosen = k % 4;
        bytes += record_line(attempt);
        // The divisors spread bad lines unevenly: 31 of garbage for k = 0, 97, up to 2910, and 8
        // empty ones for k = 0, 389, up to 2723. Line numbers thus differ from attempt numbers by
        // a growing amount, which each piece must get right.
        if (k % 97 == 0)
            bytes += "garbage\n";
        if (k % 389 == 0)
            bytes += "\n";
        if (k == 1500)
            bytes += QByteArray(longest_record_bytes + 5, 'x') + '\n';
    }
    QBuffer whole(&bytes);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const RecordFile threads = read_answer_records(whole);
    // Pieces of 100 bytes: every line is gathered across them, one at a time.
    QBuffer small(&bytes);
    QVERIFY(small.open(QIODevice::ReadOnly));
    const RecordFile one = read_answer_records(small, longest_record_bytes, 100, {}, nullptr);

    // This count is fixed and not taken from the other reading, so a loss common to both would
    // still be noticed.
    QCOMPARE(threads.attempts.size(), size_t(3000));
    QCOMPARE(threads.line_count, one.line_count);
    QCOMPARE(threads.lines, one.lines);
    QCOMPARE(threads.attempts.size(), one.attempts.size());
    for (size_t k = 0; k < one.attempts.size(); ++k)
        compare_attempts(threads.attempts[k], one.attempts[k]);
    QCOMPARE(threads.attempts[2999].name, u"Ученик 2999"_qs);
    QCOMPARE(threads.unreadable.count, one.unreadable.count);
    QCOMPARE(threads.unreadable.listed.size(), one.unreadable.listed.size());
    for (size_t k = 0; k < one.unreadable.listed.size(); ++k) {
        QCOMPARE(threads.unreadable.listed[k].line, one.unreadable.listed[k].line);
        QCOMPARE(threads.unreadable.listed[k].reason, one.unreadable.listed[k].reason);
    }
}

// The reader takes a question's identity as the one the attempt before had
// for its number where the bytes are the same: a second attempt whose
// question of that number has another identity, or one the reader must
// refuse, is read as its line says.
void TestAnswerRecord::identity_of_a_number_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("read");
    const Attempt first = sample_attempt();
    const QByteArray identity = first.questions.front().identity;
    // The search includes the field's name and quotation marks, so only the first question's
    // identity is replaced. The line keeps its LF, as identity_of_a_number() appends it to a first
    // record.
    const auto with = [&](const QByteArray &replaced) {
        QByteArray line = record_line(first);
        line.replace("\"identity\":\"" + identity + '"', "\"identity\":\"" + replaced + '"');
        return line;
    };
    QByteArray other = identity;
    // The first digit changes to another valid one, so the identity stays well formed but differs
    // at its very start from the remembered one.
    other[0] = other[0] == 'a' ? 'b' : 'a';
    QTest::addRow("the same") << with(identity) << true;
    QTest::addRow("another") << with(other) << true;
    // Capitals are refused, but an identity made of digits alone would be unchanged by toUpper()
    // and so be readable. The expected value follows from the identity itself.
    QTest::addRow("in capitals") << with(identity.toUpper()) << (identity.toUpper() == identity);
    QTest::addRow("a digit short") << with(identity.chopped(1)) << false;
    // All 64 remembered digits match here and one more follows, so a comparison that stopped after
    // 64 bytes would wrongly take the identity.
    QTest::addRow("a digit more") << with(identity + '0') << false;
}

void TestAnswerRecord::identity_of_a_number()
{
    QFETCH(QByteArray, second);
    QFETCH(bool, read);
    QByteArray bytes = record_line(sample_attempt()) + second;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const RecordFile file = read_answer_records(buffer);
    // A refused second line still counts as a line, so the number is 2 in every row.
    QCOMPARE(file.line_count, 2);
    QCOMPARE(file.attempts.size(), size_t(read ? 2 : 1));
    QCOMPARE(file.attempts.front().questions.front().identity, sample_attempt().questions.front().identity);
    if (!read)
        return;
    // The second line is also read on its own, with nothing remembered from an earlier attempt,
    // and serves as the reference for what the file reader made of it.
    const Outcome<Attempt> alone = parse_record_json(QByteArrayView(second).chopped(1));
    QVERIFY(alone);
    compare_attempts(file.attempts.back(), alone.value());
}

// A class's attempts repeat the questions' identities, the bank and the
// grades: the reader keeps one copy of each, which the attempts share,
// whether it reads their lines directly or in full.
void TestAnswerRecord::repeated_texts_are_held_once_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray written = record_line(sample_attempt());
    // The same record with its fields in another order, read in full.
    const QByteArray reordered = changed_line("format", 2) + '\n';
    // The three rows cover the ways a text can first be met: by the direct reading for both lines,
    // directly and then in full, and in full and then directly. Both ways of reading must share
    // one store of texts.
    QTest::addRow("both as written") << written + written;
    QTest::addRow("as written, then in another order") << written + reordered;
    QTest::addRow("in another order, then as written") << reordered + written;
}

void TestAnswerRecord::repeated_texts_are_held_once()
{
    QFETCH(QByteArray, bytes);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const RecordFile file = read_answer_records(buffer);
    QCOMPARE(file.attempts.size(), size_t(2));
    const Attempt &first = file.attempts[0];
    const Attempt &second = file.attempts[1];
    QCOMPARE(second.questions[1].identity.constData(), first.questions[1].identity.constData());
    QCOMPARE(second.bank_sha256.constData(), first.bank_sha256.constData());
    // Equal addresses mean one shared buffer: equal text in two separate buffers would not pass
    // here.
    QCOMPARE(second.bank_path.constData(), first.bank_path.constData());
    QCOMPARE(second.grade.constData(), first.grade.constData());
}

void TestAnswerRecord::progress_and_cancel()
{
    const QByteArray r = record_line(sample_attempt());
    QByteArray bytes;
    // The file grows to at least 4 << 20 = 4194304 bytes, so that reading it takes more than one
    // report of progress and a cancel can arrive before the end.
    while (bytes.size() < (4 << 20))
        bytes += r;
    // The division is exact, as the bytes are whole copies of one record.
    const qint64 records = bytes.size() / r.size();

    // Read to the end: the bytes done rise to the size.
    QBuffer whole(&bytes);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QList<qint64> done;
    const RecordFile all = read_answer_records(whole, [&](qint64 now, qint64 total) {
        QCOMPARE(total, bytes.size());
        done << now;
    });
    QCOMPARE(qint64(all.attempts.size()), records);
    // More than one report is needed for the order to mean anything. Equal neighbours would pass
    // the next check, but a step back would not.
    QVERIFY(done.size() > 1);
    QVERIFY(std::is_sorted(done.begin(), done.end()));
    QCOMPARE(done.last(), bytes.size());

    // Cancelled at the first report: what was read so far, marked.
    QBuffer part(&bytes);
    QVERIFY(part.open(QIODevice::ReadOnly));
    // The progress callback itself sets the flag, so the cancel comes at a known moment and needs
    // no timing. The flag must outlive the reading, which gets a pointer to it.
    CancelFlag cancel{false};
    const RecordFile cut = read_answer_records(
        part, [&](qint64, qint64) { cancel = true; }, &cancel);
    QVERIFY(cut.cancelled);
    // What was read before the cancel is kept, so the result holds some of the records but not all
    // of them.
    QVERIFY(!cut.attempts.empty());
    QVERIFY(qint64(cut.attempts.size()) < records);
}

void TestAnswerRecord::bank_hash()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bank.txt"_qs);
    // The file holds these three bytes and no line end, since a single byte more would give a
    // different hash.
    QVERIFY(write_file(path, "abc"));
    // SHA-256 of "abc", FIPS 180-2's example.
    QCOMPARE(file_sha256(path), QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // A file that can't be read gives no value at all, so a caller can't take the result for a
    // real hash.
    QCOMPARE(file_sha256(dir.filePath(u"missing.txt"_qs)), std::nullopt);
}

void TestAnswerRecord::initTestCase()
{
    // If this check fails, Qt Test skips the other tests, so none of them reports a result from a
    // run in the wrong locale.
    QVERIFY(in_the_asked_locale());
}

// This main creates a QCoreApplication and needs no display. The moc file is included at the end
// because the class with Q_OBJECT is declared in this source file: it supplies the meta-object
// through which Qt Test finds the slots.
QTEST_GUILESS_MAIN(TestAnswerRecord)
#include "test_answer_record.moc"
