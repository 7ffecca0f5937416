#include "core/export/csv_writer.h"

#include <charconv>
#include <cmath>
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
    // Each row ends in CR LF and is written as UTF-8 where it ends: no
    // surrogate pair is split between two rows.
    const qsizetype start = bytes_.size();
    bool first = true;
    for (const Cell &cell : row) {
        if (!first)
            bytes_ += ';';
        first = false;
        append_field(cell);
    }
    bytes_ += "\r\n";
    if (count_ == 0 && expected_rows_ > 1)
        bytes_.reserve((bytes_.size() - start) * expected_rows_ / 4 * 5 + 4096);
    ++count_;
}

void CsvRows::append(CsvRows &&later)
{
    if (count_ == 0 && bytes_.capacity() < later.bytes_.size()) {
        bytes_ = std::move(later.bytes_);
    } else {
        bytes_ += later.bytes_;
        later.bytes_ = QByteArray();
    }
    count_ += later.count_;
    later.count_ = 0;
}

namespace {

// Whether a text is written as it is: nothing to quote, nothing a
// spreadsheet would take for a formula, no surrogates (which toUtf8()
// writes as pairs or replaces), so that each character is written by
// itself.
bool plain_text(QStringView text)
{
    if (!text.isEmpty()) {
        const char16_t first = text.front().unicode();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@')
            return false;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            if (u == u';' || u == u',' || u == u'\t' || u == u'"' || u == u'\r' || u == u'\n')
                return false;
        } else if (u >= 0xD800 && u < 0xE000) {
            return false;
        }
    }
    return true;
}

// A plain_text() as UTF-8.
void append_utf8(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    out.resize(at + text.size() * 3);
    char *to = out.data() + at;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *to++ = char(u);
        } else if (u < 0x800) {
            *to++ = char(0xC0 | (u >> 6));
            *to++ = char(0x80 | (u & 0x3F));
        } else {
            *to++ = char(0xE0 | (u >> 12));
            *to++ = char(0x80 | ((u >> 6) & 0x3F));
            *to++ = char(0x80 | (u & 0x3F));
        }
    }
    out.resize(to - out.constData());
}

} // namespace

// csv_field() of the cell, as UTF-8. A journal's dates come in runs, and
// each of its rows has a time: made as Qt makes them, they were a fifth of
// its CSV's time. Neither holds anything to quote; nor do whole numbers,
// and most texts need neither quotes nor an apostrophe.
void CsvRows::append_field(const Cell &cell)
{
    switch (cell.kind) {
    case Cell::Kind::date:
        if (!has_date_ || cell.date != date_) {
            date_ = cell.date;
            date_text_ = csv_field(cell).toUtf8();
            has_date_ = true;
        }
        bytes_ += date_text_;
        return;
    case Cell::Kind::time:
        if (cell.time.isValid()) {
            // HH:mm:ss, as QTime::toString() writes a valid time.
            const int units[] = {cell.time.hour(), cell.time.minute(), cell.time.second()};
            char text[8];
            for (int k = 0; k < 3; ++k) {
                text[3 * k] = char('0' + units[k] / 10);
                text[3 * k + 1] = char('0' + units[k] % 10);
                if (k < 2)
                    text[3 * k + 2] = ':';
            }
            bytes_.append(text, 8);
            return;
        }
        break;
    case Cell::Kind::number:
        // A whole number is its digits whatever the decimals: those
        // decimal_comma_text() would write are zeros it leaves off, and
        // "-0" it writes as "0".
        if (cell.suffix.isEmpty() && std::isfinite(cell.number) && std::abs(cell.number) < 1e15
            && cell.number == std::trunc(cell.number)) {
            char text[24];
            const auto written = std::to_chars(text, text + sizeof text, qint64(cell.number));
            bytes_.append(text, written.ptr - text);
            return;
        }
        break;
    case Cell::Kind::text:
        if (plain_text(cell.text)) {
            append_utf8(bytes_, cell.text);
            return;
        }
        break;
    case Cell::Kind::blank:
        return;
    }
    bytes_ += csv_field(cell).toUtf8();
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
