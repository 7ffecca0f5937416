// What the results window shows, as plain functions: the log's lines with
// the records joined to them, the times of other machines, the filters, a
// student's ratings over time, the matrix of answers, the attempts the
// statistics take, the banks as they are now, and the whole reading of a
// class's files with its unreadable lines, progress and cancel.

#include "core/export/csv_writer.h"
#include "core/results/scoring.h"
#include "core/review/answer_matrix.h"
#include "core/review/bank_file.h"
#include "core/review/journal.h"
#include "core/review/labels.h"
#include "core/review/record_check.h"
#include "core/review/regraded_journal.h"
#include "core/review/results_data.h"
#include "core/review/results_query.h"

#include "core/records/answer_record.h"
#include "core/tables/view_tables.h"
#include "support/results_fixture.h"

#include <QTest>

#include <QTimeZone>
#include <tuple>

#include <optional>

using namespace kvizard;
using namespace kvizard::testing;

// Lets a std::optional<double> be a column of a data table: addColumn() and QFETCH() in the
// figure_texts tests need its metatype. The macro must stand at global scope, before the first use
// of the type there.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// A log entry of "DATE  TIME<TAB>NAME<TAB>RATING" at line n.
LogEntry entry(qint64 n, const QString &text)
{
    // A mistyped line in a test's own data ends the run through qFatal() with the text shown, so a
    // wrong table cannot pass for a wrong result of the code under test.
    const Outcome<LogLine> fields = parse_log_line(text);
    if (!fields)
        qFatal("not a log line: %s", qPrintable(text));
    // The date is read in the C locale whatever locale the test later gives join_journal(), so a
    // test of another locale relies on the join for its dates, not on this field.
    return LogEntry{n, text, fields.value(), parse_log_date(fields.value().date_text, QLocale::c())};
}

// A record that repeats the given log line, with its name taken from that line. The line must be
// readable, as value() is taken here without a look at the outcome. Format, questions and rating
// keep their defaults.
Attempt record_of(const QString &log_line, qint64 points)
{
    Attempt attempt;
    attempt.log_line = log_line;
    attempt.name = parse_log_line(log_line).value().name;
    attempt.points = points;
    // The points also serve as seconds after 9:00 at an offset of three hours, so records of
    // different points have different times: 5 points gives 09:00:05, the time of the American
    // line in joined_rows_take_the_records_time().
    attempt.saved = QDateTime(QDate(2025, 3, 3), QTime(9, 0), QTimeZone(3 * 3600)).addSecs(points);
    return attempt;
}

// A journal as "line:name:points" per row, points "-" for no record.
QString summary(const Journal &journal)
{
    QStringList rows;
    // Rows and attempts run side by side, attempt k belonging to row k. A row without a record
    // still has an attempt, filled from the log line, which is why the name can be read here in
    // either case.
    for (size_t k = 0; k < journal.rows.size(); ++k) {
        const Attempt &attempt = journal.attempts[k];
        // Name and points go in by one arg() call of two strings, which fills both places in a
        // single pass. Filled one after the other, a name holding a percent sign and a digit would
        // be taken for a place itself.
        rows << u"%1:%2:%3"_qs.arg(journal.rows[k].log_line)
                    .arg(attempt.name, journal.rows[k].has_record ? QString::number(attempt.points) : u"-"_qs);
    }
    return rows.join(u' ');
}

// The matrix as one line per row: "name: cell cell ... | right wrong
// unanswered", a cell being the points and r, w or u, or "." where the
// question was not drawn.
QStringList matrix_lines(const AnswerMatrix &matrix)
{
    QStringList lines;
    for (const MatrixRow &row : matrix.rows) {
        QStringList cells;
        for (size_t c = 0; c < matrix.columns.size(); ++c) {
            // The row is asked by column index, and a null pointer means that this attempt did not
            // draw the column's question. That differs from a drawn question left unanswered,
            // which has a cell and prints as 0u.
            const MatrixCell *cell = row.cell(c);
            if (!cell) {
                cells << u"."_qs;
                continue;
            }
            // Right and wrong are told by the cell's kind and not by its points; whatever is
            // neither prints as u.
            const char kind = cell->kind == AnswerKind::right ? 'r' : cell->kind == AnswerKind::wrong ? 'w' : 'u';
            cells << QString::number(cell->earned) + QLatin1Char(kind);
        }
        lines << u"%1: %2 | %3 %4 %5"_qs.arg(row.attempt->name, cells.join(u' '))
                     .arg(row.right)
                     .arg(row.wrong)
                     .arg(row.unanswered);
    }
    return lines;
}

// The records of an identities row: "ID/SAVE/NAME[/DEFAULT]", ID a letter
// (repeated to the 32 digits of an identity) or "-" for a record of format
// 1, SAVE 0 for a test as it ended; NAME and DEFAULT the name and the
// record's default name. Record k is saved k minutes after 9:00.
RecordFile records_of(const QStringList &rows)
{
    RecordFile file;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        // Fields may be left off the end: "a/0" splits into two, and value(2) and value(3) below
        // then give empty strings instead of reading past the list. ID and SAVE are indexed
        // directly and must be present.
        const QStringList fields = rows[k].split(u'/');
        Attempt attempt;
        const bool identified = fields[0] != u"-";
        attempt.format = identified ? 2 : 1;
        // One letter makes the whole identity, "a" becoming 32 times a, so rows with the same
        // letter are records of the same attempt. A record of format 1 gets an empty identity and
        // can be tied to no other.
        attempt.id = identified ? fields[0].toLatin1().repeated(32) : QByteArray();
        attempt.save = fields[1].toInt();
        attempt.state = attempt.save == 0 ? AttemptState::finished : AttemptState::saved;
        // The minute between records makes their log lines differ even under one name, so in the
        // identities test a line finds its own record and not an equal one.
        attempt.saved = QDateTime(QDate(2025, 3, 3), QTime(9, 0), QTimeZone(3 * 3600)).addSecs(60 * k);
        // A test that ended without a save keeps an empty name and an empty log line. The
        // identities test counts on this when it builds the log from saved attempts alone.
        if (attempt.save > 0) {
            attempt.name = fields.value(2);
            attempt.log_line =
                u"03.03.2025  %1\t%2\t50"_qs.arg(attempt.saved.time().toString(u"HH:mm:ss"), attempt.name);
        }
        attempt.default_name = fields.value(3);
        // One of two points: a record that agrees with itself.
        AnsweredQuestion question;
        // The offered list holds the points of the answers and chosen counts them from 1: answer 1
        // of {1, 2} earns 1 of at most 2, hence the rating 50 that the log line above ends with.
        question.offered = {1, 2};
        question.chosen = 1;
        question.earned = 1;
        attempt.questions.push_back(question);
        attempt.points = 1;
        attempt.maximum = 2;
        attempt.rating = 50;
        attempt.rating_text = u"50"_qs;
        file.attempts.push_back(attempt);
    }
    return file;
}

// The attempts of the journal as a set of pointers, those without a record included. The pointers
// lead into journal.attempts, so the journal must outlive the set and its attempts must not be
// moved or added to meanwhile.
AttemptSet all_of(const Journal &journal)
{
    AttemptSet set;
    for (const Attempt &attempt : journal.attempts)
        set.push_back(&attempt);
    return set;
}

} // namespace

// Qt Test calls the private slots in the order declared. A slot with a partner ending in _data
// runs once for each row which that partner adds, and QFETCH() picks the columns by name. The
// class has no fields: a test builds its own journal or its own fixture on disk, so none depends
// on what another left behind.
class TestReview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void join_data();
    void join();
    void identities_data();
    void identities();
    void joined_rows_take_the_records_time();
    void a_school_checked_as_one_record_at_a_time();
    void a_school_written_in_pieces();
    void times_data();
    void times();
    void date_ranges_data();
    void date_ranges();
    void filters_data();
    void filters();
    void rating_series_of_a_student();
    void spellings_of_a_student_data();
    void spellings_of_a_student();
    void fixture_as_read();
    void fixture_without_records();
    void matrix_of_the_fixture();
    void statistics_sets_data();
    void statistics_sets();
    void banks_as_they_are_now();
    void regrade_under_the_bank_now();
    void regrade_of_a_journal_in_batches();
    void figure_texts_data();
    void figure_texts();
    void flags_in_a_few_words_data();
    void flags_in_a_few_words();
    void progress_and_cancel();
};

