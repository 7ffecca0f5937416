// What a school's files give its server: a bank's questions to publish, a
// log and its records to move in, and the mark of an attempt whose points
// differ from the published bank's, without a server (test_server_publish
// sends them to a real one).
//
// tests/fixtures/moving_in/8А.txt, a log of six lines, and its records,
// the bank that of tests/fixtures/results (questions 1 to 3 offer 0/2/0,
// 0/1 and 0/3):
//   1 Кузнецов Олег  100   a record of format 1
//   2 Морозова Вера  83.3  attempt 0c4f…, save 1 (its finished record first)
//   3 Морозова Вера  100   the same attempt, save 2
//   4 Зайцев Илья    50    no record
//   5 Зайцев Илья    50    the same line again, no record
//   6 Лебедева Нина  16.6  a record of format 1

#include "core/records/identity.h"
#include "core/review/bank_file.h"
#include "core/review/journal.h"
#include "core/review/published_points.h"
#include "core/review/server_exclusions.h"
#include "core/server/server_import.h"

#include "support/files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kvizard;

namespace {

// Takes the name as UTF-8, since fixture names such as moving_in/8А.txt hold a Cyrillic letter.
// KVIZARD_FIXTURES must be a string literal, as it is joined with "/" while compiling.
QString fixture(const char *name)
{
    return QStringLiteral(KVIZARD_FIXTURES "/") + QString::fromUtf8(name);
}

// Runs the fixture's log and records through the same readers as fixture_journal() and hands them
// to import_batch(), which gives what is to be sent rather than rows to show.
ImportBatch fixture_batch()
{
    // The records' path is derived from the log's by answer_record_path(), so the two files must
    // lie where that function expects them.
    const QString log = fixture("moving_in/8А.txt");
    // The C locale fixes how ratings such as 83.3 are read, with a dot, whatever the locale of the
    // machine the test runs on.
    return import_batch(read_log_file(log, QLocale::c()), read_answer_records(answer_record_path(log)), QLocale::c());
}

// Joins the same two files into a journal with one row per log line, six in all. marks() changes
// the result, so each of its rows calls this again for a fresh journal.
Journal fixture_journal()
{
    const QString log = fixture("moving_in/8А.txt");
    return join_journal(read_log_file(log, QLocale::c()), read_answer_records(answer_record_path(log)), QLocale::c());
}

// The attempt of the fixture's records 1 to 3, counted from 0. It is 32 hex characters long, and
// points_mismatch_of_data() shows a shorter id refused.
const QByteArray attempt_a = "0c4f1e2d3b5a69788796a5b4c3d2e1f0";

} // namespace

// QTest keeps a table's cells as QMetaType values, so these two types are declared for addColumn()
// and QFETCH to carry them.
Q_DECLARE_METATYPE(std::vector<PointsMismatch>)
Q_DECLARE_METATYPE(std::optional<PointsMismatch>)

class TestServerImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs a slot ending in _data before the slot it is named after, which is then called
    // once for each row added. The names of a pair must stay in step.
    void published_questions_data();
    void published_questions();
    void published_questions_of_banks_data();
    void published_questions_of_banks();
    void id_of_line_data();
    void id_of_line();
    void record_for_server_data();
    void record_for_server();
    void batch_of_the_fixture();
    void points_mismatch_of_data();
    void points_mismatch_of();
    void disagreement_data();
    void disagreement();
    void marks_data();
    void marks();
    void exclusions_of_server_data();
    void exclusions_of_server();
};

// By hand, from the bank's text: the identities are those the fixture's
// records hold.
void TestServerImport::published_questions_data()
{
    // Counted from 0 in the published array, while the number inside the JSON counts from 1: index
    // 3 holds question 4.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("json");

    QTest::addRow("question 1")
        << 0
        << u"{\"identity\":\"4bad71e4c8694186bfeed9eb107cbe33e7380717009f90298291f89bb276d8cc\",\"number\":1,"
           "\"offered\":[0,2,0]}"_qs;
    QTest::addRow("question 2")
        << 1
        << u"{\"identity\":\"64633022d1c124032d0127aa8d363c2bbd5d0233bd50904f585ffa1b9d3b51dd\",\"number\":2,"
           "\"offered\":[0,1]}"_qs;
    QTest::addRow("question 4")
        << 3
        << u"{\"identity\":\"d743f16e35e591f3b0d94201291c5d0239962998932d920049d4724b62bede10\",\"number\":4,"
           "\"offered\":[2,0]}"_qs;
}

