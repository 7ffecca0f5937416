// Reading the result log back: a line's fields, the dates of the machines
// that wrote them, and whole logs in the encodings and line ends they come
// in, with the lines that are not results.

#include "core/records/log_reader.h"

#include "core/results/scoring.h"
#include "support/bank_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// A log as a school's share holds it: a heading the teacher typed, results
// of two machines, an empty line, a line cut short and a name with blanks.
const QString log_text = u"Результаты 7А\n"
                         u"14.03.2025  10:15:30\tИванов П.\t85.5\n"
                         u"3/14/25  3:05:07 PM\tSmith\t100\n"
                         u"\n"
                         u"14.03.2025  10:20\n"
                         u"15.03.2025  9:01:00\t  Петрова  Анна \t-0.5\n"_qs;

} // namespace

Q_DECLARE_METATYPE(kvizard::TextEncoding)

class TestLogReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void log_lines_data();
    void log_lines();
    void refused_lines_data();
    void refused_lines();
    void dates_data();
    void dates();
    void dates_as_logged_data();
    void dates_as_logged();
    void whole_logs_data();
    void whole_logs();
    void long_line_is_skipped_data();
    void long_line_is_skipped();
    void missing_log();
    void progress_and_cancel();
};

void TestLogReader::log_lines_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rating");
    QTest::addColumn<double>("value");

    QTest::addRow("Russian machine") << u"14.03.2025"_qs << u"10:15:30"_qs << u"Иванов П."_qs << u"85.5"_qs << 85.5;
    QTest::addRow("time with a blank") << u"3/14/25"_qs << u"3:05:07 PM"_qs << u"Smith"_qs << u"100"_qs << 100.0;
    QTest::addRow("date with blanks") << u"14 Mar 2025"_qs << u"10:15:30"_qs << u"Smith"_qs << u"0"_qs << 0.0;
    QTest::addRow("empty name") << u"14.03.2025"_qs << u"10:15:30"_qs << QString() << u"50"_qs << 50.0;
    QTest::addRow("name with two blanks")
        << u"14.03.2025"_qs << u"10:15:30"_qs << u"  Петрова  Анна "_qs << u"-0.5"_qs << -0.5;
    QTest::addRow("negative rating") << u"14.03.2025"_qs << u"10:15:30"_qs << u"x"_qs << u"-1250"_qs << -1250.0;
}

// A line as log_line() writes it gives its fields back exactly.
void TestLogReader::log_lines()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QString, name);
    QFETCH(QString, rating);
    QFETCH(double, value);

    const QString line = log_line(date, time, log_name(name), rating);
    const Outcome<LogLine> read = parse_log_line(line);
    QVERIFY2(read.ok(), read.ok() ? "" : qPrintable(read.failure().message));
    QCOMPARE(read.value().date_text, date);
    QCOMPARE(read.value().time_text, time);
    QCOMPARE(read.value().name, name);
    QCOMPARE(read.value().rating_text, rating);
    QCOMPARE(read.value().rating, value);
}

void TestLogReader::refused_lines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");

    QTest::addRow("empty") << QString() << u"пустая строка"_qs;
    QTest::addRow("a heading") << u"Результаты 7А"_qs
                               << u"в строке нет знаков табуляции, которыми программа отделяет имя"_qs;
    QTest::addRow("cut after the name")
        << u"14.03.2025  10:15:30\tИванов"_qs
        << u"в строке один знак табуляции, а программа пишет два: перед именем и после него"_qs;
    QTest::addRow("one blank before the time")
        << u"14.03.2025 10:15:30\tИванов\t85.5"_qs << u"между датой и временем нет двух пробелов"_qs;
    QTest::addRow("no date") << u"  10:15:30\tИванов\t85.5"_qs << u"в начале строки нет даты"_qs;
    QTest::addRow("no time") << u"14.03.2025  \tИванов\t85.5"_qs << u"после даты нет времени"_qs;
    QTest::addRow("decimal comma") << u"14.03.2025  10:15:30\tИванов\t85,5"_qs
                                   << u"рейтинг «85,5» после последнего знака табуляции — не число"_qs;
    QTest::addRow("no rating") << u"14.03.2025  10:15:30\tИванов\t"_qs
                               << u"рейтинг «» после последнего знака табуляции — не число"_qs;
    QTest::addRow("a blank after the rating") << u"14.03.2025  10:15:30\tИванов\t85.5 "_qs
                                              << u"рейтинг «85.5 » после последнего знака табуляции — не число"_qs;
    QTest::addRow("not a number") << u"14.03.2025  10:15:30\tИванов\tinf"_qs
                                  << u"рейтинг «inf» после последнего знака табуляции — не число"_qs;
    QTest::addRow("NUL characters") << QString(64, QChar(0))
                                    << u"в строке нет знаков табуляции, которыми программа "
                                       u"отделяет имя"_qs;
}

