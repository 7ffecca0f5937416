// kvizard --report --summary: the «Сводка» of a class by its list, written
// to CSV and XLSX in the program's own process and read back, with the
// school's figures in its notes; and the combinations it refuses.

#include "support/class_fixture.h"
#include "support/export_reading.h"
#include "support/process_locale.h"
#include "support/program_runs.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

Run run_kvizard(const QStringList &args)
{
    return run_with_gui(QStringLiteral(KVIZARD_BINARY), args);
}

const QString day = u"03.03.2025"_qs;

// The summary of the four-grade class (tests/support/class_fixture.h),
// first attempts: the list's rows, then apart the name outside it.
const Records four_grade_rows{
    {u"№"_qs, u"Ученик"_qs, u"Отметка"_qs, u"Рейтинг, %"_qs, u"Дата"_qs},
    {u"1"_qs, u"Андреев Антон"_qs, u"5"_qs, u"100"_qs, day},
    {u"2"_qs, u"Борисова Вера"_qs, u"4"_qs, u"75"_qs, day},
    {u"3"_qs, u"Васильев Глеб"_qs, u"3"_qs, u"50"_qs, day},
    {u"4"_qs, u"Григорьева Дарья"_qs, u"2"_qs, u"37,5"_qs, day},
    {u"5"_qs, u"Дмитриев Егор"_qs, u"5"_qs, u"87,5"_qs, day},
    {u"6"_qs, u"Егорова Жанна"_qs, u"4"_qs, u"75"_qs, day},
    {u"7"_qs, u"Жуков Захар"_qs, QString(), u"не писал"_qs, QString()},
    {u"8"_qs, u"Зайцева Ирина"_qs, u"2"_qs, u"12,5"_qs, day},
    {u"9"_qs, u"Ильин Кирилл"_qs, QString(), u"не писал"_qs, QString()},
    {u"10"_qs, u"Ковалёва Лена"_qs, u"4"_qs, u"75"_qs, day},
};

} // namespace

class TestSummaryReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void summary_csv();
    void summary_xlsx();
    void summary_of_a_named_list_data();
    void summary_of_a_named_list();
    void summary_without_marks();
    void class_report_has_the_figures();
    void refused_data();
    void refused();
    void list_that_cannot_be_read();

private:
    QTemporaryDir out_;
};

void TestSummaryReport::initTestCase()
{
    QVERIFY(in_the_asked_locale());
    QVERIFY(out_.isValid());
}

// The marks column holds numbers alone, the list's students in its order:
// it pastes into the school's journal in one go.
void TestSummaryReport::summary_csv()
{
    const ClassFixture fixture;
    const QString file = out_.filePath(u"сводка.csv"_qs);
    const Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--summary"_qs, u"--output"_qs, file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"Записан файл "_qs + file + u": таблица «Сводка» (строк: 10)\n"_qs);
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QStringList notes;
    Records records = read_csv_file(file, &notes);
    // The names outside the list follow after an empty record.
    const Records outside{{u"№"_qs, u"Ученик"_qs, u"Отметка"_qs, u"Рейтинг, %"_qs, u"Дата"_qs},
                          {QString(), u"Иванов Пётр"_qs, u"3"_qs, u"50"_qs, day}};
    QCOMPARE(records, four_grade_rows + Records{{QString()}} + outside);
    // Over the 8 of the list who wrote: 6/8, 5/8, 460/8; over the 10 of the
    // list: 6/10, 5/10, 460/10 (test_class_summary works them out).
    for (const QString &line :
         {u"Таблица: Сводка"_qs, u"Список класса: "_qs + QDir::toNativeSeparators(fixture.list_path()),
          u"Успеваемость: 75,0 %"_qs, u"Качество знаний: 62,5 %"_qs, u"СОУ: 57,5 %"_qs,
          u"Успеваемость по списку: 60,0 %"_qs, u"Качество знаний по списку: 50,0 %"_qs, u"СОУ по списку: 46,0 %"_qs,
          u"Учеников в списке класса: 10; не писали: 2"_qs,
          u"Нет в списке класса (опечатка или ученик другого класса), в показатели не входят: «Иванов Пётр»"_qs})
        QVERIFY2(notes.contains(line), qPrintable(line + u" in "_qs + notes.join(u" | ")));
}

