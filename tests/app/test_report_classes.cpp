// kvizard --report over several classes' logs: the table of the classes
// written to CSV and XLSX and read back, the journal with its «Класс»
// column, the folder form, and the refusals. Run a second time under a
// Russian locale (tests/CMakeLists.txt): the files hold the same.

#include "support/classes_fixture.h"
#include "support/export_reading.h"
#include "support/process_locale.h"
#include "support/program_runs.h"

#include <QTest>

#include <cmath>

using namespace kvizard::testing;

namespace {

// In a home of its own, with a runtime folder for the runs that start Qt
// Gui (a PDF asked for).
Run run_kvizard(const QStringList &args, const QString &home)
{
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = program_environment(home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    return run_in(QStringLiteral(KVIZARD_BINARY), args, environment);
}

// The figures by hand (support/classes_fixture.h): class, attempts,
// students, mean, median, успеваемость, качество знаний, СОУ.
const QList<QStringList> by_hand{
    {u"Класс"_qs, u"Попыток"_qs, u"Учеников"_qs, u"Средний рейтинг, %"_qs, u"Медиана, %"_qs, u"Успеваемость, %"_qs,
     u"Качество знаний, %"_qs, u"СОУ, %"_qs},
    {u"7А"_qs, u"4"_qs, u"3"_qs, u"66,7"_qs, u"83,3"_qs, u"66,7"_qs, u"66,7"_qs, u"60"_qs},
    {u"7Б"_qs, u"2"_qs, u"2"_qs, u"80"_qs, u"80"_qs, u"100"_qs, u"50"_qs, u"68"_qs},
    {u"Все классы"_qs, u"6"_qs, u"5"_qs, u"72"_qs, u"83,3"_qs, u"80"_qs, u"60"_qs, u"63,2"_qs},
};

} // namespace

class TestReportClasses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void classes_to_a_file_data();
    void classes_to_a_file();
    void journal_of_two_classes();
    void class_report_prints_the_classes();
    void matrix_of_two_classes();
    void refusals_data();
    void refusals();
};

void TestReportClasses::initTestCase()
{
    QVERIFY(in_the_asked_locale());
}

void TestReportClasses::classes_to_a_file_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("format");
    QTest::addRow("two logs to CSV") << false << u"csv"_qs;
    QTest::addRow("two logs to XLSX") << false << u"xlsx"_qs;
    QTest::addRow("a folder to CSV") << true << u"csv"_qs;
}

