#include "core/exchange/exchange_text.h"

#include "core/exchange/html_text.h"

#include "core/bank/check_notes.h"
#include "core/base/parallel.h"
#include "core/exchange/exchange_messages.h"
#include "core/text/text_file.h"
#include "core/text/text_store.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kvizard::exchange {

namespace {

// Only the first bytes are looked at for UTF-16 and documents, as --check
// does.
constexpr qsizetype looked_at = notes::unusual_file_window;

bool ends_with_suffix(const QString &path, QLatin1StringView suffix)
{
    return path.endsWith(suffix, Qt::CaseInsensitive) && path.size() > suffix.size()
        && path[path.size() - suffix.size() - 1] != u'/';
}

bool has_quiz_root(QStringView text)
{
    // A UTF-8 byte order mark, in UTF-16 or as the three bytes.
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : text.startsWith(u"\u00EF\u00BB\u00BF") ? 3 : 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
        ++i;
    if (i == text.size() || text[i] != u'<')
        return false;
    QXmlStreamReader xml(text.sliced(i, std::min(text.size() - i, looked_at)).toString());
    // The declaration, comments and a DOCTYPE come before the root.
    for (int tokens = 0; tokens < 64 && !xml.atEnd(); ++tokens) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name() == u"quiz";
    }
    return false;
}

bool has_answer_line(QStringView text)
{
    for (const QStringView line : text_lines(text)) {
        qsizetype i = 0;
        while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        if (line.sliced(i).startsWith(u"ANSWER:"))
            return true;
    }
    return false;
}

// Whether the character at i is a GIFT escape's second half.
bool escaped_at(QStringView line, qsizetype i)
{
    qsizetype backslashes = 0;
    while (i - backslashes > 0 && line[i - backslashes - 1] == u'\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

bool looks_like_gift(QStringView text)
{
    bool in_block = false;
    bool block_has_text = false;
    for (const QStringView whole : text_lines(text)) {
        const QStringView line = whole.trimmed();
        if (line.startsWith(u"//"))
            continue;
        if (line.startsWith(u"$CATEGORY:"))
            return true;
        if (line.startsWith(u"::") && line.indexOf(u"::", 2) > 2)
            return true;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (c.isSpace() || escaped_at(line, i))
                continue;
            if (c == u'{') {
                in_block = true;
                block_has_text = false;
            } else if (in_block && c == u'}') {
                in_block = false;
            } else if (in_block) {
                if (!block_has_text && (c == u'=' || c == u'~' || c == u'#'))
                    return true;
                if (c == u'-' && i + 1 < line.size() && line[i + 1] == u'>')
                    return true;
                block_has_text = true;
            }
        }
    }
    return false;
}

// The text that the format is recognised by: only ASCII marks are looked
// for, so 8-bit bytes need no decoding of their own.
QString text_to_recognise(QByteArrayView bytes)
{
    if (const auto order = utf16_order(bytes.first(std::min(bytes.size(), looked_at))))
        return QStringDecoder(*order == Utf16Order::little_endian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE)
            .decode(bytes);
    return QString::fromLatin1(bytes);
}

// Bytes 0x80..0x9F of Windows-1252; the rest are Latin-1's. The five bytes
// it leaves unassigned become the control characters of their numbers.
constexpr char16_t windows_1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

QString decode_windows_1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        *out++ = c >= 0x80 && c < 0xA0 ? windows_1252_high[c - 0x80] : char16_t(c);
    }
    return text;
}

QString decode_windows_1251_text(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    decode_windows_1251(bytes, reinterpret_cast<char16_t *>(text.data()));
    return text;
}

QString decode_utf16(QByteArrayView bytes)
{
    const auto order = utf16_order(bytes.first(std::min(bytes.size(), looked_at)));
    // The decoder drops the byte order mark.
    return QStringDecoder(order == Utf16Order::big_endian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
                          QStringDecoder::Flag::Stateless)
        .decode(bytes);
}

QString decode_utf8(QByteArrayView bytes, const QString &file, const WarningSink &warn)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    if (decoder.hasError() && warn)
        warn(at_line(file, line_of(text, text.indexOf(QChar::ReplacementCharacter)), messages::bytes_not_utf8()));
    return text;
}