// Reads the published JSON back, takes out one question and writes it compactly again. QJsonObject
// keeps its keys sorted, so the expected text has identity, number and offered in that order, and
// the test does not depend on the spacing of the published text.
void TestServerImport::published_questions()
{
    QFETCH(int, index);
    QFETCH(QString, json);

    const BankFile bank = read_bank_file(fixture("results/bank.txt"));
    // The bank is dereferenced on the next line, so a file that was not read must end the test
    // here, with the reader's own error as the message.
    QVERIFY2(bank.bank, qPrintable(bank.error));
    const QJsonArray questions = QJsonDocument::fromJson(published_questions_json(*bank.bank)).array();
    // Checked before indexing: at() past the end gives an undefined value and the comparison below
    // would show only an empty object.
    QCOMPARE(questions.size(), 4);
    QCOMPARE(QString::fromUtf8(QJsonDocument(questions.at(index).toObject()).toJson(QJsonDocument::Compact)), json);
}

// Every bank of the fixtures: each question once, in order, with the
// identity the records use and the points of its answers.
void TestServerImport::published_questions_of_banks_data()
{
    // The full path is the only column, as the expected values are taken from the bank itself and
    // need not be written out by hand.
    QTest::addColumn<QString>("path");

    for (const char *name : {"results/bank.txt", "classes/bank.txt", "topics/bank.txt", "disagree/bank.txt"})
        QTest::addRow("%s", name) << fixture(name);
}

// Compares the published JSON with the bank it was made from, question by question, so a new
// fixture bank needs only its name in the list above.
void TestServerImport::published_questions_of_banks()
{
    QFETCH(QString, path);

    const BankFile file = read_bank_file(path);
    QVERIFY2(file.bank, qPrintable(file.error));
    const TestBank &bank = *file.bank;
    const QJsonArray questions = QJsonDocument::fromJson(published_questions_json(bank)).array();
    QCOMPARE(questions.size(), bank.total_questions);
    // The array starts at 0 but the bank is indexed by question number: question 1 is
    // questions.at(0) in the JSON and bank.questions[1] in the bank.
    for (qint32 number = 1; number <= bank.total_questions; ++number) {
        const QJsonObject question = questions.at(number - 1).toObject();
        QCOMPARE(question.value(u"number"_qs).toInt(), number);
        // The identity must equal the one question_identity() gives, because records are matched
        // to published questions by it. It is hex text, so Latin-1 loses nothing.
        QCOMPARE(question.value(u"identity"_qs).toString().toLatin1(), question_identity(bank, number));
        const QJsonArray offered = question.value(u"offered"_qs).toArray();
        // The count comes first, so that the loop below, which runs over the published points,
        // cannot pass by having too few of them.
        QCOMPARE(offered.size(), answer_count(bank.questions[size_t(number)]));
        // Scores are indexed from 1 as well: offered.at(0) is compared with score[1].
        for (int k = 0; k < offered.size(); ++k)
            QCOMPARE(offered.at(k).toInt(), int(bank.questions[size_t(number)].score[size_t(k + 1)]));
    }
}

// The digests by sha256sum of the line's UTF-8.
void TestServerImport::id_of_line_data()
{
    QTest::addColumn<QString>("line");
    // The expected ids are 32 hex characters, the first half of the 64 that a SHA-256 digest
    // takes.
    QTest::addColumn<QByteArray>("id");

    // The two spaces and the tabs are hashed too, so the line must be given exactly as the log
    // holds it. This is the line of the fixture's record 0, and the same id is expected in
    // record_for_server_data().
    QTest::addRow("Cyrillic") << u"05.03.2025  09:00:00\tКузнецов Олег\t100"_qs
                              << QByteArray("97052b723113e5475774107a74d1d85f");
    QTest::addRow("another") << u"06.03.2025  10:30:00\tЛебедева Нина\t16.6"_qs
                             << QByteArray("bb5ad23ab4f2a586f31b48c9e181f70b");
    // An empty line gets an id of the usual length too, rather than an empty one.
    QTest::addRow("empty") << QString() << QByteArray("e3b0c44298fc1c149afbf4c8996fb924");
}

