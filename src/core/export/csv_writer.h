#pragma once

// A table as a Russian-locale spreadsheet (LibreOffice Calc, Excel) opens a
// CSV file: UTF-8 with a byte order mark, ";" between fields, quoting as
// RFC 4180 has it, CR LF after every row, decimal commas. Calc's import
// dialog offers ";", "," and tab together; every field that holds any of
// them is quoted, so that each of the three splits it into the same cells.

#include "core/export/table.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace kvizard {

// The whole file: the header, the rows, the footer, each table that
// follows (Table::then) after an empty line, then after an empty line the
// notes, one field each. A field holding ";", ",", a tab, a double quote,
// CR or LF is quoted, its quotes doubled. A text that
// a spreadsheet would take for a formula (beginning with "=", "+", "-",
// "@", TAB or CR, such as a name typed as "=HYPERLINK(...)") gets an
// apostrophe before it, which the spreadsheet shows as text; numbers are
// written as decimal_comma_text() gives them.
QByteArray csv_bytes(const Table &table);

// The rows of a CSV file written as they come, for a table given without
// them (file_table() with a RowSink): a school's journal is then held as
// its text alone, in UTF-8, not as a Cell and a QString for each of its
// cells.
class CsvRows {
public:
    // expected_rows: about how many rows will come, where that is known.
    // The room for them is then taken once, after the first row: grown a
    // doubling at a time, a school's journal left the smaller buffers it
    // outgrew in the heap, 10 MB more than the text itself.
    explicit CsvRows(qsizetype expected_rows = 0) : expected_rows_(expected_rows) {}
    void add(const TableRow &row);
    // The rows of another, made after these (a piece of the same table
    // made on another thread), appended behind them.
    void append(CsvRows &&later);
    qsizetype count() const { return count_; }

private:
    friend QByteArray csv_bytes(const Table &table, const CsvRows &rows);
    friend QByteArray csv_bytes(const Table &table, CsvRows &&rows);
    void append_field(const Cell &cell);
    // The rows as UTF-8.
    QByteArray bytes_;
    qsizetype count_ = 0;
    qsizetype expected_rows_ = 0;
    // The last date written and its text.
    bool has_date_ = false;
    QDate date_;
    QByteArray date_text_;
};

// csv_bytes() with the rows before the table's own; given the rows to
// keep, the file is made in their bytes, without a copy of them.
QByteArray csv_bytes(const Table &table, const CsvRows &rows);
QByteArray csv_bytes(const Table &table, CsvRows &&rows);

// One field as csv_bytes() writes it, without the separators.
QString csv_field(const Cell &cell);

} // namespace kvizard
