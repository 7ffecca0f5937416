// The CSV and XLSX files of a table, read back: the CSV by an RFC 4180
// parser of its own, the workbook unzipped (unzip -p) and its sheet's XML
// read cell by cell.

#include "core/export/csv_writer.h"
#include "core/export/xlsx_writer.h"

#include "support/export_reading.h"
#include "support/files.h"
#include "support/process_locale.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// The cells hold a separator, quotes, a line break inside a text, a text that begins with =,
// blanks and a footer. Other tests count on this shape: csv_split_three_ways() finds its own row
// as record 5, after the header and these four rows, and xlsx_cells() lists cell addresses down to
// row 6. A row added here moves them.
Table sample_table()
{
    Table table;
    table.name = u"Журнал"_qs;
    table.header = {u"Имя"_qs, u"Рейтинг, %"_qs, u"Лёгкость"_qs, u"Баллы"_qs};
    table.rows = {
        {Cell::of_text(u"Иванов; Пётр"_qs), Cell::of_number(45.4, 1), Cell::of_number(2.0 / 3, 3), Cell::of_number(10)},
        {Cell::of_text(u"«Кот» \"Мурзик\""_qs), Cell::of_number(100, 1), Cell::of_text(u"нет данных"_qs),
         Cell::blank()},
        {Cell::of_text(u"две\r\nстроки"_qs), Cell::of_number(-2.5, 1), Cell::of_number(0, 3), Cell::of_number(-3)},
        {Cell::of_text(u"=HYPERLINK(\"http://x\")"_qs), Cell::of_number(0, 1), Cell::blank(), Cell::of_number(0)},
    };
    table.footer = {{Cell::of_text(u"Итого"_qs), Cell::blank(), Cell::blank(), Cell::of_number(7)}};
    return table;
}

// Writes the table as a workbook, then reads its first sheet back from disk. The sheet's name and
// the number formats are read just when the caller passes a pointer for them. A failure ends the
// program through qFatal(), since QVERIFY returns without a value and cannot stand in a function
// that returns a Sheet.
Sheet workbook_sheet(const Table &table, QString *sheet_name = nullptr, QStringList *formats = nullptr)
{
    const Outcome<QByteArray> bytes = xlsx_bytes(table);
    if (!bytes)
        qFatal("no workbook: %s", qPrintable(bytes.failure().message));
    // QTemporaryDir deletes the directory when the function returns, so all that is wanted from
    // the file has to be read before then, and the path must not be handed out.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"table.xlsx"_qs);
    if (!write_file(path, bytes.value()))
        qFatal("cannot write %s", qPrintable(path));
    if (formats)
        *formats = number_formats(unzipped(path, u"xl/styles.xml"_qs));
    if (sheet_name)
        *sheet_name = first_sheet_name(path);
    return read_workbook(path);
}

} // namespace

// QTest::addColumn<Cell>() and QFETCH carry these types as metatypes. The macro belongs at global
// scope, outside the kvizard namespace, and before the first use of the types in a test.
Q_DECLARE_METATYPE(kvizard::Cell)
Q_DECLARE_METATYPE(kvizard::Table)

class TestExportWriters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests, this one before the others, and takes a slot ending
    // in _data as the source of rows for the slot of the same name without the ending. A name
    // changed on one side alone leaves the test without its rows.
    void initTestCase();
    void csv_bytes_as_written();
    void csv_read_back();
    void csv_rows_as_they_come_data();
    void csv_rows_as_they_come();
    void csv_rows_cell_by_cell_data();
    void csv_rows_cell_by_cell();
    void csv_split_three_ways();
    void csv_field_data();
    // Inside the class this name hides the writer's function csv_field(), as xlsx_column_widths()
    // below does its own, so the tests call both with kvizard:: in front.
    void csv_field();
    void xlsx_cells();
    void xlsx_frozen_columns();
    void xlsx_dates_and_times();
    void tables_that_follow();
    void notes_follow_the_table();
    void xlsx_column_widths_data();
    void xlsx_column_widths();
};

