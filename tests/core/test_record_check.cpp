// Records a student may have written himself: each kind of disagreement
// with the record's own questions or with its log line, read from
// tests/fixtures/disagree; the records without a line in the log; what the
// figures take of them; a regrade of a forged record; and the banks told
// apart by their paths.
//
// The fixture's log (lines 2 to 11) and records, one student each, the
// bank that of tests/fixtures/results (questions 1 to 3 offer 0/2/0, 0/1
// and 0/3: 6 points at most):
//   Иванов Пётр      100  6 of 6, all agrees
//   Сидоров Иван     100  50 of 50, every question earned 0
//   Петрова Анна     100  3 of 3, its questions' best points are 6
//   Кузнецова Мария   50  question 1 earned 2, its answer gives 0
//   Орлов Олег       100  3 of 6 rated 100
//   Белова Ольга      30  the record says 100 (6 of 6)
//   Волков Денис      50  the record's name is Волкова Дина
//   Зайцев Глеб       50  saved 16 minutes after the line's time
//   Морозова Ева      50  saved 120 s after it: agrees
//   Новиков Иван      50  a date no form reads ("вчера"): not compared
// then the records the log has no line for: Соколов Илья (100, agrees),
// the finished record of an attempt never saved, and Лебедев Кирилл (6 of
// 6 where every question earned 0).

#include "core/review/journal.h"
#include "core/review/record_check.h"
#include "core/review/results_data.h"
#include "core/review/results_query.h"
#include "core/tables/journal_table.h"
#include "core/tables/view_tables.h"

#include "support/results_fixture.h"
#include "support/table_text.h"

#include <QDir>
#include <QTest>

#include <cmath>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

std::shared_ptr<const ResultsData> fixture_data(const ResultsFixture &fixture)
{
    return std::make_shared<const ResultsData>(load_results({fixture.log_path(), {}, QLocale::c()}));
}

// The row of the journal whose log line (or the record's own) names the
// student.
qsizetype row_of(const Journal &journal, const QString &name)
{
    for (size_t k = 0; k < journal.rows.size(); ++k)
        if (journal.attempts[k].log_line.contains(u'\t' + name + u'\t'))
            return qsizetype(k);
    return -1;
}

} // namespace

class TestRecordCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void disagreements_data();
    void disagreements();
    void finished_records_are_not_unlogged();
    void figures_take_data();
    void figures_take();
    void regrade_of_a_forged_record();
    void notes_and_file_column();
    void versions_of_one_bank();
    void logged_times_data();
    void logged_times();
};

void TestRecordCheck::disagreements_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("disagreement");

    QTest::addRow("all agrees") << u"Иванов Пётр"_qs << qint64(2) << QString();
    QTest::addRow("points not those of the questions")
        << u"Сидоров Иван"_qs << qint64(3)
        << u"баллов 50, а сумма баллов вопросов 0; максимум 50, а сумма лучших баллов вопросов 6"_qs;
    QTest::addRow("maximum not that of the questions")
        << u"Петрова Анна"_qs << qint64(4) << u"максимум 3, а сумма лучших баллов вопросов 6"_qs;
    QTest::addRow("a question earned what its answer does not give")
        << u"Кузнецова Мария"_qs << qint64(5) << u"на месте 1 получено баллов: 2, а выбранный ответ даёт 0"_qs;
    QTest::addRow("rating not that of the points")
        << u"Орлов Олег"_qs << qint64(6) << u"рейтинг 100 %, а 3 из 6 баллов — это 50 %"_qs;
    QTest::addRow("log line rates otherwise")
        << u"Белова Ольга"_qs << qint64(7) << u"в строке файла учёта рейтинг 30, в записи 100"_qs;
    QTest::addRow("log line names another")
        << u"Волков Денис"_qs << qint64(8) << u"в строке файла учёта имя «Волков Денис», в записи «Волкова Дина»"_qs;
    QTest::addRow("saved long after the line's time")
        << u"Зайцев Глеб"_qs << qint64(9)
        << u"в строке файла учёта время 03.03.2025 09:24:00, в записи 03.03.2025 09:40:00"_qs;
    QTest::addRow("saved 120 s after the line's time") << u"Морозова Ева"_qs << qint64(10) << QString();
    QTest::addRow("a date no form reads") << u"Новиков Иван"_qs << qint64(11) << QString();
    QTest::addRow("no line in the log, agrees") << u"Соколов Илья"_qs << qint64(0) << QString();
    QTest::addRow("no line in the log, disagrees")
        << u"Лебедев Кирилл"_qs << qint64(0) << u"баллов 6, а сумма баллов вопросов 0"_qs;
}