// The UTF-16 units that valid UTF-8 makes: one for each byte that begins
// a character, and one more for each that begins a character beyond
// U+FFFF.
qsizetype utf16_units(QByteArrayView bytes)
{
    qsizetype units = 0;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        units += ((c & 0xC0) != 0x80) + (c >= 0xF0);
    }
    return units;
}

// Decodes bytes into out, as QStringDecoder decodes valid UTF-8; null at
// the first byte that is not valid UTF-8 (an overlong form, a surrogate,
// beyond U+10FFFF, a character cut short). Writes as many units as
// utf16_units() counts, no more: a large file's pieces are decoded side by
// side into one text. QStringDecoder takes each character that is not
// ASCII its general way, and a Russian file is mostly such characters.
char16_t *decode_valid_utf8(QByteArrayView bytes, char16_t *out)
{
    const auto *c = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = c + bytes.size();
    const auto continues = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    while (c < end) {
        if (*c < 0x80) {
#ifdef __SSE2__
            // Sixteen bytes of ASCII at a time, where all sixteen are.
            while (end - c >= 16) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(c));
                if (_mm_movemask_epi8(block) != 0)
                    break;
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(block, _mm_setzero_si128()));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(block, _mm_setzero_si128()));
                c += 16;
                out += 16;
            }
#endif
            while (c < end && *c < 0x80)
                *out++ = *c++;
            continue;
        }
        const unsigned char lead = *c;
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (end - c < 2 || !continues(c[1]))
                return nullptr;
            *out++ = char16_t(((lead & 0x1F) << 6) | (c[1] & 0x3F));
            c += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (end - c < 3 || !continues(c[1]) || !continues(c[2]) || (lead == 0xE0 && c[1] < 0xA0)
                || (lead == 0xED && c[1] > 0x9F))
                return nullptr;
            *out++ = char16_t(((lead & 0x0F) << 12) | ((c[1] & 0x3F) << 6) | (c[2] & 0x3F));
            c += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (end - c < 4 || !continues(c[1]) || !continues(c[2]) || !continues(c[3]) || (lead == 0xF0 && c[1] < 0x90)
                || (lead == 0xF4 && c[1] > 0x8F))
                return nullptr;
            const char32_t code =
                char32_t(((lead & 0x07) << 18) | ((c[1] & 0x3F) << 12) | ((c[2] & 0x3F) << 6) | (c[3] & 0x3F));
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
            c += 4;
        } else {
            return nullptr;
        }
    }
    return out;
}

// Bytes that are UTF-8 without an error, decoded; nothing for any other.
// A large file is decoded in pieces over the cores, each into its place
// in the one text, and each piece starts where a character does: the text
// is the one a decoder of the whole gives, and where any piece is not
// valid UTF-8, the caller decodes the whole again its own way.
std::optional<QString> valid_utf8(QByteArrayView bytes)
{
    constexpr size_t pieces = 16;
    std::array<qsizetype, pieces + 1> from{};
    for (size_t k = 1; k < pieces; ++k) {
        qsizetype at = std::max(from[k - 1], bytes.size() * qsizetype(k) / qsizetype(pieces));
        // Past the continuation bytes of a character, at most three.
        for (int step = 0; step < 3 && at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xC0) == 0x80;
             ++step)
            ++at;
        from[k] = at;
    }
    from[pieces] = bytes.size();
    const size_t fewest = bytes.size() < (qsizetype(4) << 20) ? pieces : 1;
    // The decoder stops at the first byte that is not valid UTF-8, before
    // it writes past the units counted.
    std::array<qsizetype, pieces + 1> start{};
    std::array<bool, pieces> good{};
    for_each_piece(pieces, fewest, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k)
            start[k + 1] = utf16_units(bytes.sliced(from[k], from[k + 1] - from[k]));
    });
    for (size_t k = 0; k < pieces; ++k)
        start[k + 1] += start[k];
    QString text(start[pieces], Qt::Uninitialized);
    // Twice the file's size, new to the process: 4 KiB pages would each
    // fault.
    prefer_huge_pages(text.constData(), size_t(text.size()) * sizeof(char16_t));
    char16_t *const chars = reinterpret_cast<char16_t *>(text.data());
    for_each_piece(pieces, fewest, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const char16_t *const past =
                decode_valid_utf8(bytes.sliced(from[k], from[k + 1] - from[k]), chars + start[k]);
            good[k] = past == chars + start[k + 1];
        }
    });
    if (std::find(good.begin(), good.end(), false) != good.end())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<Diagnostic> refuse_unusual_file(QByteArrayView bytes, const QString &file)
{
    const QByteArrayView first = bytes.first(std::min(bytes.size(), looked_at));
    if (utf16_order(first))
        return std::nullopt;
    const auto kind = notes::unusual_file(first);
    if (!kind)
        return std::nullopt;
    return Diagnostic{file, 0, *kind, {notes::save_as_text()}};
}

