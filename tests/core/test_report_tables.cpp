// The teacher's tables: the log joined with the answer records, the
// attempts the figures take, the Журнал, the question table, the answer
// matrix and the test's figures, cell by cell, as files write them.

#include "core/export/report_tables.h"

#include "core/export/class_report.h"
#include "core/export/table.h"
#include "core/results/scoring.h"
#include "core/review/answer_matrix.h"
#include "core/review/journal.h"
#include "core/review/results_query.h"
#include "core/stats/flag_rules.h"
#include "core/tables/figures_table.h"
#include "core/tables/journal_table.h"
#include "core/tables/matrix_table.h"
#include "core/tables/question_table.h"

#include "support/table_text.h"

#include <QTest>
#include <QTimeZone>

using namespace kvizard;
using kvizard::testing::header_of;

using Figure = std::optional<double>;
Q_DECLARE_METATYPE(Figure)

namespace {

using Attempts = std::vector<Attempt>;

// A cell, a row or rows as text; the bare name would also be the namespace
// of where columns are shown.
template <typename Cells>
auto as_text(const Cells &cells)
{
    return kvizard::testing::shown(cells);
}

LogEntry entry_of(const QString &line, qint64 number)
{
    const Outcome<LogLine> fields = parse_log_line(line);
    if (!fields)
        qFatal("not a log line: %s", qPrintable(line));
    return LogEntry{number, line, fields.value(), parse_log_date(fields.value().date_text, QLocale::c())};
}

LogFile log_of(const QStringList &lines)
{
    LogFile log;
    for (qsizetype k = 0; k < lines.size(); ++k)
        log.entries.push_back(entry_of(lines[k], k + 1));
    log.line_count = lines.size();
    return log;
}

RecordFile records_of(Attempts attempts)
{
    RecordFile records;
    for (size_t k = 0; k < attempts.size(); ++k)
        records.lines.push_back(qint64(k + 1));
    records.line_count = qint64(attempts.size());
    records.attempts = std::move(attempts);
    return records;
}

// The data of a class: its log joined with its records, the banks given.
std::shared_ptr<const ResultsData> data_of(const LogFile &log, Attempts records, std::vector<BankFile> banks = {},
                                           const QString &default_name = {})
{
    auto data = std::make_shared<ResultsData>();
    data->log_path = u"/srv/kvizard/7a/results.txt"_qs;
    data->records_path = u"/srv/kvizard/7a/results.answers.jsonl"_qs;
    data->default_name = default_name;
    data->log_lines = log.line_count;
    data->record_lines = qint64(records.size());
    data->journal = kvizard::join_journal(log, records_of(std::move(records)), QLocale::c());
    data->banks = std::move(banks);
    return data;
}

// At a school three hours ahead of UTC.
QDateTime school_time(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), QTimeZone(3 * 3600));
}

struct Position {
    const char *identity;
    qint32 number;
    qint64 line;
    std::vector<qint16> offered;
    qint32 chosen;
};

Attempt attempt_of(const QString &name, const QDateTime &saved, const std::vector<Position> &positions)
{
    Attempt attempt;
    attempt.name = name;
    attempt.saved = saved;
    attempt.bank_path = u"/srv/kvizard/7a/физика.txt"_qs;
    for (const Position &p : positions) {
        AnsweredQuestion question;
        question.identity = QByteArray(p.identity);
        question.number = p.number;
        question.line = p.line;
        question.offered = p.offered;
        question.chosen = p.chosen;
        question.earned = p.chosen > 0 ? p.offered[size_t(p.chosen - 1)] : 0;
        attempt.points += question.earned;
        attempt.maximum += best_points(p.offered);
        attempt.questions.push_back(question);
    }
    const float rating = rating_of(attempt.points, attempt.maximum);
    attempt.rating = rating;
    attempt.rating_text = format_fixed(rating, 1);
    return attempt;
}

} // namespace

class TestReportTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decimal_comma_text_data();
    void decimal_comma_text();
    void join_journal_data();
    void join_journal();
    void journal_table_cells();
    void attempts_chosen_data();
    void attempts_chosen();
    void question_table_cells();
    void answer_matrix_cells_data();
    void answer_matrix_cells();
    void test_figures_table_data();
    void test_figures_table();
    void position_meaning_data();
    void position_meaning();
    void selections_table_cells();
    void banks_by_attempts_data();
    void banks_by_attempts();
    void period_text_data();
    void period_text();
    void class_report_contents_data();
    void class_report_contents();
};

void TestReportTables::decimal_comma_text_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::addRow("a rating as logged") << 45.4 << 1 << u"45,4"_qs;
    QTest::addRow("a whole rating") << 100.0 << 1 << u"100"_qs;
    QTest::addRow("two thirds") << 2.0 / 3 << 3 << u"0,667"_qs;
    QTest::addRow("trailing zeros left off") << 0.5 << 3 << u"0,5"_qs;
    QTest::addRow("a sum that binary cannot hold") << 0.1 + 0.2 << 3 << u"0,3"_qs;
    QTest::addRow("negative") << -0.1234 << 3 << u"-0,123"_qs;
    QTest::addRow("negative, rounded to zero") << -0.0001 << 3 << u"0"_qs;
    QTest::addRow("no group separators") << 1234567.0 << 0 << u"1234567"_qs;
}

void TestReportTables::decimal_comma_text()
{
    QFETCH(double, number);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(kvizard::decimal_comma_text(number, decimals), text);
    QCOMPARE(cell_text(Cell::of_number(number, decimals)), text);
}

