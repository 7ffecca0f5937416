// kvizard --report over the files a student may have spoiled, with the
// append permission the set-up gives him: records that disagree with
// themselves or their log line, records without a log line, a private copy
// of the bank under the same file name, a look-alike spelling of his name
// and a save of his attempt under a classmate's. The program is run in its
// own process on tests/fixtures/disagree (see tests/core/test_record_check.cpp
// for what each record holds), its files read back.

#include "core/records/answer_record.h"

#include "support/export_reading.h"
#include "support/program_runs.h"
#include "support/results_fixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

Run run_kvizard(const QStringList &args)
{
    return run_with_gui(QStringLiteral(KVIZARD_BINARY), args);
}

// The record of the fixture whose name is given, as its line.
QByteArray record_of(const ResultsFixture &fixture, const QString &name)
{
    for (const QByteArray &line : read_bytes(fixture.records_path()).split('\n'))
        if (line.contains((u"\"name\":\""_qs + name + u'"').toUtf8()))
            return line;
    qFatal("no record of %s", qPrintable(name));
}

// A record made from another: the texts replaced, the attempt's identity
// another (id a hex digit, repeated).
QByteArray made_from(QByteArray record, const QList<std::pair<QString, QString>> &replaced, char id)
{
    for (const auto &[from, to] : replaced)
        record.replace(from.toUtf8(), to.toUtf8());
    const qsizetype at = record.indexOf("\"attempt\":\"") + 11;
    record.replace(at, 32, QByteArray(32, id));
    return record;
}

void append(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        qFatal("cannot append to %s", qPrintable(path));
    file.write(bytes);
}

// The values of one column of a CSV's rows, the header left out.
QStringList column(const Records &records, qsizetype c)
{
    QStringList values;
    for (qsizetype k = 1; k < records.size(); ++k)
        values << records[k].value(c);
    return values;
}

// The students of a matrix of answers: its first column without the rows
// of totals.
QStringList students_of(const Records &matrix)
{
    QStringList names = column(matrix, 0);
    for (const QString &total : {u"Верно"_qs, u"Неверно"_qs, u"Без ответа"_qs})
        names.removeAll(total);
    return names;
}

const QString forged = u"запись не согласована: баллов 50, а сумма баллов вопросов 0; максимум 50, а сумма "
                       u"лучших баллов вопросов 6"_qs;

} // namespace

class TestReportSpoiled : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void marked_in_every_output_data();
    void marked_in_every_output();
    void figures_leave_them_out_data();
    void figures_leave_them_out();
    void regrade_of_a_forged_record();
    void best_not_taken_by_a_record_without_a_line_data();
    void best_not_taken_by_a_record_without_a_line();
    void private_copy_of_the_bank();
    void names_a_student_spoils_data();
    void names_a_student_spoils();
};

void TestReportSpoiled::marked_in_every_output_data()
{
    QTest::addColumn<QString>("output");
    QTest::addRow("CSV") << u"journal.csv"_qs;
    QTest::addRow("XLSX") << u"journal.xlsx"_qs;
    QTest::addRow("PDF") << u"report.pdf"_qs;
}

void TestReportSpoiled::marked_in_every_output()
{
    QFETCH(QString, output);
    const ResultsFixture fixture(true, u"disagree"_qs);
    const QString file = fixture.dir.filePath(output);
    const Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--output"_qs, file});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(u"kvizard: предупреждение: записей с пометкой «запись не согласована»: 8; в "
                              u"показатели они не входят (учесть: --include-inconsistent)\n"_qs),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(u"kvizard: предупреждение: записей без строки в файле учёта: 2; в показатели они не "
                              u"входят (учесть: --include-unlogged)\n"_qs),
             qPrintable(run.err));
    const QStringList said{forged, u"нет строки в файле учёта"_qs,
                           u"Записей с пометкой «запись не согласована»: 8; в показатели они не входят"_qs,
                           u"Записей без строки в файле учёта: 2; в показатели они не входят"_qs};
    if (output.endsWith(u".csv"_qs)) {
        QStringList notes;
        const Records records = read_csv_file(file, &notes);
        QCOMPARE(records[0].last(), u"Проверка записи"_qs);
        const QStringList marks = column(records, records[0].size() - 1);
        QCOMPARE(marks.size(), 12);
        QCOMPARE(marks[0], QString());
        QCOMPARE(marks[1], said[0]);
        QCOMPARE(marks[10], said[1]);
        QVERIFY(notes.contains(said[2]));
        QVERIFY(notes.contains(said[3]));
    } else if (output.endsWith(u".xlsx"_qs)) {
        const QStringList cells = read_workbook(file).cells.values();
        QVERIFY(cells.contains(u"s:"_qs + said[0]));
        QVERIFY(cells.contains(u"s:"_qs + said[1]));
        const QStringList strings = shared_strings(unzipped(file, u"xl/sharedStrings.xml"_qs));
        QVERIFY(strings.contains(said[2]));
        QVERIFY(strings.contains(said[3]));
    } else {
        const QString text = pdf_text(file).simplified();
        QVERIFY2(text.contains(u"запись не согласована: баллов 50"_qs), qPrintable(text));
        QVERIFY(text.contains(said[1]));
        QVERIFY(text.contains(said[2] + u'.'));
        QVERIFY(text.contains(said[3] + u'.'));
    }
}