bool reads_as_windows_1252(QByteArrayView bytes)
{
    const auto ascii_letter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    // А..я, Ё and ё in Windows-1251; À..ÿ in Windows-1252.
    const auto high_letter = [](unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; };
    qint64 latin = 0;
    qint64 cyrillic = 0;
    const auto *c = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!high_letter(c[i]))
            continue;
        const unsigned char before = i > 0 ? c[i - 1] : ' ';
        const unsigned char after = i + 1 < n ? c[i + 1] : ' ';
        if (ascii_letter(before) || ascii_letter(after))
            ++latin;
        else if (high_letter(before) || high_letter(after))
            ++cyrillic;
    }
    return latin > cyrillic;
}

Outcome<QString> decode_question_file(QByteArrayView bytes, const QString &file, const WarningSink &warn,
                                      std::optional<InputEncoding> forced)
{
    if (forced) {
        switch (*forced) {
        case InputEncoding::utf8:
            return decode_utf8(bytes, file, warn);
        case InputEncoding::windows_1251:
            return decode_windows_1251_text(bytes);
        case InputEncoding::windows_1252:
            return decode_windows_1252(bytes);
        case InputEncoding::utf16:
            return decode_utf16(bytes);
        }
    }
    if (auto refused = refuse_unusual_file(bytes, file))
        return *refused;
    if (utf16_order(bytes.first(std::min(bytes.size(), looked_at))))
        return decode_utf16(bytes);
    // Most files are UTF-8, and bytes that decode as UTF-8 without an
    // error are what the detector takes as UTF-8 too (ASCII alone reads the
    // same either way, with no warning): decoding them does.
    if (std::optional<QString> text = valid_utf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes))
        return *std::move(text);
    EncodingDetector detector;
    detector.feed(bytes);
    if (detector.result() == TextEncoding::utf8)
        return decode_utf8(bytes, file, warn);
    if (reads_as_windows_1252(bytes)) {
        if (warn)
            warn(at_line(file, 0, messages::read_as_windows_1252()));
        return decode_windows_1252(bytes);
    }
    if (detector.saw_non_ascii() && warn)
        warn(at_line(file, 0, messages::read_as_windows_1251()));
    return decode_windows_1251_text(bytes);
}

QByteArray xml_in_utf8(QByteArrayView bytes, InputEncoding encoding)
{
    QString text = decode_question_file(bytes, QString(), {}, encoding).value();
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.startsWith(u"<?xml")) {
        const qsizetype end = text.indexOf(u"?>");
        static const QRegularExpression declared(QStringLiteral("\\s+encoding\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
        if (end > 0) {
            QString declaration = text.first(end);
            declaration.remove(declared);
            text.replace(0, end, declaration);
        }
    }
    return text.toUtf8();
}

qint64 line_of(QStringView text, qsizetype index)
{
    qint64 line = 1;
    const qsizetype end = std::clamp<qsizetype>(index, 0, text.size());
    for (qsizetype i = 0; i < end; ++i)
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            ++line;
    return line;
}

namespace {

void add_lines(QStringView text, std::vector<QStringView> &lines)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        lines.push_back(text.sliced(start, end - start));
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
}

} // namespace

