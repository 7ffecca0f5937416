// Several classes side by side: two logs read into one journal, each row
// with its class; the folder form; the class filter; marks off a bank's
// scale and the school's figures; and the table of the classes, all
// against the figures worked out by hand in support/classes_fixture.h.

#include "core/review/class_figures.h"
#include "core/review/results_query.h"
#include "core/stats/school_marks.h"
#include "core/tables/class_table.h"
#include "core/tables/journal_table.h"
#include "core/tables/view_tables.h"

#include "support/classes_fixture.h"

#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

// Loads the fixture's logs into one ResultsData through load_results, runs run_query over it, and
// checks the resulting view, the class figures and the tables built from them. A test that needs
// files makes its own ClassesFixture or temporary folder, so what one test adds or deletes there
// does not reach another. Several tests rely on the journal keeping the logs' order: rows 0 to 3
// are 7А and rows 4 and 5 are 7Б. The figures are taken over first attempts, so a student who
// tried twice counts once in the means and marks.
class TestClasses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void two_logs_make_one_journal();
    // Qt Test calls the slot with the _data suffix first and then runs its namesake once for each
    // row, so the two names must stay paired.
    void class_of_a_log_data();
    void class_of_a_log();
    void logs_of_other_locales_mix();
    void a_folder_is_its_logs();
    void a_folder_without_logs_is_refused();
    void figures_of_each_class_data();
    void figures_of_each_class();
    void class_filter_picks_the_figures();
    void journal_shows_the_class_only_for_several();
    void class_table_has_a_row_each_and_all();
    void marks_are_left_out_without_one_bank();
};

namespace {

// The second log goes in the list of further logs, after the main one, and this order fixes the
// order of the classes, parts and rows that the tests index by number. The result is a shared
// pointer to const because run_query and journal_table take the data in that form.
std::shared_ptr<const ResultsData> both(const ClassesFixture &fixture)
{
    return std::make_shared<const ResultsData>(load_results({fixture.log_a(), {}, QLocale::c(), {}, {fixture.log_b()}}));
}

} // namespace

void TestClasses::two_logs_make_one_journal()
{
    const ClassesFixture fixture;
    const auto data = both(fixture);
    QCOMPARE(data->classes, (std::vector<QString>{u"7А"_qs, u"7Б"_qs}));
    QCOMPARE(data->parts.size(), size_t(2));
    // A failed QCOMPARE returns from the test, so this check also keeps rows[4] and rows[5] below
    // within range.
    QCOMPARE(data->journal.rows.size(), size_t(6));
    // Every line joined its record, in either encoding, and all agree.
    QCOMPARE(data->journal.joined, 6);
    QCOMPARE(data->journal.inconsistent, 0);
    QCOMPARE(data->banks.size(), size_t(1));
    QStringList classes;
    QStringList names;
    // rows and attempts run in parallel: index k is the same attempt in both, the row carrying the
    // class and the attempt the student's name.
    for (size_t k = 0; k < data->journal.rows.size(); ++k) {
        classes << data->journal.rows[k].class_name;
        names << data->journal.attempts[k].name;
    }
    QCOMPARE(classes, (QStringList{u"7А"_qs, u"7А"_qs, u"7А"_qs, u"7А"_qs, u"7Б"_qs, u"7Б"_qs}));
    QCOMPARE(names,
             (QStringList{u"Иванов Пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs, u"Иванов Пётр"_qs,
                          u"Орлова Ольга"_qs, u"Белов Борис"_qs}));
    // The second log's dates were read as the first's.
    QCOMPARE(data->journal.rows[4].date, QDate(2025, 3, 4));
    QCOMPARE(data->journal.rows[5].time, QTime(11, 5));
}

void TestClasses::class_of_a_log_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addRow("its name") << u"/school/7А.txt"_qs << u"7А"_qs;
    // Only what follows the last dot is dropped, so a dot inside a class's name survives:
    // 7А.физика.txt gives 7А.физика.
    QTest::addRow("the last extension only") << u"/school/7А.физика.txt"_qs << u"7А.физика"_qs;
    // The name results says nothing of the class, so the folder above it is taken instead; the
    // next row shows that letter case does not matter in this.
    QTest::addRow("results: the folder's") << u"/school/8Б/results.txt"_qs << u"8Б"_qs;
    QTest::addRow("Results in capitals") << u"/school/9В/Results.txt"_qs << u"9В"_qs;
    QTest::addRow("no extension") << u"/school/10А"_qs << u"10А"_qs;
}

