#include "report/pdf_join.h"

#include <QByteArrayView>
#include <QHash>

#include <algorithm>
#include <optional>

namespace kvizard {

namespace {

bool is_space(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool is_delimiter(char c)
{
    return is_space(c) || c == '[' || c == ']' || c == '<' || c == '>' || c == '(' || c == ')' || c == '/' || c == '{'
        || c == '}' || c == '%';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The whole number at `at`, skipping blanks before it; `at` moves past it.
std::optional<qint64> number_at(QByteArrayView bytes, qsizetype &at)
{
    while (at < bytes.size() && is_space(bytes[at]))
        ++at;
    const qsizetype start = at;
    qint64 value = 0;
    while (at < bytes.size() && is_digit(bytes[at]) && at - start < 18)
        value = value * 10 + (bytes[at++] - '0');
    if (at == start)
        return std::nullopt;
    return value;
}

// The number of the object that `key` (such as "/Root") names in dict.
std::optional<qint64> reference_after(QByteArrayView dict, QByteArrayView key)
{
    const qsizetype found = dict.indexOf(key);
    if (found < 0)
        return std::nullopt;
    qsizetype at = found + key.size();
    const std::optional<qint64> number = number_at(dict, at);
    if (!number || !dict.sliced(at).startsWith(" 0 R"))
        return std::nullopt;
    return number;
}

struct Object {
    qint64 number = 0;
    QByteArrayView bytes;
};

// One document as QPdfWriter writes it: its objects in the file's order,
// and what its trailer and catalogue name.
struct Document {
    QByteArrayView header;
    std::vector<Object> objects;
    QByteArrayView trailer;
    qint64 root = 0;
    qint64 info = -1;
    qint64 pages = 0;
    std::vector<qint64> kids;
};

std::optional<Document> read_document(QByteArrayView bytes)
{
    Document document;
    const qsizetype start_xref = bytes.lastIndexOf("startxref");
    if (start_xref < 0)
        return std::nullopt;
    qsizetype at = start_xref + 9;
    const std::optional<qint64> xref_at = number_at(bytes, at);
    if (!xref_at || *xref_at <= 0 || *xref_at >= start_xref || !bytes.sliced(*xref_at).startsWith("xref"))
        return std::nullopt;
    at = *xref_at + 4;
    const std::optional<qint64> first = number_at(bytes, at);
    const std::optional<qint64> count = number_at(bytes, at);
    if (first != 0 || !count || *count < 2 || *count > bytes.size() / 16)
        return std::nullopt;
    std::vector<std::pair<qint64, qint64>> placed; // offset, number
    for (qint64 n = 0; n < *count; ++n) {
        const std::optional<qint64> offset = number_at(bytes, at);
        const std::optional<qint64> generation = number_at(bytes, at);
        while (at < bytes.size() && is_space(bytes[at]))
            ++at;
        if (!offset || !generation || at >= bytes.size())
            return std::nullopt;
        const char kind = bytes[at++];
        if (kind == 'n') {
            if (*generation != 0 || *offset <= 0 || *offset >= *xref_at)
                return std::nullopt;
            placed.emplace_back(*offset, n);
        } else if (kind != 'f') {
            return std::nullopt;
        }
    }
    const qsizetype trailer_at = bytes.indexOf("trailer", at);
    if (trailer_at < 0 || trailer_at > start_xref)
        return std::nullopt;
    document.trailer = bytes.sliced(trailer_at + 7, start_xref - trailer_at - 7);

    std::sort(placed.begin(), placed.end());
    if (placed.empty())
        return std::nullopt;
    document.header = bytes.first(placed.front().first);
    for (size_t k = 0; k < placed.size(); ++k) {
        const qint64 end = k + 1 < placed.size() ? placed[k + 1].first : *xref_at;
        const QByteArrayView object = bytes.sliced(placed[k].first, end - placed[k].first);
        qsizetype head = 0;
        if (number_at(object, head) != placed[k].second || !object.sliced(head).startsWith(" 0 obj"))
            return std::nullopt;
        document.objects.push_back({placed[k].second, object});
    }

    const std::optional<qint64> root = reference_after(document.trailer, "/Root");
    if (!root)
        return std::nullopt;
    document.root = *root;
    document.info = reference_after(document.trailer, "/Info").value_or(-1);
    const auto object_of = [&document](qint64 number) -> QByteArrayView {
        for (const Object &object : document.objects)
            if (object.number == number)
                return object.bytes;
        return {};
    };
    const std::optional<qint64> pages = reference_after(object_of(document.root), "/Pages");
    if (!pages)
        return std::nullopt;
    document.pages = *pages;
    // A flat tree of pages, as QPdfWriter makes it.
    const QByteArrayView tree = object_of(document.pages);
    const qsizetype kids_at = tree.indexOf("/Kids");
    const qsizetype open = kids_at < 0 ? -1 : tree.indexOf('[', kids_at);
    const qsizetype close = open < 0 ? -1 : tree.indexOf(']', open);
    if (close < 0)
        return std::nullopt;
    const QByteArrayView kids = tree.sliced(open + 1, close - open - 1);
    qsizetype kid_at = 0;
    while (true) {
        const std::optional<qint64> kid = number_at(kids, kid_at);
        if (!kid)
            break;
        if (!kids.sliced(kid_at).startsWith(" 0 R"))
            return std::nullopt;
        kid_at += 4;
        document.kids.push_back(*kid);
    }
    while (kid_at < kids.size() && is_space(kids[kid_at]))
        ++kid_at;
    if (kid_at != kids.size() || document.kids.empty())
        return std::nullopt;
    qsizetype count_at = tree.indexOf("/Count");
    if (count_at < 0)
        return std::nullopt;
    count_at += 6;
    if (number_at(tree, count_at) != qint64(document.kids.size()))
        return std::nullopt;
    return document;
}

// Copies text to out with every "N 0 R" and "N 0 obj" renumbered; false
// where it names an object that has no new number.
bool renumber(QByteArrayView text, const QHash<qint64, qint64> &numbers, QByteArray &out)
{
    qsizetype copied = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        if (!is_digit(text[at]) || (at > 0 && !is_delimiter(text[at - 1]))) {
            ++at;
            continue;
        }
        qsizetype end = at;
        qint64 value = 0;
        while (end < text.size() && is_digit(text[end]) && end - at < 18)
            value = value * 10 + (text[end++] - '0');
        const QByteArrayView rest = text.sliced(end);
        qsizetype word = 0;
        if (rest.startsWith(" 0 R"))
            word = 4;
        else if (rest.startsWith(" 0 obj"))
            word = 6;
        if (word == 0 || (word < rest.size() && !is_delimiter(rest[word]))) {
            at = end;
            continue;
        }
        const auto found = numbers.constFind(value);
        if (found == numbers.cend())
            return false;
        out.append(text.sliced(copied, at - copied));
        out.append(QByteArray::number(*found));
        copied = end;
        at = end + word;
    }
    out.append(text.sliced(copied));
    return true;
}

} // namespace

QByteArray join_pdf_documents(const std::vector<QByteArray> &parts)
{
    std::vector<Document> documents;
    qsizetype total = 0;
    for (const QByteArray &part : parts) {
        std::optional<Document> document = read_document(part);
        if (!document)
            return {};
        documents.push_back(std::move(*document));
        total += part.size();
    }
    if (documents.empty())
        return {};

    // The new tree of pages is object 1; the rest follow in the parts'
    // order. A later part's catalogue, tree and information are left out.
    constexpr qint64 tree = 1;
    qint64 next = 2;
    std::vector<QHash<qint64, qint64>> numbers(documents.size());
    for (size_t p = 0; p < documents.size(); ++p) {
        const Document &document = documents[p];
        numbers[p].insert(document.pages, tree);
        for (const Object &object : document.objects)
            if (object.number != document.pages
                && (p == 0 || (object.number != document.root && object.number != document.info)))
                numbers[p].insert(object.number, next++);
    }

    QByteArray out;
    out.reserve(total + 4096);
    out.append(documents.front().header);
    std::vector<qsizetype> offsets(size_t(next), 0);
    for (size_t p = 0; p < documents.size(); ++p) {
        const Document &document = documents[p];
        for (const Object &object : document.objects) {
            const auto found = numbers[p].constFind(object.number);
            if (object.number == document.pages || found == numbers[p].cend())
                continue;
            offsets[size_t(*found)] = out.size();
            // A stream's bytes are copied as they are; only its dictionary
            // names objects.
            const qsizetype stream = object.bytes.indexOf("stream\n");
            const QByteArrayView dict = stream < 0 ? object.bytes : object.bytes.first(stream);
            if (!renumber(dict, numbers[p], out))
                return {};
            if (stream >= 0)
                out.append(object.bytes.sliced(stream));
        }
    }
    offsets[size_t(tree)] = out.size();
    qint64 pages = 0;
    out.append(QByteArray::number(tree) + " 0 obj\n<<\n/Type /Pages\n/Kids \n[\n");
    for (size_t p = 0; p < documents.size(); ++p)
        for (const qint64 kid : documents[p].kids) {
            const auto found = numbers[p].constFind(kid);
            if (found == numbers[p].cend())
                return {};
            out.append(QByteArray::number(*found) + " 0 R\n");
            ++pages;
        }
    out.append("]\n/Count " + QByteArray::number(pages) + "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>\nendobj\n");

    const qsizetype xref = out.size();
    out.append("xref\n0 " + QByteArray::number(next) + "\n0000000000 65535 f \n");
    for (qint64 n = 1; n < next; ++n)
        out.append(QByteArray::number(offsets[size_t(n)]).rightJustified(10, '0') + " 00000 n \n");
    QByteArray trailer;
    if (!renumber(documents.front().trailer, numbers.front(), trailer))
        return {};
    const qsizetype size_at = trailer.indexOf("/Size");
    if (size_at < 0)
        return {};
    qsizetype size_end = size_at + 5;
    if (!number_at(trailer, size_end))
        return {};
    trailer.replace(size_at, size_end - size_at, "/Size " + QByteArray::number(next));
    out.append("trailer" + trailer + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n");
    return out;
}

} // namespace kvizard
