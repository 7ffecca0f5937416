// The teacher's reading of a school's server, without a server: the
// filters become bound values and never text of the statement, and a
// record as jsonb gives it back is put in the form the program writes.

#include "core/records/answer_record.h"
#include "core/server/server_reading.h"

#include "support/server_sample.h"

#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

// Checks how a journal filter becomes SQL for the server and how a record read back as jsonb text
// returns to written form. The filter tests build a JournalFilter per row, pass it to the read and
// count statements, and compare the bound values, the placeholders and the comparison of two
// filters. The record tests start from one jsonb text: unchanged, it must give the bytes
// record_line() writes, and each damaged copy of it must be refused. The sample attempt and that
// text describe the same record, so a change to one needs the same change in the other.
Q_DECLARE_METATYPE(kvizard::JournalFilter)

namespace {

// Starts from a default filter and lets the callable change it, so a row names just the fields it
// is about.
template <typename Set>
JournalFilter filter_with(Set set)
{
    JournalFilter filter;
    set(filter);
    return filter;
}

// The server tests' record, with quotes in its name to be escaped and two
// questions.
Attempt sample_attempt()
{
    Attempt attempt = server_sample_attempt(QByteArray("0123456789abcdef0123456789abcdef"));
    attempt.log_line = u"14.03.2025  10:15:30\tИванов \"Пётр\"\t83.3"_qs;
    attempt.name = u"Иванов \"Пётр\""_qs;
    attempt.questions.pop_back();
    return attempt;
}

// The same record as jsonb's text gives it: keys by length, then bytes,
// and a blank after each ":" and ",".
QByteArray as_jsonb()
{
    // These runs of 64 letters have to equal the identities and the bank hash in sample_attempt(),
    // or the comparison of written forms fails.
    const QByteArray b(64, 'b'), c(64, 'c'), a(64, 'a');
    return "{\"bank\": \"/srv/tests/bank.txt\", \"name\": \"Иванов \\\"Пётр\\\"\", \"save\": 1, \"grade\": \"хорошо\", "
           "\"saved\": \"2025-03-14T10:15:30+03:00\", \"state\": \"saved\", \"format\": 2, \"points\": 5, "
           "\"rating\": 83.33333333333333, \"attempt\": \"0123456789abcdef0123456789abcdef\", \"maximum\": 6, "
           "\"program\": \"0.1.0\", \"log_line\": \"14.03.2025  10:15:30\\tИванов \\\"Пётр\\\"\\t83.3\", "
           "\"questions\": [{\"line\": 15, \"chosen\": 2, \"earned\": 2, \"number\": 1, \"offered\": [0, 2, 0], "
           "\"identity\": \""
        + b + "\"}, {\"line\": 20, \"chosen\": 2, \"earned\": 3, \"number\": 2, \"offered\": [0, 3], \"identity\": \""
        + c + "\"}], \"time_limit\": 10, \"bank_sha256\": \"" + a
        + "\", \"rating_text\": \"83.3\", \"default_name\": \"Студент\", \"minutes_used\": 4}";
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first, to fill its rows.
class TestServerStatements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filters_are_bound_data();
    void filters_are_bound();
    void same_on_server_data();
    void same_on_server();
    void jsonb_record_is_written_form();
    void other_text_is_left_data();
    void other_text_is_left();
};

void TestServerStatements::filters_are_bound_data()
{
    // A column of JournalFilter needs the metatype declared at the top.
    QTest::addColumn<JournalFilter>("filter");
    QTest::addColumn<QStringList>("values");
    QTest::addRow("none") << JournalFilter{} << QStringList{};
    // Dates are bound as ISO text, from before to, so they become $1 and $2.
    QTest::addRow("dates") << filter_with([](JournalFilter &f) {
        f.from = QDate(2025, 3, 1);
        f.to = QDate(2025, 3, 31);
    }) << QStringList{u"2025-03-01"_qs, u"2025-03-31"_qs};
    // The name is bound folded: lower case, ё as е, Latin look-alikes as Cyrillic, blanks trimmed
    // and joined, the zero-width space dropped.
    QTest::addRow("name folded") << filter_with([](JournalFilter &f) { f.name_part = u"  ПЁТР\u00a0 Opлов\u200b "_qs; })
                                 << QStringList{u"петр орлов"_qs};
    QTest::addRow("name of blanks asks nothing")
        << filter_with([](JournalFilter &f) { f.name_part = u"   "_qs; }) << QStringList{};
    // Bank and class are bound exactly as given, quotes included, with the bank first.
    QTest::addRow("bank and class holding SQL") << filter_with([](JournalFilter &f) {
        f.bank = u"x' OR true; --"_qs;
        f.class_name = u"7А'); DROP TABLE kvizard.attempts; --"_qs;
    }) << QStringList{u"x' OR true; --"_qs, u"7А'); DROP TABLE kvizard.attempts; --"_qs};
    QTest::addRow("unsaved and student stay in the window") << filter_with([](JournalFilter &f) {
        f.unsaved = true;
        f.student = u"иванов"_qs;
    }) << QStringList{};
}

void TestServerStatements::filters_are_bound()
{
    QFETCH(JournalFilter, filter);
    QFETCH(QStringList, values);
    // Both statements must bind the same values in the same order, or the count would not match
    // the rows read.
    for (const ServerStatement &statement : {server_read_statement(filter), server_count_statement(filter)}) {
        QCOMPARE(statement.values, values);
        for (qsizetype k = 0; k < values.size(); ++k) {
            QVERIFY(statement.sql.contains(QStringLiteral("$%1").arg(k + 1)));
            QVERIFY(!statement.sql.contains(values[k]));
        }
        // No placeholder may be left without a value: with two values $1 and $2 are there and $3
        // is not.
        QVERIFY(!statement.sql.contains(QStringLiteral("$%1").arg(values.size() + 1)));
    }
    // A filter counts as working on the server exactly when it binds something.
    QCOMPARE(filters_on_server(filter), !values.isEmpty());
}

void TestServerStatements::same_on_server_data()
{
    QTest::addColumn<JournalFilter>("a");
    QTest::addColumn<JournalFilter>("b");
    QTest::addColumn<bool>("same");
    QTest::addRow("both empty") << JournalFilter{} << JournalFilter{} << true;
    QTest::addRow("name folded alike") << filter_with([](JournalFilter &f) { f.name_part = u"Пётр "_qs; })
                                       << filter_with([](JournalFilter &f) { f.name_part = u"петр"_qs; }) << true;
    QTest::addRow("unsaved is the window's")
        << JournalFilter{} << filter_with([](JournalFilter &f) { f.unsaved = true; }) << true;
    QTest::addRow("another day") << filter_with([](JournalFilter &f) { f.from = QDate(2025, 3, 1); }) << JournalFilter{}
                                 << false;
    QTest::addRow("another bank") << filter_with([](JournalFilter &f) { f.bank = u"a.txt"_qs; })
                                  << filter_with([](JournalFilter &f) { f.bank = u"b.txt"_qs; }) << false;
    QTest::addRow("another class") << filter_with([](JournalFilter &f) { f.class_name = u"7А"_qs; }) << JournalFilter{}
                                   << false;
}

void TestServerStatements::same_on_server()
{
    QFETCH(JournalFilter, a);
    QFETCH(JournalFilter, b);
    QFETCH(bool, same);
    // Qualified because the slot of the same name hides the free function inside the class. The
    // second call, with the arguments swapped, checks that order does not matter.
    QCOMPARE(kvizard::same_on_server(a, b), same);
    QCOMPARE(kvizard::same_on_server(b, a), same);
}

void TestServerStatements::jsonb_record_is_written_form()
{
    const Attempt attempt = sample_attempt();
    const QByteArray written = written_form(as_jsonb());
    // The written form carries no line end, so the blanks around the record's line are trimmed
    // before comparing.
    QCOMPARE(written, record_line(attempt).trimmed());
    QVERIFY(parse_written_record(written).has_value());
}

void TestServerStatements::other_text_is_left_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("an array") << QByteArray("[1, 2]");
    // replace() changes nothing when its pattern is absent, so the patterns must follow the
    // spacing of as_jsonb(); a missed one leaves a valid record and the row fails.
    QTest::addRow("a field missing") << QByteArray(as_jsonb()).replace("\"save\": 1, ", "");
    QTest::addRow("a field more") << QByteArray(as_jsonb()).replace("\"save\": 1, ", "\"save\": 1, \"x\": 0, ");
    QTest::addRow("a field twice") << QByteArray(as_jsonb()).replace("\"save\": 1, ", "\"save\": 1, \"save\": 2, ");
    QTest::addRow("a question's field more")
        << QByteArray(as_jsonb()).replace("\"line\": 15, ", "\"line\": 15, \"x\": 1, ");
    // Drops "4}", so the text ends after the key "minutes_used" and its colon.
    QTest::addRow("cut short") << as_jsonb().chopped(2);
    QTest::addRow("after its end") << as_jsonb() + " x";
    // The backslash escapes the last quote, so the string runs on to the end of the text.
    QTest::addRow("a text not closed") << QByteArray("{\"bank\": \"a\\\"}");
    // Dropping the blank would read the two points 0 and 3 as one, 03.
    QTest::addRow("points not parted by a comma")
        << QByteArray(as_jsonb()).replace("\"offered\": [0, 3]", "\"offered\": [0 3]");
}

void TestServerStatements::other_text_is_left()
{
    QFETCH(QByteArray, text);
    QCOMPARE(written_form(text), QByteArray());
    // Filled beforehand, so that the check below shows a refusal empties the output instead of
    // leaving old bytes in it.
    QByteArray out = "kept?";
    QVERIFY(!written_form(text, out));
    QCOMPARE(out, QByteArray());
}

QTEST_GUILESS_MAIN(TestServerStatements)
#include "test_server_statements.moc"