void TestReportTables::join_journal_data()
{
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("records");
    // For each row of the journal, its line in the log (0 for a record
    // alone) and the record it joins, or -1.
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<QList<int>>("joined");

    const QString a = u"01.12.2026  09:00:00\tАнна\t50"_qs;
    const QString b = u"01.12.2026  09:01:00\tБорис\t60"_qs;
    const QString c = u"01.12.2026  09:02:00\tВера\t70"_qs;
    const QString gone = u"30.11.2026  09:00:00\tГлеб\t80"_qs;
    QTest::addRow("each line its record")
        << QStringList{a, b, c} << QStringList{a, b, c} << QList<qint64>{1, 2, 3} << QList<int>{0, 1, 2};
    QTest::addRow("records in another order")
        << QStringList{a, b} << QStringList{b, a} << QList<qint64>{1, 2} << QList<int>{1, 0};
    QTest::addRow("a line without a record")
        << QStringList{a, b, c} << QStringList{a, c} << QList<qint64>{1, 2, 3} << QList<int>{0, -1, 1};
    // The record stays, as a row after the log's.
    QTest::addRow("a record whose line is gone")
        << QStringList{a} << QStringList{gone, a} << QList<qint64>{1, 0} << QList<int>{1, 0};
    QTest::addRow("lines alike take their records in order")
        << QStringList{a, a, b} << QStringList{a, b, a} << QList<qint64>{1, 2, 3} << QList<int>{0, 2, 1};
    QTest::addRow("more lines alike than records")
        << QStringList{a, a} << QStringList{a} << QList<qint64>{1, 2} << QList<int>{0, -1};
    QTest::addRow("more records alike than lines")
        << QStringList{a} << QStringList{a, a} << QList<qint64>{1, 0} << QList<int>{0, 1};
    QTest::addRow("no record file") << QStringList{a, b} << QStringList{} << QList<qint64>{1, 2} << QList<int>{-1, -1};
}

void TestReportTables::join_journal()
{
    QFETCH(QStringList, log);
    QFETCH(QStringList, records);
    QFETCH(QList<qint64>, lines);
    QFETCH(QList<int>, joined);

    // Each record known by its bank, which the join carries along.
    Attempts attempts(size_t(records.size()));
    for (qsizetype k = 0; k < records.size(); ++k) {
        attempts[size_t(k)].log_line = records[k];
        attempts[size_t(k)].bank_path = QStringLiteral("r%1").arg(k);
    }
    const Journal journal = kvizard::join_journal(log_of(log), records_of(attempts), QLocale::c());
    QCOMPARE(journal.attempts.size(), journal.rows.size());
    QList<qint64> found_lines;
    QList<int> found;
    for (size_t k = 0; k < journal.rows.size(); ++k) {
        const JournalRow &row = journal.rows[k];
        const Attempt &attempt = journal.attempts[k];
        found_lines.append(row.log_line);
        found.append(row.has_record ? attempt.bank_path.mid(1).toInt() : -1);
        // A line without a record is the log's fields alone.
        if (!row.has_record) {
            QCOMPARE(attempt.format, 0);
            QCOMPARE(attempt.log_line, log[qsizetype(row.log_line - 1)]);
        }
    }
    QCOMPARE(found_lines, lines);
    QCOMPARE(found, joined);
    qint64 with_line = 0;
    for (qsizetype k = 0; k < lines.size(); ++k)
        with_line += lines[k] > 0 && joined[k] >= 0 ? 1 : 0;
    QCOMPARE(journal.joined, with_line);
    QCOMPARE(journal.records_without_line, qint64(lines.count(0)));
}

// A line with its record, one without, one whose date no form reads, and
// a record whose line the log lacks.
void TestReportTables::journal_table_cells()
{
    const LogFile log = log_of({u"21.12.2026  09:05:07\tИванов Иван ?\t45.4"_qs, u"12/21/26  9:05:07 AM\tПётр\t100"_qs,
                                u"вчера  09:00:00\tX\t0"_qs});
    Attempts records(2);
    Attempt &record = records[0];
    record.log_line = log.entries[0].text;
    record.saved = QDateTime(QDate(2026, 12, 21), QTime(9, 5, 7), QTimeZone(3 * 3600));
    // The name as typed, which the log's encoding could not hold; a
    // regrade changed the rating from the logged one.
    record.name = u"Иванов Иван 😀"_qs;
    record.points = 11;
    record.maximum = 22;
    record.rating = 50;
    record.rating_text = u"50"_qs;
    record.grade = u"зачёт "_qs;
    record.bank_path = u"/srv/kvizard/7a/геометрия.txt"_qs;
    record.minutes_used = 7;
    Attempt &alone = records[1];
    alone.log_line = u"30.11.2026  09:00:00\tГлеб\t80"_qs;
    alone.saved = QDateTime(QDate(2026, 11, 30), QTime(9, 0), QTimeZone(3 * 3600));
    alone.name = u"Глеб"_qs;
    alone.points = 8;
    alone.maximum = 10;
    alone.rating = 80;
    alone.rating_text = u"80"_qs;
    alone.grade = u"4"_qs;
    alone.bank_path = u"/srv/kvizard/7a/физика.txt"_qs;
    alone.minutes_used = 5;

    const Table table = file_table(*journal_table(data_of(log, records)), shown::files);
    QCOMPARE(table.name, u"Журнал"_qs);
    QCOMPARE(header_of(table),
             (QStringList{u"Дата"_qs, u"Время"_qs, u"Имя"_qs, u"Рейтинг, %"_qs, u"Баллы"_qs, u"Максимум"_qs,
                          u"Оценка"_qs, u"Банк"_qs, u"Минут"_qs, u"Проверка записи"_qs}));
    // Neither record has its questions, and one has no line in the log.
    QCOMPARE(as_text(table.rows),
             (QList<QStringList>{
                 {u"21.12.2026"_qs, u"09:05:07"_qs, u"Иванов Иван 😀"_qs, u"#50"_qs, u"#11"_qs, u"#22"_qs, u"зачёт"_qs,
                  u"геометрия.txt"_qs, u"#7"_qs,
                  u"запись не согласована: баллов 11, а сумма баллов вопросов 0; максимум 22, а сумма лучших баллов "
                  u"вопросов 0; в строке файла учёта рейтинг 45.4, в записи 50"_qs},
                 {u"21.12.2026"_qs, u"09:05:07"_qs, u"Пётр"_qs, u"#100"_qs, {}, {}, {}, {}, {}, {}},
                 {u"вчера"_qs, u"09:00:00"_qs, u"X"_qs, u"#0"_qs, {}, {}, {}, {}, {}, {}},
                 {u"30.11.2026"_qs, u"09:00:00"_qs, u"Глеб"_qs, u"#80"_qs, u"#8"_qs, u"#10"_qs, u"4"_qs,
                  u"физика.txt"_qs, u"#5"_qs,
                  u"запись не согласована: баллов 8, а сумма баллов вопросов 0; максимум 10, а сумма лучших баллов "
                  u"вопросов 0; нет строки в файле учёта"_qs}}));
    QVERIFY(table.footer.empty());
}

