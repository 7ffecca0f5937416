// kvizard --report with attempts the teacher left out: the file beside the
// log and those named with --exclusions read, every table and the class
// report saying how many were left out and why, their lines that cannot be
// read warned of. The program runs in its own process on the results
// fixture (tests/core/test_exclusions.cpp works its figures out by hand).

#include "core/review/exclusions.h"

#include "support/export_reading.h"
#include "support/program_runs.h"
#include "support/results_fixture.h"

#include <QTest>
#include <QTimeZone>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

Run run_kvizard(const QStringList &args)
{
    return run_with_gui(QStringLiteral(KVIZARD_BINARY), args);
}

const QString ivanov_line = u"03.03.2025  09:10:00\tИванов Пётр\t100"_qs;
const QString sidorov_line = u"03.03.2025  09:15:00\tСидоров Иван\t0"_qs;

Exclusion by_line(const QString &line, const QString &reason)
{
    Exclusion entry;
    entry.log_line = line;
    entry.reason = reason;
    entry.excluded = QDateTime(QDate(2025, 3, 12), QTime(9, 0), QTimeZone(3 * 3600));
    return entry;
}

// The notes of a file written, whatever its format.
QStringList notes_of(const QString &path)
{
    if (path.endsWith(u".csv"_qs)) {
        QStringList notes;
        read_csv_file(path, &notes);
        return notes;
    }
    if (path.endsWith(u".xlsx"_qs)) {
        QStringList notes;
        const Sheet sheet = read_workbook(path, 2);
        for (const QString &cell : sheet.cells)
            if (cell.startsWith(u"s:"_qs))
                notes << cell.mid(2);
        return notes;
    }
    // A PDF's lines run together, as a reader reads them.
    return {pdf_text(path).simplified()};
}

} // namespace

class TestReportExclusions final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void every_output_says_what_it_left_out_data();
    void every_output_says_what_it_left_out();
    void journal_gives_the_reason();
    void exclusions_named_and_torn();
};

void TestReportExclusions::every_output_says_what_it_left_out_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("file");

    QTest::addRow("journal, CSV") << QStringList() << u"journal.csv"_qs;
    QTest::addRow("journal, XLSX") << QStringList() << u"journal.xlsx"_qs;
    QTest::addRow("questions, CSV") << QStringList{u"--items"_qs} << u"items.csv"_qs;
    QTest::addRow("answers, XLSX") << QStringList{u"--matrix"_qs} << u"matrix.xlsx"_qs;
    QTest::addRow("class report, PDF") << QStringList() << u"report.pdf"_qs;
}

void TestReportExclusions::every_output_says_what_it_left_out()
{
    QFETCH(QStringList, options);
    QFETCH(QString, file);
    const ResultsFixture fixture;
    QVERIFY(
        !write_exclusions(exclusions_path(fixture.log_path()),
                          {by_line(ivanov_line, u"писал за соседа"_qs), by_line(sidorov_line, u"писал за соседа"_qs)}));
    const QString output = fixture.dir.filePath(file);
    const Run run = run_kvizard(QStringList{u"--report"_qs, fixture.log_path(), u"--output"_qs, output} + options);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(u"kvizard: исключено попыток: 2 (писал за соседа — 2); в показатели они не входят\n"_qs),
             qPrintable(run.err));
    const QString note = u"Исключено попыток: 2 (писал за соседа — 2); в показатели они не входят"_qs;
    const QStringList notes = notes_of(output);
    QVERIFY2(std::any_of(notes.begin(), notes.end(), [&](const QString &n) { return n.contains(note); }),
             qPrintable(notes.join(u'\n')));

    // Without the file, the same output says nothing of it.
    QVERIFY(QFile::remove(exclusions_path(fixture.log_path())));
    const Run plain = run_kvizard(QStringList{u"--report"_qs, fixture.log_path(), u"--output"_qs, output} + options);
    QCOMPARE(plain.status, 0);
    QVERIFY(!plain.err.contains(u"исключено"_qs));
    const QStringList plain_notes = notes_of(output);
    QVERIFY(std::none_of(plain_notes.begin(), plain_notes.end(),
                         [](const QString &n) { return n.contains(u"Исключено попыток"_qs); }));
}

// The journal lists the attempt left out, with its reason in a column of
// its own; the mean of the figures is without it.
void TestReportExclusions::journal_gives_the_reason()
{
    const ResultsFixture fixture;
    QVERIFY(!write_exclusions(exclusions_path(fixture.log_path()), {by_line(sidorov_line, u"начат по ошибке"_qs)}));
    const QString output = fixture.dir.filePath(u"journal.csv"_qs);
    QCOMPARE(run_kvizard({u"--report"_qs, fixture.log_path(), u"--output"_qs, output}).status, 0);
    const Records records = read_csv_file(output);
    const QStringList header = records.value(0);
    const qsizetype reason = header.indexOf(u"Исключена"_qs);
    QVERIFY2(reason >= 0, qPrintable(header.join(u';')));
    const qsizetype name = header.indexOf(u"Имя"_qs);
    qsizetype excluded = 0;
    for (qsizetype r = 1; r < records.size(); ++r) {
        const bool sidorov = records[r].value(name) == u"Сидоров Иван"_qs;
        QCOMPARE(records[r].value(reason), sidorov ? u"начат по ошибке"_qs : QString());
        excluded += sidorov ? 1 : 0;
    }
    QCOMPARE(excluded, 1);
}

void TestReportExclusions::exclusions_named_and_torn()
{
    const ResultsFixture fixture;
    const QTemporaryDir data_folder;
    const QString kept = exclusions_path_in(data_folder.path(), fixture.log_path());
    QVERIFY(!write_exclusions(kept, {by_line(ivanov_line, u"чужой тест"_qs)}));
    // The file beside the log with a line torn by a full disk.
    QVERIFY(write_file(exclusions_path(fixture.log_path()),
                       exclusions_bytes({by_line(sidorov_line, u"начат по ошибке"_qs)}) + "{\"log_line\":\"0"));
    const QString output = fixture.dir.filePath(u"journal.csv"_qs);
    const Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--exclusions"_qs, kept, u"--output"_qs, output});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(u"results.excluded.jsonl:2: предупреждение: "_qs), qPrintable(run.err));
    // In the journal's order.
    QStringList notes;
    read_csv_file(output, &notes);
    QVERIFY2(
        notes.contains(u"Исключено попыток: 2 (чужой тест — 1, начат по ошибке — 1); в показатели они не входят"_qs),
        qPrintable(notes.join(u'\n')));

    // A file named that is not there is an error, and nothing is written.
    QVERIFY(QFile::remove(output));
    const Run missing = run_kvizard({u"--report"_qs, fixture.log_path(), u"--exclusions"_qs,
                                     data_folder.filePath(u"нет.jsonl"_qs), u"--output"_qs, output});
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.contains(u"нет файла исключённых попыток"_qs));
    QVERIFY(!QFileInfo::exists(output));
}

QTEST_GUILESS_MAIN(TestReportExclusions)
#include "test_report_exclusions.moc"