void TestClasses::class_of_a_log()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(class_of_log(path), name);
}

void TestClasses::logs_of_other_locales_mix()
{
    // A third class's log from an English machine, without records: its
    // dates in that machine's short form, read beside the Russian ones.
    const ClassesFixture fixture;
    const QString log_c = fixture.dir.filePath(u"7В.txt"_qs);
    // The date tells the two orders apart: read month first it is 11 March, read day first it
    // would be 3 November.
    QVERIFY(write_file(log_c, "3/11/25  9:20:00 AM\tБелова Ольга\t66.6\r\n"));
    // The locale passed here is Russian while the last log is written the English way, so one
    // locale for all the logs would not read every date.
    const ResultsData data =
        load_results({fixture.log_a(), {}, QLocale(QLocale::Russian, QLocale::Russia), {}, {fixture.log_b(), log_c}});
    QCOMPARE(data.classes, (std::vector<QString>{u"7А"_qs, u"7Б"_qs, u"7В"_qs}));
    QCOMPARE(data.journal.rows.size(), size_t(7));
    // The logs are joined in the order given, so the single row of the third log is the last of
    // the seven.
    const JournalRow &row = data.journal.rows.back();
    QCOMPARE(row.class_name, u"7В"_qs);
    QCOMPARE(row.date, QDate(2025, 3, 11));
    QCOMPARE(row.time, QTime(9, 20));
    QCOMPARE(data.journal.rows[4].date, QDate(2025, 3, 4));
    QVERIFY(!data.parts[2].records_off.isEmpty());
}

void TestClasses::a_folder_is_its_logs()
{
    const ClassesFixture fixture;
    // A file without records beside it is not a log of the folder: the
    // bank is not, nor a note the teacher left.
    QVERIFY(write_file(fixture.dir.filePath(u"заметки.txt"_qs), "не журнал\r\n"));
    // Both logs must come back, in this order, from the folder's path alone; QCOMPARE on the lists
    // would fail on an extra file as well as on a swapped pair.
    const LogList list = logs_named({fixture.dir.path()});
    QVERIFY2(list.error.isEmpty(), qPrintable(list.error));
    QCOMPARE(list.logs, (QStringList{fixture.log_a(), fixture.log_b()}));

    // A class's own folder holding results.txt: the class is the folder's.
    QVERIFY(QDir(fixture.dir.path()).mkdir(u"7В"_qs));
    // This folder is made after the listing above, so it has no part in that result.
    const QString in_folder = fixture.dir.filePath(u"7В/results.txt"_qs);
    QVERIFY(QFile::copy(fixture.log_b(), in_folder));
    // The records file is found by the log's base name, so it has to be renamed along with the
    // log: results.txt goes with results.answers.jsonl.
    QVERIFY(QFile::copy(fixture.dir.filePath(u"7Б.answers.jsonl"_qs),
                        fixture.dir.filePath(u"7В/results.answers.jsonl"_qs)));
    // A file and a folder may be named together: the file stands for itself, the folder is
    // replaced by its logs, and the order of the arguments is kept.
    const LogList mixed = logs_named({fixture.log_a(), fixture.dir.filePath(u"7В"_qs)});
    QCOMPARE(mixed.logs, (QStringList{fixture.log_a(), in_folder}));
    // load_results takes the first log apart from the rest, hence logs[0] and then mid(1) for the
    // further ones.
    const ResultsData data = load_results({mixed.logs[0], {}, QLocale::c(), {}, mixed.logs.mid(1)});
    QCOMPARE(data.classes, (std::vector<QString>{u"7А"_qs, u"7В"_qs}));
    QCOMPARE(data.journal.rows.back().class_name, u"7В"_qs);
}

