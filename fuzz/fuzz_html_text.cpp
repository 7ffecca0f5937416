// Fuzzes HTML made plain: any text gives one line (no blank at its ends,
// none doubled, no line end or control character), the same each time; a
// text without markup gives its words; and the two forms of superscripts
// differ only where one was written out. The first input byte chooses the
// form; the rest is UTF-8. In memory: no file.

#include "fuzz_check.h"

#include "core/exchange/html_text.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using namespace kvizard;
using exchange::ScriptForm;

namespace {

void check_line(const QString &text)
{
    if (text.isEmpty())
        return;
    KVIZARD_FUZZ_CHECK(text.front() != u' ' && text.back() != u' ');
    KVIZARD_FUZZ_CHECK(!text.contains(u"  "));
    for (const QChar c : text) {
        KVIZARD_FUZZ_CHECK(!c.isSpace() || c == u' ');
        KVIZARD_FUZZ_CHECK(c.category() != QChar::Other_Control);
    }
}

// Letters, digits and blanks alone: the words as they stand.
bool is_words(const QString &text)
{
    for (const QChar c : text)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u' ')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const ScriptForm form = data[0] & 1 ? ScriptForm::spelled_out : ScriptForm::unicode_where_possible;
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const exchange::HtmlText read = exchange::text_of_html(html, form);
    check_line(read.text);
    const exchange::HtmlText again = exchange::text_of_html(html, form);
    KVIZARD_FUZZ_CHECK(again.text == read.text && again.scripts_spelled_out == read.scripts_spelled_out);
    KVIZARD_FUZZ_CHECK(again.cut_at_depth == read.cut_at_depth);
    if (is_words(html))
        KVIZARD_FUZZ_CHECK(read.text == html.simplified());
    // The converter the readers take, which reads plain texts without a
    // parse, gives what the parse gives.
    const QString converted = exchange::html_to_text(form)(html);
    KVIZARD_FUZZ_CHECK(converted
                       == read.text + (read.scripts_spelled_out ? QString(exchange::spelled_scripts_mark) : QString()));

    // Unicode's forms where the other spelled nothing out: the same
    // text. Written out in one form, at least as much in the other.
    const ScriptForm other =
        form == ScriptForm::spelled_out ? ScriptForm::unicode_where_possible : ScriptForm::spelled_out;
    const exchange::HtmlText read_other = exchange::text_of_html(html, other);
    const exchange::HtmlText &unicode = form == ScriptForm::spelled_out ? read_other : read;
    const exchange::HtmlText &spelled = form == ScriptForm::spelled_out ? read : read_other;
    KVIZARD_FUZZ_CHECK(!unicode.scripts_spelled_out || spelled.scripts_spelled_out);
    if (!spelled.scripts_spelled_out)
        KVIZARD_FUZZ_CHECK(unicode.text == spelled.text);
    return 0;
}
