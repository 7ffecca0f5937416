// Results by topic against the fixture's figures worked out by hand
// (support/topics_fixture.h): the topics' names, each student's rating on
// each topic with its number of questions, the class's means and shares
// below 50 %, and the table the window and the files are written from.

#include "core/review/results_query.h"
#include "core/review/topic_results.h"
#include "core/tables/topic_table.h"
#include "core/tables/view_tables.h"
#include "support/topics_fixture.h"

#include <QFile>
#include <QTest>

#include <cmath>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// Goes the whole way from the log on disk to a finished view, so the tests check loading and
// querying along with the topic figures. The selection decides which of a student's attempts
// become rows.
ResultsView view_of(const TopicsFixture &fixture, Selection selection)
{
    ResultsSources sources;
    sources.log_path = fixture.log_path();
    // The data is shared and const: run_query() takes the shared pointer, not a copy of its own.
    auto data = std::make_shared<const ResultsData>(load_results(sources));
    ResultsQuery query;
    query.selection = selection;
    return run_query(data, query);
}

// An empty value fails, so a missing rating cannot pass for a rating of 0; the check comes first
// because *value needs a value. The tolerance is there because thirds such as 100 / 3 have no
// exact double.
bool near(std::optional<double> value, double expected)
{
    return value && std::abs(*value - expected) < 1e-9;
}

} // namespace

// Qt Test calls each private slot as a test of its own. A slot ending in _data runs before its
// namesake and fills the rows, and the namesake then runs once for each row.
class TestTopicResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void names_data();
    void names();
    void topic_of_a_number_data();
    void topic_of_a_number();
    void students_by_topic_data();
    void students_by_topic();
    void the_class_by_topic();
    void all_attempts();
    void topics_by_class();
    void the_table_as_files_write_it();
    void no_bank_no_topics();
};

void TestTopicResults::names_data()
{
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("all named") << QStringList{u"А"_qs, u"Б"_qs, u"В"_qs} << QStringList{u"А"_qs, u"Б"_qs, u"В"_qs};
    // A missing name is filled in from the group's place counted from 1, so the second group
    // becomes "Группа 2" even though it is the first one without a name.
    QTest::addRow("fewer names") << QStringList{u"А"_qs} << QStringList{u"А"_qs, u"Группа 2"_qs, u"Группа 3"_qs};
    QTest::addRow("none") << QStringList{} << QStringList{u"Группа 1"_qs, u"Группа 2"_qs, u"Группа 3"_qs};
    // A name of nothing but spaces counts as no name, and the names after it keep their places.
    QTest::addRow("a blank one") << QStringList{u"А"_qs, u"  "_qs, u"В"_qs}
                                 << QStringList{u"А"_qs, u"Группа 2"_qs, u"В"_qs};
}

void TestTopicResults::names()
{
    QFETCH(QStringList, named);
    QFETCH(QStringList, expected);
    TestBank bank;
    // The group count sets how many names come back, not the length of group_names: with no names
    // at all there are still three.
    bank.group_count = 3;
    bank.group_names.assign(named.begin(), named.end());
    const std::vector<QString> found = topic_names(bank);
    QCOMPARE(QStringList(found.begin(), found.end()), expected);
}

void TestTopicResults::topic_of_a_number_data()
{
    QTest::addColumn<qint32>("number");
    QTest::addColumn<int>("expected");
    // Groups 1-2, 3-4, 5-6 of six questions; -1 for none.
    QTest::addRow("first") << 1 << 0;
    QTest::addRow("end of the first") << 2 << 0;
    QTest::addRow("start of the second") << 3 << 1;
    QTest::addRow("last") << 6 << 2;
    QTest::addRow("past the last") << 7 << -1;
    QTest::addRow("zero") << 0 << -1;
}

// Question numbers count from 1 and topics from 0. Numbers on both sides of a group's edge are
// tried, and those outside the bank must give no topic.
void TestTopicResults::topic_of_a_number()
{
    QFETCH(qint32, number);
    QFETCH(int, expected);
    TestBank bank;
    bank.total_questions = 6;
    bank.group_count = 3;
    // Group g, counted from 1, runs from entry g to one below entry g + 1: group 2 is questions 3
    // to 4, which is topic 1. The closing 7 is one past the last question, so 7 itself has no
    // topic.
    bank.group_starts = {0, 1, 3, 5, 7};
    const std::optional<size_t> topic = topic_of(bank, number);
    // Topic 0 is a real answer, so "none" is turned into -1, which no topic can have.
    QCOMPARE(topic ? int(*topic) : -1, expected);
}

