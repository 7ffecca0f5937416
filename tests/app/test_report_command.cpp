// kvizard --report, run as a teacher runs it, on results saved through the
// real program: tests taken with chosen answers in the window (offscreen,
// with the fake seams) and saved, then the built program run in its own
// process on the log and the record file they left, its files read back.
//
// The class took the eight-question bank's draw of questions 1, 4, 6, 2
// and 5 (best points 5, 4, 6, 2 and 5: 22 in all); the answers chosen at
// positions 1 to 5 (0: none) and the points they earn:
//
//   row  name     answers     points           total  rating  logged  grade
//   1    Анна     2 2 2 2 3   5 4 6 2 1        18     81.82   81.8    отлично
//   2    Борис    2 2 3 1 2   5 4 1 0 5        15     68.18   68.1    зачёт
//   3    Вера     4 3 2 0 3   1 1 6 0 1         9     40.91   40.9    не выявлена.
//   4    Глеб     1 1 1 3 0   0 0 0 1 0         1      4.55    4.5    не выявлена.
//   5    анна     2 2 2 2 2   5 4 6 2 5        22    100     100      отлично
//   6    Борис    1 1 1 1 1   0 0 0 0 0         0      0       0      не выявлена.
//   7    Студент  0 0 0 0 0   0 0 0 0 0         0      0       0      не выявлена.
//
// Анна and анна are one student, Студент is the settings' default name and
// no student. Each student's first attempt (rows 1 to 4, the statistics'
// default) gives, with x the points of a question, R the rest of the
// attempt's total, fractions of the question's best points, SDs over n - 1:
//
//   question 5 (line 27): x = 1 5 1 0, R = 17 10 8 1; facility (0.2 + 1 +
//   0.2 + 0) / 4 = 0.35; SD sqrt((0.15² + 0.65² + 0.15² + 0.35²) / 3) =
//   0.4435; guess score (0 + 5 + 1) / 3 / 5 = 0.4; discrimination
//   cov(x, R) / sqrt(var x var R) = 15.5 / sqrt(14.75 * 226) = 0.2740;
//   efficiency 15.5 over the covariance of x and R each sorted (0 1 1 5
//   with 1 8 10 17: 51.67) = 0.3.
//
// The others alike:
//
//   question  line  facility  SD      guess   discrimination  efficiency
//   1         11    0.55      0.5260  0.3     0.8700          1
//   2         15    0.375     0.4787  0.5     0.0948          0.1176
//   4         23    0.5625    0.5154  0.4167  0.9148          1
//   6         31    0.5417    0.5336  0.3889  0.1048          0.1057
//
// The ratings 81.82, 68.18, 40.91 and 4.55 have the mean 48.86, the median
// 54.55 and the SD 34.09; every attempt drew the same five questions, so
// Cronbach's alpha is 5/4 (1 - (the questions' squared deviations 12.75 +
// 12.75 + 30.75 + 2.75 + 14.75) / (the totals' 162.75)) = 0.644.

#include "core/records/answer_record.h"
#include "core/results/scoring.h"

#include "support/app_harness.h"
#include "support/export_reading.h"
#include "support/process_locale.h"
#include "support/program_runs.h"
#include "support/results_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>
#include <QTimeZone>

#include <memory>

#include <sys/stat.h>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

struct Taken {
    QString name;
    QList<int> answers;
    // Minutes that pass while it is taken.
    int minutes;
};

const QList<Taken> class_tests = {
    {u"Анна"_qs, {2, 2, 2, 2, 3}, 1},    {u"Борис"_qs, {2, 2, 3, 1, 2}, 2}, {u"Вера"_qs, {4, 3, 2, 0, 3}, 0},
    {u"Глеб"_qs, {1, 1, 1, 3, 0}, 1},    {u"анна"_qs, {2, 2, 2, 2, 2}, 0},  {u"Борис"_qs, {1, 1, 1, 1, 1}, 2},
    {u"Студент"_qs, {0, 0, 0, 0, 0}, 0},
};

// One test in the window: the draw of questions 1, 4, 6, 2, 5, an answer
// clicked at each position, the minutes ticked, then «Готово» a minute
// before the name is typed and «Сохранить» clicked; the clock then moves
// on a minute.
void take_test(Harness &h, const Taken &taken)
{
    MainWindow &f1 = h.f1();
    h.new_test();
    for (qsizetype p = 0; p < taken.answers.size(); ++p) {
        if (taken.answers[p] > 0)
            f1.opt(taken.answers[p])->click();
        if (p + 1 < taken.answers.size())
            f1.but_next()->click();
    }
    for (int m = 0; m < taken.minutes; ++m)
        h.app->minute_tick();
    const QDateTime now = h.fake.clock.time;
    h.fake.clock.time = now.addSecs(-60);
    f1.but_finish()->click();
    h.fake.clock.time = now;
    f1.txt_name()->setText(taken.name);
    f1.but_save()->click();
    h.fake.clock.time = now.addSecs(60);
}

Run run_kvizard(const QStringList &args)
{
    return run_with_gui(QStringLiteral(KVIZARD_BINARY), args);
}

Records read_csv(const QString &path, QStringList *notes = nullptr)
{
    return read_csv_file(path, notes);
}

// A field with a decimal comma as a number.
double number_of(const QString &field)
{
    bool ok = false;
    const double value = QString(field).replace(u',', u'.').toDouble(&ok);
    if (!ok)
        qFatal("not a number: %s", qPrintable(field));
    return value;
}