// A small table byte for byte: the byte order mark, ";", CR LF, commas.
void TestExportWriters::csv_bytes_as_written()
{
    Table table;
    table.header = {u"Имя"_qs, u"Рейтинг, %"_qs};
    table.rows = {{Cell::of_text(u"Аня"_qs), Cell::of_number(45.4, 1)}, {Cell::of_text(u"Б"_qs), Cell::blank()}};
    // 45.4 is written with a decimal comma, and that comma is what puts the field in quotes. A
    // blank last cell leaves nothing after its separator, so the second row ends with ";" and CR
    // LF.
    QCOMPARE(csv_bytes(table),
             QByteArray("\xEF\xBB\xBF") + u"Имя;\"Рейтинг, %\"\r\nАня;\"45,4\"\r\nБ;\r\n"_qs.toUtf8());
}

// The rows handed to the writer one at a time give the file that the
// table holding them gives: before the footer, the tables that follow and
// the notes; whatever number of rows was expected, and with the rows kept
// or given up. Dates and times, which CsvRows writes itself, come in runs,
// at the day's ends and not valid.
void TestExportWriters::csv_rows_as_they_come_data()
{
    QTest::addColumn<qsizetype>("expected_rows");
    QTest::addColumn<bool>("moved");
    QTest::addRow("none expected, kept") << qsizetype(0) << false;
    QTest::addRow("none expected, moved") << qsizetype(0) << true;
    QTest::addRow("one expected") << qsizetype(1) << true;
    QTest::addRow("fewer expected") << qsizetype(2) << true;
    QTest::addRow("as many expected") << qsizetype(9) << true;
    QTest::addRow("many more expected") << qsizetype(100000) << true;
}

void TestExportWriters::csv_rows_as_they_come()
{
    QFETCH(qsizetype, expected_rows);
    QFETCH(bool, moved);
    Table held = sample_table();
    const QDate day(2026, 3, 14);
    // Three times of one day, then the next day, a date and time that are not valid, the year 1,
    // and the next day once more. 23:59:59.999 must come out as 23:59:59, its milliseconds cut and
    // not rounded up to midnight. The return to 15 March after two other dates would expose a
    // date's text carried over from the row before.
    const std::pair<QDate, QTime> whens[] = {{day, QTime(0, 0)},
                                             {day, QTime(9, 5, 7)},
                                             {day, QTime(23, 59, 59, 999)},
                                             {day.addDays(1), QTime(12, 0)},
                                             {QDate(), QTime()},
                                             {QDate(1, 1, 1), QTime(10, 11, 12)},
                                             {day.addDays(1), QTime(1, 2, 3)}};
    // These rows have three cells under a header of four columns. The text looked for below has no
    // separator after the time, so a short row is not filled up to the header's width.
    for (const auto &[date, time] : whens)
        held.rows.push_back({Cell::of_text(u"Ученик"_qs), Cell::of_date(date), Cell::of_time(time)});
    held.footer = {{Cell::of_text(u"Итого"_qs), Cell::of_number(2)}};
    held.then.push_back(sample_table());
    held.notes = {u"Заметка; с точкой с запятой"_qs};
    QVERIFY(held.rows.size() >= 2);
    // The frame is the same table without its rows: header, footer, the table that follows and the
    // notes stay, and csv_bytes() must put the separate rows in their place between them.
    Table frame = held;
    frame.rows.clear();
    CsvRows rows(expected_rows);
    for (const TableRow &row : held.rows)
        rows.add(row);
    QCOMPARE(rows.count(), qsizetype(held.rows.size()));
    const QByteArray bytes = moved ? csv_bytes(frame, std::move(rows)) : csv_bytes(frame, rows);
    QCOMPARE(bytes, csv_bytes(held));
    QVERIFY(bytes.contains("\r\nУченик;14.03.2026;00:00:00\r\nУченик;14.03.2026;09:05:07\r\n"
                           "Ученик;14.03.2026;23:59:59\r\nУченик;15.03.2026;12:00:00\r\nУченик;;\r\n"));
    // The frame by itself must give another file; otherwise the comparison above could hold with
    // the rows left out on both sides.
    QVERIFY(csv_bytes(frame) != csv_bytes(held));
}