void TestLogReader::refused_lines()
{
    QFETCH(QString, line);
    QFETCH(QString, reason);
    const Outcome<LogLine> read = parse_log_line(line);
    QVERIFY(!read.ok());
    QCOMPARE(read.failure().message, reason);
}

void TestLogReader::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");

    const QDate pi_day(2025, 3, 14);
    QTest::addRow("Russian short form") << u"14.03.2025"_qs << u"ru_RU"_qs << pi_day;
    QTest::addRow("American short form") << u"3/14/25"_qs << u"en_US"_qs << pi_day;
    QTest::addRow("two digits of the last century") << u"3/14/99"_qs << u"en_US"_qs << QDate(1999, 3, 14);
    QTest::addRow("two digits, the pivot") << u"1/1/70"_qs << u"en_US"_qs << QDate(1970, 1, 1);
    QTest::addRow("two digits, before it") << u"12/31/69"_qs << u"en_US"_qs << QDate(2069, 12, 31);
    QTest::addRow("German short form") << u"14.03.25"_qs << u"de_DE"_qs << pi_day;
    QTest::addRow("leap day of 2000 in two digits") << u"29.02.00"_qs << u"de_DE"_qs << QDate(2000, 2, 29);
    QTest::addRow("no leap day in 1900") << u"29.02.1900"_qs << u"ru_RU"_qs << QDate();
    QTest::addRow("British short form") << u"14/03/2025"_qs << u"en_GB"_qs << pi_day;
    QTest::addRow("dd.MM.yyyy on an American machine") << u"14.03.2025"_qs << u"en_US"_qs << pi_day;
    QTest::addRow("M/d/yy on a Russian machine") << u"3/14/25"_qs << u"ru_RU"_qs << pi_day;
    QTest::addRow("Russian month name") << u"14 мар. 2025"_qs << u"ru_RU"_qs << pi_day;
    QTest::addRow("English month name on a Russian machine") << u"14 Mar 2025"_qs << u"ru_RU"_qs << pi_day;
    QTest::addRow("the C locale's own form") << u"14 Mar 2025"_qs << u"C"_qs << pi_day;
    QTest::addRow("the locale first") << u"3/4/25"_qs << u"en_GB"_qs << QDate(2025, 3, 4);
    QTest::addRow("no such day") << u"31.02.2025"_qs << u"ru_RU"_qs << QDate();
    QTest::addRow("not a date") << u"вчера"_qs << u"ru_RU"_qs << QDate();
    QTest::addRow("empty") << QString() << u"ru_RU"_qs << QDate();
    QTest::addRow("more after the date") << u"14.03.2025 г."_qs << u"ru_RU"_qs << QDate();
}

void TestLogReader::dates()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QCOMPARE(parse_log_date(text, QLocale(locale)), date);
}

// Whatever short form a machine logs a date in, the same machine reads it
// back.
void TestLogReader::dates_as_logged_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *name : {"ru_RU", "uk_UA", "en_US", "en_GB", "de_DE", "fr_FR", "C"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
}

void TestLogReader::dates_as_logged()
{
    QFETCH(QString, locale);
    const QLocale machine(locale);
    for (const QDate date : {QDate(1970, 1, 1), QDate(1999, 12, 31), QDate(2000, 1, 1), QDate(2000, 2, 29),
                             QDate(2025, 3, 14), QDate(2069, 12, 31)}) {
        const QString text = log_date_text(date, machine);
        QCOMPARE(parse_log_date(text, machine), date);
    }
}

void TestLogReader::whole_logs_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    for (const FileForm &form : file_forms)
        QTest::addRow("%s", form.name) << encode_text(log_text, form)
                                       << (QByteArrayView(form.encoding) == "windows-1251" ? TextEncoding::windows_1251
                                                                                           : TextEncoding::utf8);
}

