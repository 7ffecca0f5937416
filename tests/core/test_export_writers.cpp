// The CSV and XLSX files of a table, read back: the CSV by an RFC 4180
// parser of its own, the workbook unzipped (unzip -p) and its sheet's XML
// read cell by cell.

#include "core/export/csv_writer.h"
#include "core/export/xlsx_writer.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace kvizard;

namespace {

using Records = QList<QStringList>;

// RFC 4180 with ";" between fields: a quoted field may hold the separator,
// line breaks and doubled quotes; each record ends with CR LF. A bare LF
// or CR, or a quote inside an unquoted field, is a fault of the writer.
Records parse_csv(const QString &text)
{
    Records records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (text[i] == u'"') {
            ++i;
            while (true) {
                if (i >= n)
                    qFatal("a quoted field runs to the end");
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < n && text[i] != u';' && text[i] != u'\r' && text[i] != u'\n') {
                if (text[i] == u'"')
                    qFatal("a quote inside an unquoted field");
                field += text[i++];
            }
        }
        if (i < n && text[i] == u';') {
            record.append(field);
            field.clear();
            ++i;
        } else if (i + 1 < n && text[i] == u'\r' && text[i + 1] == u'\n') {
            record.append(field);
            field.clear();
            records.append(record);
            record.clear();
            i += 2;
        } else {
            qFatal("a field ends in neither ';' nor CR LF at %lld", static_cast<long long>(i));
        }
    }
    if (!record.isEmpty() || !field.isEmpty())
        qFatal("the last record has no CR LF");
    return records;
}

Table sample_table()
{
    Table table;
    table.name = u"Журнал"_qs;
    table.header = {u"Имя"_qs, u"Рейтинг, %"_qs, u"Лёгкость"_qs, u"Баллы"_qs};
    table.rows = {
        {Cell::of_text(u"Иванов; Пётр"_qs), Cell::of_number(45.4, 1), Cell::of_number(2.0 / 3, 3),
         Cell::of_number(10)},
        {Cell::of_text(u"«Кот» \"Мурзик\""_qs), Cell::of_number(100, 1), Cell::of_text(u"нет данных"_qs),
         Cell::blank()},
        {Cell::of_text(u"две\r\nстроки"_qs), Cell::of_number(-2.5, 1), Cell::of_number(0, 3), Cell::of_number(-3)},
        {Cell::of_text(u"=HYPERLINK(\"http://x\")"_qs), Cell::of_number(0, 1), Cell::blank(), Cell::of_number(0)},
    };
    table.footer = {{Cell::of_text(u"Итого"_qs), Cell::blank(), Cell::blank(), Cell::of_number(7)}};
    return table;
}

QByteArray unzipped(const QString &archive, const QString &member)
{
    QProcess unzip;
    unzip.start(u"unzip"_qs, {u"-p"_qs, archive, member});
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        qFatal("unzip -p %s %s failed", qPrintable(archive), qPrintable(member));
    return unzip.readAllStandardOutput();
}

// A sheet read back: each cell by its reference ("B2") as "s:text" for a
// text or "n:value" for a number, the frozen pane and the columns' widths.
struct Sheet {
    QHash<QString, QString> cells;
    // The style of each cell that has one, by its index in the styles.
    QHash<QString, int> styles;
    QString pane;
    QList<double> widths;
};

// A text of the sheet's XML, its escapes _xHHHH_ (control characters)
// read as Excel reads them.
QString unescaped(const QString &text)
{
    static const QRegularExpression escape(u"_x([0-9A-Fa-f]{4})_"_qs);
    QString plain;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : escape.globalMatch(text)) {
        plain += text.mid(last, match.capturedStart() - last);
        plain += QChar(char16_t(match.captured(1).toUInt(nullptr, 16)));
        last = match.capturedEnd();
    }
    return plain + text.mid(last);
}

QStringList shared_strings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si")
            strings.append(QString());
        else if (reader.isStartElement() && reader.name() == u"t")
            strings.last() += unescaped(reader.readElementText());
    }
    return strings;
}