// CsvRows writes whole numbers and plain texts itself: each cell comes
// out as the table holding it writes it, numbers whole or not, at the
// edges of what it takes, and texts to quote, to mark or with surrogates.
void TestExportWriters::csv_rows_cell_by_cell_data()
{
    QTest::addColumn<Cell>("cell");
    QTest::addColumn<QByteArray>("field");
    QTest::addRow("whole") << Cell::of_number(42) << QByteArray("42");
    QTest::addRow("whole with decimals") << Cell::of_number(5.0, 1) << QByteArray("5");
    QTest::addRow("negative whole") << Cell::of_number(-7.0, 2) << QByteArray("-7");
    QTest::addRow("negative zero") << Cell::of_number(-0.0, 1) << QByteArray("0");
    QTest::addRow("large whole") << Cell::of_number(999999999999999.0) << QByteArray("999999999999999");
    QTest::addRow("too large to be sure") << Cell::of_number(1e15) << QByteArray("1000000000000000");
    QTest::addRow("a fraction") << Cell::of_number(45.44, 1) << QByteArray("\"45,4\"");
    // 4.96 at one decimal rounds to 5.0, and the zero after the comma is not written: the field is
    // 5 and, having no comma, needs no quotes.
    QTest::addRow("rounded to whole") << Cell::of_number(4.96, 1) << QByteArray("5");
    QTest::addRow("with a suffix") << [] {
        Cell cell = Cell::of_number(3);
        cell.suffix = u" ×2"_qs;
        return cell;
    }() << QByteArray("3 ×2");
    QTest::addRow("not a number") << Cell::of_number(std::nan("")) << QByteArray();
    QTest::addRow("infinite") << Cell::of_number(HUGE_VAL) << QByteArray();
    QTest::addRow("plain text") << Cell::of_text(u"Иванов Пётр"_qs) << QByteArray("Иванов Пётр");
    QTest::addRow("empty text") << Cell::of_text(QString()) << QByteArray();
    QTest::addRow("blank") << Cell::blank() << QByteArray();
    // A text that begins with -, =, + or @ gets an apostrophe in front; a number such as -7 above
    // does not, and a minus further on in the text changes nothing.
    QTest::addRow("minus first") << Cell::of_text(u"-5"_qs) << QByteArray("'-5");
    QTest::addRow("equals first") << Cell::of_text(u"=1+1"_qs) << QByteArray("'=1+1");
    QTest::addRow("plus first") << Cell::of_text(u"+7"_qs) << QByteArray("'+7");
    QTest::addRow("at first") << Cell::of_text(u"@x"_qs) << QByteArray("'@x");
    QTest::addRow("minus later") << Cell::of_text(u"а-б"_qs) << QByteArray("а-б");
    QTest::addRow("comma") << Cell::of_text(u"а,б"_qs) << QByteArray("\"а,б\"");
    QTest::addRow("semicolon") << Cell::of_text(u"а;б"_qs) << QByteArray("\"а;б\"");
    QTest::addRow("quote") << Cell::of_text(u"«а» \"б\""_qs) << QByteArray("\"«а» \"\"б\"\"\"");
    // A tab at the start calls for both: the apostrophe goes before the tab, and the quotes go
    // around the two.
    QTest::addRow("tab") << Cell::of_text(u"\tа"_qs) << QByteArray("\"'\tа\"");
    QTest::addRow("line break") << Cell::of_text(u"а\nб"_qs) << QByteArray("\"а\nб\"");
    QTest::addRow("three bytes") << Cell::of_text(u"€ ₽"_qs) << QByteArray("€ ₽");
    QTest::addRow("surrogate pair") << Cell::of_text(u"кот 🐈"_qs) << QByteArray("кот 🐈");
    // A high surrogate without its partner has no UTF-8 form. The expected bytes come from
    // QString::toUtf8() itself, so the row asks for the same result as Qt's and does not spell it
    // out.
    QTest::addRow("lone surrogate") << Cell::of_text(QString(QChar(0xD800)) + u"а"_qs)
                                    << QString(QString(QChar(0xD800)) + u"а"_qs).toUtf8();
    QTest::addRow("invalid time") << Cell::of_time(QTime()) << QByteArray();
}