void TestRecordCheck::disagreements()
{
    QFETCH(QString, name);
    QFETCH(qint64, line);
    QFETCH(QString, disagreement);

    const ResultsFixture fixture(true, u"disagree"_qs);
    const auto data = fixture_data(fixture);
    const Journal &journal = data->journal;
    const qsizetype k = row_of(journal, name);
    QVERIFY(k >= 0);
    const JournalRow &row = journal.rows[size_t(k)];
    QVERIFY(row.has_record);
    QCOMPARE(row.log_line, line);
    QCOMPARE(row.disagreement, disagreement);
    QCOMPARE(inconsistent(row), !disagreement.isEmpty());
    QCOMPARE(unlogged(row), line == 0);
    // The same reasons from the record alone, as a list.
    if (line > 0) {
        const QStringList reasons =
            record_disagreements(journal.attempts[size_t(k)], parse_log_date(row.date_text, QLocale::c()),
                                 logged_time(row.time_text, QLocale::c()));
        QCOMPARE(reasons.join(u"; "_qs), disagreement);
    }
}

void TestRecordCheck::finished_records_are_not_unlogged()
{
    const ResultsFixture fixture(true, u"disagree"_qs);
    const auto data = fixture_data(fixture);
    const Journal &journal = data->journal;
    QCOMPARE(journal.rows.size(), size_t(13));
    QCOMPARE(journal.records_without_line, 2);
    QCOMPARE(journal.inconsistent, 8);
    QCOMPARE(journal.unsaved, 1);
    const JournalRow &finished = journal.rows.back();
    QCOMPARE(finished.kind, RowKind::unsaved);
    QVERIFY(!unlogged(finished));
    QVERIFY(!inconsistent(finished));
    const RowCounts counts = count_rows(*data);
    QCOMPARE(counts.inconsistent, 8);
    QCOMPARE(counts.unlogged, 2);
}

void TestRecordCheck::figures_take_data()
{
    QTest::addColumn<bool>("inconsistent");
    QTest::addColumn<bool>("unlogged");
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<double>("mean");

    // By hand: Иванов 100, Морозова 50 and Новиков 50 agree and are
    // logged; the seven that disagree add 100, 100, 50, 100, 100, 50, 50;
    // Соколов adds 100, and Лебедев (both) 100.
    QTest::addRow("neither") << false << false << Selection::first << qint64(3) << 200.0 / 3;
    QTest::addRow("those that disagree") << true << false << Selection::first << qint64(10) << 75.0;
    QTest::addRow("those without a line") << false << true << Selection::first << qint64(4) << 75.0;
    QTest::addRow("both") << true << true << Selection::first << qint64(12) << 950.0 / 12;
    QTest::addRow("neither, all attempts") << false << false << Selection::all << qint64(3) << 200.0 / 3;
    QTest::addRow("neither, best") << false << false << Selection::best << qint64(3) << 200.0 / 3;
}

void TestRecordCheck::figures_take()
{
    QFETCH(bool, inconsistent);
    QFETCH(bool, unlogged);
    QFETCH(Selection, selection);
    QFETCH(qint64, attempts);
    QFETCH(double, mean);

    const ResultsFixture fixture(true, u"disagree"_qs);
    ResultsQuery query;
    query.inconsistent = inconsistent;
    query.unlogged = unlogged;
    query.selection = selection;
    const ResultsView view = run_query(fixture_data(fixture), query);
    // The journal shows them all, whatever the figures take.
    QCOMPARE(view.shown.size(), size_t(12));
    QVERIFY(!view.set.log_only);
    QCOMPARE(view.figures.test.attempts, attempts);
    QVERIFY(view.figures.test.mean);
    QVERIFY2(std::abs(*view.figures.test.mean - mean) < 1e-9, qPrintable(QString::number(*view.figures.test.mean)));
}

// 50 of 50 where every question earned 0: rescored, it is 0 of 6.
void TestRecordCheck::regrade_of_a_forged_record()
{
    const ResultsFixture fixture(true, u"disagree"_qs);
    const auto data = fixture_data(fixture);
    ResultsQuery query;
    query.regrade = true;
    query.inconsistent = true;
    const ResultsView view = run_query(data, query);
    QVERIFY(view.regrade_on);
    const size_t forged = size_t(row_of(data->journal, u"Сидоров Иван"_qs));
    QVERIFY(view.regraded->changed[forged]);
    QCOMPARE(view.attempt(forged).points, 0);
    QCOMPARE(view.attempt(forged).maximum, 6);
    QCOMPARE(view.attempt(forged).rating_text, u"0"_qs);
    // A record that agrees is as saved.
    const size_t fair = size_t(row_of(data->journal, u"Иванов Пётр"_qs));
    QVERIFY(!view.regraded->changed[fair]);
    QCOMPARE(view.attempt(fair).rating_text, u"100"_qs);
    // Kuznetsova's question 1 earns what the bank gives its answer: 1 of 6.
    const size_t earned = size_t(row_of(data->journal, u"Кузнецова Мария"_qs));
    QCOMPARE(view.attempt(earned).points, 1);
}