void TestReportSpoiled::figures_leave_them_out_data()
{
    QTest::addColumn<QStringList>("args");
    // The students whose attempts the matrix of answers takes.
    QTest::addColumn<QStringList>("students");

    const QStringList agree{u"Иванов Пётр"_qs, u"Морозова Ева"_qs, u"Новиков Иван"_qs};
    const QStringList disagree{u"Сидоров Иван"_qs, u"Петрова Анна"_qs, u"Кузнецова Мария"_qs, u"Орлов Олег"_qs,
                               u"Белова Ольга"_qs, u"Волкова Дина"_qs, u"Зайцев Глеб"_qs};
    QTest::addRow("neither") << QStringList{} << agree;
    QTest::addRow("--include-inconsistent") << QStringList{u"--include-inconsistent"_qs} << agree + disagree;
    QTest::addRow("--include-unlogged") << QStringList{u"--include-unlogged"_qs}
                                        << agree + QStringList{u"Соколов Илья"_qs};
    QTest::addRow("both") << QStringList{u"--include-unlogged"_qs, u"--include-inconsistent"_qs}
                          << agree + disagree + QStringList{u"Соколов Илья"_qs, u"Лебедев Кирилл"_qs};
    QTest::addRow("--all, neither") << QStringList{u"--all"_qs} << agree;
}

void TestReportSpoiled::figures_leave_them_out()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, students);
    const ResultsFixture fixture(true, u"disagree"_qs);
    const QString file = fixture.dir.filePath(u"matrix.csv"_qs);
    const Run run =
        run_kvizard(QStringList{u"--report"_qs, fixture.log_path(), u"--matrix"_qs, u"--output"_qs, file} + args);
    QCOMPARE(run.status, 0);
    QStringList names = students_of(read_csv_file(file));
    QStringList expected = students;
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
}

// 50 of 50 where every question earned 0: --regrade scores it from its
// questions, 0 of 6, and never says 100.
void TestReportSpoiled::regrade_of_a_forged_record()
{
    const ResultsFixture fixture(true, u"disagree"_qs);
    const QString file = fixture.dir.filePath(u"journal.csv"_qs);
    const Run run = run_kvizard(
        {u"--report"_qs, fixture.log_path(), u"--regrade"_qs, u"--include-inconsistent"_qs, u"--output"_qs, file});
    QCOMPARE(run.status, 0);
    const Records records = read_csv_file(file);
    QCOMPARE(
        records[0].mid(9, 4),
        (QStringList{u"Баллы по банку"_qs, u"Максимум по банку"_qs, u"Рейтинг по банку, %"_qs, u"Оценка по банку"_qs}));
    const QStringList forged_row = records[2];
    QCOMPARE(forged_row[2], u"Сидоров Иван"_qs);
    QCOMPARE(forged_row.mid(3, 3), (QStringList{u"100"_qs, u"50"_qs, u"50"_qs}));
    QCOMPARE(forged_row.mid(9, 3), (QStringList{u"0"_qs, u"6"_qs, u"0"_qs}));
    QCOMPARE(forged_row.last(), forged);
    // Иванов's, which agrees, as saved.
    QCOMPARE(records[1].mid(9, 3), (QStringList{u"6"_qs, u"6"_qs, u"100"_qs}));
}

void TestReportSpoiled::best_not_taken_by_a_record_without_a_line_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("points");
    QTest::addRow("left out") << QStringList{} << u"3"_qs;
    QTest::addRow("taken when asked") << QStringList{u"--include-unlogged"_qs} << u"6"_qs;
}