void TestClasses::a_folder_without_logs_is_refused()
{
    const QTemporaryDir empty;
    // The folder holds a text file but no .answers.jsonl beside it, so nothing in it counts as a
    // log and the message is given instead of an empty list alone.
    QVERIFY(write_file(empty.filePath(u"bank.txt"_qs), "x\r\n"));
    const LogList list = logs_named({empty.path()});
    QVERIFY(list.logs.isEmpty());
    QCOMPARE(list.error,
             u"в папке %1 нет файлов учёта результатов с файлом ответов (.answers.jsonl) рядом"_qs.arg(
                 QDir::toNativeSeparators(empty.path())));
}

void TestClasses::figures_of_each_class_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<qint64>("students");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("success");
    QTest::addColumn<double>("quality");
    QTest::addColumn<double>("sou");
    // Four attempts but three students: the mean and marks are over three first attempts. Two of
    // the three passed, which gives 66.7 for success.
    QTest::addRow("7А") << 0 << u"7А"_qs << qint64(4) << qint64(3) << 66.7 << 83.3 << 66.7 << 66.7 << 60.0;
    QTest::addRow("7Б") << 1 << u"7Б"_qs << qint64(2) << qint64(2) << 80.0 << 80.0 << 100.0 << 50.0 << 68.0;
    // The total is worked out over all five students, not as an average of the classes: the mean
    // is (3 × 66.7 + 2 × 80) / 5 = 72.0 and the last figure (3 × 60 + 2 × 68) / 5 = 63.2. The
    // median stays 83.3, where averaging the two medians would give 81.7. Row -1 asks for this
    // total.
    QTest::addRow("both") << -1 << u"Все классы"_qs << qint64(6) << qint64(5) << 72.0 << 83.3 << 80.0 << 60.0 << 63.2;
}

void TestClasses::figures_of_each_class()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(qint64, attempts);
    QFETCH(qint64, students);
    QFETCH(double, mean);
    QFETCH(double, median);
    QFETCH(double, success);
    QFETCH(double, quality);
    QFETCH(double, sou);
    const ClassesFixture fixture;
    const ResultsView view = run_query(both(fixture), {});
    QVERIFY2(view.classes.marks_off.isEmpty(), qPrintable(view.classes.marks_off));
    QCOMPARE(view.classes.classes.size(), size_t(2));
    // A negative row selects the total, which is held apart from the list of classes.
    const ClassFigures &figures = row < 0 ? view.classes.total : view.classes.classes[size_t(row)];
    QCOMPARE(figures.name, name);
    QCOMPARE(figures.attempts, attempts);
    QCOMPARE(figures.students, students);
    // These are optional values, so their presence is checked before they are dereferenced; the
    // same goes for the school's figures below.
    QVERIFY(figures.mean && figures.median);
    // The expected figures are written to one decimal, so the computed value is rounded first:
    // 66.666… would not equal 66.7.
    QCOMPARE(rounded_tenth(*figures.mean), mean);
    QCOMPARE(rounded_tenth(*figures.median), median);
    QVERIFY(figures.school.progress && figures.school.quality && figures.school.sou);
    QCOMPARE(rounded_tenth(*figures.school.progress), success);
    QCOMPARE(rounded_tenth(*figures.school.quality), quality);
    QCOMPARE(rounded_tenth(*figures.school.sou), sou);
}

void TestClasses::class_filter_picks_the_figures()
{
    const ClassesFixture fixture;
    const auto data = both(fixture);
    ResultsQuery query;
    query.filter.class_name = u"7Б"_qs;
    const ResultsView view = run_query(data, query);
    // The indices are those of the whole journal, not renumbered within the class, so 7Б's two
    // rows stay 4 and 5.
    QCOMPARE(view.shown, (std::vector<size_t>{4, 5}));
    // The questions' statistics are over the class chosen alone.
    QCOMPARE(view.figures.test.attempts, 2);
    // Starting from 0 makes a missing question 1 fail the comparison below, since 1 is expected.
    qint64 drawn_first = 0;
    for (const QuestionStatistics &question : view.figures.questions)
        if (question.number == 1)
            drawn_first = question.attempts;
    QCOMPARE(drawn_first, 1);
    // A filter that leaves one class still gives that class its row, because the journal itself
    // holds several; a journal of a single log gives none.
    QCOMPARE(view.classes.classes.size(), size_t(1));
    QCOMPARE(view.classes.classes.front().name, u"7Б"_qs);
    QVERIFY(filter_note(query.filter).contains(u"класс 7Б"_qs));

    // Both: question 1 was drawn by all four first attempts of 7А and
    // Орлова.
    const ResultsView all = run_query(data, {});
    for (const QuestionStatistics &question : all.figures.questions)
        if (question.number == 1)
            QCOMPARE(question.attempts, 4);
}