void TestRecordCheck::notes_and_file_column()
{
    const ResultsFixture fixture(true, u"disagree"_qs);
    const auto data = fixture_data(fixture);
    for (const bool taken : {false, true}) {
        ResultsQuery query;
        query.inconsistent = taken;
        query.unlogged = taken;
        const ResultsView view = run_query(data, query);
        const Table table = view_file_table(view, ViewTable::journal);
        const QString tail = taken ? u"они учтены в показателях"_qs : u"в показатели они не входят"_qs;
        QVERIFY(table.notes.end()
                != std::find(table.notes.begin(), table.notes.end(),
                             u"Записей с пометкой «запись не согласована»: 8; "_qs + tail));
        QVERIFY(
            table.notes.end()
            != std::find(table.notes.begin(), table.notes.end(), u"Записей без строки в файле учёта: 2; "_qs + tail));
        QCOMPARE(table.header.back(), u"Проверка записи"_qs);
        const QList<QStringList> rows = kvizard::testing::shown(table.rows);
        QCOMPARE(rows[0].back(), QString());
        QCOMPARE(rows[1].back(),
                 u"запись не согласована: баллов 50, а сумма баллов вопросов 0; максимум 50, а "
                 u"сумма лучших баллов вопросов 6"_qs);
        QCOMPARE(rows[10].back(), u"нет строки в файле учёта"_qs);
        QCOMPARE(rows[11].back(),
                 u"запись не согласована: баллов 6, а сумма баллов вопросов 0; нет строки в файле "
                 u"учёта"_qs);
    }
}

// A teacher fixed a key after two attempts: their records hold the file's
// SHA-256 before. One bank in two versions, and the regrade reaches both.
void TestRecordCheck::versions_of_one_bank()
{
    const ResultsFixture fixture(true, u"disagree"_qs);
    QByteArray records = read_bytes(fixture.records_path());
    const QByteArray now = "c241f12cf58a59f526f955ffc3c29ff10624ad79b0300af4dc0ea8eb7bdcdf01";
    const QByteArray before(64, 'b');
    // The first two records, Иванов's and Сидоров's.
    qsizetype at = 0;
    for (int k = 0; k < 2; ++k) {
        at = records.indexOf(now, at);
        records.replace(at, now.size(), before);
    }
    QVERIFY(write_file(fixture.records_path(), records));
    const auto data = fixture_data(fixture);
    QCOMPARE(data->banks.size(), size_t(1));
    QCOMPARE(data->banks.front().versions, 2);
    ResultsQuery query;
    query.regrade = true;
    const ResultsView view = run_query(data, query);
    QCOMPARE(bank_notes(view),
             (std::vector<QString>{u"Банк "_qs + QDir::toNativeSeparators(fixture.bank_path())
                                   + u": попытки сделаны по 2 версиям его файла (разные SHA-256); это один банк, и "
                                     u"пересчёт по текущему банку охватывает все его попытки"_qs}));
    for (const QString &name : {u"Иванов Пётр"_qs, u"Сидоров Иван"_qs, u"Морозова Ева"_qs})
        QVERIFY(view.regraded->of_bank[size_t(row_of(data->journal, name))]);
    const std::vector<QString> notes = view_file_table(view, ViewTable::journal).notes;
    QVERIFY(std::find(notes.begin(), notes.end(), bank_notes(view).front()) != notes.end());
}

void TestRecordCheck::logged_times_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QTime>("time");

    QTest::addRow("H:mm:ss") << u"9:05:07"_qs << QTime(9, 5, 7);
    QTest::addRow("HH:mm:ss") << u"19:05:07"_qs << QTime(19, 5, 7);
    QTest::addRow("with AM") << u"9:05:07 AM"_qs << QTime(9, 5, 7);
    QTest::addRow("with PM") << u"9:05:07 PM"_qs << QTime(21, 5, 7);
    QTest::addRow("no such hour") << u"25:05:07"_qs << QTime();
    QTest::addRow("not a time") << u"вчера"_qs << QTime();
}

void TestRecordCheck::logged_times()
{
    QFETCH(QString, text);
    QFETCH(QTime, time);
    QCOMPARE(logged_time(text, QLocale::c()), time);
    QCOMPARE(logged_time(text, QLocale::c()), parse_log_time(text, QLocale::c()));
}

QTEST_GUILESS_MAIN(TestRecordCheck)
#include "test_record_check.moc"
