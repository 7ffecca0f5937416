#include "core/export/csv_writer.h"

#include <cstring>
#include <utility>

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
    // Each row ends in CR LF, so its UTF-8 is the bytes it has in the
    // whole text: no surrogate pair is split between two rows.
    row_.resize(0);
    bool first = true;
    for (const Cell &cell : row) {
        if (!first)
            row_ += u';';
        first = false;
        append_field(cell);
    }
    row_ += u"\r\n";
    const QByteArray bytes = row_.toUtf8();
    if (count_ == 0 && expected_rows_ > 1)
        bytes_.reserve(bytes.size() * expected_rows_ / 4 * 5 + 4096);
    bytes_ += bytes;
    ++count_;
}

// csv_field() of the cell. A journal's dates come in runs, and each of its
// rows has a time: made as Qt makes them, they were a fifth of its CSV's
// time. Neither holds anything to quote.
void CsvRows::append_field(const Cell &cell)
{
    if (cell.kind == Cell::Kind::date) {
        if (!has_date_ || cell.date != date_) {
            date_ = cell.date;
            date_text_ = csv_field(cell);
            has_date_ = true;
        }
        row_ += date_text_;
        return;
    }
    if (cell.kind == Cell::Kind::time && cell.time.isValid()) {
        // HH:mm:ss, as QTime::toString() writes a valid time.
        const int units[] = {cell.time.hour(), cell.time.minute(), cell.time.second()};
        char16_t text[8];
        for (int k = 0; k < 3; ++k) {
            text[3 * k] = char16_t(u'0' + units[k] / 10);
            text[3 * k + 1] = char16_t(u'0' + units[k] % 10);
            if (k < 2)
                text[3 * k + 2] = u':';
        }
        row_.append(QStringView(text, 8));
        return;
    }
    row_ += csv_field(cell);
}

QByteArray csv_bytes(const Table &table)
{
    return csv_bytes(table, CsvRows());
}

namespace {

// The byte order mark and the table's header, and what comes after the
// rows given: the rest of the table, the tables after it, the notes.
std::pair<QByteArray, QByteArray> around_rows(const Table &table)
{
    QString head;
    append_header(head, table);
    QString text;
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
    return {QByteArrayLiteral("\xEF\xBB\xBF") + head.toUtf8(), text.toUtf8()};
}

} // namespace

QByteArray csv_bytes(const Table &table, const CsvRows &rows)
{
    // The rows given stay UTF-8 as they were made: a school's journal as
    // UTF-16 and then as UTF-8 was held three times at the end.
    const auto [head, tail] = around_rows(table);
    QByteArray bytes;
    bytes.reserve(head.size() + rows.bytes_.size() + tail.size());
    bytes += head;
    bytes += rows.bytes_;
    bytes += tail;
    return bytes;
}

QByteArray csv_bytes(const Table &table, CsvRows &&rows)
{
    // The file made in the rows' own bytes, which have room to spare as a
    // rule, rather than in a copy: the rows moved up behind the header.
    const auto [head, tail] = around_rows(table);
    QByteArray bytes = std::move(rows.bytes_);
    const qsizetype size = bytes.size();
    bytes.resize(head.size() + size);
    std::memmove(bytes.data() + head.size(), bytes.constData(), size_t(size));
    std::memcpy(bytes.data(), head.constData(), size_t(head.size()));
    bytes += tail;
    return bytes;
}

} // namespace kvizard
