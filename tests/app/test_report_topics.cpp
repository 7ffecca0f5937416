// kvizard --report --topics, run as a teacher runs it, on the fixture of
// support/topics_fixture.h, whose figures are worked out there by hand:
// the table by topic written to CSV and XLSX and read back, the
// combinations it refuses, and --check naming the topics.

#include "support/export_reading.h"
#include "support/process_locale.h"
#include "support/program_runs.h"
#include "support/topics_fixture.h"

#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// As main runs it: Qt Gui started where the output is a PDF.
Run run_kvizard(const QStringList &args)
{
    // KVIZARD_BINARY is a string literal with the path of the program under test, so each slot
    // starts the real program and judges it by its exit status, its two output streams and the
    // file it leaves.
    return run_with_gui(QStringLiteral(KVIZARD_BINARY), args);
}

// True only for a numeric cell within 1e-6 of the expected value. A text cell or an empty one
// gives false, so a number exported as text fails the test.
bool near(const QString &cell, double expected)
{
    // A workbook's number, "n:…", in the C form.
    if (!cell.startsWith(u"n:"))
        return false;
    bool ok = false;
    const double value = cell.mid(2).toDouble(&ok);
    return ok && std::abs(value - expected) < 1e-6;
}

} // namespace

// Each slot builds its own TopicsFixture, runs the program once and reads back what it made, so
// the slots share no state. QCOMPARE and QVERIFY return from the slot at the first mismatch, so
// later lines may rely on earlier ones.
class TestReportTopics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void topics_csv();
    void topics_xlsx();
    void topics_in_the_class_report();
    void refused_data();
    void refused();
    void check_names_the_topics();
};

void TestReportTopics::initTestCase()
{
    // The expected texts below hold Cyrillic and decimal commas. When this check fails, Qt Test
    // runs none of the other slots.
    QVERIFY(in_the_asked_locale());
}

void TestReportTopics::topics_csv()
{
    const TopicsFixture fixture;
    const QString file = fixture.dir.filePath(u"темы.csv"_qs);
    const Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--topics"_qs, u"--output"_qs, file});
    // Compared before the status, so that a failed run shows its own message and not just a
    // number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // The three rows counted here are the students'; the header and the two closing lines of the
    // class are left out.
    QCOMPARE(run.out, u"Записан файл "_qs + file + u": таблица «Темы» (строк: 3)\n"_qs);
    // Names and marks: the teacher's alone.
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
    // The mask drops the file type from st_mode and keeps the permission bits: reading and writing
    // for the owner, nothing for others.
    QCOMPARE(info.st_mode & 0777, 0600u);

    QStringList notes;
    const Records records = read_csv_file(file, &notes);
    // One header, three students and two lines for the class. A shorter file ends the slot here,
    // before records[5] is indexed.
    QCOMPARE(records.size(), qsizetype(6));
    QCOMPARE(records[0],
             (QStringList{u"Ученик"_qs, u"Дата"_qs, u"Рейтинг"_qs, u"Орфография"_qs, u"Орфография: вопросов"_qs,
                          u"Морфология"_qs, u"Морфология: вопросов"_qs, u"Группа 3"_qs, u"Группа 3: вопросов"_qs}));
    // Each student's first attempt: Аникин 100 (1), 0 (1), 20 (2); Белова
    // 33.3 (2), 100 (1), 100 (1); Васин none (0), 60 (2), 100 (1).
    QCOMPARE(records[1],
             (QStringList{u"Аникин Борис"_qs, u"22.12.2026"_qs, u"30"_qs, u"100"_qs, u"1"_qs, u"0"_qs, u"1"_qs,
                          u"20"_qs, u"2"_qs}));
    // The CSV rounds to one decimal and writes a comma: 1 of 3 is "33,3" here, while the workbook
    // keeps the unrounded number.
    QCOMPARE(records[2],
             (QStringList{u"Белова Вера"_qs, u"22.12.2026"_qs, u"77,7"_qs, u"33,3"_qs, u"2"_qs, u"100"_qs, u"1"_qs,
                          u"100"_qs, u"1"_qs}));
    // No question on a topic leaves the rating blank beside a count of 0. A 0 there would pull the
    // class's mean from 66,7 down to 44,4.
    QCOMPARE(records[3],
             (QStringList{u"Васин Глеб"_qs, u"22.12.2026"_qs, u"80"_qs, QString(), u"0"_qs, u"60"_qs, u"2"_qs,
                          u"100"_qs, u"1"_qs}));
    // The class: 66.7, 53.3, 73.3; below half 1 of 2, 1 of 3, 1 of 3.
    QCOMPARE(records[4],
             (QStringList{u"Средний рейтинг, %"_qs, QString(), QString(), u"66,7"_qs, QString(), u"53,3"_qs, QString(),
                          u"73,3"_qs, QString()}));
    QCOMPARE(records[5],
             (QStringList{u"Ниже 50 %, доля учеников"_qs, QString(), QString(), u"0,5"_qs, QString(), u"0,333"_qs,
                          QString(), u"0,333"_qs, QString()}));
    QVERIFY2(notes.contains(u"Таблица: Темы"_qs), qPrintable(notes.join(u'\n')));
    // An exact match of a whole note. The counts above add up to 4, 4 and 3, so the one question
    // left out agrees with Васин's shorter sum.
    QVERIFY(notes.contains(u"Вопросов, которых в банке теперь нет (изменены или удалены), не учтено: 1; их тема не "
                           u"известна."_qs));
}