void TestReview::join_data()
{
    // The column names and types must match the QFETCH() calls in join() exactly, since they are
    // looked up at run time and a mismatch stops the test instead of failing to compile.
    QTest::addColumn<QStringList>("lines");
    // The log lines that the records repeat; record k has k points.
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("expected");

    const QString a = u"03.03.2025  09:10:00\tИванов\t100"_qs;
    const QString b = u"03.03.2025  09:11:00\tПетрова\t50"_qs;
    QTest::addRow("each line its record") << QStringList{a, b} << QStringList{a, b} << u"1:Иванов:0 2:Петрова:1"_qs;
    // Rows follow the log and not the records. The first line finds its record second in the file,
    // hence 1 point, and the second line finds record 0.
    QTest::addRow("records in another order") << QStringList{a, b} << QStringList{b, a} << u"1:Иванов:1 2:Петрова:0"_qs;
    QTest::addRow("a line without a record keeps its fields")
        << QStringList{a, b} << QStringList{b} << u"1:Иванов:- 2:Петрова:0"_qs;
    // Equal lines cannot be told apart by their text, so the order decides: the first line takes
    // record 0 and the second record 1, and no record is used twice.
    QTest::addRow("two equal lines take two records in turn")
        << QStringList{a, a} << QStringList{a, a} << u"1:Иванов:0 2:Иванов:1"_qs;
    // Record 0 finds no line. Its row comes after the log's rows with line number 0, which no real
    // line has, since lines count from 1.
    QTest::addRow("a record with no line in the log comes last")
        << QStringList{b} << QStringList{a, b} << u"1:Петрова:1 0:Иванов:0"_qs;
    // The single line is used up by record 0, so the equal record 1 is kept as a row without a
    // line and is not dropped.
    QTest::addRow("a second record of one line has no line")
        << QStringList{a} << QStringList{a, a} << u"1:Иванов:0 0:Иванов:1"_qs;
    QTest::addRow("an old log without records") << QStringList{a, b} << QStringList{} << u"1:Иванов:- 2:Петрова:-"_qs;
}

void TestReview::join()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, records);
    QFETCH(QString, expected);

    LogFile log;
    // Entries are numbered from 1, as the lines of a file, which leaves 0 free to mark a row that
    // has no line.
    for (qsizetype k = 0; k < lines.size(); ++k)
        log.entries.push_back(entry(k + 1, lines[k]));
    RecordFile file;
    for (qsizetype k = 0; k < records.size(); ++k)
        file.attempts.push_back(record_of(records[k], k));
    const Journal journal = join_journal(log, file, QLocale::c());
    QCOMPARE(summary(journal), expected);
    // The pairing of row k with attempt k that summary() and the other tests lean on.
    QCOMPARE(journal.rows.size(), journal.attempts.size());
    qint64 with_line = 0;
    for (const JournalRow &row : journal.rows)
        with_line += row.has_record && row.log_line > 0;
    QCOMPARE(journal.joined, with_line);
    // A record is either joined to a line or counted as without one, never both and never lost:
    // one line with two equal records gives 1 + 1 = 2.
    QCOMPARE(journal.joined + journal.records_without_line, qint64(records.size()));
}

void TestReview::identities_data()
{
    // The records are in the notation of records_of(). The log is built from them in identities(),
    // so no column holds its lines.
    QTest::addColumn<QStringList>("records");
    // The settings' default name.
    QTest::addColumn<QString>("default_name");
    // The rows, "save:NAME", "again:NAME" for a repeated save, "unsaved".
    QTest::addColumn<QString>("rows");
    // The attempts the figures take, first of each student and all.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("all");

    // Without an identity the two records cannot be known as one attempt, so both rows are saves.
    // The figures for the first of a student still take one, as the name is the same.
    QTest::addRow("format 1: each record an attempt of its own")
        << QStringList{u"-/1/Анна"_qs, u"-/1/Анна"_qs} << QString() << u"save:Анна save:Анна"_qs << u"Анна"_qs
        << u"Анна,Анна"_qs;
    // The finished record a/0 adds no row once the attempt has been saved. Saves 2 and 3 are
    // repeats, even the one that returns to the first name, and the figures take the attempt once,
    // under the name of save 1.
    QTest::addRow("saved again under another name")
        << QStringList{u"a/0"_qs, u"a/1/Анна"_qs, u"a/2/Борис"_qs, u"a/3/Анна"_qs} << QString()
        << u"save:Анна again:Борис again:Анна"_qs << u"Анна"_qs << u"Анна"_qs;
    // Attempt b has a save, so its finished record is absorbed, while attempt a has none and
    // becomes an unsaved row after the log's rows. Neither set of figures takes the unsaved row.
    QTest::addRow("an attempt never saved") << QStringList{u"a/0"_qs, u"b/0"_qs, u"b/1/Вера"_qs} << QString()
                                            << u"save:Вера unsaved"_qs << u"Вера"_qs << u"Вера"_qs;
    QTest::addRow("its finished record twice, one row")
        << QStringList{u"a/0"_qs, u"a/0"_qs} << QString() << u"unsaved"_qs << QString() << QString();
    // The save number decides which save is the first, not the place in the file: save 2 is listed
    // first and is still the repeat, while the rows keep the log's order.
    QTest::addRow("the first save is the lowest number") << QStringList{u"a/2/Борис"_qs, u"a/1/Анна"_qs} << QString()
                                                         << u"again:Борис save:Анна"_qs << u"Анна"_qs << u"Анна"_qs;
    // The first save is the lowest number present, not number 1 as such. With save 1 absent, save
    // 2 is an ordinary save and not a repeat.
    QTest::addRow("a first save whose record was not written")
        << QStringList{u"a/0"_qs, u"a/2/Борис"_qs} << QString() << u"save:Борис"_qs << u"Борис"_qs << u"Борис"_qs;
    // The attempt stays under the name of its first save, here the default name, which is no
    // student. The later save under a real name does not bring it back into the first of each
    // student, though the set of all attempts keeps it.
    QTest::addRow("first saved under the default name")
        << QStringList{u"a/1/Студент"_qs, u"a/2/Анна"_qs, u"b/1/Вера"_qs} << u"Студент"_qs
        << u"save:Студент again:Анна save:Вера"_qs << u"Вера"_qs << u"Студент,Вера"_qs;
    // With no default name in the settings, a record's own applies to that record alone. The first
    // record is left out of the first of each student, while the format 1 record of the same name
    // carries no default name and counts as a student.
    QTest::addRow("the record's default name, the settings giving none")
        << QStringList{u"a/1/Студент/Студент"_qs, u"b/1/Анна/Студент"_qs, u"-/1/Студент"_qs} << QString()
        << u"save:Студент save:Анна save:Студент"_qs << u"Анна,Студент"_qs << u"Студент,Анна,Студент"_qs;
    // An empty name is treated like the default one: left out of the first of each student and
    // kept in the set of all, where it shows as the empty piece before the comma.
    QTest::addRow("a name saved without one") << QStringList{u"a/1/"_qs, u"b/1/Анна"_qs} << u"Студент"_qs
                                              << u"save: save:Анна"_qs << u"Анна"_qs << u",Анна"_qs;
}

// The records of one attempt, by its identity, are one attempt: its first
// save in the figures, under its name; its repeated saves shown and left
// out; a test that ended and was never saved shown only when asked for.
void TestReview::identities()
{
    QFETCH(QStringList, records);
    QFETCH(QString, default_name);
    QFETCH(QString, rows);
    QFETCH(QString, first);
    QFETCH(QString, all);

    RecordFile file = records_of(records);
    LogFile log;
    // The log must be complete before the join below, because the records are moved into the
    // journal there and file no longer holds them afterwards.
    for (const Attempt &attempt : file.attempts)
        if (attempt.state == AttemptState::saved)
            log.entries.push_back(entry(qint64(log.entries.size()) + 1, attempt.log_line));
    // run_query() takes the data by shared pointer. The journal is filled in place, and the
    // reference taken to it stays good as long as data is held.
    auto data = std::make_shared<ResultsData>();
    data->default_name = default_name;
    data->journal = join_journal(log, std::move(file), QLocale::c());
    const Journal &journal = data->journal;

    QStringList shown;
    qint64 repeated = 0;
    for (size_t k = 0; k < journal.rows.size(); ++k) {
        const JournalRow &row = journal.rows[k];
        switch (row.kind) {
        case RowKind::save:
            shown << u"save:"_qs + journal.attempts[k].name;
            break;
        case RowKind::repeated_save:
            shown << u"again:"_qs + journal.attempts[k].name;
            ++repeated;
            // The row's saves field is an index into saves_of, the groups of saves of one attempt.
            // A repeated save must have such a group, and with the save it repeats the group holds
            // two or more.
            QVERIFY(row.saves >= 0);
            QCOMPARE(journal.saves_of[size_t(row.saves)].size() > 1, true);
            break;
        case RowKind::unsaved:
            shown << u"unsaved"_qs;
            QCOMPARE(row.log_line, 0);
            break;
        }
    }
    QCOMPARE(shown.join(u' '), rows);
    QCOMPARE(journal.repeated_saves, repeated);
    // An unsaved test has no line in the log by its nature, so it must not be counted among the
    // records whose line is lacking.
    QCOMPARE(journal.records_without_line, 0);
    // Apart from the unsaved rows, rows and log lines match one to one. In the row of the attempt
    // never saved, 2 rows less 1 unsaved leave the single line of the log.
    QCOMPARE(qint64(journal.rows.size()) - journal.unsaved, qint64(log.entries.size()));

    // The names of the attempts that the figures take, through the same run_query() as the
    // window's data. The names are copied out while the view is still alive.
    const auto figures_of = [&](Selection selection, bool unsaved) {
        ResultsQuery query;
        query.selection = selection;
        query.filter.unsaved = unsaved;
        const ResultsView view = run_query(data, query);
        QStringList names;
        for (const Attempt *attempt : view.set.attempts)
            names << attempt->name;
        return names.join(u',');
    };
    // Showing the unsaved rows must not alter the figures, so both settings of the filter are held
    // to the same expected names.
    for (const bool unsaved : {false, true}) {
        QCOMPARE(figures_of(Selection::first, unsaved), first);
        QCOMPARE(figures_of(Selection::all, unsaved), all);
    }
    // The unsaved rows are shown only when asked for.
    JournalFilter asked;
    asked.unsaved = true;
    QCOMPARE(qint64(rows_passing(journal, asked).size()), qint64(journal.rows.size()));
    // An empty filter leaves the unsaved rows out. This is the one kind of row that needs a
    // setting to appear; repeated saves pass by default.
    QCOMPARE(qint64(rows_passing(journal, {}).size()), qint64(journal.rows.size()) - journal.unsaved);
    // The counts made from the data must agree with those the join kept while it built the rows.
    const RowCounts counts = count_rows(*data);
    QCOMPARE(counts.repeated_saves, journal.repeated_saves);
    QCOMPARE(counts.unsaved, journal.unsaved);
}