void TestExportWriters::csv_rows_cell_by_cell()
{
    QFETCH(Cell, cell);
    QFETCH(QByteArray, field);
    Table held;
    held.header = {u"Поле"_qs, u"После"_qs};
    // The second cell ends the row with a known text, which shows that the separator still follows
    // when the first field is empty.
    held.rows = {{cell, Cell::of_text(u"конец"_qs)}};
    Table frame = held;
    frame.rows.clear();
    CsvRows rows;
    rows.add(held.rows.front());
    const QByteArray bytes = csv_bytes(frame, std::move(rows));
    QCOMPARE(bytes, csv_bytes(held));
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBFПоле;После\r\n" + field + ";конец\r\n"));
}

void TestExportWriters::csv_read_back()
{
    const QByteArray bytes = csv_bytes(sample_table());
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // The three bytes of the byte order mark are cut off first; left in, they would become part of
    // the first header field.
    const Records records = parse_csv(QString::fromUtf8(bytes.mid(3)));
    // 2/3 at three decimals reads 0,667, while 100 and 0 lose their decimal zeros. The line break
    // inside the quoted text does not end its record, and the apostrophe before =HYPERLINK is read
    // back as part of the text.
    QCOMPARE(records,
             (Records{{u"Имя"_qs, u"Рейтинг, %"_qs, u"Лёгкость"_qs, u"Баллы"_qs},
                      {u"Иванов; Пётр"_qs, u"45,4"_qs, u"0,667"_qs, u"10"_qs},
                      {u"«Кот» \"Мурзик\""_qs, u"100"_qs, u"нет данных"_qs, QString()},
                      {u"две\r\nстроки"_qs, u"-2,5"_qs, u"0"_qs, u"-3"_qs},
                      {u"'=HYPERLINK(\"http://x\")"_qs, u"0"_qs, QString(), u"0"_qs},
                      {u"Итого"_qs, QString(), QString(), u"7"_qs}}));
}

// Calc's import dialog may split on ";", "," and tab at once: the cells
// are those of ";" alone.
void TestExportWriters::csv_split_three_ways()
{
    Table table = sample_table();
    table.rows.push_back(
        {Cell::of_text(u"Петров,\tИван"_qs), Cell::of_number(62.5, 1), Cell::of_number(0.25, 3), Cell::of_number(-1)});
    table.notes = {u"Отбор: банк физика, 7 класс"_qs};
    const QString text = QString::fromUtf8(csv_bytes(table).mid(3));
    const Records by_semicolon = parse_csv(text);
    // This holds because a field with a comma or a tab is quoted just like one with a semicolon,
    // the decimal comma of 62,5 included.
    QCOMPARE(parse_csv(text, u";,\t"), by_semicolon);
    // Record 0 is the header and 1 to 4 are the rows of sample_table(), so the added row is 5.
    QCOMPARE(by_semicolon.value(5), (QStringList{u"Петров,\tИван"_qs, u"62,5"_qs, u"0,25"_qs, u"-1"_qs}));
    QCOMPARE(by_semicolon.last(), QStringList{u"Отбор: банк физика, 7 класс"_qs});
}

void TestExportWriters::csv_field_data()
{
    QTest::addColumn<Cell>("cell");
    QTest::addColumn<QString>("field");

    QTest::addRow("plain text") << Cell::of_text(u"Иванов Пётр"_qs) << u"Иванов Пётр"_qs;
    QTest::addRow("a separator") << Cell::of_text(u"а;б"_qs) << u"\"а;б\""_qs;
    QTest::addRow("quotes doubled") << Cell::of_text(u"\"к\""_qs) << u"\"\"\"к\"\"\""_qs;
    QTest::addRow("a line feed") << Cell::of_text(u"а\nб"_qs) << u"\"а\nб\""_qs;
    QTest::addRow("a comma") << Cell::of_text(u"Рейтинг, %"_qs) << u"\"Рейтинг, %\""_qs;
    QTest::addRow("a decimal comma") << Cell::of_number(45.4, 1) << u"\"45,4\""_qs;
    QTest::addRow("a whole number") << Cell::of_number(45, 1) << u"45"_qs;
    QTest::addRow("a tab") << Cell::of_text(u"а\tб"_qs) << u"\"а\tб\""_qs;
    QTest::addRow("a date") << Cell::of_date(QDate(2026, 12, 1)) << u"01.12.2026"_qs;
    QTest::addRow("a time") << Cell::of_time(QTime(9, 5, 7)) << u"09:05:07"_qs;
    QTest::addRow("a formula as text") << Cell::of_text(u"=1+1"_qs) << u"'=1+1"_qs;
    QTest::addRow("a plus") << Cell::of_text(u"+7 999"_qs) << u"'+7 999"_qs;
    QTest::addRow("a minus") << Cell::of_text(u"-Вася-"_qs) << u"'-Вася-"_qs;
    QTest::addRow("an at sign") << Cell::of_text(u"@SUM(A1)"_qs) << u"'@SUM(A1)"_qs;
    // The apostrophe is put in before the quoting, so it stands inside the quotes.
    QTest::addRow("a formula with a separator") << Cell::of_text(u"=A1;B1"_qs) << u"\"'=A1;B1\""_qs;
    QTest::addRow("a negative number") << Cell::of_number(-1.25, 2) << u"\"-1,25\""_qs;
    QTest::addRow("a blank") << Cell::blank() << QString();
}