void TestTopicResults::students_by_topic_data()
{
    // The student is an index into the results, so the name column also checks the order of the
    // rows.
    QTest::addColumn<int>("student");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<qint64>>("earned");
    QTest::addColumn<QList<qint64>>("possible");
    QTest::addColumn<QList<qint32>>("questions");
    // Worked out in support/topics_fixture.h.
    QTest::addRow("Аникин") << 0 << u"Аникин Борис"_qs << QList<qint64>{2, 0, 1} << QList<qint64>{2, 3, 5}
                            << QList<qint32>{1, 1, 2};
    QTest::addRow("Белова") << 1 << u"Белова Вера"_qs << QList<qint64>{1, 2, 4} << QList<qint64>{3, 2, 4}
                            << QList<qint32>{2, 1, 1};
    // Nothing possible on the first topic: the student drew no question of it, which differs from
    // earning 0 as Аникин does on the second.
    QTest::addRow("Васин") << 2 << u"Васин Глеб"_qs << QList<qint64>{0, 3, 4} << QList<qint64>{0, 5, 4}
                           << QList<qint32>{0, 2, 1};
}

void TestTopicResults::students_by_topic()
{
    QFETCH(int, student);
    QFETCH(QString, name);
    QFETCH(QList<qint64>, earned);
    QFETCH(QList<qint64>, possible);
    QFETCH(QList<qint32>, questions);
    const TopicsFixture fixture;
    // The view holds the attempts the results point at.
    const ResultsView view = view_of(fixture, Selection::first);
    const TopicResults results = topic_results(view);
    QCOMPARE(results.missing, QString());
    // A failed QCOMPARE leaves the test function, so the sizes are checked before anything is
    // indexed.
    QCOMPARE(results.students.size(), size_t(3));
    const StudentTopics &row = results.students[size_t(student)];
    QCOMPARE(row.attempt->name, name);
    QCOMPARE(row.topics.size(), size_t(3));
    for (qsizetype k = 0; k < 3; ++k) {
        const TopicScore &score = row.topics[size_t(k)];
        QCOMPARE(score.earned, earned[k]);
        QCOMPARE(score.possible, possible[k]);
        QCOMPARE(score.questions, questions[k]);
        // The rating is earned over possible in percent, for example 1 of 3 gives 33.33. With
        // nothing possible there is no rating at all, not a 0 that would pull the class's mean
        // down.
        if (possible[k] > 0)
            QVERIFY(near(score.rating(), 100.0 * double(earned[k]) / double(possible[k])));
        else
            QVERIFY(!score.rating());
    }
}

void TestTopicResults::the_class_by_topic()
{
    const TopicsFixture fixture;
    // The view holds the attempts the results point at.
    const ResultsView view = view_of(fixture, Selection::first);
    const TopicResults results = topic_results(view);
    QCOMPARE(results.topics.size(), size_t(3));
    QCOMPARE(results.topics[0].name, u"Орфография"_qs);
    QCOMPARE(results.topics[1].name, u"Морфология"_qs);
    QCOMPARE(results.topics[2].name, u"Группа 3"_qs);
    // The first and last question of the topic, both included and counted from 1.
    QCOMPARE(results.topics[1].first, 3);
    QCOMPARE(results.topics[1].last, 4);
    // (100 + 33.33) / 2; (0 + 100 + 60) / 3; (20 + 100 + 100) / 3.
    QVERIFY(near(results.topics[0].mean, (100.0 + 100.0 / 3) / 2));
    QVERIFY(near(results.topics[1].mean, 160.0 / 3));
    QVERIFY(near(results.topics[2].mean, 220.0 / 3));
    // Only students with a question of the topic count: Васин has none here, so the mean and the
    // share divide by 2, not 3.
    QCOMPARE(results.topics[0].students, 2);
    QCOMPARE(results.topics[1].students, 3);
    // Белова's 33.33 is the one rating below 50, hence a share of 1 / 2.
    QCOMPARE(results.topics[0].below_half, 1);
    QVERIFY(near(results.topics[0].share_below_half, 0.5));
    QVERIFY(near(results.topics[1].share_below_half, 1.0 / 3));
    QVERIFY(near(results.topics[2].share_below_half, 1.0 / 3));
    // A question the bank no longer holds belongs to no topic, so it is counted apart and left out
    // of the means.
    QCOMPARE(results.unplaced, 1);
}

// Two classes whose logs hold the same attempts: each class's mean on each
// topic is the class's of the_class_by_topic(), and so is all classes'.
void TestTopicResults::topics_by_class()
{
    const TopicsFixture fixture;
    const QString other = fixture.dir.filePath(u"7б.txt"_qs);
    QVERIFY(QFile::copy(fixture.log_path(), other));
    // The answer record's path is derived from its log's, so the copied log needs a copied record
    // under its own name.
    QVERIFY(QFile::copy(answer_record_path(fixture.log_path()), answer_record_path(other)));
    ResultsSources sources;
    sources.log_path = fixture.log_path();
    sources.more_logs = {other};
    // A default query has to give the figures of the first attempts: with Аникин's second one
    // counted, the first mean would be 77.8, not 66.7.
    const ResultsView view = run_query(std::make_shared<const ResultsData>(load_results(sources)), {});
    QCOMPARE(view.classes.topic_names, (std::vector<QString>{u"Орфография"_qs, u"Морфология"_qs, u"Группа 3"_qs}));
    QCOMPARE(view.classes.classes.size(), size_t(2));
    for (const ClassFigures &figures : view.classes.classes) {
        QCOMPARE(figures.topics.size(), size_t(3));
        QVERIFY(near(figures.topics[0], (100.0 + 100.0 / 3) / 2));
        QVERIFY(near(figures.topics[1], 160.0 / 3));
        QVERIFY(near(figures.topics[2], 220.0 / 3));
    }
    const Table table = view_file_table(view, ViewTable::classes);
    // The topics are the last three columns, whatever number of columns stands before them.
    QCOMPARE(std::vector<QString>(table.header.end() - 3, table.header.end()),
             (std::vector<QString>{u"Орфография, %"_qs, u"Морфология, %"_qs, u"Группа 3, %"_qs}));
    // The cell keeps the unrounded number; rounding belongs to its text.
    QVERIFY(std::abs(table.rows.front().back().number - 220.0 / 3) < 1e-9);
}