void TestReview::joined_rows_take_the_records_time()
{
    // The record's time is the saving machine's, with its offset; the
    // log's line of an American machine says the same in its own words.
    const QString line = u"3/3/25  9:00:05 AM\tSmith\t40"_qs;
    LogFile log;
    // Line numbers 4 and 5 do not start at 1: the join works from the entries as given and needs
    // no unbroken numbering.
    log.entries.push_back(entry(4, line));
    log.entries.push_back(entry(5, u"3/4/25  1:30:00 PM\tJones\t60"_qs));
    RecordFile file;
    file.attempts.push_back(record_of(line, 5));
    const Journal journal = join_journal(log, file, QLocale(QLocale::English, QLocale::UnitedStates));

    QCOMPARE(journal.rows[0].date, QDate(2025, 3, 3));
    QCOMPARE(journal.rows[0].time, QTime(9, 0, 5));
    QCOMPARE(journal.rows[0].date_text, u"3/3/25"_qs);
    // Checked before the comparison of keys, because two empty keys would be equal too and would
    // prove nothing.
    QVERIFY(!journal.rows[0].student.isEmpty());
    QCOMPARE(journal.rows[0].student, student_key(u"smith"_qs, {}));
    QCOMPARE(journal.rows[1].date, QDate(2025, 3, 4));
    QCOMPARE(journal.rows[1].time, QTime(13, 30));
    // Format 0 marks an attempt made from a log line alone; the records in these tests have format
    // 1 or 2.
    QCOMPARE(journal.attempts[1].format, 0);
    QCOMPARE(journal.attempts[1].rating_text, u"60"_qs);
    // A log line names no offset, so its moment is built as local time of the reading machine,
    // unlike a record's, which brings its own offset.
    QCOMPARE(journal.attempts[1].saved, QDateTime(QDate(2025, 3, 4), QTime(13, 30)));
}

// A school's journal has its records checked on several cores: each row
// says what record_disagreements() says of its record alone, whatever
// disagrees (points, name, time) and whether the log holds its line.
namespace {

// A school's log and records: names of 300 students, and records that
// disagree with themselves or their lines in every way, some without
// their line in the log.
std::pair<LogFile, RecordFile> a_school(int records)
{
    // One record a second from 8:00. The 20,000 records that the tests ask for end at 13:33:19,
    // within the same day, and no two log lines are equal although the names repeat.
    const QDateTime start(QDate(2025, 3, 3), QTime(8, 0), QTimeZone(3 * 3600));
    LogFile log;
    RecordFile file;
    for (int k = 0; k < records; ++k) {
        const QDateTime logged = start.addSecs(k);
        const QString name = u"Ученик %1"_qs.arg(k % 300);
        const QString line =
            u"%1  %2\t%3\t100"_qs.arg(logged.date().toString(u"dd.MM.yyyy"), logged.time().toString(u"HH:mm:ss"), name);
        Attempt attempt;
        attempt.format = 2;
        attempt.log_line = line;
        // The divisors 7, 11, 13 and 17 pick which part of a record is put out of step, and 5
        // picks the records left out of the log. They share no factor, so the cases also meet: k =
        // 77 has both another name and wrong points.
        attempt.name = k % 11 == 0 ? u"Другой"_qs : name;
        attempt.saved = k % 13 == 0 ? logged.addSecs(300) : logged;
        AnsweredQuestion question;
        question.offered = {0, 2};
        question.chosen = 2;
        // Both questions earn 2 by the answer chosen, so the sum is 4. With k divisible by 17 the
        // earned points contradict the answer and sum to 0.
        question.earned = k % 17 == 0 ? 0 : 2;
        attempt.questions = {question, question};
        // Three points against questions that earned 4: the total contradicts its own parts, while
        // the name and time may be right.
        attempt.points = k % 7 == 0 ? 3 : 4;
        attempt.maximum = 4;
        attempt.rating = 100;
        attempt.rating_text = u"100"_qs;
        file.attempts.push_back(attempt);
        // A fifth of the records, those with k divisible by 5, get no line in the log, but they
        // keep the text of their line in log_line, so it can still be checked against the record.
        if (k % 5 != 0)
            log.entries.push_back(entry(k + 1, line));
    }
    return {std::move(log), std::move(file)};
}

} // namespace

void TestReview::a_school_checked_as_one_record_at_a_time()
{
    constexpr int records = 20000;
    const auto [log, file] = a_school(records);
    const Journal journal = join_journal(log, file, QLocale::c());
    QCOMPARE(journal.rows.size(), size_t(records));
    // By the divisors alone the share out of step is 1 - 6/7 * 10/11 * 12/13 * 16/17, about 0.32,
    // or some 6,500 of 20,000. That lies well inside the bounds checked below, a quarter and the
    // whole.
    qint64 disagreeing = 0;
    for (size_t r = 0; r < journal.rows.size(); ++r) {
        const JournalRow &row = journal.rows[r];
        // Taken from the journal and not from file.attempts: records without a line are moved
        // behind the others, so row r need not be record r.
        const Attempt &attempt = journal.attempts[r];
        QDate date;
        QTime time;
        // The date and time come from the record's own log_line, read here afresh, so that rows
        // with and without a line in the log are held to the same check.
        const LogLine logged = parse_log_line(attempt.log_line).value();
        date = parse_log_date(logged.date_text, QLocale::c());
        time = logged_time(logged.time_text, QLocale::c());
        QCOMPARE(row.disagreement, record_disagreements(attempt, date, time).join(u"; "_qs));
        disagreeing += row.disagreement.isEmpty() ? 0 : 1;
    }
    // Some of every kind, and some that agree.
    QVERIFY(disagreeing > records / 4);
    QVERIFY(disagreeing < records);
    // The count kept by the join must equal the rows that carry a reason, however the work was
    // divided among the cores.
    QCOMPARE(journal.inconsistent, disagreeing);
    // Each kind is found, and a record's own reasons come before its log
    // line's, with or without a line in the log.
    qint64 both = 0;
    for (const JournalRow &row : journal.rows) {
        // The reasons are told apart by fragments of their Russian texts. indexOf() gives -1 for
        // an absent one, so the order is compared where both are found. A change of these texts
        // must be made here too.
        const qsizetype own = row.disagreement.indexOf(u"сумма баллов"_qs);
        const qsizetype line = row.disagreement.indexOf(u"в строке файла учёта"_qs);
        if (own >= 0 && line >= 0) {
            QVERIFY(own < line);
            ++both;
        }
    }
    QVERIFY(both > 0);
    // Each of these fragments must turn up in at least one row. Without this the comparison above
    // could hold while a whole kind of disagreement was never met.
    for (const QString &kind : {u"получено баллов"_qs, u"имя «"_qs, u"время"_qs})
        QVERIFY(std::any_of(journal.rows.begin(), journal.rows.end(),
                            [&](const JournalRow &row) { return row.disagreement.contains(kind); }));
    QVERIFY(journal.records_without_line > 0);
}