// Морозова Ева saved 3 of 6 (50 %), then appended a record of 6 of 6 of
// her own, with no line in the log: her best is still the 50 %.
void TestReportSpoiled::best_not_taken_by_a_record_without_a_line()
{
    QFETCH(QStringList, args);
    QFETCH(QString, points);
    const ResultsFixture fixture(true, u"disagree"_qs);
    append(fixture.records_path(),
           made_from(record_of(fixture, u"Иванов Пётр"_qs),
                     {{u"Иванов Пётр"_qs, u"Морозова Ева"_qs}, {u"09:10:00"_qs, u"09:50:00"_qs}}, 'f')
               + '\n');
    const QString file = fixture.dir.filePath(u"matrix.csv"_qs);
    const Run run = run_kvizard(
        QStringList{u"--report"_qs, fixture.log_path(), u"--matrix"_qs, u"--best"_qs, u"--output"_qs, file} + args);
    QCOMPARE(run.status, 0);
    const Records records = read_csv_file(file);
    const auto row = std::find_if(records.begin() + 1, records.end(),
                                  [](const QStringList &r) { return r.value(0) == u"Морозова Ева"_qs; });
    QVERIFY(row != records.end());
    QCOMPARE(row->value(3), points);
}

// A student's copy of bank.txt, every answer worth 5, in a folder of his
// own, one attempt saved with it: another bank, named by its path, and not
// the default one, which has the most attempts.
void TestReportSpoiled::private_copy_of_the_bank()
{
    const ResultsFixture fixture(true, u"disagree"_qs);
    QVERIFY(QDir(fixture.dir.path()).mkdir(u"копия"_qs));
    const QString copy = fixture.dir.filePath(u"копия/bank.txt"_qs);
    QByteArray bank = read_bytes(fixture.bank_path());
    for (const char *from : {"11)0)", "12)2)", "13)0)", "21)0)", "22)1)", "31)0)", "32)3)", "41)2)", "42)0)"}) {
        QByteArray to(from);
        to[3] = '5';
        bank.replace(from, to);
    }
    QVERIFY(write_file(copy, bank));
    const QString line = u"03.03.2025  09:50:00\tЕрёмин Павел\t100"_qs;
    append(fixture.log_path(), (line + u"\r\n"_qs).toUtf8());
    QByteArray record = made_from(record_of(fixture, u"Иванов Пётр"_qs),
                                  {{u"Иванов Пётр"_qs, u"Ерёмин Павел"_qs},
                                   {u"09:10:00"_qs, u"09:50:00"_qs},
                                   {fixture.bank_path(), copy},
                                   {u"[0,2,0]"_qs, u"[5,5,5]"_qs},
                                   {u"[0,1]"_qs, u"[5,5]"_qs},
                                   {u"[0,3]"_qs, u"[5,5]"_qs},
                                   {u"\"earned\":2"_qs, u"\"earned\":5"_qs},
                                   {u"\"earned\":1"_qs, u"\"earned\":5"_qs},
                                   {u"\"earned\":3"_qs, u"\"earned\":5"_qs},
                                   {u"\"points\":6,\"maximum\":6"_qs, u"\"points\":15,\"maximum\":15"_qs}},
                                  'c');
    append(fixture.records_path(), record + '\n');

    const QString file = fixture.dir.filePath(u"journal.csv"_qs);
    Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--regrade"_qs, u"--output"_qs, file});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(u"kvizard: в записях несколько банков; взят банк "_qs
                              + QDir::toNativeSeparators(fixture.bank_path()) + u", попыток: 12; другие: "_qs
                              + QDir::toNativeSeparators(copy) + u" (1)"_qs),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(u"kvizard: предупреждение: банков с именем файла bank.txt несколько, это разные "
                              u"банки; в отчёте каждый назван полным путём\n"_qs),
             qPrintable(run.err));
    QStringList notes;
    Records records = read_csv_file(file, &notes);
    // The copy's attempt is not of the report's bank.
    QVERIFY(column(records, 2).contains(u"Иванов Пётр"_qs));
    QVERIFY(!column(records, 2).contains(u"Ерёмин Павел"_qs));
    QVERIFY(notes.contains(u"Внимание: банков с именем файла bank.txt несколько, и это разные банки: "_qs
                           + QDir::toNativeSeparators(fixture.bank_path()) + u", "_qs
                           + QDir::toNativeSeparators(copy)));

    // The journal of every bank names each by its path.
    run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--output"_qs, file});
    QCOMPARE(run.status, 0);
    // The copy's record agrees with itself: only the fixture's eight are
    // said to disagree.
    QVERIFY2(run.err.contains(u"«запись не согласована»: 8;"_qs), qPrintable(run.err));
    records = read_csv_file(file);
    QCOMPARE(records.size(), 14);
    QCOMPARE(records[11].mid(2, 6),
             (QStringList{u"Ерёмин Павел"_qs, u"100"_qs, u"15"_qs, u"15"_qs, u"отлично"_qs,
                          QDir::toNativeSeparators(copy)}));
    const QStringList banks = column(records, 7);
    QCOMPARE(banks.first(), QDir::toNativeSeparators(fixture.bank_path()));
    QVERIFY(banks.contains(QDir::toNativeSeparators(copy)));
    QVERIFY(!banks.contains(u"bank.txt"_qs));
}