void TestServerImport::id_of_line()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, id);

    QCOMPARE(attempt_id_of_line(line), id);
}

void TestServerImport::record_for_server_data()
{
    // The index, from 0, in the records file: 0 and 4 are of format 1, 1 is the finished record of
    // attempt_a, and 2 and 3 are its saves.
    QTest::addColumn<int>("record");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<int>("save");
    QTest::addColumn<QString>("default_name");

    // A format 1 record takes its id from its log line and becomes save 1. The id depends on the
    // line alone, so converting the record again gives the same id.
    QTest::addRow("format 1: the line's id") << 0 << QByteArray("97052b723113e5475774107a74d1d85f") << 1 << QString();
    // Save 0 stands for a finished record that has not been saved, and it must stay 0 on the way
    // to the server.
    QTest::addRow("a finished record as it is") << 1 << attempt_a << 0 << u"Студент"_qs;
    QTest::addRow("a save as it is") << 3 << attempt_a << 2 << u"Студент"_qs;
    QTest::addRow("format 1 again") << 4 << QByteArray("bb5ad23ab4f2a586f31b48c9e181f70b") << 1 << QString();
}

void TestServerImport::record_for_server()
{
    QFETCH(int, record);
    QFETCH(QByteArray, id);
    QFETCH(int, save);
    QFETCH(QString, default_name);

    const RecordFile records = read_answer_records(fixture("moving_in/8А.answers.jsonl"));
    // Guards the index below, and fails first if the fixture gains or loses a record.
    QCOMPARE(records.attempts.size(), size_t(5));
    const Attempt &original = records.attempts[size_t(record)];
    // The namespace is needed: inside this class the plain name means the test slot, which hides
    // the function under test.
    const Attempt sent = kvizard::record_for_server(original);
    QCOMPARE(sent.format, answer_record_format);
    QCOMPARE(sent.id, id);
    QCOMPARE(sent.save, save);
    QCOMPARE(sent.default_name, default_name);
    // The state follows from the save number: 0 is finished, and the rows with 1 or 2 are saved.
    QCOMPARE(sent.state, save == 0 ? AttemptState::finished : AttemptState::saved);
    // Conversion may fill in an id and a save, but the log line and the points must come through
    // unchanged.
    QCOMPARE(sent.log_line, original.log_line);
    QCOMPARE(sent.points, original.points);
    // A record of the current format goes as the file holds it.
    if (original.format == answer_record_format)
        QCOMPARE(record_line(sent), record_line(original));
}

void TestServerImport::batch_of_the_fixture()
{
    const ImportBatch batch = fixture_batch();
    // Four of the six log lines have a record, and the finished record of attempt_a makes the
    // fifth though it has no line of its own.
    QCOMPARE(batch.records.size(), size_t(5));
    for (size_t k = 0; k < batch.records.size(); ++k) {
        // Records keep the file's order, and their line numbers count from 1.
        QCOMPARE(batch.records[k].line, qint64(k + 1));
        // Each record is parsed again from the text to be sent, which shows that the text itself
        // is a valid record of the current format.
        const Outcome<Attempt> read = parse_record_line(batch.records[k].record);
        // The conditional asks for failure() only when the parse failed, since the message may be
        // evaluated on success as well.
        QVERIFY2(read, qPrintable(read ? QString() : read.failure().message));
        QCOMPARE(read.value().format, answer_record_format);
        // Format 1 records come without an id, so this would catch one sent before an id was made
        // from its line.
        QVERIFY(!read.value().id.isEmpty());
    }
    // The records of the current format go as the file holds them.
    const QList<QByteArray> file = testing::read_bytes(fixture("moving_in/8А.answers.jsonl")).split('\n');
    // Indexes 1 to 3 are the records of attempt_a, compared byte for byte. Records 0 and 4 are
    // rewritten from format 1, so they are not expected to equal the file.
    for (const size_t k : {1, 2, 3})
        QCOMPARE(batch.records[k].record, file[qsizetype(k)]);

    // Only the log lines without a record go as lines, so that no attempt is sent both ways.
    QCOMPARE(batch.lines.size(), size_t(2));
    for (size_t k = 0; k < 2; ++k) {
        const JournalLineToSend &line = batch.lines[k];
        QCOMPARE(line.line, qint64(4 + k));
        QCOMPARE(line.occurrence, qint32(1 + k));
        // The whole line goes along with its parts, and the parts stay text: the rating is "50" as
        // written, not a number formatted again.
        QCOMPARE(line.text, u"06.03.2025  10:00:00\tЗайцев Илья\t50"_qs);
        QCOMPARE(line.date_text, u"06.03.2025"_qs);
        QCOMPARE(line.time_text, u"10:00:00"_qs);
        QCOMPARE(line.name, u"Зайцев Илья"_qs);
        QCOMPARE(line.rating_text, u"50"_qs);
    }
}