// A school's journal is written to a file in pieces made at once: the
// file is the one its rows make one at a time, whatever the pieces.
void TestReview::a_school_written_in_pieces()
{
    // Not const, unlike in the test before, so that the records can be moved into the journal
    // instead of copied.
    auto [log, file] = a_school(20000);
    auto data = std::make_shared<ResultsData>();
    data->journal = join_journal(log, std::move(file), QLocale::c());
    const ResultsView view = run_query(data, ResultsQuery());
    QCOMPARE(view.shown.size(), size_t(20000));
    CsvRows whole(qsizetype(view.shown.size()));
    // The rows go to the callback one by one, and the table returned is given to csv_bytes()
    // together with them. This plain form is the measure for the forms in pieces below.
    const Table table = view_file_table(view, ViewTable::journal, nullptr, [&whole](TableRow &row) { whole.add(row); });
    const QByteArray expected = csv_bytes(table, std::move(whole));
    // More line ends than rows: the file has its 20,000 rows and at least one line besides, so the
    // comparisons below are not between two empty files.
    QVERIFY(expected.count("\r\n") > 20000);
    // At most 1, 3 or 6 pieces: the first asks for no division at all, and 20,000 rows do not
    // divide evenly by 3 or by 6.
    for (const size_t most : {size_t(1), size_t(3), size_t(6)}) {
        std::vector<CsvRows> pieces;
        size_t started = 0;
        // The sink is told the number of pieces before any row arrives. The vector is sized there
        // once and not touched again, so pieces filled at the same time write to separate elements
        // and none is moved under another.
        const PieceSink sink{[&](size_t count) {
                                 started = count;
                                 pieces.resize(count);
                             },
                             [&](size_t piece, TableRow &row) { pieces[piece].add(row); }};
        const Table made = view_file_table(view, ViewTable::journal, nullptr, most, sink);
        QVERIFY(started >= 1 && started <= most);
        // Work of this size must really be divided when more than one piece is allowed; otherwise
        // the test would compare the undivided form with itself.
        QCOMPARE(started > 1, most > 1);
        CsvRows rows;
        // The pieces are joined by their index and not by the order in which they were finished.
        // That alone brings the rows back into the order of the journal.
        for (CsvRows &piece : pieces)
            rows.append(std::move(piece));
        QCOMPARE(rows.count(), qsizetype(20000));
        QCOMPARE(csv_bytes(made, std::move(rows)), expected);
    }
}

void TestReview::times_data()
{
    // The locale is the reading machine's, not the writer's. A null QTime as the expected value
    // means that the text is not a time.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QTime>("expected");

    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    QTest::addRow("Russian") << u"09:05:07"_qs << russian << QTime(9, 5, 7);
    QTest::addRow("one digit hour") << u"9:05:07"_qs << russian << QTime(9, 5, 7);
    QTest::addRow("American morning") << u"9:05:07 AM"_qs << american << QTime(9, 5, 7);
    // The AM or PM mark counts even where the reading locale writes 24 hours: 3 PM becomes 15, not
    // 3.
    QTest::addRow("American afternoon on a Russian machine") << u"3:05:07 PM"_qs << russian << QTime(15, 5, 7);
    QTest::addRow("24 hours on an American machine") << u"21:05:07"_qs << american << QTime(21, 5, 7);
    // Logs written on machines of other locales, read on a Russian one and
    // on one of the C locale, as --report reads them: each machine writes
    // its long form without the zone.
    for (const auto &[name, language, country] : {std::tuple{"fi_FI", QLocale::Finnish, QLocale::Finland},
                                                  std::tuple{"da_DK", QLocale::Danish, QLocale::Denmark},
                                                  std::tuple{"ko_KR", QLocale::Korean, QLocale::SouthKorea},
                                                  std::tuple{"en_US", QLocale::English, QLocale::UnitedStates},
                                                  std::tuple{"ru_RU", QLocale::Russian, QLocale::Russia}}) {
        const QLocale writer(language, country);
        // A morning hour of one digit and an afternoon hour. If the mark of the half day were
        // lost, 14:05:09 would come back as 02:05:09, which the morning time alone would not
        // reveal.
        for (const QTime &time : {QTime(9, 5, 7), QTime(14, 5, 9)}) {
            // The text is made by log_time_text(), the writing side, so these rows hold the
            // reading and the writing of the log's times to each other.
            const QString written = log_time_text(time, writer);
            QTest::addRow("%s %s on ru_RU", name, qPrintable(written)) << written << russian << time;
            QTest::addRow("%s %s on C", name, qPrintable(written)) << written << QLocale::c() << time;
        }
    }
    // Seconds are required by parse_log_time(): a time without them gives a null QTime and is not
    // rounded to a full minute.
    QTest::addRow("without seconds") << u"21:05"_qs << russian << QTime();
    QTest::addRow("no time") << u"утро"_qs << russian << QTime();
}

void TestReview::times()
{
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(QTime, expected);
    QCOMPARE(parse_log_time(text, locale), expected);
}

void TestReview::date_ranges_data()
{
    // A null QDate means an unreadable date in the first column and an open end in the other two.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("inside");

    const QDate day(2025, 3, 10);
    QTest::addRow("no bounds") << day << QDate() << QDate() << true;
    QTest::addRow("unreadable date, no bounds") << QDate() << QDate() << QDate() << true;
    // Both bounds belong to the range, so a range from a day to the same day holds that day.
    QTest::addRow("on the first day") << day << day << QDate() << true;
    QTest::addRow("on the last day") << day << QDate() << day << true;
    QTest::addRow("before") << day << day.addDays(1) << QDate() << false;
    QTest::addRow("after") << day << QDate() << day.addDays(-1) << false;
    QTest::addRow("inside both") << day << day.addDays(-7) << day.addDays(7) << true;
    // A date that is not known passes when nothing is asked of it, as above, but cannot be shown
    // to lie within a bound and so falls outside.
    QTest::addRow("unreadable date, a bound") << QDate() << day << QDate() << false;
    QTest::addRow("unreadable date, both bounds") << QDate() << day.addDays(-7) << day.addDays(7) << false;
}

void TestReview::date_ranges()
{
    QFETCH(QDate, date);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, inside);
    QCOMPARE(in_date_range(date, from, to), inside);
}

void TestReview::filters_data()
{
    QTest::addColumn<QString>("name_part");
    QTest::addColumn<QString>("student"); // a name, which the filter takes as its student_key()
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("bank"); // "*" for any
    QTest::addColumn<QString>("expected");

    const QString any = u"*"_qs;
    QTest::addRow("everything") << QString() << QString() << QDate() << any << u"2 3 4 5 6 8 9 10"_qs;
    QTest::addRow("part of a name in any case") << u"ИВАНОВ"_qs << QString() << QDate() << any << u"2 5"_qs;
    QTest::addRow("blanks of the part collapse") << u"  иванов   пётр "_qs << QString() << QDate() << any << u"2 5"_qs;
    QTest::addRow("ё is е") << u"иванов петр"_qs << QString() << QDate() << any << u"2 5"_qs;
    QTest::addRow("a Latin «a» and a soft hyphen") << u"ивaн\u00adов"_qs << QString() << QDate() << any << u"2 5"_qs;
    QTest::addRow("part inside a name") << u"ова"_qs << QString() << QDate() << any << u"3 6 9"_qs;
    QTest::addRow("one student") << QString() << u"иванов пётр"_qs << QDate() << any << u"2 5"_qs;
    QTest::addRow("one student, under е") << QString() << u"ИВАНОВ ПЕТР"_qs << QDate() << any << u"2 5"_qs;
    // The student filter compares whole keys, where name_part looks inside the name: a surname
    // alone finds nothing here but finds two lines above.
    QTest::addRow("a student is the whole name") << QString() << u"иванов"_qs << QDate() << any << QString();
    QTest::addRow("from a date: unreadable dates fall outside")
        << QString() << QString() << QDate(2025, 3, 10) << any << u"5 6 9 10"_qs;
    QTest::addRow("one bank: lines without a record fall outside")
        << QString() << QString() << QDate() << u"bank.txt"_qs << u"2 3 4 5"_qs;
    QTest::addRow("all together") << u"иванов"_qs << QString() << QDate(2025, 3, 4) << u"bank.txt"_qs << u"5"_qs;
}