void TestClasses::journal_shows_the_class_only_for_several()
{
    const ClassesFixture fixture;
    const auto table = journal_table(both(fixture));
    const std::vector<ColumnInfo> &columns = table->columns();
    size_t column = 0;
    // The column is looked up by its header, so the test does not depend on its position. If it is
    // absent the loop stops at the size, which the check after it catches before value() is
    // called.
    while (column < columns.size() && columns[column].header != u"Класс"_qs)
        ++column;
    QVERIFY(column < columns.size());
    QCOMPARE(table->value(0, column).text, u"7А"_qs);
    QCOMPARE(table->value(4, column).text, u"7Б"_qs);
    const auto one =
        journal_table(std::make_shared<const ResultsData>(load_results({fixture.log_a(), {}, QLocale::c()})));
    for (const ColumnInfo &column : one->columns())
        QVERIFY(column.header != u"Класс"_qs);
    // Nor does a single log's view compute the classes.
    QVERIFY(run_query(std::make_shared<const ResultsData>(load_results({fixture.log_a(), {}, QLocale::c()})), {})
                .classes.classes.empty());
}

void TestClasses::class_table_has_a_row_each_and_all()
{
    const ClassesFixture fixture;
    const ResultsView view = run_query(both(fixture), {});
    const Table table = view_file_table(view, ViewTable::classes);
    QCOMPARE(table.name, u"Классы"_qs);
    QCOMPARE(table.rows.size(), size_t(2));
    // The total stands in the footer and not among the rows, so the row count equals the number of
    // classes.
    QCOMPARE(table.footer.size(), size_t(1));
    QCOMPARE(table.footer.front().front().text, u"Все классы"_qs);
    // The distribution's file holds the same table after its own.
    const Table figures = view_file_table(view, ViewTable::figures);
    // Further tables of the same file hang on the main one in then, and the classes come last
    // there.
    QCOMPARE(figures.then.back().name, u"Классы"_qs);
    QCOMPARE(figures.then.back().rows.size(), table.rows.size());
}

void TestClasses::marks_are_left_out_without_one_bank()
{
    // A journal of one class's log alone asked for its class table: it has
    // a row of its own, and marks by its bank.
    const ClassesFixture fixture;
    const auto data = std::make_shared<const ResultsData>(load_results({fixture.log_b(), {}, QLocale::c()}));
    const ResultsView view = run_query(data, {});
    // class_figures is called directly because run_query leaves the classes empty for a single
    // log.
    const ClassesFigures figures = class_figures(view);
    QCOMPARE(figures.classes.size(), size_t(1));
    QVERIFY(figures.marks_off.isEmpty());
    // Without the bank's file the scale is not known.
    QVERIFY(QFile::remove(fixture.dir.filePath(u"bank.txt"_qs)));
    // The log is loaded again after the bank is deleted, since the data above was read while the
    // file was still there.
    const auto no_bank = std::make_shared<const ResultsData>(load_results({fixture.log_b(), {}, QLocale::c()}));
    const ClassesFigures off = class_figures(run_query(no_bank, {}));
    QVERIFY(!off.marks_off.isEmpty());
    // The class keeps its row without the bank; only the marks are absent.
    QVERIFY(!off.classes.front().school.progress);
    const Table table = view_file_table(run_query(no_bank, {}), ViewTable::classes);
    // The note is matched by its beginning, as the reason follows the colon.
    bool said = false;
    for (const QString &note : table.notes)
        said = said || note.startsWith(u"Успеваемость, качество знаний и СОУ не считаются: "_qs);
    QVERIFY(said);
}

// The tests need no window system, so a core application is enough. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestClasses)
#include "test_classes.moc"