// The files of a folder, for seeing that nothing was left beside a file.
QStringList files_in(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestReportCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void records_hold_the_answers_chosen();
    void journal_csv();
    void journal_csv_of_the_settings_log();
    void journal_selections_data();
    void journal_selections();
    void the_default_name_without_settings_data();
    void the_default_name_without_settings();
    void question_statistics_csv();
    void answer_matrix_csv();
    void journal_xlsx();
    void class_report_pdf();
    void flagged_questions_in_the_pdf();
    void log_without_records();
    void unreadable_lines_are_warned_of();
    void output_replaced_whole();
    void outputs_that_must_not_be_written_data();
    void outputs_that_must_not_be_written();
    void regrade_data();
    void regrade();
    void regrade_of_a_bank_gone();
    void usage_errors_data();
    void usage_errors();
    void file_errors_data();
    void file_errors();

private:
    // Runs the program on the class's log and settings (for the default
    // name) with more arguments.
    Run report(const QStringList &args) const;
    QString out(const QString &name) const { return out_dir_.filePath(name); }

    std::unique_ptr<Harness> class_;
    QTemporaryDir out_dir_;
};

Run TestReportCommand::report(const QStringList &args) const
{
    return run_kvizard(
        QStringList{u"--report"_qs, class_->log_path(), u"--settings"_qs, settings_path_in(class_->dir.path())} + args);
}

void TestReportCommand::initTestCase()
{
    QVERIFY(in_the_asked_locale());
    class_ = std::make_unique<Harness>(u"eight.txt"_qs);
    QVERIFY(write_file(answer_record_path(class_->log_path()), QByteArray()));
    QVERIFY(class_->app->start_up());
    for (const Taken &taken : class_tests)
        take_test(*class_, taken);
    QVERIFY(class_->fake.boxes.shown.isEmpty());
    class_->f1().close();
}

// One record per saved line, joined to it, with the answers chosen. Each
// test's end wrote a record of it before its save's: the saves' records
// are every other one, each of the attempt before it.
void TestReportCommand::records_hold_the_answers_chosen()
{
    RecordFile records = read_answer_records(answer_record_path(class_->log_path()));
    QCOMPARE(records.unreadable.count, 0);
    QCOMPARE(records.attempts.size(), size_t(2 * class_tests.size()));
    std::vector<Attempt> saves;
    for (size_t k = 0; k + 1 < records.attempts.size(); k += 2) {
        QCOMPARE(records.attempts[k].state, AttemptState::finished);
        QCOMPARE(records.attempts[k + 1].state, AttemptState::saved);
        QCOMPARE(records.attempts[k + 1].id, records.attempts[k].id);
        saves.push_back(records.attempts[k + 1]);
    }
    records.attempts = std::move(saves);
    const QStringList log_lines = QStringDecoder("windows-1251")
                                      .decode(read_bytes(class_->log_path()))
                                      .
                                      operator QString()
                                      .split(u"\r\n"_qs, Qt::SkipEmptyParts);
    QCOMPARE(log_lines.size(), class_tests.size());
    QCOMPARE(records.attempts.size(), size_t(class_tests.size()));
    for (qsizetype k = 0; k < class_tests.size(); ++k) {
        const Attempt &attempt = records.attempts[size_t(k)];
        QCOMPARE(attempt.log_line, log_lines[k]);
        QCOMPARE(attempt.name, class_tests[k].name);
        QList<int> chosen;
        QList<qint32> numbers;
        for (const AnsweredQuestion &question : attempt.questions) {
            chosen.append(question.chosen);
            numbers.append(question.number);
        }
        QCOMPARE(numbers, (QList<qint32>{1, 4, 6, 2, 5}));
        QCOMPARE(chosen, class_tests[k].answers);
        QCOMPARE(attempt.minutes_used, class_tests[k].minutes);
    }
}

void TestReportCommand::journal_csv()
{
    const Run run = report({u"--output"_qs, out(u"journal.csv"_qs)});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"Записан файл "_qs + out(u"journal.csv"_qs) + u": таблица «Журнал» (строк: 7)\n"_qs);

    const QLocale locale = QLocale::system();
    const auto time_at = [&](int k) { return log_time_text(QTime(9, 5, 7).addSecs(60 * k), locale); };
    const QString day = u"21.12.2026"_qs;
    const QString bank = u"bank.txt"_qs;
    QCOMPARE(read_csv(out(u"journal.csv"_qs)),
             (Records{
                 {u"Дата"_qs, u"Время"_qs, u"Имя"_qs, u"Рейтинг, %"_qs, u"Баллы"_qs, u"Максимум"_qs, u"Оценка"_qs,
                  u"Банк"_qs, u"Минут"_qs},
                 {day, time_at(0), u"Анна"_qs, u"81,8"_qs, u"18"_qs, u"22"_qs, u"отлично"_qs, bank, u"1"_qs},
                 {day, time_at(1), u"Борис"_qs, u"68,1"_qs, u"15"_qs, u"22"_qs, u"зачёт"_qs, bank, u"2"_qs},
                 {day, time_at(2), u"Вера"_qs, u"40,9"_qs, u"9"_qs, u"22"_qs, u"не выявлена."_qs, bank, u"0"_qs},
                 {day, time_at(3), u"Глеб"_qs, u"4,5"_qs, u"1"_qs, u"22"_qs, u"не выявлена."_qs, bank, u"1"_qs},
                 {day, time_at(4), u"анна"_qs, u"100"_qs, u"22"_qs, u"22"_qs, u"отлично"_qs, bank, u"0"_qs},
                 {day, time_at(5), u"Борис"_qs, u"0"_qs, u"0"_qs, u"22"_qs, u"не выявлена."_qs, bank, u"2"_qs},
                 {day, time_at(6), u"Студент"_qs, u"0"_qs, u"0"_qs, u"22"_qs, u"не выявлена."_qs, bank, u"0"_qs},
             }));
}