void TestSummaryReport::summary_xlsx()
{
    const ClassFixture fixture;
    const QString file = out_.filePath(u"сводка.xlsx"_qs);
    const Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--summary"_qs, u"--output"_qs, file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(sheet_names(file), (QStringList{u"Сводка"_qs, u"Нет в списке"_qs, u"Сведения"_qs}));
    const Sheet sheet = read_workbook(file);
    QCOMPARE(sheet.cells.value(u"B1"_qs), u"s:Ученик"_qs);
    QCOMPARE(sheet.cells.value(u"B2"_qs), u"s:Андреев Антон"_qs);
    // Marks as numbers, a blank where the student did not write.
    const QStringList marks{u"n:5"_qs, u"n:4"_qs, u"n:3"_qs, u"n:2"_qs, u"n:5"_qs,
                            u"n:4"_qs, QString(), u"n:2"_qs, QString(), u"n:4"_qs};
    for (int k = 0; k < marks.size(); ++k)
        QCOMPARE(sheet.cells.value(QStringLiteral("C%1").arg(k + 2)), marks[k]);
    QCOMPARE(sheet.cells.value(u"D5"_qs), u"n:37.5"_qs);
    QCOMPARE(sheet.cells.value(u"D8"_qs), u"s:не писал"_qs);
    QVERIFY(!sheet.cells.contains(u"B12"_qs));
    const Sheet apart = read_workbook(file, 2);
    QCOMPARE(apart.cells.value(u"B2"_qs), u"s:Иванов Пётр"_qs);
    QCOMPARE(apart.cells.value(u"C2"_qs), u"n:3"_qs);
    const Sheet about = read_workbook(file, 3);
    QStringList notes;
    for (int row = 1; about.cells.contains(QStringLiteral("A%1").arg(row)); ++row)
        notes << about.cells.value(QStringLiteral("A%1").arg(row));
    QVERIFY2(notes.contains(u"s:СОУ по списку: 46,0 %"_qs), qPrintable(notes.join(u" | ")));
}

void TestSummaryReport::summary_of_a_named_list_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("warning");
    // The three-grade class by a list in Windows-1251 named on the command
    // line, which puts Титов first and names Соколова twice.
    QTest::addRow("windows-1251") << QByteArray("1\t\xD2\xE8\xF2\xEE\xE2 \xD3\xEC\xE0\xF0\r\n"
                                                "2\t\xCE\xF0\xEB\xEE\xE2 \xCE\xEB\xE5\xE3\r\n"
                                                "3\t\xD1\xEE\xEA\xEE\xEB\xEE\xE2\xE0 \xD2\xE0\xED\xFF\r\n"
                                                "4\t\xF1\xEE\xEA\xEE\xEB\xEE\xE2\xE0 \xF2\xE0\xED\xFF\r\n")
                                  << u":4: предупреждение: «соколова таня» — тот же ученик, что в строке 3\n"_qs;
}

void TestSummaryReport::summary_of_a_named_list()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, warning);
    const ClassFixture fixture{ClassScale::three_grades};
    const QString named = fixture.dir.filePath(u"9А список.txt"_qs);
    QVERIFY(write_file(named, list));
    const QString file = out_.filePath(u"named.csv"_qs);
    const Run run = run_kvizard(
        {u"--report"_qs, fixture.log_path(), u"--summary"_qs, u"--class-list"_qs, named, u"--output"_qs, file});
    QCOMPARE(run.err, named + warning);
    QCOMPARE(run.status, 0);
    QStringList notes;
    const Records records = read_csv_file(file, &notes);
    // Титов did not write; Павлова and Романов are outside this list.
    QCOMPARE(records,
             (Records{{u"№"_qs, u"Ученик"_qs, u"Отметка"_qs, u"Рейтинг, %"_qs, u"Дата"_qs},
                      {u"1"_qs, u"Титов Умар"_qs, QString(), u"не писал"_qs, QString()},
                      {u"2"_qs, u"Орлов Олег"_qs, u"5"_qs, u"87,5"_qs, day},
                      {u"3"_qs, u"Соколова Таня"_qs, u"2"_qs, u"37,5"_qs, day},
                      {QString()},
                      {u"№"_qs, u"Ученик"_qs, u"Отметка"_qs, u"Рейтинг, %"_qs, u"Дата"_qs},
                      {QString(), u"Павлова Рита"_qs, u"4"_qs, u"75"_qs, day},
                      {QString(), u"Романов Сергей"_qs, u"3"_qs, u"50"_qs, day}}));
    // Over the two of this list who wrote, 5 and 2: 1/2, 1/2, (100 + 16) /
    // 2 = 58; over its three: 33,33 → 33,3 twice, 116/3 = 38,67 → 38,7.
    for (const QString &line :
         {u"Успеваемость: 50,0 %"_qs, u"Качество знаний: 50,0 %"_qs, u"СОУ: 58,0 %"_qs,
          u"Успеваемость по списку: 33,3 %"_qs, u"Качество знаний по списку: 33,3 %"_qs, u"СОУ по списку: 38,7 %"_qs})
        QVERIFY2(notes.contains(line), qPrintable(notes.join(u" | ")));
}