std::vector<QStringView> text_lines(QStringView text)
{
    // A large text in pieces over the cores, each beginning after an LF,
    // where a line always begins.
    constexpr size_t pieces = 16;
    std::array<qsizetype, pieces + 1> from{};
    for (size_t k = 1; k < pieces; ++k) {
        qsizetype at = std::max(from[k - 1], text.size() * qsizetype(k) / qsizetype(pieces));
        while (at > 0 && at < text.size() && text[at - 1] != u'\n')
            ++at;
        from[k] = at;
    }
    from[pieces] = text.size();
    std::array<std::vector<QStringView>, pieces> found;
    const size_t fewest = text.size() < (qsizetype(1) << 20) ? pieces : 1;
    for_each_piece(pieces, fewest, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k)
            add_lines(text.sliced(from[k], from[k + 1] - from[k]), found[k]);
    });
    std::array<size_t, pieces + 1> at{};
    for (size_t k = 0; k < pieces; ++k)
        at[k + 1] = at[k] + found[k].size();
    std::vector<QStringView> lines(at[pieces]);
    for_each_piece(pieces, fewest, [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k)
            std::copy(found[k].begin(), found[k].end(), lines.begin() + qsizetype(at[k]));
    });
    return lines;
}

QString one_line(QStringView text)
{
    return one_line_of(text.size(), [text](qsizetype i) { return text[i].unicode(); });
}

QString plain_text(const QString &text, bool html, const HtmlToText &convert, bool &had_pictures, bool *scripts)
{
    QString plain = html && convert ? convert(text) : text;
    if (html && plain.endsWith(spelled_scripts_mark)) {
        plain.chop(1);
        if (scripts)
            *scripts = true;
    }
    // text_of_html() leaves U+FFFC where a picture stood.
    if (plain.contains(QChar::ObjectReplacementCharacter)) {
        had_pictures = true;
        plain.replace(QChar::ObjectReplacementCharacter, u' ');
    }
    return one_line(plain);
}

QString category_name(QStringView path)
{
    QString name = one_line(path);
    if (name.startsWith(u'$')) {
        const qsizetype end = name.indexOf(u"$/", 1);
        qsizetype k = 1;
        while (k < end && (name[k].isLetterOrNumber() || name[k] == u'_'))
            ++k;
        if (end > 1 && k == end)
            name.remove(0, end + 2);
    }
    if (name == u"top" || name.startsWith(u"top/"))
        name.remove(0, 4);
    return name;
}

std::optional<double> parse_decimal(QStringView text, int *decimals)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+')
        ++i;
    qsizetype digits = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i, ++digits;
    int after_point = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i, ++digits, ++after_point;
    }
    if (i != text.size() || digits == 0)
        return std::nullopt;
    // Up to fifteen digits are a whole number that a double holds exactly,
    // and dividing it by a power of ten that it holds exactly rounds once,
    // as Qt's reading of the text does: most weights are written so, and
    // Qt's reading costs a copy of the text and more.
    if (digits <= 15) {
        qint64 whole = 0;
        for (const QChar c : text)
            if (c >= u'0' && c <= u'9')
                whole = whole * 10 + (c.unicode() - u'0');
        constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const double value = double(whole) / powers[after_point];
        if (decimals)
            *decimals = after_point;
        return value == 0 ? 0.0 : text[0] == u'-' ? -value : value;
    }
    bool ok = false;
    const double value = text.toString().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (decimals)
        *decimals = after_point;
    return value == 0 ? 0.0 : value;
}

std::optional<ExchangeFormat> format_of_name(const QString &path)
{
    if (ends_with_suffix(path, QLatin1StringView(".gift")))
        return ExchangeFormat::gift;
    if (ends_with_suffix(path, QLatin1StringView(".xml")))
        return ExchangeFormat::moodle_xml;
    return std::nullopt;
}

std::optional<ExchangeFormat> recognise_format(const QString &path, QByteArrayView bytes)
{
    if (const auto named = format_of_name(path))
        return named;
    const QString text = text_to_recognise(bytes);
    if (has_quiz_root(text))
        return ExchangeFormat::moodle_xml;
    if (has_answer_line(text))
        return ExchangeFormat::aiken;
    if (looks_like_gift(text))
        return ExchangeFormat::gift;
    return std::nullopt;
}

} // namespace kvizard::exchange
