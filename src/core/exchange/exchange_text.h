#pragma once

// What the readers of question files share: the file's bytes made text,
// the lines, a text made into one line of a bank record, decimal numbers,
// and the format a file is in.

#include "core/base/outcome.h"
#include "core/exchange/imported_questions.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace kvizard::exchange {

// The largest question file an import reads. A bank of a few hundred
// questions is some hundred kilobytes, and Kvizard's own export of 100,000
// questions 75 MB of GIFT or 160 MB of Moodle XML: a file past a gigabyte
// is something else.
inline constexpr qint64 largest_question_file = qint64(1) << 30;

// How a question file is read, as --input-encoding names it.
enum class InputEncoding { utf8, windows_1251, windows_1252, utf16 };

// The bytes of a GIFT or Aiken file as text. Without forced: UTF-16 where
// utf16_order() finds it, else UTF-8 by the bank's rule (EncodingDetector),
// else Windows-1251 or Windows-1252, whichever reads as words (see
// reads_as_windows_1252), with a warning that names it. A file that is no
// text (a word processor's document) is refused with a message that says
// what it seems to be. forced reads the bytes as it says, without a
// warning and without refusing; UTF-16 without a byte order mark is then
// little-endian unless utf16_order() finds it big-endian. Bytes that are
// not UTF-8 in a UTF-8 file become U+FFFD, with a warning at the first
// such line.
Outcome<QString> decode_question_file(QByteArrayView bytes, const QString &file, const WarningSink &warn,
                                      std::optional<InputEncoding> forced = std::nullopt);

// Whether bytes that are not UTF-8 read as a Western European language in
// Windows-1252 rather than as Russian in Windows-1251. Cyrillic letters
// come in runs of bytes from 0xC0 up; accented Latin letters stand one or
// two at a time inside words of ASCII letters. A tie is Windows-1251.
bool reads_as_windows_1252(QByteArrayView bytes);

// A Moodle XML file's bytes read as encoding, in UTF-8, without the
// encoding its XML declaration names: what --input-encoding makes of it.
QByteArray xml_in_utf8(QByteArrayView bytes, InputEncoding encoding);

// Refuses a file whose first bytes show no text, as decode_question_file
// does; nothing for text, UTF-16 too.
std::optional<Diagnostic> refuse_unusual_file(QByteArrayView bytes, const QString &file);

// The lines of a text, split at CR LF, LF or a lone CR; line k + 1 of the
// file is element k. A text that ends with a line end has no empty line
// after it.
std::vector<QStringView> text_lines(QStringView text);

// The line, counted from 1, that the character at index stands on.
qint64 line_of(QStringView text, qsizetype index);

// A text as one line of a bank record: every run of blanks, line ends and
// control characters becomes one blank, none at the ends; a surrogate
// without its pair becomes U+FFFD.
QString one_line(QStringView text);

// one_line() of the n characters that at(0), at(1) … give, for a reader
// whose text is not a QString yet. Written in place: every character is
// looked at, most are ASCII.
template <typename At>
QString one_line_of(qsizetype n, const At &at)
{
    QString line(n, Qt::Uninitialized);
    char16_t *const start = reinterpret_cast<char16_t *>(line.data());
    char16_t *out = start;
    bool blank = false;
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = at(i);
        // Most characters are letters and signs that are kept as they are.
        if ((c > 0x20 && c < 0x7F) || (c > 0xA0 && c < 0x1680)) [[likely]] {
            if (blank && out != start)
                *out++ = u' ';
            blank = false;
            *out++ = c;
            continue;
        }
        // ASCII's blanks and control characters are those up to the blank
        // itself, and DEL. Unicode has no blank and no control character
        // from U+00A1 up to U+167F, where the Cyrillic, Greek and accented
        // Latin letters are.
        bool dropped = false;
        if (c < 0x80)
            dropped = c <= 0x20 || c == 0x7F;
        else if (c <= 0xA0 || c >= 0x1680)
            dropped = QChar(c).isSpace() || QChar(c).category() == QChar::Other_Control;
        if (dropped) {
            blank = true;
            continue;
        }
        if (blank && out != start)
            *out++ = u' ';
        blank = false;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(at(i + 1))) {
            *out++ = c;
            *out++ = at(++i);
            continue;
        }
        if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;
        *out++ = c;
    }
    line.resize(out - start);
    return line;
}

// A question's or an answer's text as the bank holds it: one_line() of
// the text, made plain first by convert when it is HTML; a picture in the
// HTML leaves nothing, and sets had_pictures.
// scripts, where given, is set where the converter spelled a superscript
// or a subscript out as ^(…) or _(…).
QString plain_text(const QString &text, bool html, const HtmlToText &convert, bool &had_pictures,
                   bool *scripts = nullptr);

// A category's path as a teacher knows it, one line without the context
// that web quiz systems put first ("$course$/top/").
QString category_name(QStringView path);

// A decimal number as the files write weights and marks: an optional sign,
// digits, optionally "." and more digits, blanks around; at most 40
// characters. Nothing for anything else. decimals, when given, gets the
// number of digits after the point.
std::optional<double> parse_decimal(QStringView text, int *decimals = nullptr);

// The format a file's name gives: a name ending in .gift is GIFT, one
// ending in .xml Moodle XML; nothing for other names.
std::optional<ExchangeFormat> format_of_name(const QString &path);

// The format of a file from its name and bytes: format_of_name(), else
// Moodle XML for a file whose XML root is <quiz>, Aiken for a file with a
// line that begins "ANSWER:", GIFT for one with a "$CATEGORY:" line, a
// "::title::" or a brace block of answers that begins with "=", "~" or
// "#" or holds "->" (comment lines do not count). UTF-16 is looked at as
// its text. Nothing when none of them fits.
std::optional<ExchangeFormat> recognise_format(const QString &path, QByteArrayView bytes);

// The characters that have a meaning of their own in GIFT: a text escapes
// them, and the backslash, with a backslash.
inline bool is_gift_special(char16_t c)
{
    return c == u'~' || c == u'=' || c == u'#' || c == u'{' || c == u'}' || c == u':';
}

// A warning or a message at a line of a file.
inline Diagnostic at_line(const QString &file, qint64 line, QString message)
{
    return Diagnostic{file, line, std::move(message), {}};
}

} // namespace kvizard::exchange