void TestServerImport::points_mismatch_of_data()
{
    // The columns are the attempt, the save, the position, the points the attempt holds and the
    // points of the published bank, all as text.
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<std::optional<PointsMismatch>>("mismatch");

    const QString id = QString::fromLatin1(attempt_a);
    QTest::addRow("a position") << QStringList{id, u"1"_qs, u"2"_qs, u"0,5"_qs, u"0,1"_qs}
                                << std::optional(
                                       PointsMismatch{attempt_a, 1, 2, OfferedPoints{0, 5}, OfferedPoints{0, 1}});
    // Save 0 is accepted, points may be negative, and the two lists may differ in length, here two
    // answers against three.
    QTest::addRow("a finished record, negative points")
        << QStringList{id, u"0"_qs, u"3"_qs, u"-1,3"_qs, u"0,3,0"_qs}
        << std::optional(PointsMismatch{attempt_a, 0, 3, OfferedPoints{-1, 3}, OfferedPoints{0, 3, 0}});
    // An empty points column is read as a question without answers, not as a bad row.
    QTest::addRow("no answers") << QStringList{id, u"1"_qs, u"1"_qs, QString(), u"1"_qs}
                                << std::optional(PointsMismatch{attempt_a, 1, 1, OfferedPoints{}, OfferedPoints{1}});
    // From here on each row must be refused whole: one bad column gives no mismatch at all rather
    // than a partly filled one.
    QTest::addRow("a short id") << QStringList{u"0c4f"_qs, u"1"_qs, u"2"_qs, u"0,5"_qs, u"0,1"_qs}
                                << std::optional<PointsMismatch>();
    QTest::addRow("a save not a number") << QStringList{id, u"x"_qs, u"2"_qs, u"0,5"_qs, u"0,1"_qs}
                                         << std::optional<PointsMismatch>();
    // Positions count from 1, so 0 is refused, while 0 is a valid save.
    QTest::addRow("position 0") << QStringList{id, u"1"_qs, u"0"_qs, u"0,5"_qs, u"0,1"_qs}
                                << std::optional<PointsMismatch>();
    QTest::addRow("points too large") << QStringList{id, u"1"_qs, u"2"_qs, u"0,40000"_qs, u"0,1"_qs}
                                      << std::optional<PointsMismatch>();
    // Each number is acceptable by itself; it is the count of ten that is refused.
    QTest::addRow("ten answers") << QStringList{id, u"1"_qs, u"2"_qs, u"0,1,2,3,4,5,6,7,8,9"_qs, u"0,1"_qs}
                                 << std::optional<PointsMismatch>();
    QTest::addRow("four columns") << QStringList{id, u"1"_qs, u"2"_qs, u"0,5"_qs} << std::optional<PointsMismatch>();
}

void TestServerImport::points_mismatch_of()
{
    QFETCH(QStringList, columns);
    QFETCH(std::optional<PointsMismatch>, mismatch);

    // Two empty optionals compare equal, so the refused rows need no check of their own. The
    // namespace picks the function over the slot of the same name.
    QCOMPARE(kvizard::points_mismatch_of(columns), mismatch);
}