void TestLogReader::whole_logs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"results.txt"_qs);
    QVERIFY(write_file(path, bytes));
    const LogFile log = read_log_file(path, QLocale(u"ru_RU"_qs));

    QCOMPARE(log.error, QString());
    QCOMPARE(log.encoding, encoding);
    QCOMPARE(log.line_count, qint64(6));
    QCOMPARE(log.entries.size(), size_t(3));
    const LogEntry &first = log.entries[0];
    QCOMPARE(first.line, qint64(2));
    QCOMPARE(first.text, u"14.03.2025  10:15:30\tИванов П.\t85.5"_qs);
    QCOMPARE(first.fields.name, u"Иванов П."_qs);
    QCOMPARE(first.date, QDate(2025, 3, 14));
    // Another machine's date, read by the common forms.
    QCOMPARE(log.entries[1].line, qint64(3));
    QCOMPARE(log.entries[1].date, QDate(2025, 3, 14));
    QCOMPARE(log.entries[2].line, qint64(6));
    QCOMPARE(log.entries[2].fields.name, u"  Петрова  Анна "_qs);
    QCOMPARE(log.entries[2].date, QDate(2025, 3, 15));

    QCOMPARE(log.unreadable.count, qint64(3));
    QCOMPARE(log.unreadable.listed.size(), size_t(3));
    QCOMPARE(log.unreadable.listed[0].line, qint64(1));
    QCOMPARE(log.unreadable.listed[1].line, qint64(4));
    QCOMPARE(log.unreadable.listed[1].reason, u"пустая строка"_qs);
    QCOMPARE(log.unreadable.listed[2].line, qint64(5));
}

// A line over 1 MiB, which any student may append to the log, is skipped
// and listed with its number and the reason; the lines after it are read,
// and the log is not said to be read short.
void TestLogReader::long_line_is_skipped_data()
{
    QTest::addColumn<QByteArray>("long_line");

    QTest::addRow("1 MiB and 30 bytes") << QByteArray((1 << 20) + 30, 'x');
    QTest::addRow("3 MiB of zero bytes") << QByteArray(3 << 20, '\0');
    QTest::addRow("1 MiB and a byte of a log line")
        << QByteArray("14.03.2025  10:15:30\t") + QByteArray(1 << 20, 'y') + "\t100";
}

void TestLogReader::long_line_is_skipped()
{
    QFETCH(QByteArray, long_line);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"results.txt"_qs);
    const QByteArray good = "14.03.2025  10:15:30\tIvanov\t85.5\r\n";
    QVERIFY(write_file(path, good + long_line + "\r\n" + good + "14.03.2025  10:20:00\tPetrov\t40\r\n"));
    const LogFile log = read_log_file(path, QLocale(u"ru_RU"_qs));
    QCOMPARE(log.error, QString());
    QCOMPARE(log.entries.size(), size_t(3));
    QCOMPARE(log.entries[1].line, qint64(3));
    QCOMPARE(log.entries[2].fields.name, u"Petrov"_qs);
    QCOMPARE(log.line_count, qint64(4));
    QCOMPARE(log.unreadable.count, qint64(1));
    QCOMPARE(log.unreadable.listed[0].line, qint64(2));
    QCOMPARE(log.unreadable.listed[0].reason,
             u"строка длиннее 1 048 576 байт (1 МиБ): такой длинной строки "
             u"программа не пишет, строка пропущена"_qs);
}

void TestLogReader::missing_log()
{
    QTemporaryDir dir;
    const LogFile log = read_log_file(dir.filePath(u"нет.txt"_qs), QLocale::c());
    QVERIFY(!log.error.isEmpty());
    QCOMPARE(log.line_count, qint64(0));
    QVERIFY(log.entries.empty());
}

void TestLogReader::progress_and_cancel()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"results.txt"_qs);
    QByteArray bytes;
    constexpr int lines = 50000;
    for (int k = 0; k < lines; ++k)
        bytes += "14.03.2025  10:15:30\tIvanov\t85.5\r\n";
    QVERIFY(write_file(path, bytes));

    QList<qint64> done;
    const LogFile whole = read_log_file(path, QLocale::c(), [&](qint64 now, qint64 total) {
        QCOMPARE(total, qint64(bytes.size()));
        done << now;
    });
    QCOMPARE(whole.entries.size(), size_t(lines));
    QVERIFY(done.size() > 1);
    QVERIFY(std::is_sorted(done.begin(), done.end()));
    QCOMPARE(done.last(), qint64(bytes.size()));

    CancelFlag cancel{false};
    const LogFile cut = read_log_file(
        path, QLocale::c(), [&](qint64, qint64) { cancel = true; }, &cancel);
    QVERIFY(cut.cancelled);
    QVERIFY(!cut.entries.empty());
    QVERIFY(cut.entries.size() < size_t(lines));
}

QTEST_GUILESS_MAIN(TestLogReader)
#include "test_log_reader.moc"