// Without LOG, the log that the settings name, found as start-up finds
// them: the same file.
void TestReportCommand::journal_csv_of_the_settings_log()
{
    QCOMPARE(report({u"--output"_qs, out(u"named.csv"_qs)}).status, 0);
    const Run run = run_kvizard({u"--report"_qs, u"--settings"_qs, settings_path_in(class_->dir.path()), u"--output"_qs,
                                 out(u"from_settings.csv"_qs)});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(read_bytes(out(u"from_settings.csv"_qs)), read_bytes(out(u"named.csv"_qs)));
}

void TestReportCommand::journal_selections_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("names");

    // The journal lists every attempt whatever the figures take, as the
    // results window's does; its notes say which attempts it is of.
    const QStringList every{u"Анна"_qs, u"Борис"_qs, u"Вера"_qs, u"Глеб"_qs, u"анна"_qs, u"Борис"_qs, u"Студент"_qs};
    QTest::addRow("first") << u"--first"_qs << every;
    QTest::addRow("last") << u"--last"_qs << every;
    QTest::addRow("best") << u"--best"_qs << every;
    QTest::addRow("all") << u"--all"_qs << every;
}

void TestReportCommand::journal_selections()
{
    QFETCH(QString, option);
    QFETCH(QStringList, names);

    const QString file = out(option.mid(2) + u".csv"_qs);
    const Run run = report({option, u"--output"_qs, file});
    QCOMPARE(run.status, 0);
    const Records records = read_csv(file);
    QStringList found;
    for (qsizetype k = 1; k < records.size(); ++k)
        found.append(records[k][2]);
    QCOMPARE(found, names);
}

void TestReportCommand::the_default_name_without_settings_data()
{
    QTest::addColumn<bool>("settings");
    QTest::addRow("with the settings") << true;
    QTest::addRow("without them: the records' default name") << false;
}