void TestReportClasses::classes_to_a_file()
{
    QFETCH(bool, folder);
    QFETCH(QString, format);
    const ClassesFixture fixture;
    const QTemporaryDir home;
    const QString output = home.filePath(u"классы."_qs + format);
    const QStringList logs = folder ? QStringList{fixture.dir.path()} : QStringList{fixture.log_a(), fixture.log_b()};
    const Run run = run_kvizard(
        QStringList{u"--report"_qs} + logs + QStringList{u"--classes"_qs, u"--output"_qs, output}, home.path());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(run.out, u"Записан файл %1: таблица «Классы» (строк: 2)\n"_qs.arg(output));
    QCOMPARE(int(QFileInfo(output).permissions() & 0x7777),
             int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
    if (format == u"csv") {
        QStringList notes;
        const Records records = read_csv_file(output, &notes);
        QCOMPARE(records, by_hand);
        QVERIFY(notes.contains(u"Файл учёта: %1"_qs.arg(fixture.log_b())));
        QVERIFY(notes.contains(u"Таблица: Классы"_qs));
        return;
    }
    QCOMPARE(first_sheet_name(output), u"Классы"_qs);
    const Sheet sheet = read_workbook(output);
    const QString columns = u"ABCDEFGH"_qs;
    for (int row = 0; row < by_hand.size(); ++row)
        for (int column = 0; column < columns.size(); ++column) {
            const QString cell = sheet.cells.value(columns[column] + QString::number(row + 1));
            const QString expected = by_hand[row][column];
            if (row == 0 || column == 0) {
                QCOMPARE(cell, u"s:"_qs + expected);
                continue;
            }
            // Numbers in the C form, whatever the locale; the cell holds
            // the mean itself, shown to a tenth, and the school's figures
            // rounded to a tenth.
            QVERIFY2(cell.startsWith(u"n:"_qs), qPrintable(cell));
            bool ok = false;
            const double value = cell.mid(2).toDouble(&ok);
            QVERIFY2(ok, qPrintable(cell));
            QCOMPARE(std::round(value * 10) / 10, QString(expected).replace(u',', u'.').toDouble());
            if (column >= 5)
                QCOMPARE(cell, u"n:"_qs + QString(expected).replace(u',', u'.'));
        }
}

void TestReportClasses::journal_of_two_classes()
{
    const ClassesFixture fixture;
    const QTemporaryDir home;
    const QString output = home.filePath(u"журнал.csv"_qs);
    const Run run =
        run_kvizard({u"--report"_qs, fixture.log_a(), fixture.log_b(), u"--output"_qs, output}, home.path());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const Records records = read_csv_file(output);
    const qsizetype column = records.value(0).indexOf(u"Класс"_qs);
    QVERIFY(column >= 0);
    QStringList classes;
    for (qsizetype row = 1; row < records.size(); ++row)
        classes << records[row].value(column);
    QCOMPARE(classes, (QStringList{u"7А"_qs, u"7А"_qs, u"7А"_qs, u"7А"_qs, u"7Б"_qs, u"7Б"_qs}));
    // The Windows-1251 log's names read as the UTF-8 one's.
    QCOMPARE(records[3].value(2), u"Сидоров Иван"_qs);
}

void TestReportClasses::class_report_prints_the_classes()
{
    const ClassesFixture fixture;
    const QTemporaryDir home;
    const QString output = home.filePath(u"отчёт.pdf"_qs);
    const Run run =
        run_kvizard({u"--report"_qs, fixture.log_a(), fixture.log_b(), u"--output"_qs, output}, home.path());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QStringList lines;
    for (const QString &line : pdf_text(output).split(u'\n'))
        lines << line.simplified();
    // The header of the classes' table and its rows, as printed.
    QVERIFY(lines.contains(u"7А 4 3 66,7 83,3 66,7 66,7 60"_qs));
    QVERIFY(lines.contains(u"7Б 2 2 80 80 100 50 68"_qs));
    // «Все классы» may wrap in its narrow column.
    QVERIFY(lines.contains(u"Все классы 6 5 72 83,3 80 60 63,2"_qs)
            || lines.contains(u"Все 6 5 72 83,3 80 60 63,2"_qs));
}

void TestReportClasses::matrix_of_two_classes()
{
    const ClassesFixture fixture;
    const QTemporaryDir home;
    const QString output = home.filePath(u"ответы.csv"_qs);
    const Run run = run_kvizard(
        {u"--report"_qs, fixture.log_a(), fixture.log_b(), u"--matrix"_qs, u"--output"_qs, output}, home.path());
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const Records records = read_csv_file(output);
    const qsizetype column = records.value(0).indexOf(u"Класс"_qs);
    QVERIFY(column >= 0);
    // The first attempt of each of the five students, then the footer's
    // three rows of totals, which have no class.
    QStringList classes;
    for (qsizetype row = 1; row < records.size(); ++row)
        classes << records[row].value(column);
    QCOMPARE(classes, (QStringList{u"7А"_qs, u"7А"_qs, u"7А"_qs, u"7Б"_qs, u"7Б"_qs, QString(), QString(), QString()}));
}

void TestReportClasses::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addRow("--classes with --matrix")
        << QStringList{u"--classes"_qs, u"--matrix"_qs, u"--output"_qs, u"OUT/x.xlsx"_qs} << 2
        << u"kvizard: --classes не задаётся вместе с --items, --matrix или --mistakes: выберите одно\n"_qs;
    QTest::addRow("--classes to a PDF") << QStringList{u"--classes"_qs, u"--output"_qs, u"OUT/x.pdf"_qs} << 2
                                        << u"kvizard: таблица классов (--classes) пишется в .csv или .xlsx, а не в "
                                           u"OUT/x.pdf\n"_qs;
    QTest::addRow("a folder without logs")
        << QStringList{u"EMPTY"_qs, u"--classes"_qs, u"--output"_qs, u"OUT/x.csv"_qs} << 1
        << u"kvizard: в папке EMPTY нет файлов учёта результатов с файлом ответов "
           u"(.answers.jsonl) рядом\n"_qs;
}

void TestReportClasses::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, error);
    const ClassesFixture fixture;
    const QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(u"empty"_qs));
    const auto placed = [&](QString text) {
        return text.replace(u"OUT"_qs, home.path()).replace(u"EMPTY"_qs, home.filePath(u"empty"_qs));
    };
    QStringList placed_args{u"--report"_qs, fixture.log_a(), fixture.log_b()};
    for (const QString &arg : args)
        placed_args << placed(arg);
    const Run run = run_kvizard(placed_args, home.path());
    QCOMPARE(run.status, status);
    QCOMPARE(run.err, placed(error));
    QVERIFY(QDir(home.path()).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestReportClasses)
#include "test_report_classes.moc"