void TestReview::filters()
{
    QFETCH(QString, name_part);
    QFETCH(QString, student);
    QFETCH(QDate, from);
    QFETCH(QString, bank);
    QFETCH(QString, expected);

    const ResultsFixture fixture;
    const ResultsData data = load_results({fixture.log_path(), {}, QLocale::c()});
    JournalFilter filter;
    filter.name_part = name_part;
    // An empty name must give an empty key, which the filter takes as no student asked for; the
    // rows of this table without a student depend on it.
    filter.student = student_key(student, {});
    filter.from = from;
    if (bank != u"*")
        filter.bank = fixture.dir.filePath(bank);
    QStringList lines;
    for (size_t k = 0; k < data.journal.rows.size(); ++k)
        if (passes(data.journal.rows[k], data.journal.attempts[k], filter))
            lines << QString::number(data.journal.rows[k].log_line);
    QCOMPARE(lines.join(u' '), expected);

    // A student's rows found among those the reading indexes for him.
    if (!filter.student.isEmpty()) {
        // Tried for a named student alone: with an empty key the filter lets the rows pass,
        // whereas rows_of_student() gives none, so the two ways would rightly differ.
        const StudentRows index = index_students(data.journal);
        QStringList among;
        // The index narrows the rows to be looked at, and the filter is still applied to them,
        // since its other conditions are not part of the index.
        for (const size_t k : rows_passing(data.journal, filter, rows_of_student(data.journal, &index, filter.student)))
            among << QString::number(data.journal.rows[k].log_line);
        QCOMPARE(among.join(u' '), expected);
    }
}

void TestReview::rating_series_of_a_student()
{
    // Saved out of order, one of them on a day the log cannot read.
    LogFile log;
    log.entries.push_back(entry(1, u"10.03.2025  10:00:00\tИванов Пётр\t80"_qs));
    log.entries.push_back(entry(2, u"03.03.2025  09:10:00\tиванов  пётр\t100"_qs));
    log.entries.push_back(entry(3, u"03.03.2025  09:12:00\tПетрова Анна\t50"_qs));
    // The day is a word and not a date, so this attempt has no place on a time axis. It is missing
    // from the series of three points but stays among the student's rows below.
    log.entries.push_back(entry(4, u"вчера  11:00:00\tИванов Пётр\t30"_qs));
    log.entries.push_back(entry(5, u"04.03.2025  08:00:00\tИванов Пётр\t62.5"_qs));
    const Journal journal = join_journal(log, {}, QLocale::c());

    // The points come ordered by time: 3 March from row 1, 4 March from row 4, 10 March from row
    // 0. The key makes one student of the spellings that differ in case and blanks.
    const std::vector<RatingPoint> series = rating_series(journal, student_key(u"ИВАНОВ ПЁТР"_qs, {}));
    QCOMPARE(series.size(), size_t(3));
    QCOMPARE(series[0].when, QDateTime(QDate(2025, 3, 3), QTime(9, 10)));
    QCOMPARE(series[0].rating, 100.0);
    // The row is an index into the journal counted from 0, not a line number, so that a point can
    // lead back to its attempt.
    QCOMPARE(series[0].row, 1);
    QCOMPARE(series[1].when, QDateTime(QDate(2025, 3, 4), QTime(8, 0)));
    QCOMPARE(series[1].rating, 62.5);
    QCOMPARE(series[2].row, 0);
    // An empty key stands for no student and gives no points, though an empty student in a filter
    // lets rows through.
    QVERIFY(rating_series(journal, QString()).empty());

    // The same from the student's rows as the reading indexes them: the
    // rows 0, 1, 3 and 4, in the journal's order.
    const StudentRows index = index_students(journal);
    const std::vector<size_t> rows = rows_of_student(journal, &index, student_key(u"ИВАНОВ ПЁТР"_qs, {}));
    // The extra parentheses keep the macro from splitting the braced list at its commas; the same
    // is done wherever a braced list is compared here.
    QCOMPARE(rows, (std::vector<size_t>{0, 1, 3, 4}));
    const std::vector<RatingPoint> indexed = rating_series(journal, rows);
    QCOMPARE(indexed.size(), series.size());
    for (size_t k = 0; k < indexed.size(); ++k) {
        QCOMPARE(indexed[k].when, series[k].when);
        QCOMPARE(indexed[k].rating, series[k].rating);
        QCOMPARE(indexed[k].row, series[k].row);
    }
    QVERIFY(rows_of_student(journal, &index, student_key(u"Сидоров"_qs, {})).empty());
    QVERIFY(rows_of_student(journal, &index, QString()).empty());
}

void TestReview::spellings_of_a_student_data()
{
    // The log's lines, "DATE  TIME<TAB>NAME<TAB>RATING" each.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("student"); // a name of the student asked for
    // "name/attempts/Latin letters/i" per spelling, i for invisible
    // characters, in the order expected.
    QTest::addColumn<QStringList>("expected");

    // Blanks at the ends and doubled ones are dropped before spellings are compared, so the two
    // lines count as one spelling with two attempts.
    QTest::addRow("one spelling, blanks collapsed")
        << QStringList{u"03.03.2025  09:00:00\t  Иванов   Пётр \t50"_qs, u"04.03.2025  09:00:00\tИванов Пётр\t60"_qs}
        << u"иванов пётр"_qs << QStringList{u"Иванов Пётр/2//"_qs};
    // The order follows the earliest save of each spelling: 3 March, then 4 March, then 5 March
    // with its second attempt on the 6th. By order of listing, the last of them would lead.
    QTest::addRow("the first saved comes first, not the first listed")
        << QStringList{u"05.03.2025  09:00:00\tФедоров Илья\t50"_qs, u"03.03.2025  09:00:00\tФёдоров Илья\t60"_qs,
                       u"04.03.2025  09:00:00\tфёдоров илья\t70"_qs, u"06.03.2025  09:00:00\tФедоров Илья\t80"_qs}
        << u"Федоров Илья"_qs << QStringList{u"Фёдоров Илья/1//"_qs, u"фёдоров илья/1//"_qs, u"Федоров Илья/2//"_qs};
    QTest::addRow("of equal times the first listed; an unreadable day last")
        << QStringList{u"вчера  09:00:00\tПетрова Анна\t50"_qs, u"03.03.2025  09:00:00\tПЕТРОВА АННА\t60"_qs,
                       u"03.03.2025  09:00:00\tпетрова анна\t70"_qs}
        << u"Петрова Анна"_qs << QStringList{u"ПЕТРОВА АННА/1//"_qs, u"петрова анна/1//"_qs, u"Петрова Анна/1//"_qs};
    // Five names that look the same on screen are one student in five spellings. Latin C and o are
    // reported as letters, the soft hyphen and the zero-width space as invisible; the stress mark
    // U+0301 makes a spelling of its own but is neither.
    QTest::addRow("look-alikes told apart")
        << QStringList{u"03.03.2025  09:00:00\tСмирнова Анна\t50"_qs, u"04.03.2025  09:00:00\tCмирнoва Анна\t60"_qs,
                       u"05.03.2025  09:00:00\tСмир\u00adнова Анна\t70"_qs,
                       u"06.03.2025  09:00:00\tСмирнова А\u0301нна\t80"_qs,
                       u"07.03.2025  09:00:00\tСмирнова Анна\u200b\t90"_qs}
        << u"смирнова анна"_qs
        << QStringList{u"Смирнова Анна/1//"_qs, u"Cмирнoва Анна/1/Co/"_qs, u"Смир\u00adнова Анна/1//i"_qs,
                       u"Смирнова А\u0301нна/1//"_qs, u"Смирнова Анна\u200b/1//i"_qs};
    // The letter е followed by U+0308 is composed into ё before comparing, so both lines fall
    // under one spelling, and the student is still found when asked for with a plain е.
    QTest::addRow("ё composed or not is one spelling")
        << QStringList{u"03.03.2025  09:00:00\tСемёнов\t50"_qs, u"04.03.2025  09:00:00\tСеме\u0308нов\t60"_qs}
        << u"Семенов"_qs << QStringList{u"Семёнов/2//"_qs};
    // Folding ё into е does not extend to й and и, which make different students. A stress mark
    // within the name does not separate them.
    QTest::addRow("other students left out")
        << QStringList{u"03.03.2025  09:00:00\tАндрей\t50"_qs, u"04.03.2025  09:00:00\tАндреи\t60"_qs,
                       u"05.03.2025  09:00:00\tАндре\u0301й\t70"_qs}
        << u"Андрей"_qs << QStringList{u"Андрей/1//"_qs, u"Андре\u0301й/1//"_qs};
    QTest::addRow("no student") << QStringList{u"03.03.2025  09:00:00\tАндрей\t50"_qs} << QString() << QStringList();
    QTest::addRow("a student of no attempt")
        << QStringList{u"03.03.2025  09:00:00\tАндрей\t50"_qs} << u"Андреи"_qs << QStringList();
}