void TestServerImport::disagreement_data()
{
    QTest::addColumn<std::vector<PointsMismatch>>("positions");
    QTest::addColumn<QString>("text");

    // No positions give an empty text, which in a journal row means that nothing disagrees.
    QTest::addRow("none") << std::vector<PointsMismatch>{} << QString();
    QTest::addRow("one") << std::vector<PointsMismatch>{{attempt_a, 1, 2, {0, 5}, {0, 1}}}
                         << u"баллы не совпадают с опубликованным банком (место 2: 0, 5 вместо 0, 1)"_qs;
    // Several positions share one pair of brackets, parted by semicolons, in the order given. The
    // attempt's own points come before "вместо" and the bank's after it.
    QTest::addRow("two") << std::vector<PointsMismatch>{{attempt_a, 1, 1, {0, 2, 0}, {0, 2, 1}},
                                                        {attempt_a, 1, 3, {3, 0}, {0, 3}}}
                         << u"баллы не совпадают с опубликованным банком (место 1: 0, 2, 0 вместо 0, 2, 1; место 3: "
                            "3, 0 вместо 0, 3)"_qs;
}

void TestServerImport::disagreement()
{
    QFETCH(std::vector<PointsMismatch>, positions);
    QFETCH(QString, text);

    QCOMPARE(published_points_disagreement(positions), text);
}

void TestServerImport::marks_data()
{
    QTest::addColumn<std::vector<PointsMismatch>>("mismatches");
    // The rows of the journal marked (from 0), and how many are
    // inconsistent afterwards.
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("inconsistent");
    // What row 1 disagreed in before, if anything.
    QTest::addColumn<QString>("earlier");

    const PointsMismatch save_1{attempt_a, 1, 2, {0, 5}, {0, 1}};
    const PointsMismatch save_2{attempt_a, 2, 3, {0, 4}, {0, 3}};
    QTest::addRow("none") << std::vector<PointsMismatch>{} << QList<int>{} << 0 << QString();
    QTest::addRow("the first save") << std::vector<PointsMismatch>{save_1} << QList<int>{1} << 1 << QString();
    // The later save is put first, so rows must be found by attempt and save and not by the order
    // of the mismatches.
    QTest::addRow("both saves") << std::vector<PointsMismatch>{save_2, save_1} << QList<int>{1, 2} << 2 << QString();
    // The row was inconsistent before, so the count must stay 1 although the row gets a second
    // reason.
    QTest::addRow("a save that disagreed already")
        << std::vector<PointsMismatch>{save_1} << QList<int>{1} << 1 << u"баллов 6, а сумма баллов вопросов 5"_qs;
    QTest::addRow("an attempt not in the journal")
        << std::vector<PointsMismatch>{{QByteArray(32, 'f'), 1, 2, {0, 5}, {0, 1}}} << QList<int>{} << 0 << QString();
    // The attempt is that of rows 1 and 2 but the save is neither's, so a matching id alone must
    // not mark a row.
    QTest::addRow("the finished record of a saved attempt, which has no row")
        << std::vector<PointsMismatch>{{attempt_a, 0, 2, {0, 5}, {0, 1}}} << QList<int>{} << 0 << QString();
}

void TestServerImport::marks()
{
    QFETCH(std::vector<PointsMismatch>, mismatches);
    QFETCH(QList<int>, marked);
    QFETCH(int, inconsistent);
    QFETCH(QString, earlier);

    Journal journal = fixture_journal();
    QCOMPARE(journal.rows.size(), size_t(6));
    // Starting from 0 means that what is counted later comes from the marks or from the earlier
    // disagreement set below.
    QCOMPARE(journal.inconsistent, qint64(0));
    // The count is stored apart from the rows, so both are set together to make a journal that
    // agrees with itself.
    if (!earlier.isEmpty()) {
        journal.rows[1].disagreement = earlier;
        journal.inconsistent = 1;
    }
    // A full copy, because mark_published_points() changes the journal in place.
    const Journal before = journal;
    mark_published_points(journal, mismatches);
    QCOMPARE(journal.inconsistent, qint64(inconsistent));
    for (size_t r = 0; r < journal.rows.size(); ++r) {
        // Rows that should not be marked must keep their text exactly, whether empty or not.
        if (!marked.contains(int(r))) {
            QCOMPARE(journal.rows[r].disagreement, before.rows[r].disagreement);
            continue;
        }
        // Picks the mismatch by save: with save_2 and save_1 given in that order, row 1 takes the
        // last and row 2 the first. Only marked rows get here, so the list is not empty when
        // back() is called.
        const QString mark = published_points_disagreement(
            {mismatches.back().save == journal.attempts[r].save ? mismatches.back() : mismatches.front()});
        QVERIFY(mark.startsWith(published_points_mark));
        // An earlier disagreement is kept in front and the mark added after "; ", so that neither
        // reason is lost.
        QCOMPARE(journal.rows[r].disagreement,
                 before.rows[r].disagreement.isEmpty() ? mark : before.rows[r].disagreement + u"; "_qs + mark);
        // The namespace is needed because the fetched column named inconsistent hides the
        // function.
        QVERIFY(kvizard::inconsistent(journal.rows[r]));
    }
}