Sheet read_sheet(const QByteArray &xml, const QStringList &strings)
{
    Sheet sheet;
    QXmlStreamReader reader(xml);
    QString reference;
    QString type;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() == u"c") {
            reference = attributes.value(u"r"_qs).toString();
            type = attributes.value(u"t"_qs).toString();
            if (attributes.hasAttribute(u"s"_qs))
                sheet.styles.insert(reference, attributes.value(u"s"_qs).toInt());
        } else if (reader.name() == u"v") {
            const QString value = reader.readElementText();
            sheet.cells.insert(reference, type == u"s" ? u"s:"_qs + strings.value(value.toInt()) : u"n:"_qs + value);
        } else if (reader.name() == u"pane") {
            sheet.pane = QStringLiteral("x%1 y%2 %3 %4")
                             .arg(attributes.value(u"xSplit"_qs).toString(), attributes.value(u"ySplit"_qs).toString(),
                                  attributes.value(u"topLeftCell"_qs).toString(), attributes.value(u"state"_qs).toString());
        } else if (reader.name() == u"col") {
            sheet.widths.append(attributes.value(u"width"_qs).toDouble());
        }
    }
    if (reader.hasError())
        qFatal("the sheet is no XML: %s", qPrintable(reader.errorString()));
    return sheet;
}

// The number format of each cell style: its format code, "General" for
// the built-in format 0.
QStringList number_formats(const QByteArray &xml)
{
    QHash<int, QString> codes = {{0, u"General"_qs}};
    QStringList formats;
    bool in_cell_styles = false;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == u"cellXfs")
            in_cell_styles = false;
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() == u"numFmt")
            codes.insert(attributes.value(u"numFmtId"_qs).toInt(), attributes.value(u"formatCode"_qs).toString());
        else if (reader.name() == u"cellXfs")
            in_cell_styles = true;
        else if (in_cell_styles && reader.name() == u"xf")
            formats.append(codes.value(attributes.value(u"numFmtId"_qs).toInt(), u"?"_qs));
    }
    return formats;
}

Sheet workbook_sheet(const Table &table, QString *sheet_name = nullptr, QStringList *formats = nullptr)
{
    const Outcome<QByteArray> bytes = xlsx_bytes(table);
    if (!bytes)
        qFatal("no workbook: %s", qPrintable(bytes.failure().message));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"table.xlsx"_qs);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.value()) != bytes.value().size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    if (formats)
        *formats = number_formats(unzipped(path, u"xl/styles.xml"_qs));
    if (sheet_name) {
        QXmlStreamReader reader(unzipped(path, u"xl/workbook.xml"_qs));
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"sheet")
                *sheet_name = reader.attributes().value(u"name"_qs).toString();
    }
    return read_sheet(unzipped(path, u"xl/worksheets/sheet1.xml"_qs),
                      shared_strings(unzipped(path, u"xl/sharedStrings.xml"_qs)));
}

} // namespace

Q_DECLARE_METATYPE(kvizard::Cell)
Q_DECLARE_METATYPE(kvizard::Table)

class TestExportWriters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void csv_bytes_as_written();
    void csv_read_back();
    void csv_field_data();
    void csv_field();
    void xlsx_cells();
    void xlsx_frozen_columns();
    void xlsx_column_widths_data();
    void xlsx_column_widths();
};

// A small table byte for byte: the byte order mark, ";", CR LF, commas.
void TestExportWriters::csv_bytes_as_written()
{
    Table table;
    table.header = {u"Имя"_qs, u"Рейтинг, %"_qs};
    table.rows = {{Cell::of_text(u"Аня"_qs), Cell::of_number(45.4, 1)}, {Cell::of_text(u"Б"_qs), Cell::blank()}};
    QCOMPARE(csv_bytes(table), QByteArray("\xEF\xBB\xBF") + u"Имя;Рейтинг, %\r\nАня;45,4\r\nБ;\r\n"_qs.toUtf8());
}