// «Студент», the default name, is no student whether or not the settings
// can be read: the records hold it. Each question is of the four
// students' first attempts.
void TestReportCommand::the_default_name_without_settings()
{
    QFETCH(bool, settings);
    const QString file = out(settings ? u"with-settings.csv"_qs : u"without-settings.csv"_qs);
    const QString settings_path =
        settings ? settings_path_in(class_->dir.path()) : class_->dir.filePath(u"missing/Kvizard.ini"_qs);
    const Run run = run_kvizard(
        {u"--report"_qs, class_->log_path(), u"--settings"_qs, settings_path, u"--items"_qs, u"--output"_qs, file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const Records records = read_csv(file);
    QCOMPARE(records.size(), qsizetype(6));
    for (qsizetype k = 1; k < records.size(); ++k)
        QCOMPARE(records[k][2], u"4"_qs);
}

void TestReportCommand::question_statistics_csv()
{
    const Run run = report({u"--items"_qs, u"--output"_qs, out(u"items.csv"_qs)});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QStringList notes;
    const Records records = read_csv(out(u"items.csv"_qs), &notes);
    // What the table is of, after it.
    QCOMPARE(notes,
             (QStringList{
                 u"Файл учёта: "_qs + class_->log_path(), u"Файл ответов: "_qs + answer_record_path(class_->log_path()),
                 u"Таблица: Вопросы"_qs, u"Отбор: все попытки журнала"_qs, u"Банк: "_qs + class_->bank_path(),
                 u"В статистике: первая попытка каждого ученика"_qs, u"Баллы: как сохранены при прохождении"_qs}));
    QCOMPARE(records.first(),
             (QStringList{u"Вопрос"_qs, u"Строка"_qs, u"Попыток"_qs, u"Лёгкость"_qs, u"Ст. отклонение"_qs,
                          u"Различение"_qs, u"Эффективность"_qs, u"Угадывание"_qs, u"Без ответа"_qs, u"Флаги"_qs,
                          u"Банк"_qs, u"Предполагаемый вес, %"_qs, u"Эффективный вес, %"_qs, u"Замечания"_qs}));
    // Worst first: by discrimination from the lowest, every question having
    // the one flag of too few attempts.
    struct Expected {
        int number, line;
        double facility, sd, guess, discrimination, efficiency;
    };
    const Expected expected[] = {
        {2, 15, 0.375, 0.4787, 0.5, 0.0948, 0.1176}, {6, 31, 0.5417, 0.5336, 0.3889, 0.1048, 0.1057},
        {5, 27, 0.35, 0.4435, 0.4, 0.2740, 0.3},     {1, 11, 0.55, 0.5260, 0.3, 0.8700, 1},
        {4, 23, 0.5625, 0.5154, 0.4167, 0.9148, 1},
    };
    QCOMPARE(records.size(), qsizetype(std::size(expected)) + 1);
    for (qsizetype k = 0; k < qsizetype(std::size(expected)); ++k) {
        const QStringList &row = records[k + 1];
        const Expected &e = expected[k];
        QCOMPARE(row.size(), 14);
        QCOMPARE(row[10], u"bank.txt"_qs);
        QCOMPARE(row[0], QString::number(e.number));
        QCOMPARE(row[1], QString::number(e.line));
        QCOMPARE(row[2], u"4"_qs);
        // Written to a thousandth.
        const double figures[] = {e.facility, e.sd, e.discrimination, e.efficiency, e.guess};
        for (int f = 0; f < 5; ++f)
            QVERIFY2(std::abs(number_of(row[3 + f]) - figures[f]) <= 0.0006,
                     qPrintable(QStringLiteral("question %1, column %2: %3").arg(e.number).arg(4 + f).arg(row[3 + f])));
        QCOMPARE(row[9], u"мало данных"_qs);
        QCOMPARE(row[13], u"мало данных: попыток с этим вопросом 4, нужно не меньше 10."_qs);
    }
    // The effective weights share the whole among the questions, each
    // written in per cent to a tenth.
    double effective = 0;
    for (qsizetype k = 1; k < records.size(); ++k)
        effective += number_of(records[k][12]);
    QVERIFY2(std::abs(effective - 100) <= 0.3, qPrintable(QString::number(effective)));
}

void TestReportCommand::answer_matrix_csv()
{
    const Run run = report({u"--matrix"_qs, u"--output"_qs, out(u"matrix.csv"_qs)});
    QCOMPARE(run.status, 0);
    const Records records = read_csv(out(u"matrix.csv"_qs));
    QCOMPARE(records.first(),
             (QStringList{u"Ученик"_qs, u"Дата"_qs, u"Время"_qs, u"Баллы"_qs, u"Верно"_qs, u"Неверно"_qs,
                          u"Без ответа"_qs, u"№ 1"_qs, u"№ 2"_qs, u"№ 4"_qs, u"№ 5"_qs, u"№ 6"_qs}));
    // Right, wrong, unanswered; the points by question number. The footer
    // counts each question's.
    const QList<QStringList> points = {
        {u"Анна"_qs, u"4"_qs, u"1"_qs, u"0"_qs, u"5"_qs, u"2"_qs, u"4"_qs, u"1"_qs, u"6"_qs},
        {u"Борис"_qs, u"3"_qs, u"2"_qs, u"0"_qs, u"5"_qs, u"0"_qs, u"4"_qs, u"5"_qs, u"1"_qs},
        {u"Вера"_qs, u"1"_qs, u"3"_qs, u"1"_qs, u"1"_qs, u"0"_qs, u"1"_qs, u"1"_qs, u"6"_qs},
        {u"Глеб"_qs, u"0"_qs, u"4"_qs, u"1"_qs, u"0"_qs, u"1"_qs, u"0"_qs, u"0"_qs, u"0"_qs},
        {u"Верно"_qs, {}, {}, {}, u"2"_qs, u"1"_qs, u"2"_qs, u"1"_qs, u"2"_qs},
        {u"Неверно"_qs, {}, {}, {}, u"2"_qs, u"2"_qs, u"2"_qs, u"2"_qs, u"2"_qs},
        {u"Без ответа"_qs, {}, {}, {}, u"0"_qs, u"1"_qs, u"0"_qs, u"1"_qs, u"0"_qs},
    };
    QCOMPARE(records.size(), points.size() + 1);
    for (qsizetype k = 0; k < points.size(); ++k) {
        QStringList row = records[k + 1];
        // Without the date, the time and the attempt's points.
        row.remove(1, 3);
        QCOMPARE(row, points[k]);
    }
}

void TestReportCommand::journal_xlsx()
{
    const QString file = out(u"journal.xlsx"_qs);
    const Run run = report({u"--output"_qs, file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(first_sheet_name(file), u"Журнал"_qs);
    const Sheet sheet = read_workbook(file);
    QCOMPARE(sheet.cells.value(u"A1"_qs), u"s:Дата"_qs);
    QCOMPARE(sheet.cells.value(u"C2"_qs), u"s:Анна"_qs);
    QCOMPARE(sheet.cells.value(u"D2"_qs), u"n:81.8"_qs);
    QCOMPARE(sheet.cells.value(u"E2"_qs), u"n:18"_qs);
    QCOMPARE(sheet.cells.value(u"I3"_qs), u"n:2"_qs);
    QCOMPARE(sheet.cells.value(u"C8"_qs), u"s:Студент"_qs);
    QVERIFY(!sheet.cells.contains(u"A9"_qs));
    QCOMPARE(sheet.pane, u"x y1 A2 frozen"_qs);
    QCOMPARE(sheet.widths.size(), 9);
}

// The class report: the bank, the day, the rows of the Журнал, the figures
// of each student's first attempt, and the questions that have too few
// attempts to be judged.
void TestReportCommand::class_report_pdf()
{
    const QString file = out(u"report.pdf"_qs);
    const Run run = report({u"--output"_qs, file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY(read_bytes(file).startsWith("%PDF-"));
    const QString text = pdf_text(file);
    const auto has = [&text](const QString &pattern) {
        return text.contains(QRegularExpression(pattern, QRegularExpression::MultilineOption));
    };
    QVERIFY2(text.contains(u"Отчёт по тесту"_qs), qPrintable(text));
    QVERIFY(text.contains(u"Банк: bank.txt"_qs));
    QVERIFY(text.contains(u"Период: 21.12.2026"_qs));
    QVERIFY(text.contains(u"Попыток в журнале: 7"_qs));
    QVERIFY(
        text.contains(u"Попыток в показателях и вопросах: 4 (первая попытка каждого ученика, с записью ответов)"_qs));
    QVERIFY(text.contains(u"Баллы: как сохранены при прохождении."_qs));
    QVERIFY(has(u"Средний рейтинг, %\\s+48,9$"_qs));
    QVERIFY(has(u"Медиана рейтинга, %\\s+54,5$"_qs));
    QVERIFY(has(u"Стандартное отклонение, %\\s+34,1$"_qs));
    QVERIFY(has(u"Альфа Кронбаха\\s+0,644$"_qs));
    // The bank's scale, then the grade of no threshold.
    QVERIFY(has(u"Оценка «зачёт»\\s+1$"_qs));
    QVERIFY(has(u"Оценка «отлично»\\s+1$"_qs));
    QVERIFY(has(u"Оценка «не выявлена.»\\s+2$"_qs));
    QVERIFY(text.contains(u"Распределение рейтингов"_qs));
    QVERIFY(text.contains(u"90–100"_qs));
    // The Журнал of one bank, which the title names, has no bank column.
    QVERIFY(has(u"Анна\\s+81,8\\s+18\\s+22\\s+отлично\\s+1$"_qs));
    QVERIFY(has(u"Студент\\s+0\\s+0\\s+22\\s+не выявлена.\\s+0$"_qs));
    QVERIFY(text.contains(u"Замечаний к вопросам нет."_qs));
    QVERIFY(text.contains(u"меньше чем в 10 попытках: 5"_qs));
    // The attempt under the default name is counted, not left out in
    // silence.
    QVERIFY(text.contains(u"Попыток без имени или под именем по умолчанию: 1."_qs));
    const qsizetype pages = text.count(u'\f');
    QVERIFY(pages >= 1);
    QVERIFY(text.contains(QStringLiteral("Страница %1 из %1").arg(pages)));
}

// Twelve attempts at two questions: everyone answers the first right with
// answer 2, no one the second (answers 1 and 3 earn nothing, and no one
// chooses its answer 4, which earns nothing either).
void TestReportCommand::flagged_questions_in_the_pdf()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"7б.txt"_qs);
    QByteArray log_bytes;
    QByteArray record_bytes;
    for (int k = 1; k <= 12; ++k) {
        Attempt attempt;
        attempt.saved = QDateTime(QDate(2026, 12, 22), QTime(10, k), QTimeZone(3 * 3600));
        attempt.name = QStringLiteral("Ученик %1").arg(k);
        attempt.log_line = u"22.12.2026  10:"_qs + QStringLiteral("%1").arg(k, 2, 10, QChar(u'0')) + u":00\t"_qs
            + attempt.name + u"\t50"_qs;
        attempt.bank_path = u"/srv/kvizard/7б/алгебра.txt"_qs;
        attempt.points = 1;
        attempt.maximum = 2;
        attempt.rating = 50;
        attempt.rating_text = u"50"_qs;
        attempt.grade = u"зачёт"_qs;
        attempt.questions = {
            {.number = 1, .chosen = 2, .line = 11, .identity = QByteArray(64, 'a'), .offered = {0, 1}, .earned = 1},
            {.number = 2,
             .chosen = k % 2 == 0 ? 1 : 3,
             .line = 15,
             .identity = QByteArray(64, 'b'),
             .offered = {0, 1, 0, 0},
             .earned = 0}};
        log_bytes += attempt.log_line.toUtf8() + "\r\n";
        record_bytes += record_line(attempt);
    }
    QVERIFY(write_file(log, log_bytes));
    QVERIFY(write_file(answer_record_path(log), record_bytes));
    const QString file = dir.filePath(u"отчёт.pdf"_qs);
    const Run run = run_kvizard({u"--report"_qs, log, u"--output"_qs, file});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QString text = pdf_text(file);
    QVERIFY2(text.contains(u"Банк: алгебра.txt"_qs), qPrintable(text));
    QVERIFY(text.contains(u"/srv/kvizard/7б/алгебра.txt"_qs));
    QVERIFY(text.contains(u"Попыток в журнале: 12"_qs));
    const qsizetype flagged = text.indexOf(u"Вопросы с замечаниями"_qs);
    QVERIFY(flagged > 0);
    const QString section = text.mid(flagged);
    QVERIFY(section.contains(u"Вопрос № 2 — строка 15, алгебра.txt"_qs));
    QVERIFY(section.contains(u"Вопрос № 1 — строка 11, алгебра.txt"_qs));
    QVERIFY(section.contains(u"Слишком трудный: индекс лёгкости 0,00 ниже 0,2."_qs));
    QVERIFY(section.contains(u"Слишком лёгкий: индекс лёгкости 1,00 выше 0,9."_qs));
    // The unused answer of the hard question is flagged; that of the easy
    // one, whose facility is above 0,85, is not.
    QVERIFY(section.contains(u"Ответ 4 без баллов выбирают 0 % попыток"_qs));
    QVERIFY(!section.contains(u"Ответ 1 без баллов"_qs));
    QVERIFY(section.contains(u"Высокий балл угадывания (0,50 выше 0,4)"_qs));
    // Two flags each, neither with a discrimination: by number.
    QVERIFY(section.indexOf(u"Вопрос № 1"_qs) < section.indexOf(u"Вопрос № 2"_qs));
}

// A log kept before the teacher made the record file: the report is the
// journal alone and says why; the tables of questions cannot be made.
void TestReportCommand::log_without_records()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"log.txt"_qs);
    QVERIFY(write_file(log, u"21.12.2026  09:05:07\tАнна\t50\r\n21.12.2026  09:06:07\tБорис\t75.5\r\n"_qs.toUtf8()));
    const QString pdf = dir.filePath(u"report.pdf"_qs);
    Run run = run_kvizard({u"--report"_qs, log, u"--output"_qs, pdf});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QString text = pdf_text(pdf);
    QVERIFY2(text.contains(u"Банк: не известен (нет записей ответов)"_qs), qPrintable(text));
    QVERIFY(text.contains(u"Попыток в журнале: 2"_qs));
    QVERIFY(text.contains(u"в отчёте только журнал."_qs));
    QVERIFY(text.contains(QRegularExpression(u"Борис\\s+75,5\\n"_qs)));

    for (const QString &table : {u"--items"_qs, u"--matrix"_qs}) {
        run = run_kvizard({u"--report"_qs, log, table, u"--output"_qs, dir.filePath(u"x.csv"_qs)});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith(u"kvizard: вопросы и ответы берутся из файла ответов, а его нет: нет файла "
                                    u"ответов "_qs
                                    + answer_record_path(log)),
                 qPrintable(run.err));
    }
    QCOMPARE(files_in(dir.path()), (QStringList{u"log.txt"_qs, u"report.pdf"_qs}));
}

// A heading that a teacher typed into the log, and a record line cut
// short: warned of with their lines, and the rest written.
void TestReportCommand::unreadable_lines_are_warned_of()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"log.txt"_qs);
    QVERIFY(write_file(log, u"Результаты 7А\r\n21.12.2026  09:05:07\tАнна\t50\r\n"_qs.toUtf8()));
    QVERIFY(write_file(answer_record_path(log), QByteArray("{\"format\":1,\"prog")));
    const QString file = dir.filePath(u"journal.csv"_qs);
    const Run run = run_kvizard({u"--report"_qs, log, u"--output"_qs, file});
    QCOMPARE(run.status, 0);
    const QStringList warnings = run.err.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(warnings.size(), 2);
    QVERIFY2(warnings[0].startsWith(log + u":1: предупреждение: "_qs), qPrintable(run.err));
    QVERIFY2(warnings[1].startsWith(answer_record_path(log) + u":1: предупреждение: "_qs), qPrintable(run.err));
    const Records records = read_csv(file);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[1].mid(0, 5), (QStringList{u"21.12.2026"_qs, u"09:05:07"_qs, u"Анна"_qs, u"50"_qs, QString()}));
}