void TestServerImport::exclusions_of_server_data()
{
    // The columns of a row are the attempt, the log line, the reason and the time of exclusion.
    QTest::addColumn<QList<QStringList>>("rows");
    // Each entry as "attempt|log_line|reason|excluded in ISO 8601".
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<qint64>>("unreadable");

    const QString id = QString::fromLatin1(attempt_a);
    const QString line = u"06.03.2025  10:00:00\tЗайцев Илья\t50"_qs;
    QTest::addRow("none") << QList<QStringList>{} << QStringList{} << QList<qint64>{};
    // An exclusion names its attempt by id or by log line, and one of the two is enough. The
    // reason may be empty.
    QTest::addRow("an attempt and a line")
        << QList<QStringList>{{id, QString(), u"чужой тест"_qs, u"2025-03-14T10:00:00Z"_qs},
                              {QString(), line, QString(), u"2025-03-15T08:30:05Z"_qs}}
        << QStringList{id + u"||чужой тест|2025-03-14T10:00:00Z"_qs, u"|"_qs + line + u"||2025-03-15T08:30:05Z"_qs}
        << QList<qint64>{};
    // Row 1 names nothing to exclude and row 2 has three columns, so both are listed as
    // unreadable. Row 3 has a time that cannot be read, yet the exclusion still holds, with an
    // empty time.
    QTest::addRow("a row of neither, and one short")
        << QList<QStringList>{{QString(), QString(), u"x"_qs, u"2025-03-14T10:00:00Z"_qs},
                              {id, QString(), u"x"_qs},
                              {id, QString(), u"начат по ошибке"_qs, u"вчера"_qs}}
        << QStringList{id + u"||начат по ошибке|"_qs} << QList<qint64>{1, 2};
}

void TestServerImport::exclusions_of_server()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, entries);
    QFETCH(QList<qint64>, unreadable);

    const ExclusionFile file = exclusions_of_rows(rows, u"сервер"_qs);
    QCOMPARE(file.path, u"сервер"_qs);
    QStringList read;
    // Flattens each entry to one string so that a failure shows all its fields. An invalid time
    // prints as nothing, which is why the last expected entry ends in a bar.
    for (const Exclusion &entry : file.entries)
        read << QString::fromLatin1(entry.attempt) + u'|' + entry.log_line + u'|' + entry.reason + u'|'
                + entry.excluded.toString(Qt::ISODate);
    QCOMPARE(read, entries);
    // Unreadable rows are known by their number in the answer, counted from 1.
    QList<qint64> lines;
    for (const UnreadableLine &line : file.unreadable.listed)
        lines << line.line;
    QCOMPARE(lines, unreadable);
    // Found as the files' entries are.
    const Exclusions in_force(file.entries);
    // The loop must go by reference, as the position of an entry is worked out from its address.
    for (const Exclusion &entry : file.entries) {
        Attempt attempt;
        attempt.id = entry.attempt;
        attempt.log_line = entry.log_line;
        // Compares addresses, so finding an equal entry at another position would fail. This
        // relies on Exclusions keeping the entries in the order given.
        QCOMPARE(in_force.find(attempt), &in_force.entries()[size_t(&entry - file.entries.data())]);
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc file has to be included because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestServerImport)
#include "test_server_import.moc"