void TestExportWriters::csv_read_back()
{
    const QByteArray bytes = csv_bytes(sample_table());
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const Records records = parse_csv(QString::fromUtf8(bytes.mid(3)));
    QCOMPARE(records,
             (Records{{u"Имя"_qs, u"Рейтинг, %"_qs, u"Лёгкость"_qs, u"Баллы"_qs},
                      {u"Иванов; Пётр"_qs, u"45,4"_qs, u"0,667"_qs, u"10"_qs},
                      {u"«Кот» \"Мурзик\""_qs, u"100"_qs, u"нет данных"_qs, QString()},
                      {u"две\r\nстроки"_qs, u"-2,5"_qs, u"0"_qs, u"-3"_qs},
                      {u"'=HYPERLINK(\"http://x\")"_qs, u"0"_qs, QString(), u"0"_qs},
                      {u"Итого"_qs, QString(), QString(), u"7"_qs}}));
}

void TestExportWriters::csv_field_data()
{
    QTest::addColumn<Cell>("cell");
    QTest::addColumn<QString>("field");

    QTest::addRow("plain text") << Cell::of_text(u"Иванов Пётр"_qs) << u"Иванов Пётр"_qs;
    QTest::addRow("a separator") << Cell::of_text(u"а;б"_qs) << u"\"а;б\""_qs;
    QTest::addRow("quotes doubled") << Cell::of_text(u"\"к\""_qs) << u"\"\"\"к\"\"\""_qs;
    QTest::addRow("a line feed") << Cell::of_text(u"а\nб"_qs) << u"\"а\nб\""_qs;
    QTest::addRow("a comma needs no quotes") << Cell::of_text(u"Рейтинг, %"_qs) << u"Рейтинг, %"_qs;
    QTest::addRow("a formula as text") << Cell::of_text(u"=1+1"_qs) << u"'=1+1"_qs;
    QTest::addRow("a plus") << Cell::of_text(u"+7 999"_qs) << u"'+7 999"_qs;
    QTest::addRow("a minus") << Cell::of_text(u"-Вася-"_qs) << u"'-Вася-"_qs;
    QTest::addRow("an at sign") << Cell::of_text(u"@SUM(A1)"_qs) << u"'@SUM(A1)"_qs;
    QTest::addRow("a formula with a separator") << Cell::of_text(u"=A1;B1"_qs) << u"\"'=A1;B1\""_qs;
    QTest::addRow("a negative number") << Cell::of_number(-1.25, 2) << u"-1,25"_qs;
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

void TestExportWriters::xlsx_frozen_columns()
{
    Table table;
    table.header = {u"Имя"_qs, u"№1"_qs};
    table.rows = {{Cell::of_text(u"Аня"_qs), Cell::of_number(1)}};
    table.frozen_columns = 1;
    QCOMPARE(workbook_sheet(table).pane, u"x1 y1 B2 frozen"_qs);
}

void TestExportWriters::xlsx_column_widths_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<QList<double>>("widths");

    Table header_only;
    header_only.header = {u"Дата"_qs, u"Стандартное отклонение"_qs};
    QTest::addRow("the header alone, at least 6") << header_only << QList<double>{6, 24};

    Table longer_rows = header_only;
    longer_rows.rows = {{Cell::of_text(u"21.12.2026"_qs), Cell::of_number(2.0 / 3, 3)},
                        {Cell::of_text(u"вчера"_qs), Cell::blank()}};
    QTest::addRow("the longest text of a column") << longer_rows << QList<double>{12, 24};

    Table numbers;
    numbers.header = {u"Б"_qs};
    numbers.rows = {{Cell::of_number(1234567.891, 3)}};
    QTest::addRow("a number as written") << numbers << QList<double>{13};

    Table lines;
    lines.header = {u"Т"_qs};
    lines.rows = {{Cell::of_text(u"короткая\nи вторая строка"_qs)}};
    lines.footer = {{Cell::of_text(u"итог, что длиннее всех"_qs)}};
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
    for (const double width : widths)
        in_sheet.append(std::floor((width * 7 + 5) / 7 * 256) / 256);
    QCOMPARE(workbook_sheet(table).widths, in_sheet);
}

QTEST_GUILESS_MAIN(TestExportWriters)
#include "test_export_writers.moc"