void TestReportTables::attempts_chosen_data()
{
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<Selection>("selection");
    // The log's line numbers of the attempts the figures take.
    QTest::addColumn<QList<qint64>>("lines");

    // Without a record file the figures take the log's lines.
    QTest::addRow("log alone: all, the default name too") << false << Selection::all << QList<qint64>{1, 2, 3, 4, 5, 6};
    QTest::addRow("log alone: first") << false << Selection::first << QList<qint64>{1, 2};
    QTest::addRow("log alone: last") << false << Selection::last << QList<qint64>{5, 6};
    // Петров's 90 twice: the earlier.
    QTest::addRow("log alone: best") << false << Selection::best << QList<qint64>{2, 3};
    // With records, the attempts that have one: lines 1, 2, 5 and 6.
    QTest::addRow("records: all") << true << Selection::all << QList<qint64>{1, 2, 5, 6};
    QTest::addRow("records: first") << true << Selection::first << QList<qint64>{1, 2};
    QTest::addRow("records: last") << true << Selection::last << QList<qint64>{5, 6};
    QTest::addRow("records: best") << true << Selection::best << QList<qint64>{2, 5};
}

// Иванов at lines 1, 3 (typed otherwise) and 5, Петров at 2 and 6, the
// default name at 4. Where there are records, lines 1, 2, 5 and 6 have
// one, saved at the times logged, three hours ahead of UTC, a week from
// the lines without one.
void TestReportTables::attempts_chosen()
{
    QFETCH(bool, recorded);
    QFETCH(Selection, selection);
    QFETCH(QList<qint64>, lines);

    const LogFile log = log_of({u"01.12.2026  09:00:00\tИванов\t40"_qs, u"01.12.2026  09:10:00\tПетров\t90"_qs,
                                u"08.12.2026  09:00:00\t иванов \t80"_qs, u"08.12.2026  09:05:00\tУченик\t100"_qs,
                                u"15.12.2026  09:00:00\tИванов\t60"_qs, u"15.12.2026  09:01:00\tПетров\t90"_qs});
    Attempts records;
    if (recorded) {
        for (const size_t k : {0, 1, 4, 5}) {
            const LogEntry &entry = log.entries[k];
            Attempt record;
            record.log_line = entry.text;
            record.name = entry.fields.name;
            record.rating = entry.fields.rating;
            record.rating_text = entry.fields.rating_text;
            // Points that give the logged rating: a record that agrees.
            AnsweredQuestion question;
            question.offered = {qint16(entry.fields.rating / 10), 10};
            question.chosen = 1;
            question.earned = question.offered[0];
            record.questions.push_back(question);
            record.points = question.earned;
            record.maximum = 10;
            record.saved = school_time(entry.date.day(), 9, entry.fields.time_text.mid(3, 2).toInt());
            records.push_back(record);
        }
    }
    const std::shared_ptr<const ResultsData> data = data_of(log, records, {}, u"Ученик"_qs);
    const Journal &journal = data->journal;
    // A line without a record is saved at the time it logs; one with a
    // record at the record's.
    QCOMPARE(journal.attempts[3].saved, QDateTime(QDate(2026, 12, 8), QTime(9, 5)));
    QCOMPARE(journal.attempts[4].saved, recorded ? school_time(15, 9, 0) : QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    QCOMPARE(journal.rows[4].time, QTime(9, 0));

    ResultsQuery query;
    query.selection = selection;
    const ResultsView view = run_query(data, query);
    // The journal lists every attempt shown, whatever the figures take.
    QCOMPARE(view.shown, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    QCOMPARE(view.set.log_only, !recorded);
    QCOMPARE(view.set.left_without_record, recorded ? 2 : 0);
    QList<qint64> taken;
    for (const Attempt *attempt : view.set.attempts)
        taken.append(journal.rows[size_t(attempt - journal.attempts.data())].log_line);
    QCOMPARE(taken, lines);
    QCOMPARE(view.figures.test.attempts, qint64(lines.size()));
}

void TestReportTables::question_table_cells()
{
    QuestionStatistics full;
    full.bank_path = u"/srv/kvizard/7a/физика.txt"_qs;
    full.number = 12;
    full.line = 130;
    full.attempts = 27;
    full.facility = 2.0 / 3;
    full.sd = 0.5;
    full.guess_score = 0.25;
    full.discrimination = -0.1234;
    full.efficiency = 0.05;
    full.unanswered = 0.1;
    full.intended_weight = 0.125;
    full.effective_weight = 0.0834;
    full.flags = {{FlagCode::negative_discrimination, 0, u"Отрицательная."_qs},
                  {FlagCode::idle_distractor, 3, u"Ответ 3 никого не отвлекает."_qs}};
    QuestionStatistics few;
    few.bank_path = u"физика.txt"_qs;
    few.number = 3;
    few.line = 40;
    few.attempts = 1;
    few.intended_weight = 0.5;
    few.negative_covariance = true;
    few.flags = {{FlagCode::few_attempts, 0, u"мало данных."_qs}};

    const std::shared_ptr<const TableSource> source = question_table({full, few});
    const Table table = file_table(*source, shown::files);
    QCOMPARE(table.name, u"Вопросы"_qs);
    QStringList header{u"Вопрос"_qs,
                       u"Строка"_qs,
                       u"Попыток"_qs,
                       u"Лёгкость"_qs,
                       u"Ст. отклонение"_qs,
                       u"Различение"_qs,
                       u"Эффективность"_qs,
                       u"Угадывание"_qs,
                       u"Без ответа"_qs,
                       u"Флаги"_qs,
                       u"Банк"_qs,
                       u"Предполагаемый вес, %"_qs,
                       u"Эффективный вес, %"_qs,
                       u"Замечания"_qs};
    QCOMPARE(header_of(table), header);
    QCOMPARE(as_text(table.rows),
             (QList<QStringList>{
                 {u"#12"_qs, u"#130"_qs, u"#27"_qs, u"#0,667"_qs, u"#0,5"_qs, u"#-0,123"_qs, u"#0,05"_qs, u"#0,25"_qs,
                  u"#0,1"_qs, u"проверьте: отрицательное различение; к сведению: никого не отвлекает ответ 3"_qs,
                  u"физика.txt"_qs, u"#12,5"_qs, u"#8,3"_qs, u"Отрицательная. Ответ 3 никого не отвлекает."_qs},
                 {u"#3"_qs, u"#40"_qs, u"#1"_qs, u"нет данных"_qs, u"нет данных"_qs, u"нет данных"_qs, u"нет данных"_qs,
                  u"нет данных"_qs, u"#0"_qs, u"мало данных"_qs, u"физика.txt"_qs, u"#50"_qs,
                  u"отрицательная ковариация"_qs, u"мало данных."_qs}}));
    // The number itself, not its text, for a spreadsheet.
    QCOMPARE(table.rows[0][question_column::facility].number, 2.0 / 3);
    // A weight is in per cent, to a tenth on the screen too.
    QCOMPARE(screen_text(source->value(0, question_column::effective_weight)), u"8,3"_qs);
    QCOMPARE(source->value(1, question_column::effective_weight).mark, Mark::flagged);
    // The screen gives the reasons in a tooltip instead.
    header.removeLast();
    QCOMPARE(header_of(file_table(*source, shown::screen)), header);

    // The flags in two levels, each with its words and its shade: a likely
    // fault to check, a weakness to note.
    QCOMPARE(source->value(0, question_column::flags).mark, Mark::flagged);
    QuestionStatistics idle = full;
    idle.flags = {{FlagCode::idle_distractor, 3, u"Ответ 3 никого не отвлекает."_qs}};
    const std::shared_ptr<const TableSource> noted = question_table({idle, few});
    QCOMPARE(noted->value(0, question_column::flags).mark, Mark::noted);
    QCOMPARE(screen_text(noted->value(0, question_column::flags)), u"к сведению: никого не отвлекает ответ 3"_qs);
    QCOMPARE(noted->value(1, question_column::flags).mark, Mark::none);

    // A question whose points the bank now changes says so first, and a
    // question with no flag besides says only that, with no «; » after it.
    QuestionStatistics sound = few;
    sound.identity = "sound";
    sound.flags.clear();
    few.identity = "few";
    const Table changed = file_table(*question_table({sound, few}, {"sound", "few"}), shown::files);
    QCOMPARE(as_text(changed.rows[0][question_column::flags]), u"баллы ответов в банке изменены"_qs);
    QCOMPARE(as_text(changed.rows[1][question_column::flags]), u"баллы ответов в банке изменены; мало данных"_qs);
}

void TestReportTables::answer_matrix_cells_data()
{
    QTest::addColumn<Attempts>("attempts");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<QStringList>>("footer");

    const QStringList lead = {u"Ученик"_qs, u"Дата"_qs,    u"Время"_qs,     u"Баллы"_qs,
                              u"Верно"_qs,  u"Неверно"_qs, u"Без ответа"_qs};
    const QStringList no_lead = {{}, {}, {}, {}, {}, {}};

    // Анна, Борис and Вера; question 3 was reworded before Вера's attempt,
    // at line 34. Борис's answer 3 to question 1 earns 1 of its 2 points:
    // wrong.
    QTest::addRow("three attempts, a question reworded")
        << Attempts{attempt_of(u"Анна"_qs, school_time(1, 10, 0),
                               {{"a", 1, 10, {0, 2, 1}, 2}, {"b", 2, 20, {1, 0, 0}, 0}, {"c", 3, 30, {0, 0, 3}, 1}}),
                    attempt_of(u"Борис"_qs, school_time(1, 10, 5),
                               {{"b", 2, 20, {1, 0, 0}, 1}, {"a", 1, 10, {0, 2, 1}, 3}}),
                    attempt_of(u"Вера"_qs, school_time(1, 10, 10),
                               {{"a", 1, 10, {0, 2, 1}, 2}, {"c2", 3, 34, {3, 0}, 1}, {"b", 2, 20, {1, 0, 0}, 2}})}
        << lead + QStringList{u"№ 1"_qs, u"№ 2"_qs, u"№ 3 (стр. 30)"_qs, u"№ 3 (стр. 34)"_qs}
        << QList<QStringList>{{u"Анна"_qs,
                               u"01.12.2026"_qs,
                               u"10:00:00"_qs,
                               u"#2"_qs,
                               u"#1"_qs,
                               u"#1"_qs,
                               u"#1"_qs,
                               u"#2"_qs,
                               u"#0"_qs,
                               u"#0"_qs,
                               {}},
                              {u"Борис"_qs,
                               u"01.12.2026"_qs,
                               u"10:05:00"_qs,
                               u"#2"_qs,
                               u"#1"_qs,
                               u"#1"_qs,
                               u"#0"_qs,
                               u"#1"_qs,
                               u"#1"_qs,
                               {},
                               {}},
                              {u"Вера"_qs,
                               u"01.12.2026"_qs,
                               u"10:10:00"_qs,
                               u"#5"_qs,
                               u"#2"_qs,
                               u"#1"_qs,
                               u"#0"_qs,
                               u"#2"_qs,
                               u"#0"_qs,
                               {},
                               u"#3"_qs}}
        << QList<QStringList>{
               QStringList{u"Верно"_qs} + no_lead + QStringList{u"#2"_qs, u"#1"_qs, u"#0"_qs, u"#1"_qs},
               QStringList{u"Неверно"_qs} + no_lead + QStringList{u"#1"_qs, u"#1"_qs, u"#1"_qs, u"#0"_qs},
               QStringList{u"Без ответа"_qs} + no_lead + QStringList{u"#0"_qs, u"#1"_qs, u"#0"_qs, u"#0"_qs}};

    // Question 4 drawn twice, answered right (2 of 2 points) and wrong (0):
    // one item of 2 points out of 4, so wrong.
    QTest::addRow("a question drawn twice is one item")
        << Attempts{attempt_of(u"Дина"_qs, school_time(2, 11, 0),
                               {{"d", 4, 40, {0, 2, 0}, 2}, {"d", 4, 40, {0, 2, 0}, 3}})}
        << lead + QStringList{u"№ 4"_qs}
        << QList<QStringList>{{u"Дина"_qs, u"02.12.2026"_qs, u"11:00:00"_qs, u"#2"_qs, u"#0"_qs, u"#1"_qs, u"#0"_qs,
                               u"#2 ×2"_qs}}
        << QList<QStringList>{QStringList{u"Верно"_qs} + no_lead + QStringList{u"#0"_qs},
                              QStringList{u"Неверно"_qs} + no_lead + QStringList{u"#1"_qs},
                              QStringList{u"Без ответа"_qs} + no_lead + QStringList{u"#0"_qs}};
}

void TestReportTables::answer_matrix_cells()
{
    QFETCH(Attempts, attempts);
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<QStringList>, footer);

    const auto matrix =
        std::make_shared<const AnswerMatrix>(answer_matrix(select_attempts(attempts, Selection::all, {})));
    const Table table = file_table(*matrix_table(matrix), shown::files);
    QCOMPARE(table.name, u"Ответы"_qs);
    QCOMPARE(table.frozen_columns, 1);
    QCOMPARE(header_of(table), header);
    QCOMPARE(as_text(table.rows), rows);
    QCOMPARE(as_text(table.footer), footer);
    // A question drawn twice is still a number, which a workbook keeps,
    // with its suffix apart.
    for (const TableRow &row : table.rows)
        for (const Cell &cell : row)
            if (cell_text(cell).endsWith(u" ×2"_qs)) {
                QCOMPARE(cell.kind, Cell::Kind::number);
                QCOMPARE(cell.suffix, u" ×2"_qs);
            }
}

void TestReportTables::test_figures_table_data()
{
    QTest::addColumn<Figure>("alpha");
    QTest::addColumn<Figure>("error_ratio");
    // Why there is no alpha, or what one below 0 means; empty where alpha
    // and its error figures are given.
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("values");
    // Alpha over positions and its error ratio, and the three rows' values,
    // which print only where the alpha over questions is absent.
    QTest::addColumn<Figure>("position_alpha");
    QTest::addColumn<Figure>("position_error_ratio");
    QTest::addColumn<QStringList>("position_values");

    const QStringList no_position{u"нет данных"_qs, u"нет данных"_qs, u"нет данных"_qs};
    QTest::addRow("every figure") << Figure(0.75) << Figure(0.5) << QString()
                                  << QStringList{u"#3"_qs,    u"#61,7"_qs,      u"#60"_qs,   u"#20,2"_qs,
                                                 u"#0,12"_qs, u"нет данных"_qs, u"#0,75"_qs, u"#0,5"_qs,
                                                 u"#10,1"_qs, u"#1"_qs,         u"#0"_qs,    u"#2"_qs}
                                  << Figure() << Figure() << no_position;
    QTest::addRow("reliability to a thousandth")
        << Figure(0.7512) << Figure(0.4988) << QString()
        << QStringList{u"#3"_qs,     u"#61,7"_qs,  u"#60"_qs,   u"#20,2"_qs, u"#0,12"_qs, u"нет данных"_qs,
                       u"#0,751"_qs, u"#0,499"_qs, u"#10,1"_qs, u"#1"_qs,    u"#0"_qs,    u"#2"_qs}
        << Figure() << Figure() << no_position;
    QTest::addRow("no alpha, and why") << Figure() << Figure() << u"вопросы разные"_qs
                                       << QStringList{u"#3"_qs,         u"#61,7"_qs,      u"#60"_qs,
                                                      u"#20,2"_qs,      u"#0,12"_qs,      u"нет данных"_qs,
                                                      u"нет данных"_qs, u"нет данных"_qs, u"нет данных"_qs,
                                                      u"#1"_qs,         u"#0"_qs,         u"#2"_qs}
                                       << Figure() << Figure() << no_position;
    // The alpha is shown, with what it means, and no error figures.
    QTest::addRow("alpha below zero, and why")
        << Figure(-2.29) << Figure() << flag_rules::alpha_negative.toString()
        << QStringList{u"#3"_qs,     u"#61,7"_qs,      u"#60"_qs,        u"#20,2"_qs, u"#0,12"_qs, u"нет данных"_qs,
                       u"#-2,29"_qs, u"нет данных"_qs, u"нет данных"_qs, u"#1"_qs,    u"#0"_qs,    u"#2"_qs}
        << Figure() << Figure() << no_position;
    // Questions drawn from a bank: alpha over positions alone, printed too.
    QTest::addRow("alpha over positions alone")
        << Figure() << Figure() << u"вопросы разные"_qs
        << QStringList{u"#3"_qs,         u"#61,7"_qs,      u"#60"_qs,        u"#20,2"_qs, u"#0,12"_qs, u"нет данных"_qs,
                       u"нет данных"_qs, u"нет данных"_qs, u"нет данных"_qs, u"#1"_qs,    u"#0"_qs,    u"#2"_qs}
        << Figure(0.6) << Figure(0.6324) << QStringList{u"#0,6"_qs, u"#0,632"_qs, u"#10,1"_qs};
    // Beside an alpha over questions it is on the screen and in files only.
    QTest::addRow("both alphas") << Figure(0.75) << Figure(0.5) << QString()
                                 << QStringList{u"#3"_qs,    u"#61,7"_qs,      u"#60"_qs,   u"#20,2"_qs,
                                                u"#0,12"_qs, u"нет данных"_qs, u"#0,75"_qs, u"#0,5"_qs,
                                                u"#10,1"_qs, u"#1"_qs,         u"#0"_qs,    u"#2"_qs}
                                 << Figure(0.6) << Figure(0.6324) << QStringList{u"#0,6"_qs, u"#0,632"_qs, u"#10,1"_qs};
}

void TestReportTables::test_figures_table()
{
    QFETCH(Figure, alpha);
    QFETCH(Figure, error_ratio);
    QFETCH(QString, note);
    QFETCH(QStringList, values);
    QFETCH(Figure, position_alpha);
    QFETCH(Figure, position_error_ratio);
    QFETCH(QStringList, position_values);

    TestStatistics test;
    test.attempts = 3;
    test.mean = 61.66666;
    test.median = 60;
    test.sd = 20.2;
    test.skewness = 0.1234;
    test.grades = {{u"не выявлена."_qs, 1}, {u"зачёт "_qs, 0}, {u"отлично"_qs, 2}};
    test.alpha = alpha;
    test.error_ratio = error_ratio;
    if (error_ratio)
        test.standard_error = 10.1;
    test.reliability_note = note;
    test.position_alpha = position_alpha;
    test.position_error_ratio = position_error_ratio;
    if (position_error_ratio)
        test.position_standard_error = 10.1;
    const std::shared_ptr<const TableSource> source = figures_table(test);
    const Table table = file_table(*source, shown::files);
    QCOMPARE(header_of(table), (QStringList{u"Показатель"_qs, u"Значение"_qs, u"Что он значит"_qs}));
    QStringList labels, shown_values;
    for (const TableRow &row : table.rows) {
        QCOMPARE(row.size(), size_t(3));
        labels.append(as_text(row[figure_column::name]));
        shown_values.append(as_text(row[figure_column::value]));
        QCOMPARE(row[figure_column::meaning].kind, Cell::Kind::text);
    }
    QCOMPARE(labels,
             (QStringList{u"Попыток"_qs, u"Средний рейтинг, %"_qs, u"Медиана рейтинга, %"_qs,
                          u"Стандартное отклонение, %"_qs, u"Асимметрия"_qs, u"Эксцесс"_qs, u"Альфа Кронбаха"_qs,
                          u"Доля ошибки измерения"_qs, u"Стандартная ошибка измерения, %"_qs,
                          u"Альфа Кронбаха по позициям"_qs, u"Доля ошибки измерения по позициям"_qs,
                          u"Стандартная ошибка измерения по позициям, %"_qs, u"Оценка «не выявлена.»"_qs,
                          u"Оценка «зачёт»"_qs, u"Оценка «отлично»"_qs}));
    QStringList in_files = values.mid(0, 9) + position_values + values.mid(9);
    QCOMPARE(shown_values, in_files);
    // Where alpha is missing, it is no figure, and what it would mean gives
    // way to why; so too for an alpha below 0. The thresholds are fractions
    // with a decimal comma, as the figure is.
    QCOMPARE(as_text(table.rows[6][figure_column::meaning]),
             note.isEmpty() ? u"надёжность: согласованность вопросов между собой, от 0,70 хорошо, от 0,80 очень "
                              u"хорошо"_qs
                            : note);
    QVERIFY2(as_text(table.rows[9][figure_column::meaning]).contains(u"какой бы вопрос там ни стоял"_qs),
             qPrintable(as_text(table.rows[9][figure_column::meaning])));

    // The window draws the grades as a chart: their rows are for files and
    // print.
    QStringList on_screen;
    for (size_t r = 0; r < source->row_count(); ++r)
        if (source->row_shown(r) & shown::screen)
            on_screen.append(labels.value(qsizetype(r)));
    QCOMPARE(on_screen, labels.mid(0, 12));

    // A printed report leaves the meanings out, and alpha over positions
    // where the alpha over questions is given or it is absent itself.
    const Table printed = file_table(*source, shown::print);
    QCOMPARE(header_of(printed), (QStringList{u"Показатель"_qs, u"Значение"_qs}));
    QStringList printed_values;
    for (const TableRow &row : printed.rows)
        printed_values.append(as_text(row.at(1)));
    QCOMPARE(printed_values, !alpha && position_alpha ? in_files : values);
}

// Attempts of another length than most are said beside alpha over
// positions, after why it is absent where it is.
void TestReportTables::position_meaning_data()
{
    QTest::addColumn<QString>("note");
    QTest::addColumn<qint64>("left_out");
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("printed_note");

    const QString usual = u"надёжность, когда вопросы выбираются из банка случайно: по баллам за 1-й, 2-й, … вопрос "
                          u"попытки, какой бы вопрос там ни стоял; от 0,70 хорошо, от 0,80 очень хорошо"_qs;
    const QString others = u"Альфа по позициям взята по попыткам самой частой длины (вопросов в попытке: 5; таких "
                           u"попыток: 20). Попыток другой длины: 2, в неё они не вошли."_qs;
    QTest::addRow("all of one length") << QString() << qint64(0) << usual << QString();
    QTest::addRow("some of another length") << QString() << qint64(2) << usual + u". "_qs + others << others;
    QTest::addRow("absent, and some of another length") << flag_rules::alpha_few_attempts.toString() << qint64(2)
                                                        << flag_rules::alpha_few_attempts.toString() + u' ' + others
                                                        << flag_rules::alpha_few_attempts.toString() + u' ' + others;
}

void TestReportTables::position_meaning()
{
    QFETCH(QString, note);
    QFETCH(qint64, left_out);
    QFETCH(QString, meaning);
    QFETCH(QString, printed_note);

    TestStatistics test;
    test.attempts = 20 + left_out;
    test.position_length = 5;
    test.position_attempts = 20;
    test.position_left_out = left_out;
    test.position_note = note;
    const Table table = file_table(*figures_table(test), shown::files);
    QCOMPARE(as_text(table.rows[9][figure_column::meaning]), meaning);
    QCOMPARE(position_note_text(test), printed_note);
}

// The first, the last, the best and all attempts side by side.
void TestReportTables::selections_table_cells()
{
    std::vector<SelectionMean> means{{Selection::first, {3, 63.333333}},
                                     {Selection::last, {3, 56.6666}},
                                     {Selection::best, {3, 76.6666}},
                                     {Selection::all, {6, std::nullopt}}};
    const Table table = file_table(*selections_table(means), shown::files);
    QCOMPARE(table.name, u"Попытки по выбору"_qs);
    QCOMPARE(header_of(table), (QStringList{u"Попытки"_qs, u"Попыток"_qs, u"Средний рейтинг, %"_qs}));
    QCOMPARE(as_text(table.rows),
             (QList<QStringList>{
                 {u"Первая попытка каждого ученика"_qs, u"#3"_qs, u"#63,3"_qs},
                 {u"Последняя попытка каждого ученика"_qs, u"#3"_qs, u"#56,7"_qs},
                 {u"Лучшая попытка каждого ученика"_qs, u"#3"_qs, u"#76,7"_qs},
                 {u"Все попытки"_qs, u"#6"_qs, u"нет данных"_qs},
             }));
}

void TestReportTables::banks_by_attempts_data()
{
    // Each record: the bank it names (bank0, bank1, …) and when it was saved.
    QTest::addColumn<QList<int>>("banks");
    QTest::addColumn<QList<QDateTime>>("times");
    QTest::addColumn<QStringList>("order");

    const QDateTime monday = school_time(7, 9, 0);
    const QDateTime friday = school_time(11, 9, 0);
    QTest::addRow("none") << QList<int>{} << QList<QDateTime>{} << QStringList{};
    QTest::addRow("the most attempts, though older") << QList<int>{0, 0, 1} << QList<QDateTime>{monday, monday, friday}
                                                     << QStringList{u"bank0.txt:2"_qs, u"bank1.txt:1"_qs};
    QTest::addRow("of equal numbers the newest")
        << QList<int>{0, 1} << QList<QDateTime>{friday, monday} << QStringList{u"bank0.txt:1"_qs, u"bank1.txt:1"_qs};
    QTest::addRow("of equal times the later in the file")
        << QList<int>{0, 1} << QList<QDateTime>{friday, friday} << QStringList{u"bank1.txt:1"_qs, u"bank0.txt:1"_qs};
    QTest::addRow("a time not read counts as the latest") << QList<int>{0, 1} << QList<QDateTime>{QDateTime(), friday}
                                                          << QStringList{u"bank0.txt:1"_qs, u"bank1.txt:1"_qs};
}

void TestReportTables::banks_by_attempts()
{
    QFETCH(QList<int>, banks);
    QFETCH(QList<QDateTime>, times);
    QFETCH(QStringList, order);

    Attempts records(size_t(times.size()));
    for (qsizetype k = 0; k < times.size(); ++k) {
        records[size_t(k)].saved = times[k];
        records[size_t(k)].bank_path = QStringLiteral("/srv/bank%1.txt").arg(banks[k]);
    }
    QStringList found;
    for (const BankAttempts &bank : kvizard::banks_by_attempts(records))
        found << file_name_of(bank.bank_path) + u':' + QString::number(bank.attempts);
    QCOMPARE(found, order);
}

void TestReportTables::period_text_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("text");

    QTest::addRow("a term") << QDate(2026, 9, 1) << QDate(2026, 12, 21) << u"01.09.2026 — 21.12.2026"_qs;
    QTest::addRow("one day") << QDate(2026, 12, 21) << QDate(2026, 12, 21) << u"21.12.2026"_qs;
    QTest::addRow("no date read") << QDate() << QDate() << QString();
}