// An earlier file is replaced, and nothing is left beside it.
void TestReportCommand::output_replaced_whole()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"журнал.xlsx"_qs);
    QVERIFY(write_file(file, QByteArray("an older table")));
    const Run run = report({u"--output"_qs, file});
    QCOMPARE(run.status, 0);
    QCOMPARE(files_in(dir.path()), QStringList{u"журнал.xlsx"_qs});
    QVERIFY(read_bytes(file).startsWith("PK"));
}

// What stands at --output, and what --report does with it. Whatever it
// refuses, nothing the teacher had changes; what it writes is the teacher's
// alone (0600) under the umask of the tests' run, 022.
void TestReportCommand::outputs_that_must_not_be_written_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    const QString same = u"это тот же файл, который читается"_qs;
    const QString link = u"это символическая ссылка"_qs;
    const QString special = u"это не обычный файл, а устройство или канал"_qs;
    QTest::addRow("the log by its name") << u"log"_qs << true << 2 << same;
    QTest::addRow("the log through a link") << u"link to the log"_qs << true << 2 << same;
    QTest::addRow("the record file through a link") << u"link to the records"_qs << true << 2 << same;
    QTest::addRow("a link to the teacher's file") << u"link to a file"_qs << false << 2 << link;
    QTest::addRow("a link replaced with --force") << u"link to a file"_qs << true << 0 << QString();
    QTest::addRow("a pipe") << u"pipe"_qs << false << 2 << special;
    QTest::addRow("a pipe, even with --force") << u"pipe"_qs << true << 2 << special;
    QTest::addRow("a new file") << u"new"_qs << false << 0 << QString();
}

