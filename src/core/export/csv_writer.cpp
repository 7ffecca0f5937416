#include "core/export/csv_writer.h"

namespace kvizard {

namespace {

bool looks_like_formula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
}

void append_row(QString &out, const TableRow &row)
{
    bool first = true;
    for (const Cell &cell : row) {
        if (!first)
            out += u';';
        first = false;
        out += csv_field(cell);
    }
    out += u"\r\n";
}

void append_header(QString &out, const Table &table)
{
    TableRow header;
    header.reserve(table.header.size());
    for (const QString &name : table.header)
        header.push_back(Cell::of_text(name));
    append_row(out, header);
}

void append_table(QString &out, const Table &table)
{
    for (const TableRow &row : table.rows)
        append_row(out, row);
    for (const TableRow &row : table.footer)
        append_row(out, row);
}

} // namespace

QString csv_field(const Cell &cell)
{
    QString text = cell_text(cell);
    if (cell.kind == Cell::Kind::text && looks_like_formula(text))
        text.prepend(u'\'');
    // Quoted where it holds any of the separators a spreadsheet may split
    // on (Calc offers ";", "," and tab together), so that each gives the
    // same cells.
    if (text.contains(u';') || text.contains(u',') || text.contains(u'\t') || text.contains(u'"')
        || text.contains(u'\r') || text.contains(u'\n')) {
        text.replace(u"\""_qs, u"\"\""_qs);
        text = u'"' + text + u'"';
    }
    return text;
}

void CsvRows::add(const TableRow &row)
{
    append_row(text_, row);
    ++count_;
}

QByteArray csv_bytes(const Table &table)
{
    return csv_bytes(table, CsvRows());
}

QByteArray csv_bytes(const Table &table, const CsvRows &rows)
{
    QString text;
    append_header(text, table);
    text += rows.text_;
    append_table(text, table);
    for (const Table &next : table.then) {
        text += u"\r\n";
        append_header(text, next);
        append_table(text, next);
    }
    if (!table.notes.empty()) {
        text += u"\r\n";
        for (const QString &note : table.notes)
            append_row(text, {Cell::of_text(note)});
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace kvizard