void TestReview::spellings_of_a_student()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, student);
    QFETCH(QStringList, expected);
    LogFile log;
    // as_const() keeps the loop from detaching the Qt list, which a range-for over a non-const one
    // may do.
    for (const QString &line : std::as_const(lines))
        log.entries.push_back(entry(log.entries.size() + 1, line));
    const Journal journal = join_journal(log, {}, QLocale::c());

    QStringList spellings;
    for (const Spelling &spelling : student_spellings(journal, student_key(student, {})))
        spellings << u"%1/%2/%3/%4"_qs.arg(spelling.name, QString::number(spelling.attempts), spelling.latin,
                                           spelling.invisible ? u"i"_qs : QString());
    QCOMPARE(spellings, expected);

    // The same from the student's rows as the reading indexes them.
    const StudentRows index = index_students(journal);
    const QString key = student_key(student, {});
    const std::vector<size_t> rows = rows_of_student(journal, &index, key);
    // With a null index the rows must be found by going through the journal itself, and the result
    // has to be the same, order included.
    QCOMPARE(rows, rows_of_student(journal, nullptr, key));
    QStringList indexed;
    for (const Spelling &spelling : student_spellings(journal, rows))
        indexed << u"%1/%2/%3/%4"_qs.arg(spelling.name, QString::number(spelling.attempts), spelling.latin,
                                         spelling.invisible ? u"i"_qs : QString());
    QCOMPARE(indexed, expected);
}

void TestReview::fixture_as_read()
{
    const ResultsFixture fixture;
    const ResultsData data = load_results({fixture.log_path(), {}, QLocale(QLocale::Russian, QLocale::Russia)});

    QVERIFY(!data.cancelled);
    // The reading is given the log's path without one for the records, and has to find their file
    // from it.
    QCOMPARE(data.records_path, fixture.records_path());
    QCOMPARE(data.records_off, QString());
    QCOMPARE(data.log_error, QString());
    // The ten lines are the 8 rows of the journal and the 2 unreadable ones; the six record lines
    // below are the 5 joined and 1 unreadable. No line may vanish without being counted.
    QCOMPARE(data.log_lines, 10);
    QCOMPARE(data.record_lines, 6);
    QCOMPARE(data.log_unreadable.count, 2);
    QCOMPARE(data.log_unreadable.listed[0].line, 1);
    QCOMPARE(data.log_unreadable.listed[1].line, 7);
    QVERIFY(data.log_unreadable.listed[1].reason.contains(u"табуляции"));
    QCOMPARE(data.records_unreadable.count, 1);
    QCOMPARE(data.records_unreadable.listed[0].line, 3);

    const Journal &journal = data.journal;
    QCOMPARE(summary(journal),
             u"2:Иванов Пётр:6 3:Петрова Анна:5 4:Сидоров Иван:0 5:иванов пётр:4 "
             u"6:Кузнецова Мария:- 8:Орлов Олег:- 9:Белова Ольга:- 10:Волков Денис:2"_qs);
    QCOMPARE(journal.joined, 5);
    // Zero here shows that the unreadable record is counted apart, not as a record whose line is
    // lacking.
    QCOMPARE(journal.records_without_line, 0);
    QCOMPARE(journal.rows[1].date, QDate(2025, 3, 3));
    QCOMPARE(journal.rows[1].time, QTime(9, 12, 30));
    // No year: the text stays, the date is not known.
    QCOMPARE(journal.rows[5].date_text, u"3 марта"_qs);
    QVERIFY(!journal.rows[5].date.isValid());
    QCOMPARE(journal.rows[5].time, QTime(10, 6));
    // An American machine's line.
    QCOMPARE(journal.rows[6].date, QDate(2025, 3, 11));
    QCOMPARE(journal.rows[6].time, QTime(9, 20));

    QCOMPARE(banks_of(journal), (std::vector<QString>{fixture.bank_path(), fixture.old_bank_path()}));
    QCOMPARE(data.banks.size(), size_t(2));
    const BankFile *bank = data.bank(fixture.bank_path());
    QVERIFY(bank && bank->bank);
    // The record keeps the hash of the bank as it was taken, so equal hashes mean that the file
    // has not changed since that attempt.
    QCOMPARE(bank->sha256, journal.attempts[0].bank_sha256);
    QCOMPARE(bank->numbers.size(), 4);
    // A bank that cannot be opened still has its entry, with an error in place of a bank. A null
    // pointer, as in the last check, is kept for a path that the journal does not name.
    const BankFile *old_bank = data.bank(fixture.old_bank_path());
    QVERIFY(old_bank && !old_bank->bank);
    QVERIFY(old_bank->error.contains(u"необнаружен"));
    QCOMPARE(data.bank(u"/elsewhere.txt"_qs), nullptr);
}

void TestReview::fixture_without_records()
{
    // With false the fixture has no usable records, so what follows comes from the log alone.
    const ResultsFixture fixture(false);
    const ResultsData data = load_results({fixture.log_path(), {}, QLocale::c()});
    QCOMPARE(data.records_off, *records_off_reason(fixture.log_path()));
    QCOMPARE(data.journal.rows.size(), size_t(8));
    QCOMPARE(data.journal.joined, 0);
    // The log's lines name no bank, so without records there is none to read.
    QVERIFY(data.banks.empty());
    for (const Attempt &attempt : data.journal.attempts)
        QCOMPARE(attempt.format, 0);
    QCOMPARE(data.journal.attempts[1].rating_text, u"71.4"_qs);
}

void TestReview::matrix_of_the_fixture()
{
    const ResultsFixture fixture;
    const ResultsData data = load_results({fixture.log_path(), {}, QLocale::c()});
    // The set given holds the attempts without a record too. They have no questions to show, so
    // the matrix has five rows for a journal of eight.
    const AnswerMatrix matrix = answer_matrix(all_of(data.journal));

    // The bank's questions 1 to 4, question 4 twice (as worded before,
    // whose identity sorts first, and now), then the old bank's two.
    QStringList columns;
    // Each column prints as bank:number drawn/right/wrong/unanswered. The last three sum to the
    // first: question 3 is drawn 3 times, 2 right, 0 wrong and 1 unanswered.
    for (const MatrixColumn &column : matrix.columns)
        columns << u"%1:%2 %3/%4/%5/%6"_qs.arg(column.bank_path == fixture.bank_path() ? u"b"_qs : u"old"_qs)
                       .arg(column.number)
                       .arg(column.drawn)
                       .arg(column.right)
                       .arg(column.wrong)
                       .arg(column.unanswered);
    QCOMPARE(columns,
             (QStringList{u"b:1 3/2/1/0"_qs, u"b:2 3/1/2/0"_qs, u"b:3 3/2/0/1"_qs, u"b:4 1/1/0/0"_qs, u"b:4 2/1/1/0"_qs,
                          u"old:1 1/1/0/0"_qs, u"old:2 1/1/0/0"_qs}));
    QCOMPARE(matrix.columns[3].line, 28);
    QCOMPARE(matrix_lines(matrix),
             (QStringList{
                 u"Иванов Пётр: 2r 1r 3r . . . . | 3 0 0"_qs,
                 u"Петрова Анна: 0w . 3r 2r . . . | 2 1 0"_qs,
                 u"Сидоров Иван: . 0w 0u . 0w . . | 0 2 1"_qs,
                 u"иванов пётр: 2r 0w . . 2r . . | 2 1 0"_qs,
                 u"Волков Денис: . . . . . 1r 1r | 2 0 0"_qs,
             }));
}

void TestReview::statistics_sets_data()
{
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("name_part");
    // Kept as an int and cast back in the test, so the enumeration needs no metatype of its own.
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("log_only");
    QTest::addColumn<qint64>("left");

    QTest::addRow("first of each, records only")
        << true << QString() << int(Selection::first) << u"Иванов Пётр,Петрова Анна,Сидоров Иван,Волков Денис"_qs
        << false << qint64(3);
    QTest::addRow("all records") << true << QString() << int(Selection::all)
                                 << u"Иванов Пётр,Петрова Анна,Сидоров Иван,иванов пётр,Волков Денис"_qs << false
                                 << qint64(3);
    // The two attempts of one student are told apart in the result by their spelling: the later is
    // written in lower case.
    QTest::addRow("last of each") << true << u"иванов"_qs << int(Selection::last) << u"иванов пётр"_qs << false
                                  << qint64(0);
    // The earlier attempt has 6 points of 6, or 100 per cent, and the later 4 of 5, or 80, so the
    // best is here also the first.
    QTest::addRow("best of each") << true << u"иванов"_qs << int(Selection::best) << u"Иванов Пётр"_qs << false
                                  << qint64(0);
    // The filter leaves one line, which has no record. The set therefore turns to the log's lines,
    // hence log_only is true, and is then emptied because that name is the default one.
    QTest::addRow("the default name is no student")
        << true << u"олег"_qs << int(Selection::first) << QString() << true << qint64(0);
    // Of the eight lines, one is under the default name and one is a student's second attempt,
    // which leaves six.
    QTest::addRow("without records, the log's lines")
        << false << QString() << int(Selection::first)
        << u"Иванов Пётр,Петрова Анна,Сидоров Иван,Кузнецова Мария,Белова Ольга,Волков Денис"_qs << true << qint64(0);
}