void TestReportSpoiled::names_a_student_spoils_data()
{
    QTest::addColumn<QString>("name");
    // Whether the record is another save of Иванов's attempt.
    QTest::addColumn<bool>("resaved");
    QTest::addColumn<QString>("selection");
    // Иванов's row of the matrix: his name and points, and the rows in all.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("points");
    QTest::addColumn<int>("rows");

    // A retake at 09:50, 3 of 6, under a spelling of his name with a Latin
    // "а", ё as е and a blank more: the same student, whose first attempt
    // stays the 100 % and whose last is the retake.
    QTest::addRow("a look-alike spelling, first")
        << u"Ивaнов  Петр"_qs << false << u"--first"_qs << u"Иванов Пётр"_qs << u"6"_qs << 3;
    QTest::addRow("a look-alike spelling, last")
        << u"Ивaнов  Петр"_qs << false << u"--last"_qs << u"Ивaнов  Петр"_qs << u"3"_qs << 3;
    // His 100 % saved again under a classmate's name: one attempt, his;
    // the classmate gains none.
    QTest::addRow("his attempt saved as a classmate's")
        << u"Смирнов Артём"_qs << true << u"--all"_qs << u"Иванов Пётр"_qs << u"6"_qs << 3;
}

void TestReportSpoiled::names_a_student_spoils()
{
    QFETCH(QString, name);
    QFETCH(bool, resaved);
    QFETCH(QString, selection);
    QFETCH(QString, shown);
    QFETCH(QString, points);
    QFETCH(int, rows);

    const ResultsFixture fixture(true, u"disagree"_qs);
    const QByteArray first = record_of(fixture, u"Иванов Пётр"_qs);
    QByteArray record;
    if (resaved) {
        record = first;
        record.replace("\"save\":1", "\"save\":2");
        record.replace("09:10:00", "09:50:00");
        record.replace(u"Иванов Пётр"_qs.toUtf8(), name.toUtf8());
    } else {
        record =
            made_from(first,
                      {{u"Иванов Пётр\\t100"_qs, name + u"\\t50"_qs},
                       {u"\"name\":\"Иванов Пётр\""_qs, u"\"name\":\""_qs + name + u'"'},
                       {u"09:10:00"_qs, u"09:50:00"_qs},
                       {u"\"chosen\":2,\"earned\":3"_qs, u"\"chosen\":1,\"earned\":0"_qs},
                       {u"\"points\":6"_qs, u"\"points\":3"_qs},
                       {u"\"rating\":100.0,\"rating_text\":\"100\""_qs, u"\"rating\":50,\"rating_text\":\"50\""_qs}},
                      'e');
    }
    const QString line = QString::fromUtf8(record.mid(record.indexOf("\"log_line\":\"") + 12))
                             .section(u"\",\"name\""_qs, 0, 0)
                             .replace(u"\\t"_qs, u"\t"_qs);
    append(fixture.log_path(), (line + u"\r\n"_qs).toUtf8());
    append(fixture.records_path(), record + '\n');

    const QString file = fixture.dir.filePath(u"matrix.csv"_qs);
    const Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--matrix"_qs, selection, u"--output"_qs, file});
    QCOMPARE(run.status, 0);
    // The record agrees with itself and its line: nothing is said of it.
    QVERIFY2(!run.err.contains(u"не согласована»: 9"_qs), qPrintable(run.err));
    const Records records = read_csv_file(file);
    const QStringList names = students_of(records);
    QCOMPARE(names.size(), rows);
    QVERIFY2(names.contains(shown), qPrintable(names.join(u'|') + run.err));
    QVERIFY(!names.contains(u"Смирнов Артём"_qs));
    const auto row =
        std::find_if(records.begin() + 1, records.end(), [&](const QStringList &r) { return r.value(0) == shown; });
    QCOMPARE(row->value(3), points);
}

QTEST_MAIN(TestReportSpoiled)
#include "test_report_spoiled.moc"