void TestExportWriters::csv_field()
{
    QFETCH(Cell, cell);
    QFETCH(QString, field);
    QCOMPARE(kvizard::csv_field(cell), field);
}

void TestExportWriters::xlsx_cells()
{
    QString sheet_name;
    QStringList formats;
    const Sheet sheet = workbook_sheet(sample_table(), &sheet_name, &formats);
    QCOMPARE(sheet_name, u"Журнал"_qs);
    // The helper gives a text as s: and a number as n:. The whole map is compared, so the blank
    // cells D3, C5, B6 and C6, which are not listed, must not appear among the sheet's cells. C2
    // holds 2/3 in full, where the CSV has 0,667; the rounding is left to the cell's format.
    const QHash<QString, QString> expected = {
        {u"A1"_qs, u"s:Имя"_qs},
        {u"B1"_qs, u"s:Рейтинг, %"_qs},
        {u"C1"_qs, u"s:Лёгкость"_qs},
        {u"D1"_qs, u"s:Баллы"_qs},
        {u"A2"_qs, u"s:Иванов; Пётр"_qs},
        {u"B2"_qs, u"n:45.4"_qs},
        {u"C2"_qs, u"n:0.6666666666666666"_qs},
        {u"D2"_qs, u"n:10"_qs},
        {u"A3"_qs, u"s:«Кот» \"Мурзик\""_qs},
        {u"B3"_qs, u"n:100"_qs},
        {u"C3"_qs, u"s:нет данных"_qs},
        {u"A4"_qs, u"s:две\r\nстроки"_qs},
        {u"B4"_qs, u"n:-2.5"_qs},
        {u"C4"_qs, u"n:0"_qs},
        {u"D4"_qs, u"n:-3"_qs},
        // No formula in a workbook: the text as it is.
        {u"A5"_qs, u"s:=HYPERLINK(\"http://x\")"_qs},
        {u"B5"_qs, u"n:0"_qs},
        {u"D5"_qs, u"n:0"_qs},
        {u"A6"_qs, u"s:Итого"_qs},
        {u"D6"_qs, u"n:7"_qs},
    };
    QCOMPARE(sheet.cells, expected);
    // The header row stays in view.
    QCOMPARE(sheet.pane, u"x y1 A2 frozen"_qs);
    // Numbers show their decimals.
    const auto format_of = [&](const QString &cell) { return formats.value(sheet.styles.value(cell, 0)); };
    QCOMPARE(format_of(u"B2"_qs), u"0.0"_qs);
    QCOMPARE(format_of(u"C2"_qs), u"0.000"_qs);
    QCOMPARE(format_of(u"D2"_qs), u"General"_qs);
    QCOMPARE(format_of(u"A2"_qs), u"General"_qs);
}