void TestReportTopics::topics_xlsx()
{
    const TopicsFixture fixture;
    const QString file = fixture.dir.filePath(u"темы.xlsx"_qs);
    // With --all a student has a row for each attempt: rows 2 to 4 hold the first ones, row 5 the
    // second of Аникин, rows 6 and 7 the class's figures.
    const Run run =
        run_kvizard({u"--report"_qs, fixture.log_path(), u"--topics"_qs, u"--all"_qs, u"--output"_qs, file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const Sheet sheet = read_workbook(file);
    QCOMPARE(sheet.cells.value(u"A1"_qs), u"s:Ученик"_qs);
    QCOMPARE(sheet.cells.value(u"D1"_qs), u"s:Орфография"_qs);
    QCOMPARE(sheet.cells.value(u"H1"_qs), u"s:Группа 3"_qs);
    QCOMPARE(sheet.cells.value(u"A3"_qs), u"s:Белова Вера"_qs);
    // Numbers stay numbers: Белова's 1 of 3 on Орфография.
    QVERIFY2(near(sheet.cells.value(u"D3"_qs), 100.0 / 3), qPrintable(sheet.cells.value(u"D3"_qs)));
    // Ratings stand in columns D, F and H, each followed by its number of questions in E, G and I.
    QCOMPARE(sheet.cells.value(u"E3"_qs), u"n:2"_qs);
    // Every attempt: Аникин's second, 100 on each, is row 5.
    QCOMPARE(sheet.cells.value(u"A5"_qs), u"s:Аникин Борис"_qs);
    QVERIFY(near(sheet.cells.value(u"H5"_qs), 100));
    QCOMPARE(sheet.cells.value(u"I5"_qs), u"n:2"_qs);
    // Орфография over four attempts: (100 + 33.3 + 100) / 3, Васин none.
    QCOMPARE(sheet.cells.value(u"A6"_qs), u"s:Средний рейтинг, %"_qs);
    QVERIFY(near(sheet.cells.value(u"D6"_qs), (200.0 + 100.0 / 3) / 3));
    // Below half on Орфография is one attempt of the three that had such a question, Белова's;
    // Васин's is not in the divisor.
    QVERIFY(near(sheet.cells.value(u"D7"_qs), 1.0 / 3));
}

// The class report prints the table by topic after the journal, the
// number of each topic's questions beside each rating.
void TestReportTopics::topics_in_the_class_report()
{
    const TopicsFixture fixture;
    const QString file = fixture.dir.filePath(u"отчёт.pdf"_qs);
    // No --topics here: the table has to come with the ordinary class report.
    const Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--output"_qs, file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QString text = pdf_text(file);
    const qsizetype topics = text.indexOf(u"Результаты по темам"_qs);
    // indexOf gives -1 for a missing heading, and -1 is greater than no result of indexOf, so an
    // absent table fails here too.
    QVERIFY2(topics > text.indexOf(u"Журнал"_qs), qPrintable(text));
    // Cut from the heading on, so that the same student's line in the journal cannot satisfy the
    // checks below.
    const QString section = text.mid(topics);
    QVERIFY2(section.contains(u"Орфография"_qs), qPrintable(section));
    QVERIFY2(section.contains(u"Группа 3"_qs), qPrintable(section));
    // Белова: 77,7 on the test; 33,3 on two questions, 100 on one, 100 on
    // one; the means 66,7, 53,3, 73,3.
    QVERIFY2(section.contains(QRegularExpression(
                 u"Белова Вера\\s+22\\.12\\.2026\\s+77,7\\s+33,3 \\(2\\)\\s+100 \\(1\\)\\s+100 \\(1\\)"_qs)),
             qPrintable(section));
    QVERIFY(section.contains(QRegularExpression(u"66,7\\s+53,3\\s+73,3"_qs)));
    QVERIFY(section.contains(u"не учтено: 1"_qs));
}

void TestReportTopics::refused_data()
{
    // The column names must match those that refused() fetches. The arguments of a row are added
    // after --report, the log and --topics.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");
    QTest::addRow("with --items") << QStringList{u"--items"_qs, u"--output"_qs, u"x.csv"_qs}
                                  << u"kvizard: --topics не задаётся вместе с --items или --matrix: выберите одну "
                                     u"таблицу\n"_qs;
    QTest::addRow("with --matrix") << QStringList{u"--matrix"_qs, u"--output"_qs, u"x.xlsx"_qs}
                                   << u"kvizard: --topics не задаётся вместе с --items или --matrix: выберите одну "
                                      u"таблицу\n"_qs;
    QTest::addRow("to a pdf") << QStringList{u"--output"_qs, u"x.pdf"_qs}
                              << u"kvizard: таблица тем пишется в .csv или .xlsx, не в .pdf\n"_qs;
}

void TestReportTopics::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);
    const TopicsFixture fixture;
    const Run run = run_kvizard(QStringList{u"--report"_qs, fixture.log_path(), u"--topics"_qs} + args);
    QCOMPARE(run.err, err);
    // Status 2 comes with a message on the error stream and nothing on the output.
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
}

void TestReportTopics::check_names_the_topics()
{
    const TopicsFixture fixture;
    const Run run = run_kvizard({u"--check"_qs, fixture.bank_path()});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // One run of text, so the order of the lines is checked as well. The third group has no name
    // of its own and is listed by its number, as in the tables.
    QVERIFY2(run.out.contains(u"Групп: 3 (первые вопросы: 1, 3, 5)\nТемы групп:\n  1: Орфография\n  2: "
                              u"Морфология\n  3: Группа 3\nВопросов в тесте: 4\n"_qs),
             qPrintable(run.out));
}

// The test itself needs no Qt Gui; it runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestReportTopics)
#include "test_report_topics.moc"