void TestReportCommand::outputs_that_must_not_be_written()
{
    QFETCH(QString, place);
    QFETCH(bool, force);
    QFETCH(int, status);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString log = class_->log_path();
    const QString records = answer_record_path(log);
    const QByteArray log_before = read_bytes(log);
    const QByteArray records_before = read_bytes(records);
    const QString own = dir.filePath(u"свой.csv"_qs);
    QVERIFY(write_file(own, QByteArray("the teacher's own file")));
    QString output = dir.filePath(u"out.csv"_qs);
    if (place == u"log") {
        output = dir.filePath(u"журнал.csv"_qs);
        QVERIFY(QFile::copy(log, output));
    } else if (place == u"link to the records") {
        QVERIFY(QFile::link(records, output));
    } else if (place == u"link to the log") {
        QVERIFY(QFile::link(log, output));
    } else if (place == u"link to a file") {
        QVERIFY(QFile::link(own, output));
    } else if (place == u"pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(output).constData(), 0600), 0);
    }
    // The log by its name: --report reads the copy at the output's place.
    QStringList args{u"--report"_qs};
    if (place == u"log")
        args << output;
    else
        args << log;
    args << u"--output"_qs << output;
    if (force)
        args << u"--force"_qs;
    const Run run = run_kvizard(args);
    QVERIFY2(run.status == status, qPrintable(run.err));
    if (!error.isEmpty())
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
    QCOMPARE(read_bytes(log), log_before);
    QCOMPARE(read_bytes(records), records_before);
    QCOMPARE(read_bytes(own), QByteArray("the teacher's own file"));
    if (status == 0) {
        const QFileInfo written(output);
        QVERIFY(!written.isSymLink());
        QCOMPARE(int(written.permissions() & 0x7777),
                 int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
        QVERIFY(read_bytes(output).startsWith("\xEF\xBB\xBF"));
    }
}

void TestReportCommand::usage_errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");

    QTest::addRow("no --output") << QStringList{u"--report"_qs, u"log.txt"_qs}
                                 << u"kvizard: для --report нужен --output FILE: файл .csv, .xlsx или .pdf\n"_qs;
    QTest::addRow("--classes and --items")
        << QStringList{u"--report"_qs, u"a.txt"_qs,    u"b.txt"_qs, u"--classes"_qs,
                       u"--items"_qs,  u"--output"_qs, u"x.csv"_qs}
        << u"kvizard: --classes не задаётся вместе с --items, --matrix или --mistakes: выберите одно\n"_qs;
    QTest::addRow("--classes and --mistakes")
        << QStringList{u"--report"_qs, u"--classes"_qs, u"--mistakes"_qs, u"--output"_qs, u"x.pdf"_qs}
        << u"kvizard: --classes не задаётся вместе с --items, --matrix или --mistakes: выберите одно\n"_qs;
    QTest::addRow("--classes to a PDF")
        << QStringList{u"--report"_qs, u"a.txt"_qs, u"b.txt"_qs, u"--classes"_qs, u"--output"_qs, u"x.pdf"_qs}
        << u"kvizard: таблица классов (--classes) пишется в .csv или .xlsx, а не в x.pdf\n"_qs;
    QTest::addRow("--items and --matrix")
        << QStringList{u"--report"_qs, u"--items"_qs, u"--matrix"_qs, u"--output"_qs, u"x.csv"_qs}
        << u"kvizard: --items и --matrix не задаются вместе: выберите одно\n"_qs;
    QTest::addRow("two attempt switches")
        << QStringList{u"--report"_qs, u"--first"_qs, u"--best"_qs, u"--output"_qs, u"x.csv"_qs}
        << u"kvizard: задайте не больше одного из --first, --last, --best, --all\n"_qs;
    QTest::addRow("an extension of no format")
        << QStringList{u"--report"_qs, u"--output"_qs, u"x.txt"_qs}
        << u"kvizard: формат x.txt не понятен по расширению: нужно .csv, .xlsx или .pdf\n"_qs;
    QTest::addRow("--items to a PDF")
        << QStringList{u"--report"_qs, u"--items"_qs, u"--output=x.pdf"_qs}
        << u"kvizard: отчёт в PDF — журнал с показателями и вопросами; --items и --matrix пишутся в .csv или "
           u".xlsx\n"_qs;
    QTest::addRow("--output without --report")
        << QStringList{u"--output"_qs, u"x.csv"_qs}
        << u"kvizard: --output указывают только с --print, --report, --import или --export\n"_qs;
    QTest::addRow("--regrade without --report")
        << QStringList{u"--regrade"_qs} << u"kvizard: --regrade указывают только с --report\n"_qs;
    QTest::addRow("--bank= without --report")
        << QStringList{u"--bank=a.txt"_qs} << u"kvizard: --bank указывают только с --report\n"_qs;
    QTest::addRow("--items with --print") << QStringList{u"--print"_qs, u"--items"_qs, u"--output"_qs, u"x.pdf"_qs}
                                          << u"kvizard: --items указывают только с --report\n"_qs;
    QTest::addRow("--report with --print") << QStringList{u"--report"_qs, u"--print"_qs, u"--output"_qs, u"x.pdf"_qs}
                                           << u"kvizard: --print и --report не указывают вместе\n"_qs;
    QTest::addRow("--report with --check") << QStringList{u"--report"_qs, u"--check"_qs, u"--output"_qs, u"x.csv"_qs}
                                           << u"kvizard: --report не задаётся вместе с --check или --init\n"_qs;
}