// A date is the spreadsheet's day number since 30.12.1899 with a date
// format, a time the day's fraction with a time format: 1 December 2026 is
// day 46357, 09:05:07 is 32707 / 86400 of a day.
void TestExportWriters::xlsx_dates_and_times()
{
    Table table;
    table.header = {u"Дата"_qs, u"Время"_qs};
    table.rows = {{Cell::of_date(QDate(2026, 12, 1)), Cell::of_time(QTime(9, 5, 7))},
                  {Cell::of_date(QDate(1812, 9, 7)), Cell::blank()}};
    QStringList formats;
    const Sheet sheet = workbook_sheet(table, nullptr, &formats);
    QCOMPARE(sheet.cells.value(u"A2"_qs), u"n:46357"_qs);
    // mid(2) cuts off n:. The fraction has been through decimal text, so it is compared within
    // 1e-12 of a day, far less than a second.
    QVERIFY2(std::abs(sheet.cells.value(u"B2"_qs).mid(2).toDouble() - 32707.0 / 86400) < 1e-12,
             qPrintable(sheet.cells.value(u"B2"_qs)));
    QCOMPARE(formats.value(sheet.styles.value(u"A2"_qs, 0)), u"dd.mm.yyyy"_qs);
    QCOMPARE(formats.value(sheet.styles.value(u"B2"_qs, 0)), u"hh:mm:ss"_qs);
    // Before the spreadsheet's first day: the date as text.
    QCOMPARE(sheet.cells.value(u"A3"_qs), u"s:07.09.1812"_qs);
}

// The grades and the histogram after the test's figures: in the CSV after
// an empty line each, before the notes; in the workbook a sheet each.
void TestExportWriters::tables_that_follow()
{
    Table table;
    table.name = u"Показатели теста"_qs;
    table.header = {u"Показатель"_qs, u"Значение"_qs};
    table.rows = {{Cell::of_text(u"Попыток"_qs), Cell::of_number(3)}};
    Table grades;
    grades.name = u"Оценки"_qs;
    grades.header = {u"Оценка"_qs, u"Попыток"_qs};
    grades.rows = {{Cell::of_text(u"отлично"_qs), Cell::of_number(2)}};
    table.then = {grades};
    table.notes = {u"Файл учёта: results.txt"_qs};

    // An empty line is read as a record of one empty field, so each {QString()} marks a place
    // where the writer went on to the next part.
    QCOMPARE(parse_csv(QString::fromUtf8(csv_bytes(table).mid(3))),
             (Records{{u"Показатель"_qs, u"Значение"_qs},
                      {u"Попыток"_qs, u"3"_qs},
                      {QString()},
                      {u"Оценка"_qs, u"Попыток"_qs},
                      {u"отлично"_qs, u"2"_qs},
                      {QString()},
                      {u"Файл учёта: results.txt"_qs}}));
    const Outcome<QByteArray> bytes = xlsx_bytes(table);
    QVERIFY(bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"figures.xlsx"_qs);
    QVERIFY(write_file(path, bytes.value()));
    // The table, the one that follows and the notes make three sheets in that order, the last
    // named Сведения. Sheets are counted from 1, and the second begins again at row 1 with its own
    // header, which puts the first grade at A2.
    QCOMPARE(sheet_names(path), (QStringList{u"Показатели теста"_qs, u"Оценки"_qs, u"Сведения"_qs}));
    QCOMPARE(read_workbook(path, 2).cells.value(u"A2"_qs), u"s:отлично"_qs);
    QCOMPARE(read_workbook(path, 2).cells.value(u"B2"_qs), u"n:2"_qs);
}

void TestExportWriters::xlsx_frozen_columns()
{
    Table table;
    table.header = {u"Имя"_qs, u"№1"_qs};
    table.rows = {{Cell::of_text(u"Аня"_qs), Cell::of_number(1)}};
    // One frozen column adds x1 to the row that is frozen anyway, and the first cell that scrolls
    // moves from A2 to B2.
    table.frozen_columns = 1;
    QCOMPARE(workbook_sheet(table).pane, u"x1 y1 B2 frozen"_qs);
}