void TestReportTables::period_text()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, text);
    QCOMPARE(kvizard::period_text(first, last), text);
}

void TestReportTables::class_report_contents_data()
{
    QTest::addColumn<QString>("bank");
    // Whether the bank's file can be read now, so that the figures can
    // take the attempts rescored under it; and whether they do.
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("regrade");
    QTest::addColumn<QStringList>("journal_header");
    QTest::addColumn<QString>("scoring");

    const QStringList without_bank = {u"Дата"_qs,  u"Время"_qs,    u"Имя"_qs,    u"Рейтинг, %"_qs,
                                      u"Баллы"_qs, u"Максимум"_qs, u"Оценка"_qs, u"Минут"_qs};
    QStringList with_bank = without_bank;
    with_bank.insert(7, u"Банк"_qs);
    // A printed report has one scoring: the rescored one, in place of the
    // points, maximum, rating and grade saved.
    const QStringList rescored = {u"Дата"_qs,
                                  u"Время"_qs,
                                  u"Имя"_qs,
                                  u"Минут"_qs,
                                  u"Баллы по банку"_qs,
                                  u"Максимум по банку"_qs,
                                  u"Рейтинг по банку, %"_qs,
                                  u"Оценка по банку"_qs};
    const QString bank = u"/srv/kvizard/7a/физика.txt"_qs;
    QTest::addRow("one bank, named in the title")
        << bank << false << false << without_bank << u"как сохранены при прохождении"_qs;
    QTest::addRow("one bank, rescored under its file now")
        << bank << true << true << rescored << u"пересчитаны по текущему банку"_qs;
    QTest::addRow("no bank known") << QString() << false << false << with_bank << u"как сохранены при прохождении"_qs;
}