void TestReportCommand::usage_errors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);

    const Run run = run_kvizard(args);
    QCOMPARE(run.err, error);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.status, 2);
}

void TestReportCommand::file_errors_data()
{
    QTest::addColumn<QStringList>("args");
    // What the message begins with; %1 is the class's folder.
    QTest::addColumn<QString>("error");

    QTest::addRow("no such log") << QStringList{u"--report"_qs, u"%1/none.txt"_qs, u"--output"_qs, u"%1/x.csv"_qs}
                                 << u"kvizard: не удалось прочитать файл учёта результатов %1/none.txt: "_qs;
    QTest::addRow("a folder that is not there")
        << QStringList{u"--report"_qs, u"%1/log.txt"_qs, u"--output"_qs, u"%1/нет/x.csv"_qs}
        << u"kvizard: не удалось записать %1/нет/x.csv: "_qs;
    QTest::addRow("a bank no record names")
        << QStringList{u"--report"_qs,   u"%1/log.txt"_qs, u"--items"_qs, u"--bank"_qs,
                       u"физика.txt"_qs, u"--output"_qs,   u"%1/x.csv"_qs}
        << u"kvizard: в файле ответов %1/log.answers.jsonl нет попыток по банку физика.txt; банки в записях: "
           u"%1/bank.txt\n"_qs;
    QTest::addRow("a regrade by a bank that no record names")
        << QStringList{u"--report"_qs,   u"%1/log.txt"_qs, u"--regrade"_qs, u"--bank"_qs,
                       u"%1/нет.txt"_qs, u"--output"_qs,   u"%1/x.csv"_qs}
        << u"kvizard: в файле ответов %1/log.answers.jsonl нет попыток по банку %1/нет.txt"_qs;
    QTest::addRow("no settings and no log")
        << QStringList{u"--report"_qs, u"--settings"_qs, u"%1/none.ini"_qs, u"--output"_qs, u"%1/x.csv"_qs}
        << u"%1/none.ini: Ошибка! "_qs;
}