// What a table is of goes with it: after an empty line of the CSV, on a
// sheet of its own in the workbook.
void TestExportWriters::notes_follow_the_table()
{
    Table table;
    table.name = u"Вопросы"_qs;
    table.header = {u"Вопрос"_qs, u"Лёгкость"_qs};
    table.rows = {{Cell::of_number(1), Cell::of_number(0.25, 3)}};
    table.notes = {u"Файл учёта: /srv/класс/results.txt"_qs, u"Баллы: пересчитаны по текущему банку; «Вопрос 3»"_qs};

    QCOMPARE(parse_csv(QString::fromUtf8(csv_bytes(table).mid(3))),
             (Records{{u"Вопрос"_qs, u"Лёгкость"_qs},
                      {u"1"_qs, u"0,25"_qs},
                      {QString()},
                      {u"Файл учёта: /srv/класс/results.txt"_qs},
                      {u"Баллы: пересчитаны по текущему банку; «Вопрос 3»"_qs}}));

    const Outcome<QByteArray> bytes = xlsx_bytes(table);
    QVERIFY(bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"notes.xlsx"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.value());
    // Closed before the helpers unzip it, so that no bytes are left in QFile's buffer.
    file.close();
    QCOMPARE(sheet_names(path), (QStringList{u"Вопросы"_qs, u"Сведения"_qs}));
    QCOMPARE(read_workbook(path).cells.value(u"B2"_qs), u"n:0.25"_qs);
    // One note per row in column A, from A1 on: this sheet has no header row.
    QCOMPARE(read_workbook(path, 2).cells,
             (QHash<QString, QString>{{u"A1"_qs, u"s:Файл учёта: /srv/класс/results.txt"_qs},
                                      {u"A2"_qs, u"s:Баллы: пересчитаны по текущему банку; «Вопрос 3»"_qs}}));
}

void TestExportWriters::xlsx_column_widths_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<QList<double>>("widths");

    Table header_only;
    header_only.header = {u"Дата"_qs, u"Стандартное отклонение"_qs};
    // A width is the number of characters plus 2: Дата has 4 and gets 6, Стандартное отклонение
    // has 22 and gets 24.
    QTest::addRow("the header alone, at least 6") << header_only << QList<double>{6, 24};

    Table longer_rows = header_only;
    longer_rows.rows = {{Cell::of_text(u"21.12.2026"_qs), Cell::of_number(2.0 / 3, 3)},
                        {Cell::of_text(u"вчера"_qs), Cell::blank()}};
    QTest::addRow("the longest text of a column") << longer_rows << QList<double>{12, 24};

    Table numbers;
    numbers.header = {u"Б"_qs};
    numbers.rows = {{Cell::of_number(1234567.891, 3)}};
    // 1234567.891 is 11 characters long, which with 2 more is 13.
    QTest::addRow("a number as written") << numbers << QList<double>{13};

    Table lines;
    lines.header = {u"Т"_qs};
    lines.rows = {{Cell::of_text(u"короткая\nи вторая строка"_qs)}};
    lines.footer = {{Cell::of_text(u"итог, что длиннее всех"_qs)}};
    // A text counts by its longest line: "и вторая строка" has 15 characters, and the footer's 22
    // win with 24. Counted whole, the two-line text would have 24 characters and ask for 26.
    QTest::addRow("the longest line, the footer too") << lines << QList<double>{24};

    Table flags;
    flags.header = {u"Замечания"_qs};
    flags.rows = {{Cell::of_text(QString(300, u'ж'))}};
    QTest::addRow("at most 80") << flags << QList<double>{80};
}

void TestExportWriters::xlsx_column_widths()
{
    QFETCH(Table, table);
    QFETCH(QList<double>, widths);

    const std::vector<double> computed = kvizard::xlsx_column_widths(table);
    QCOMPARE(QList<double>(computed.begin(), computed.end()), widths);
    // The sheet has them, in the format's units: a digit of 7 pixels and 5
    // of padding, in 256ths.
    QList<double> in_sheet;
    // For a width of 6 that is (6 * 7 + 5) / 7 = 6.714..., or 1718.86 in 256ths, cut to 1718 / 256
    // = 6.7109375. The floor matters: rounding would give 1719.
    for (const double width : widths)
        in_sheet.append(std::floor((width * 7 + 5) / 7 * 256) / 256);
    QCOMPARE(workbook_sheet(table).widths, in_sheet);
}

void TestExportWriters::initTestCase()
{
    // A failure here ends the run before the other test functions have started.
    QVERIFY(in_the_asked_locale());
}

QTEST_GUILESS_MAIN(TestExportWriters)
#include "test_export_writers.moc"