// Every attempt: Аникин's second is a row of its own, 100 on each topic.
void TestTopicResults::all_attempts()
{
    const TopicsFixture fixture;
    // The view holds the attempts the results point at.
    const ResultsView view = view_of(fixture, Selection::all);
    const TopicResults results = topic_results(view);
    QCOMPARE(results.students.size(), size_t(4));
    // The second attempt comes after the three first ones, at index 3.
    const StudentTopics &second = results.students[3];
    QCOMPARE(second.attempt->name, u"Аникин Борис"_qs);
    QVERIFY(near(second.topics[0].rating(), 100));
    QVERIFY(near(second.topics[1].rating(), 100));
    QVERIFY(near(second.topics[2].rating(), 100));
    QCOMPARE(second.topics[2].questions, 2);
    // Орфография (100 + 33.33 + 100) / 3, 1 of 3 below half.
    QVERIFY(near(results.topics[0].mean, (200.0 + 100.0 / 3) / 3));
    // Shares count attempts here, not students: the same one low rating is now 1 of 3 instead of 1
    // of 2.
    QVERIFY(near(results.topics[0].share_below_half, 1.0 / 3));
}

void TestTopicResults::the_table_as_files_write_it()
{
    const TopicsFixture fixture;
    // The view is gone after this line, so the table has to hold its texts and numbers itself.
    const Table table = view_file_table(view_of(fixture, Selection::first), ViewTable::topics);
    QCOMPARE(table.name, u"Темы"_qs);
    const QStringList heads(table.header.begin(), table.header.end());
    // Three leading columns, then a rating and a number of questions for each topic: topic k, from
    // 0, has its rating in column 3 + 2k, so the third topic's is column 7.
    QCOMPARE(heads,
             (QStringList{u"Ученик"_qs, u"Дата"_qs, u"Рейтинг"_qs, u"Орфография"_qs, u"Орфография: вопросов"_qs,
                          u"Морфология"_qs, u"Морфология: вопросов"_qs, u"Группа 3"_qs, u"Группа 3: вопросов"_qs}));
    // Three students, then the means and the shares below half.
    QCOMPARE(table.rows.size(), size_t(3));
    QCOMPARE(table.footer.size(), size_t(2));
    // Rows 0 to 2 are the students, 3 and 4 the footer's means and shares.
    const auto text = [&](size_t row, size_t column) {
        return cell_text(row < 3 ? table.rows[row][column] : table.footer[row - 3][column]);
    };
    QCOMPARE(text(1, 0), u"Белова Вера"_qs);
    QCOMPARE(text(1, 2), u"77,7"_qs);
    QCOMPARE(text(1, 3), u"33,3"_qs);
    QCOMPARE(text(1, 4), u"2"_qs);
    // A whole rating is written without decimals.
    QCOMPARE(text(0, 7), u"20"_qs);
    // Васин drew nothing of Орфография: no rating, no questions.
    QCOMPARE(text(2, 3), QString());
    QCOMPARE(text(2, 4), u"0"_qs);
    QCOMPARE(text(3, 0), u"Средний рейтинг, %"_qs);
    QCOMPARE(text(3, 3), u"66,7"_qs);
    QCOMPARE(text(3, 5), u"53,3"_qs);
    QCOMPARE(text(3, 7), u"73,3"_qs);
    // Shares are written as fractions of 1 with up to three decimals, while the means above are
    // percentages with one.
    QCOMPARE(text(4, 3), u"0,5"_qs);
    QCOMPARE(text(4, 5), u"0,333"_qs);
    QVERIFY(std::find(table.notes.begin(), table.notes.end(),
                      u"Вопросов, которых в банке теперь нет (изменены или удалены), не учтено: 1; их "
                      u"тема не известна."_qs)
            != table.notes.end());
}

// A log without a bank still loads, but its topics cannot be told: the results carry a message in
// missing and leave both lists empty.
void TestTopicResults::no_bank_no_topics()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"log.txt"_qs);
    QVERIFY(write_file(log, "21.12.2026  09:05:07\tАнна\t50\r\n"));
    ResultsSources sources;
    sources.log_path = log;
    const ResultsView view = run_query(std::make_shared<const ResultsData>(load_results(sources)), {});
    const TopicResults results = topic_results(view);
    QVERIFY(!results.missing.isEmpty());
    QVERIFY(results.topics.empty());
    QVERIFY(results.students.empty());
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTopicResults)
#include "test_topic_results.moc"