// Twelve attempts from 1 to 12 December: question 1 answered right by
// none (too hard), question 2 drawn by the first two alone (too few
// attempts to judge).
void TestReportTables::class_report_contents()
{
    QFETCH(QString, bank);
    QFETCH(bool, readable);
    QFETCH(bool, regrade);
    QFETCH(QStringList, journal_header);
    QFETCH(QString, scoring);

    QStringList lines;
    Attempts attempts;
    for (int k = 1; k <= 12; ++k) {
        std::vector<Position> positions = {{"hard", 1, 11, {0, 1, 0}, k % 2 == 0 ? 1 : 3}};
        if (k <= 2)
            positions.push_back({"few", 2, 15, {0, 1}, 2});
        attempts.push_back(attempt_of(QStringLiteral("Ученик %1").arg(k), school_time(k, 9, 0), positions));
        lines.append(QStringLiteral("%1.12.2026  09:00:00\tУченик %2\t%3")
                         .arg(k, 2, 10, QChar(u'0'))
                         .arg(k)
                         .arg(attempts.back().rating_text));
        attempts.back().log_line = lines.back();
    }
    std::vector<BankFile> banks;
    ResultsQuery query;
    query.selection = Selection::first;
    query.regrade = regrade;
    if (!bank.isEmpty()) {
        BankFile file;
        file.path = bank;
        // A bank of no questions rescores nothing, but the figures are
        // then of the bank as it is now.
        if (readable)
            file.bank = TestBank{};
        else
            file.error = u"Файл не найден."_qs;
        banks.push_back(std::move(file));
        query.filter.bank = bank;
    }
    const ResultsView view = run_query(data_of(log_of(lines), attempts, std::move(banks)), query);
    QCOMPARE(view.regrade_on, regrade);
    const ClassReport report = class_report(view, view.shown);
    QCOMPARE(report.bank_path, bank);
    QCOMPARE(report.first_day, QDate(2026, 12, 1));
    QCOMPARE(report.last_day, QDate(2026, 12, 12));
    QCOMPARE(report.journal_attempts, 12);
    QCOMPARE(report.selection_text, u"первая попытка каждого ученика"_qs);
    QCOMPARE(report.scoring_text, scoring);
    QCOMPARE(scoring_text(regrade), scoring);
    QCOMPARE(report.test.attempts, 12);
    QCOMPARE(report.figures.rows.front()[1].number, 12.0);
    QCOMPARE(header_of(report.journal), journal_header);
    QCOMPARE(report.journal.rows.size(), size_t(12));
    for (const TableRow &row : report.journal.rows)
        QCOMPARE(row.size(), size_t(journal_header.size()));
    // Ученик 1 took 1 of the 2 points of question 2 and none of question 1.
    const qsizetype points = journal_header.indexOf(regrade ? u"Баллы по банку"_qs : u"Баллы"_qs);
    QCOMPARE(as_text(report.journal.rows[0].at(size_t(points))), u"#1"_qs);
    QCOMPARE(report.flagged.size(), size_t(1));
    QCOMPARE(report.flagged[0].number, 1);
    QCOMPARE(report.flagged[0].flags.front().code, FlagCode::too_hard);
    QCOMPARE(report.few_attempt_questions, 1);
    QVERIFY(report.notes.isEmpty());
}

QTEST_GUILESS_MAIN(TestReportTables)
#include "test_report_tables.moc"