// A bank whose scale is not of marks keeps its grades' names, and the
// notes say why there are no figures.
void TestSummaryReport::summary_without_marks()
{
    const ClassFixture fixture{ClassScale::three_grades};
    // Two grades now: the attempts keep the names saved.
    QByteArray bank = read_bytes(fixture.bank_path());
    bank.replace("50,70,85\r\nудовлетворительно,хорошо,отлично", "50,85\r\nудовлетворительно,отлично");
    QVERIFY(write_file(fixture.bank_path(), bank));
    const QString file = out_.filePath(u"names.csv"_qs);
    const Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--summary"_qs, u"--output"_qs, file});
    QCOMPARE(run.status, 0);
    QStringList notes;
    const Records records = read_csv_file(file, &notes);
    QCOMPARE(records.value(1).value(2), u"отлично"_qs);
    QCOMPARE(records.value(4).value(2), u"не выявлена."_qs);
    QVERIFY2(notes.contains(u"Отметки 2–5, успеваемость, качество знаний и СОУ не считаются: оценок в шкале банка 2, "
                            u"а отметки 2–5 дают шкалы из четырёх или трёх оценок"_qs),
             qPrintable(notes.join(u" | ")));
}

void TestSummaryReport::class_report_has_the_figures()
{
    const ClassFixture fixture;
    const QString file = out_.filePath(u"отчёт.pdf"_qs);
    const Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--output"_qs, file});
    QCOMPARE(run.status, 0);
    const QString text = pdf_text(file);
    for (const QString &line : {u"Успеваемость: 75,0 %"_qs, u"Качество знаний: 62,5 %"_qs, u"СОУ: 57,5 %"_qs,
                                u"Успеваемость по списку: 60,0 %"_qs, u"СОУ по списку: 46,0 %"_qs})
        QVERIFY2(text.contains(line), qPrintable(line));
}

void TestSummaryReport::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::addRow("--summary and --items")
        << QStringList{u"--summary"_qs, u"--items"_qs, u"--output"_qs, u"x.csv"_qs}
        << u"kvizard: --summary не задаётся вместе с --items или --matrix: выберите одно\n"_qs;
    QTest::addRow("--summary and --matrix")
        << QStringList{u"--matrix"_qs, u"--summary"_qs, u"--output"_qs, u"x.xlsx"_qs}
        << u"kvizard: --summary не задаётся вместе с --items или --matrix: выберите одно\n"_qs;
    QTest::addRow("--summary to a PDF")
        << QStringList{u"--summary"_qs, u"--output"_qs, u"x.pdf"_qs}
        << u"kvizard: сводка --summary пишется в .csv или .xlsx, а не в .pdf (её показатели есть и в отчёте по "
           u"тесту)\n"_qs;
}

void TestSummaryReport::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    const ClassFixture fixture;
    const Run run = run_kvizard(QStringList{u"--report"_qs, fixture.log_path()} + args);
    QCOMPARE(run.err, error);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
}

// A list named that is not there stops the report: a summary without it
// would say the class is only those who wrote.
void TestSummaryReport::list_that_cannot_be_read()
{
    const ClassFixture fixture;
    const QString missing = fixture.dir.filePath(u"нет списка.txt"_qs);
    const QString file = out_.filePath(u"no-list.csv"_qs);
    const Run run = run_kvizard(
        {u"--report"_qs, fixture.log_path(), u"--summary"_qs, u"--class-list"_qs, missing, u"--output"_qs, file});
    QVERIFY2(run.err.startsWith(u"kvizard: не удалось прочитать список класса "_qs + missing + u": "_qs),
             qPrintable(run.err));
    QCOMPARE(run.status, 1);
    QVERIFY(!QFileInfo::exists(file));

    // One beside the log that cannot be read to its end (a line longer
    // than any list has) stops the summary, and leaves the journal written,
    // with a warning.
    QVERIFY(write_file(fixture.list_path(), QByteArray((qsizetype(1) << 20) + 1, 'x')));
    const Run summary = run_kvizard({u"--report"_qs, fixture.log_path(), u"--summary"_qs, u"--output"_qs, file});
    QCOMPARE(summary.status, 1);
    QVERIFY2(summary.err.startsWith(u"kvizard: не удалось прочитать список класса "_qs + fixture.list_path()),
             qPrintable(summary.err));
    const QString journal = out_.filePath(u"journal-no-list.csv"_qs);
    const Run plain = run_kvizard({u"--report"_qs, fixture.log_path(), u"--output"_qs, journal});
    QCOMPARE(plain.status, 0);
    QVERIFY2(
        plain.err.startsWith(u"kvizard: предупреждение: не удалось прочитать список класса "_qs + fixture.list_path()),
        qPrintable(plain.err));
    QVERIFY2(plain.err.endsWith(u"; отчёт составлен без него\n"_qs), qPrintable(plain.err));
    QVERIFY(QFileInfo(journal).isFile());
}

QTEST_MAIN(TestSummaryReport)
#include "test_summary_report.moc"