void TestReportCommand::file_errors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);

    const QString folder = class_->dir.path();
    for (QString &arg : args)
        arg.replace(u"%1"_qs, folder);
    const Run run = run_kvizard(args);
    QVERIFY2(run.err.startsWith(error.replace(u"%1"_qs, folder)), qPrintable(run.err));
    QCOMPARE(run.status, 1);
    QVERIFY(!QFile::exists(folder + u"/x.csv"_qs));
}

// A wrong key fixed in the results fixture's bank: question 2's points
// swapped (Три 1, Четыре 0). By hand: Иванов Пётр 6 of 6 becomes 5 of 6
// (83,3 %), Сидоров Иван 0 of 6 becomes 1 of 6 (16,6 %: ratings are cut
// after one decimal, as the log has them), иванов пётр 4 of 5 becomes 5 of
// 5; Петрова Анна drew no question 2. Over the three attempts with it,
// question 2's facility goes from 1 of 3 to 2 of 3.
void TestReportCommand::regrade_data()
{
    QTest::addColumn<QStringList>("args");
    // name=rating points, or question=facility.
    QTest::addColumn<QStringList>("expected");

    // The journal of the bank: beside the scores as saved, the rescored ones.
    QTest::addRow("journal") << QStringList{u"--bank"_qs, u"bank.txt"_qs}
                             << QStringList{u"Иванов Пётр=100 6 83,3 5"_qs, u"Петрова Анна=71,4 5 71,4 5"_qs,
                                            u"Сидоров Иван=0 0 16,6 1"_qs, u"иванов пётр=80 4 100 5"_qs};
    QTest::addRow("question statistics of every attempt")
        << QStringList{u"--bank"_qs, u"bank.txt"_qs, u"--items"_qs, u"--all"_qs}
        << QStringList{u"1=0,667"_qs, u"2=0,667"_qs, u"3=0,667"_qs};
}

void TestReportCommand::regrade()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, expected);

    const ResultsFixture fixture;
    QByteArray bank = read_bytes(fixture.bank_path());
    bank.replace("21)0)", "21)1)").replace("22)1)", "22)0)");
    QVERIFY(write_file(fixture.bank_path(), bank));
    const QString file = fixture.dir.filePath(u"out.csv"_qs);
    const Run run =
        run_kvizard(QStringList{u"--report"_qs, fixture.log_path(), u"--regrade"_qs, u"--output"_qs, file} + args);
    QCOMPARE(run.status, 0);
    QStringList notes;
    const Records records = read_csv(file, &notes);
    const bool items = args.contains(u"--items"_qs);
    for (const QString &line : expected) {
        const QString key = line.section(u'=', 0, 0);
        const QString value = line.section(u'=', 1);
        const auto row = std::find_if(records.begin() + 1, records.end(),
                                      [&](const QStringList &row) { return row.value(items ? 0 : 2) == key; });
        QVERIFY2(row != records.end(), qPrintable(key));
        const QString found =
            items ? row->value(3) : QStringList{row->value(3), row->value(4), row->value(11), row->value(9)}.join(u' ');
        QCOMPARE(found, value);
    }
    if (!items)
        QCOMPARE(records.size(), qsizetype(expected.size()) + 1);
    QVERIFY2(notes.value(notes.size() - 2).endsWith(u"пересчитаны по текущему банку "_qs + fixture.bank_path()),
             qPrintable(notes.join(u'|')));
    QCOMPARE(notes.last(), u"Изменены баллы вопросов: 2 (строка 20, попыток 3)"_qs);
    // Nothing written back.
    QCOMPARE(read_bytes(fixture.log_path()), read_bytes(results_fixture_path(u"results.txt"_qs)));
}

// The bank the records name is no longer there: nothing to score by.
void TestReportCommand::regrade_of_a_bank_gone()
{
    const ResultsFixture fixture;
    const QString file = fixture.dir.filePath(u"out.csv"_qs);
    const Run run = run_kvizard({u"--report"_qs, fixture.log_path(), u"--regrade"_qs, u"--bank"_qs,
                                 u"старый банк.txt"_qs, u"--output"_qs, file});
    QCOMPARE(run.status, 1);
    QVERIFY2(
        run.err.contains(u"kvizard: не удалось прочитать банк "_qs + fixture.old_bank_path() + u" для пересчёта: "_qs),
        qPrintable(run.err));
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(TestReportCommand)
#include "test_report_command.moc"