void TestReview::statistics_sets()
{
    QFETCH(bool, records);
    QFETCH(QString, name_part);
    QFETCH(int, selection);
    QFETCH(QString, expected);
    QFETCH(bool, log_only);
    QFETCH(qint64, left);

    const ResultsFixture fixture(records);
    const ResultsData data = load_results({fixture.log_path(), {}, QLocale::c()});
    JournalFilter filter;
    filter.name_part = name_part;
    // The set holds pointers into data.journal.attempts, so data must stay unchanged until the
    // last name has been read from the result.
    AttemptSet shown;
    for (size_t k = 0; k < data.journal.rows.size(); ++k)
        if (passes(data.journal.rows[k], data.journal.attempts[k], filter))
            shown.push_back(&data.journal.attempts[k]);
    // Орлов Олег is the settings' default name here.
    const StatisticsSet set = statistics_set(shown, Selection(selection), u"орлов олег"_qs);
    QStringList names;
    for (const Attempt *attempt : set.attempts)
        names << attempt->name;
    QCOMPARE(names.join(u','), expected);
    QCOMPARE(set.log_only, log_only);
    QCOMPARE(set.left_without_record, left);
}

// A wrong key fixed: question 2's points swapped (Три 1, Четыре 0). By
// hand: Иванов Пётр chose Четыре, 6 of 6 becomes 5 of 6; Сидоров Иван chose
// Три, 0 of 6 becomes 1 of 6; иванов пётр chose Три, 4 of 5 becomes 5 of 5.
// Петрова Анна drew no question 2, Волков Денис took another bank, and the
// lines without a record have no bank.
void TestReview::regrade_under_the_bank_now()
{
    const ResultsFixture fixture;
    QByteArray bank = read_bytes(fixture.bank_path());
    // replace() alters the array in place and returns it, so the second call works on the result
    // of the first. The changed bank must be on disk before load_results(), which reads the banks
    // together with the journal.
    bank.replace("21)0)", "21)1)").replace("22)1)", "22)0)");
    QVERIFY(write_file(fixture.bank_path(), bank));
    const ResultsData data = load_results({fixture.log_path(), {}, QLocale::c()});
    const std::optional<RegradedJournal> regraded = regrade_journal(data.journal, *data.bank(fixture.bank_path()));
    QVERIFY(regraded);
    QCOMPARE(regraded->changed_attempts, 3);
    QCOMPARE(regraded->changes.size(), size_t(1));
    QCOMPARE(regraded->changes[0].number, 2);
    QCOMPARE(regraded->changes[0].line, 20);
    // The points as the bank has them now, by answer: the first gives 1 and the second 0. The list
    // has nine places, and those beyond the answers are 0.
    QCOMPARE(regraded->changes[0].points, (std::vector<qint16>{1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Counts the attempts that drew the question. The two that drew it and lost or gained a point
    // are here joined by a third, so the number equals that of the changed attempts.
    QCOMPARE(regraded->changes[0].attempts, 3);

    // For a row that is not of the bank the figures are zeros and are not compared, as the loop
    // below passes on after its flags.
    struct Expected {
        QString name;
        bool of_bank, changed;
        qint64 points, maximum;
        double rating;
    };
    const Expected expected[] = {
        {u"Иванов Пётр"_qs, true, true, 5, 6, 500.0 / 6},  {u"Петрова Анна"_qs, true, false, 5, 7, 71.4},
        {u"Сидоров Иван"_qs, true, true, 1, 6, 100.0 / 6}, {u"иванов пётр"_qs, true, true, 5, 5, 100},
        {u"Кузнецова Мария"_qs, false, false, 0, 0, 0},    {u"Орлов Олег"_qs, false, false, 0, 0, 0},
        {u"Белова Ольга"_qs, false, false, 0, 0, 0},       {u"Волков Денис"_qs, false, false, 0, 0, 0},
    };
    QCOMPARE(regraded->of_bank.size(), std::size(expected));
    // Only the attempts rescored are copies.
    QCOMPARE(regraded->rescored.size(), size_t(3));
    std::vector<size_t> rows_rescored;
    // rescored_of holds for each row the place of its copy in rescored, or a negative number where
    // no copy was made.
    for (size_t k = 0; k < regraded->rescored_of.size(); ++k)
        if (regraded->rescored_of[k] >= 0)
            rows_rescored.push_back(k);
    QCOMPARE(rows_rescored, (std::vector<size_t>{0, 2, 3}));
    // The addresses are compared, not the values: for an attempt left as it was, attempt() hands
    // out the journal's own object. The journal passed must therefore be the one that was
    // regraded, and must outlive the reference.
    QCOMPARE(&regraded->attempt(data.journal, 1), &data.journal.attempts[1]);
    for (size_t k = 0; k < std::size(expected); ++k) {
        const Expected &e = expected[k];
        QCOMPARE(data.journal.attempts[k].name, e.name);
        QCOMPARE(bool(regraded->of_bank[k]), e.of_bank);
        QCOMPARE(bool(regraded->changed[k]), e.changed);
        if (!e.of_bank)
            continue;
        const Attempt &now = regraded->attempt(data.journal, k);
        QCOMPARE(now.points, e.points);
        QCOMPARE(now.maximum, e.maximum);
        // The tolerance of 0.05 lets a rating rounded to one decimal stand for the exact one, such
        // as 71.4 for 5 of 7, which is 71.43.
        QVERIFY2(std::abs(now.rating - e.rating) < 0.05, qPrintable(e.name));
    }
    // The attempts as saved stay as they were.
    QCOMPARE(data.journal.attempts[0].points, 6);
    QCOMPARE(data.journal.attempts[0].rating_text, u"100"_qs);

    // A bank that cannot be read now gives no regrade.
    QVERIFY(!regrade_journal(data.journal, *data.bank(fixture.old_bank_path())));

    // The changes alone, as the figures of the scores as saved say them,
    // without a copy of an attempt.
    const std::vector<QuestionChange> changes = bank_changes(data.journal, *data.bank(fixture.bank_path()));
    // The shorter way must find the same question, identity and points as the full regrade, or the
    // window would name different changes depending on whether rescoring is on.
    QCOMPARE(changes.size(), size_t(1));
    QCOMPARE(changes[0].identity, regraded->changes[0].identity);
    QCOMPARE(changes[0].number, 2);
    QCOMPARE(changes[0].line, 20);
    QCOMPARE(changes[0].points, regraded->changes[0].points);
    QCOMPARE(changes[0].attempts, 3);
    QVERIFY(bank_changes(data.journal, *data.bank(fixture.old_bank_path())).empty());

    // The figures rescore only when asked, and say what changed either way.
    auto held = std::make_shared<const ResultsData>(data);
    // The bank is set in the filter, since a regrade is made against one bank.
    ResultsQuery query;
    query.filter.bank = fixture.bank_path();
    const auto saved = std::make_shared<const ResultsView>(run_query(held, query));
    QVERIFY(!saved->regraded);
    QVERIFY(!saved->regrade_on);
    QCOMPARE(saved->changed_questions().size(), size_t(1));
    QCOMPARE(saved->changed_questions()[0].attempts, 3);
    query.regrade = true;
    // The earlier view is handed in so that its work can be used again; the query differs from
    // that view's in the regrade setting alone.
    const ResultsView rescored = run_query(held, query, saved);
    QVERIFY(rescored.regrade_on);
    QCOMPARE(rescored.regraded->changed_attempts, 3);
    // The changes of the view before are taken, not made again.
    QCOMPARE(rescored.changes, saved->changes);
}

// The journal of regrade_under_the_bank_now() 2,500 times over, whose
// 10,000 attempts of the bank the rescoring takes in three batches: the
// counts are 2,500 times those of one journal, and each row's attempt is
// rescored as there.
void TestReview::regrade_of_a_journal_in_batches()
{
    const ResultsFixture fixture;
    QByteArray bank = read_bytes(fixture.bank_path());
    bank.replace("21)0)", "21)1)").replace("22)1)", "22)0)");
    QVERIFY(write_file(fixture.bank_path(), bank));
    const ResultsData data = load_results({fixture.log_path(), {}, QLocale::c()});
    const BankFile &bank_file = *data.bank(fixture.bank_path());
    const std::optional<RegradedJournal> once = regrade_journal(data.journal, bank_file);
    QVERIFY(once);
    // Four of the journal's eight rows are of this bank, so 2,500 copies give 20,000 rows and
    // 10,000 attempts to look at, of which 3 * 2,500 = 7,500 change.
    constexpr int copies = 2500;
    Journal journal;
    for (int c = 0; c < copies; ++c) {
        // Rows and attempts are added in step, so row k keeps attempt k in every copy. The other
        // fields of the journal stay at their defaults, which the regrade does not need.
        journal.rows.insert(journal.rows.end(), data.journal.rows.begin(), data.journal.rows.end());
        journal.attempts.insert(journal.attempts.end(), data.journal.attempts.begin(), data.journal.attempts.end());
    }
    // Makes sure of the four attempts per copy on which the number of batches rests, should the
    // fixture ever change.
    QCOMPARE(std::count(once->of_bank.begin(), once->of_bank.end(), true), 4);
    const std::optional<RegradedJournal> many = regrade_journal(journal, bank_file);
    QVERIFY(many);
    QCOMPARE(many->changed_attempts, copies * once->changed_attempts);
    QCOMPARE(many->rescored.size(), size_t(many->changed_attempts));
    QCOMPARE(many->changes.size(), once->changes.size());
    for (size_t c = 0; c < once->changes.size(); ++c) {
        QCOMPARE(many->changes[c].number, once->changes[c].number);
        QCOMPARE(many->changes[c].attempts, copies * once->changes[c].attempts);
    }
    const size_t rows = data.journal.rows.size();
    // Row k of the large journal is row k % 8 of the small one, so a result written to the wrong
    // place where two batches meet would show up here.
    for (size_t k = 0; k < journal.rows.size(); ++k) {
        QCOMPARE(bool(many->of_bank[k]), bool(once->of_bank[k % rows]));
        QCOMPARE(bool(many->changed[k]), bool(once->changed[k % rows]));
        if (!many->of_bank[k])
            continue;
        const Attempt &now = many->attempt(journal, k);
        const Attempt &expected = once->attempt(data.journal, k % rows);
        QCOMPARE(now.points, expected.points);
        QCOMPARE(now.maximum, expected.maximum);
        QCOMPARE(now.rating_text, expected.rating_text);
    }
}

void TestReview::banks_as_they_are_now()
{
    const ResultsFixture fixture;
    const ResultsData data = load_results({fixture.log_path(), {}, QLocale::c()});
    // Петрова Анна's attempt: questions 1 and 3, and question 4 as it was
    // worded before.
    const Attempt &attempt = data.journal.attempts[1];
    // Joins the attempt's questions with the bank as it is now. The pointer to the bank may be
    // null, as the end of this test shows.
    const std::vector<AttemptLine> lines = attempt_lines(attempt, data.bank(attempt.bank_path));
    QCOMPARE(lines.size(), size_t(3));
    QCOMPARE(lines[0].position, 1);
    QVERIFY(lines[0].now);
    QCOMPARE(lines[0].now->number, 1);
    QCOMPARE(lines[0].now->line, 15);
    QCOMPARE(lines[0].now->wording, u"Столица Франции?"_qs);
    QCOMPARE(lines[0].now->answers, (std::vector<QString>{u"Лион"_qs, u"Париж"_qs, u"Марсель"_qs}));
    // Answer 1 was chosen and is worth 0 here, which agrees with the 0 earned below; the 2 points
    // belong to answer 2.
    QCOMPARE(lines[0].now->points, (std::vector<qint16>{0, 2, 0}));
    QCOMPARE(lines[0].chosen, 1);
    QCOMPARE(lines[0].earned, 0);
    QCOMPARE(lines[1].now->wording, u"Какой газ преобладает в атмосфере Земли?"_qs);
    QCOMPARE(lines[1].earned, 3);
    QCOMPARE(lines[2].number, 4);
    QCOMPARE(lines[2].line, 28);
    // The question with its present wording is a different one, so nothing in the bank answers to
    // this identity. Number, line and offered points still come from the record.
    QVERIFY(!lines[2].now);
    QCOMPARE(lines[2].offered, (std::vector<qint16>{2, 0}));

    // Without the bank the positions stay, with nothing of their texts.
    const std::vector<AttemptLine> alone = attempt_lines(attempt, nullptr);
    QCOMPARE(alone.size(), size_t(3));
    QVERIFY(!alone[0].now);
    QCOMPARE(alone[0].number, 1);
}

void TestReview::figure_texts_data()
{
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // Figures are written with a decimal comma, whatever the locale of the machine that runs the
    // test.
    QTest::addRow("rounded") << std::optional<double>(0.456) << 2 << u"0,46"_qs;
    QTest::addRow("negative") << std::optional<double>(-0.3125) << 2 << u"-0,31"_qs;
    // The value rounds to zero, and a zero must not keep the minus sign of the number it came
    // from.
    QTest::addRow("minus zero") << std::optional<double>(-0.001) << 2 << u"0,00"_qs;
    QTest::addRow("per cent") << std::optional<double>(67.857142) << 1 << u"67,9"_qs;
    QTest::addRow("no group separator") << std::optional<double>(1234.5) << 1 << u"1234,5"_qs;
    // An empty optional is a figure that could not be computed. It gets words of its own so that
    // it is not read as zero.
    QTest::addRow("undefined") << std::optional<double>() << 2 << u"нет данных"_qs;
}

void TestReview::figure_texts()
{
    QFETCH(std::optional<double>, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(figure_text(value, decimals), expected);
}

void TestReview::flags_in_a_few_words_data()
{
    // A flat list of ints, two for each flag, because QList<int> can be a column without declaring
    // a type. Answer 0 means that the flag concerns the whole question.
    QTest::addColumn<QList<int>>("codes_and_answers"); // pairs: code, answer
    QTest::addColumn<QString>("expected");

    const auto idle = int(FlagCode::idle_distractor);
    const auto weak = int(FlagCode::key_chosen_by_weak);
    QTest::addRow("none") << QList<int>{} << QString();
    QTest::addRow("one of the question") << QList<int>{int(FlagCode::too_hard), 0} << u"слишком трудный"_qs;
    QTest::addRow("one answer") << QList<int>{idle, 4} << u"никого не отвлекает ответ 4"_qs;
    // Flags of one kind are gathered at the place of the first: answer 2 of another kind stands
    // between 1 and 3, yet 1, 3 and 4 come out together and before it. The plural wording follows
    // from there being three.
    QTest::addRow("answers of one kind together")
        << QList<int>{int(FlagCode::negative_discrimination), 0, idle, 1, weak, 2, idle, 3, idle, 4}
        << u"отрицательное различение; никого не отвлекают ответы 1, 3, 4; ответ 2 с баллами чаще выбирают слабые"_qs;
    QTest::addRow("two keys chosen by the weak")
        << QList<int>{weak, 1, weak, 2} << u"ответы 1, 2 с баллами чаще выбирают слабые"_qs;
}

void TestReview::flags_in_a_few_words()
{
    QFETCH(QList<int>, codes_and_answers);
    QFETCH(QString, expected);
    std::vector<Flag> flags;
    // The step of two takes a code and its answer together, and the bound on k + 1 keeps the
    // second of a pair inside the list.
    for (qsizetype k = 0; k + 1 < codes_and_answers.size(); k += 2)
        flags.push_back({FlagCode(codes_and_answers[k]), codes_and_answers[k + 1], {}});
    QCOMPARE(flags_text(flags), expected);
}

void TestReview::progress_and_cancel()
{
    const ResultsFixture fixture;
    // Progress is measured in bytes of the log and the records together. The bank files, though
    // read as well, are not part of the sum.
    const qint64 total = QFileInfo(fixture.log_path()).size() + QFileInfo(fixture.records_path()).size();
    // Starts below zero so that a first report of 0 bytes done counts as rising.
    qint64 last = -1;
    bool rising = true;
    const ResultsData read = load_results({fixture.log_path(), {}, QLocale::c()}, [&](qint64 done, qint64 sum) {
        // Once false, the flag stays false, so one step back or one wrong total at any call fails
        // the check after the reading.
        rising = rising && done >= last && sum == total;
        last = done;
    });
    QVERIFY(rising);
    // The last report must reach the full size, unreadable lines included, or a progress bar would
    // stop short of its end.
    QCOMPARE(last, total);
    QVERIFY(!read.cancelled);

    // The flag is set before the reading starts, so the result does not depend on timing. An empty
    // progress function is passed along with it and must be accepted.
    const CancelFlag cancel{true};
    const ResultsData cancelled = load_results({fixture.log_path(), {}, QLocale::c()}, {}, &cancel);
    QVERIFY(cancelled.cancelled);
    // A cancelled reading hands back no rows at all, so a part of a journal cannot be taken for
    // the whole.
    QVERIFY(cancelled.journal.rows.empty());
}

// Runs the tests with a core application and without a display. The moc file has to be included
// after the class, because a Q_OBJECT class defined in a .cpp file has no header for moc to work
// from.
QTEST_GUILESS_MAIN(TestReview)
#include "test_review.moc"
