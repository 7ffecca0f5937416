#include "core/exchange/html_text.h"

#include <QByteArray>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace kvizard::exchange {

namespace {

enum class Kind {
    inline_element,
    block,
    dropped,
    picture,
    ordered_list,
    unordered_list,
    list_item,
    table,
    cell,
    superscript,
    subscript,
    math_superscript,
    math_subscript,
    math_fraction,
    math_root,
    math,
};

struct Name {
    std::string_view name;
    Kind kind;
};

// The elements read otherwise than their text: those that start a line
// where a browser shows them, lists, tables, scripts, pictures, MathML's
// layouts, and those dropped (MathML's annotations repeat the formula in
// another notation). Every other element, known or not, runs on with the
// text around it. In the order of their names, for a binary search.
constexpr Name names[] = {
    {"address", Kind::block},
    {"annotation", Kind::dropped},
    {"annotation-xml", Kind::dropped},
    {"article", Kind::block},
    {"aside", Kind::block},
    {"blockquote", Kind::block},
    {"br", Kind::block},
    {"caption", Kind::block},
    {"center", Kind::block},
    {"dd", Kind::block},
    {"details", Kind::block},
    {"dialog", Kind::block},
    {"div", Kind::block},
    {"dl", Kind::block},
    {"dt", Kind::block},
    {"fieldset", Kind::block},
    {"figcaption", Kind::block},
    {"figure", Kind::block},
    {"footer", Kind::block},
    {"form", Kind::block},
    {"h1", Kind::block},
    {"h2", Kind::block},
    {"h3", Kind::block},
    {"h4", Kind::block},
    {"h5", Kind::block},
    {"h6", Kind::block},
    {"header", Kind::block},
    {"hr", Kind::block},
    {"img", Kind::picture},
    {"legend", Kind::block},
    {"li", Kind::list_item},
    {"main", Kind::block},
    {"math", Kind::math},
    {"menu", Kind::unordered_list},
    {"mfrac", Kind::math_fraction},
    {"msqrt", Kind::math_root},
    {"msub", Kind::math_subscript},
    {"msup", Kind::math_superscript},
    {"nav", Kind::block},
    {"ol", Kind::ordered_list},
    {"option", Kind::block},
    {"p", Kind::block},
    {"pre", Kind::block},
    {"script", Kind::dropped},
    {"section", Kind::block},
    {"style", Kind::dropped},
    {"sub", Kind::subscript},
    {"summary", Kind::block},
    {"sup", Kind::superscript},
    {"table", Kind::table},
    {"tbody", Kind::block},
    {"td", Kind::cell},
    {"template", Kind::dropped},
    {"tfoot", Kind::block},
    {"th", Kind::cell},
    {"thead", Kind::block},
    {"title", Kind::dropped},
    {"tr", Kind::block},
    {"ul", Kind::unordered_list},
};
static_assert(std::is_sorted(std::begin(names), std::end(names),
                             [](const Name &a, const Name &b) { return a.name < b.name; }));

Kind kind_of_name(std::string_view name)
{
    const Name *found = std::lower_bound(std::begin(names), std::end(names), name,
                                         [](const Name &n, std::string_view key) { return n.name < key; });
    return found != std::end(names) && found->name == name ? found->kind : Kind::inline_element;
}

Kind kind_of(const xmlNode *node)
{
    return node->name ? kind_of_name(reinterpret_cast<const char *>(node->name)) : Kind::inline_element;
}

// The superscript and subscript forms of the characters that have one in
// fonts a school computer has; 0 for the others.
char16_t superscript_of(char16_t c)
{
    static constexpr char16_t digits[] = u"⁰¹²³⁴⁵⁶⁷⁸⁹";
    if (c >= u'0' && c <= u'9')
        return digits[c - u'0'];
    switch (c) {
    case u'+':
        return u'⁺';
    case u'-':
    case u'−':
        return u'⁻';
    case u'=':
        return u'⁼';
    case u'(':
        return u'⁽';
    case u')':
        return u'⁾';
    case u'n':
        return u'ⁿ';
    case u'i':
        return u'ⁱ';
    default:
        return 0;
    }
}

char16_t subscript_of(char16_t c)
{
    static constexpr char16_t digits[] = u"₀₁₂₃₄₅₆₇₈₉";
    if (c >= u'0' && c <= u'9')
        return digits[c - u'0'];
    switch (c) {
    case u'+':
        return u'₊';
    case u'-':
    case u'−':
        return u'₋';
    case u'=':
        return u'₌';
    case u'(':
        return u'₍';
    case u')':
        return u'₎';
    case u'a':
        return u'ₐ';
    case u'e':
        return u'ₑ';
    case u'o':
        return u'ₒ';
    case u'x':
        return u'ₓ';
    case u'h':
        return u'ₕ';
    case u'k':
        return u'ₖ';
    case u'l':
        return u'ₗ';
    case u'm':
        return u'ₘ';
    case u'n':
        return u'ₙ';
    case u'p':
        return u'ₚ';
    case u's':
        return u'ₛ';
    case u't':
        return u'ₜ';
    default:
        return 0;
    }
}

bool is_blank(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

struct Frame {
    Kind kind = Kind::inline_element;
    // Where a superscript's or subscript's text begins in the output.
    qsizetype start = -1;
    // Element children seen, for MathML's positional arguments.
    qint64 children = 0;
    // A table's cells seen.
    qint64 cells = 0;
    // The next item's number in an ordered list.
    qint64 number = 1;
    // The innermost list and table around, as indices into the stack;
    // -1 for none.
    qsizetype list = -1;
    qsizetype table = -1;
};

class TextWriter {
public:
    explicit TextWriter(ScriptForm scripts) : scripts_(scripts) {}

    void walk(xmlDoc *doc)
    {
        xmlNode *node = doc->children;
        while (node) {
            const bool descend = enter(node);
            if (descend && node->children) {
                node = node->children;
                continue;
            }
            if (node->type == XML_ELEMENT_NODE)
                leave();
            while (!node->next) {
                node = node->parent;
                if (!node || node->type != XML_ELEMENT_NODE)
                    return;
                leave();
            }
            node = node->next;
        }
    }

    HtmlText result() { return HtmlText{std::move(out_), spelled_out_, false}; }

private:
    void put(QStringView text)
    {
        for (const QChar c : text) {
            if (is_blank(c)) {
                blank_ = true;
                continue;
            }
            if (blank_ && !out_.isEmpty())
                out_ += u' ';
            blank_ = false;
            out_ += c;
        }
    }

    // A closing mark stands right after what it closes.
    void close(QStringView mark)
    {
        blank_ = false;
        put(mark);
    }

    void text(const xmlNode *node)
    {
        if (!node->content)
            return;
        QString text = QString::fromUtf8(reinterpret_cast<const char *>(node->content));
        // Blanks between MathML's elements lay the formula out; they are
        // not in it.
        if (math_ > 0)
            text = text.trimmed();
        put(text);
    }

    // Returns whether the node's children are to be read.
    bool enter(xmlNode *node)
    {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            text(node);
            return false;
        }
        if (node->type != XML_ELEMENT_NODE)
            return false;

        Frame frame;
        frame.kind = kind_of(node);
        if (!stack_.empty()) {
            Frame &parent = stack_.back();
            frame.list = parent.list;
            frame.table = parent.table;
            const qint64 position = ++parent.children;
            if (parent.kind == Kind::math_fraction && position == 2)
                close(u")/(");
            if (parent.kind == Kind::math_superscript && position == 2)
                frame.kind = Kind::superscript;
            if (parent.kind == Kind::math_subscript && position == 2)
                frame.kind = Kind::subscript;
        }
        const qsizetype index = qsizetype(stack_.size());
        switch (frame.kind) {
        case Kind::block:
            blank_ = true;
            break;
        case Kind::dropped:
            stack_.push_back(frame);
            return false;
        case Kind::picture:
            put(QString(QChar::ObjectReplacementCharacter));
            break;
        case Kind::ordered_list:
            frame.number = list_start(node);
            frame.list = index;
            blank_ = true;
            break;
        case Kind::unordered_list:
            frame.list = index;
            blank_ = true;
            break;
        case Kind::list_item:
            blank_ = true;
            if (frame.list >= 0 && stack_[size_t(frame.list)].kind == Kind::ordered_list)
                put(QString::number(stack_[size_t(frame.list)].number++) + QStringLiteral(". "));
            break;
        case Kind::table:
            frame.table = index;
            blank_ = true;
            break;
        case Kind::cell:
            if (frame.table >= 0 && stack_[size_t(frame.table)].cells++ > 0)
                put(u" | ");
            else
                blank_ = true;
            break;
        case Kind::superscript:
        case Kind::subscript:
            // A script inside a script is read with the outer one.
            if (scripts_open_++ == 0)
                frame.start = out_.size();
            break;
        case Kind::math:
            ++math_;
            break;
        case Kind::math_fraction:
            put(u"(");
            break;
        case Kind::math_root:
            put(u"√(");
            break;
        case Kind::inline_element:
        case Kind::math_superscript:
        case Kind::math_subscript:
            break;
        }
        stack_.push_back(frame);
        return true;
    }

    void leave()
    {
        const Frame frame = stack_.back();
        stack_.pop_back();
        switch (frame.kind) {
        case Kind::block:
        case Kind::ordered_list:
        case Kind::unordered_list:
        case Kind::list_item:
        case Kind::table:
        case Kind::cell:
            blank_ = true;
            break;
        case Kind::superscript:
        case Kind::subscript:
            --scripts_open_;
            if (frame.start >= 0)
                write_script(frame.start, frame.kind == Kind::superscript);
            break;
        case Kind::math:
            --math_;
            break;
        case Kind::math_fraction:
        case Kind::math_root:
            close(u")");
            break;
        case Kind::inline_element:
        case Kind::dropped:
        case Kind::picture:
        case Kind::math_superscript:
        case Kind::math_subscript:
            break;
        }
    }

    static qint64 list_start(const xmlNode *node)
    {
        xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>("start"));
        if (!value)
            return 1;
        bool ok = false;
        const qint64 start = QByteArray(reinterpret_cast<const char *>(value)).trimmed().toLongLong(&ok);
        xmlFree(value);
        return ok && start > -1000000000 && start < 1000000000 ? start : 1;
    }

    // Rewrites the script's text, from start to the end of the output.
    void write_script(qsizetype start, bool superscript)
    {
        // The blank before the script's first character belongs before it.
        if (start < out_.size() && out_[start] == u' ')
            ++start;
        if (start >= out_.size())
            return;
        if (scripts_ == ScriptForm::unicode_where_possible) {
            QString mapped;
            mapped.reserve(out_.size() - start);
            for (qsizetype i = start; i < out_.size(); ++i) {
                const char16_t c = superscript ? superscript_of(out_[i].unicode()) : subscript_of(out_[i].unicode());
                if (c == 0) {
                    mapped.clear();
                    break;
                }
                mapped += QChar(c);
            }
            if (!mapped.isEmpty()) {
                out_.replace(start, out_.size() - start, mapped);
                return;
            }
        }
        out_.insert(start, superscript ? QStringLiteral("^(") : QStringLiteral("_("));
        out_ += u')';
        spelled_out_ = true;
    }

    ScriptForm scripts_;
    QString out_;
    // A blank is due before the next character, unless the text ends.
    bool blank_ = false;
    qint32 scripts_open_ = 0;
    qint32 math_ = 0;
    bool spelled_out_ = false;
    std::vector<Frame> stack_;
};

struct FreeContext {
    void operator()(htmlParserCtxt *context) const { htmlFreeParserCtxt(context); }
};

struct FreeDoc {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

bool ends_a_line(Kind kind)
{
    switch (kind) {
    case Kind::block:
    case Kind::ordered_list:
    case Kind::unordered_list:
    case Kind::list_item:
    case Kind::table:
    case Kind::cell:
        return true;
    default:
        return false;
    }
}

// The text as UTF-8 with a <br> before each closing tag of an element that
// ends a line: libxml2 drops a closing tag that closes nothing open, such
// as the </div> of a block that began in another text, and the words on
// its two sides would run together. Where it does close an element, the
// line break adds a blank where there is one already.
QByteArray with_line_breaks(QStringView html)
{
    QByteArray bytes = html.toUtf8();
    QByteArray marked;
    bool any = false;
    qsizetype copied = 0;
    for (qsizetype i = 0; i + 2 < bytes.size(); ++i) {
        if (bytes[i] != '<' || bytes[i + 1] != '/')
            continue;
        char name[16];
        qsizetype n = 0;
        qsizetype k = i + 2;
        while (k < bytes.size() && n < qsizetype(sizeof name) && std::isalnum(static_cast<unsigned char>(bytes[k])))
            name[n++] = char(std::tolower(static_cast<unsigned char>(bytes[k++])));
        if (n == 0 || n == qsizetype(sizeof name) || !ends_a_line(kind_of_name(std::string_view(name, size_t(n)))))
            continue;
        if (!any) {
            marked.reserve(bytes.size() + bytes.size() / 8);
            any = true;
        }
        marked.append(bytes.constData() + copied, i - copied);
        marked.append("<br>");
        copied = i;
    }
    if (!any)
        return bytes;
    marked.append(bytes.constData() + copied, bytes.size() - copied);
    return marked;
}

} // namespace

namespace {

using Context = std::unique_ptr<htmlParserCtxt, FreeContext>;

HtmlText read_html(const Context &context, QStringView html, ScriptForm scripts)
{
    const QByteArray bytes = with_line_breaks(html);
    if (bytes.trimmed().isEmpty())
        return {};
    // No HTML_PARSE_HUGE: libxml2 then stops at a depth of 256 elements,
    // keeping the text before.
    constexpr int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    if (!context)
        return {};
    // The context is reset for each text.
    const std::unique_ptr<xmlDoc, FreeDoc> doc(htmlCtxtReadMemory(
        context.get(), bytes.constData(), int(qMin<qsizetype>(bytes.size(), INT_MAX)), nullptr, "UTF-8", options));
    if (!doc)
        return {};
    TextWriter writer(scripts);
    writer.walk(doc.get());
    HtmlText read = writer.result();
    read.cut_at_depth = context->errNo == XML_ERR_INTERNAL_ERROR;
    return read;
}

// The text of HTML without markup, or of such text in one <p> as Moodle's
// editor leaves every answer: what libxml2 and the walk make of it, blanks
// collapsed, without a parse. Nothing where the text may hold more: a tag,
// an entity, a character other than a blank, a letter or a sign.
std::optional<QString> text_of_plain_html(QStringView html)
{
    if (html.startsWith(u"<p>") && html.endsWith(u"</p>"))
        html = html.sliced(3, html.size() - 7);
    QString text;
    text.reserve(html.size());
    bool blank = false;
    for (const QChar qc : html) {
        const char16_t c = qc.unicode();
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            blank = true;
            continue;
        }
        // ASCII's signs but those of markup, and the letters and signs up to
        // U+167F, where Unicode has no blank or control character.
        const bool plain = (c > 0x20 && c < 0x7F && c != u'<' && c != u'>' && c != u'&') || (c > 0xA0 && c < 0x1680);
        if (!plain)
            return std::nullopt;
        if (blank && !text.isEmpty())
            text += u' ';
        blank = false;
        text += qc;
    }
    return text;
}

} // namespace

HtmlText text_of_html(QStringView html, ScriptForm scripts)
{
    return read_html(Context(htmlNewParserCtxt()), html, scripts);
}

HtmlToText html_to_text(ScriptForm scripts)
{
    // Parser contexts kept for the texts the function is given: making one
    // costs more than reading a short text (bench/README.md). A reader on
    // several threads takes one each.
    struct Contexts {
        std::mutex mutex;
        std::vector<Context> idle;
    };
    // Before any thread: libxml2 sets up its globals here.
    xmlInitParser();
    const auto contexts = std::make_shared<Contexts>();
    return [scripts, contexts](const QString &html) {
        if (std::optional<QString> plain = text_of_plain_html(html))
            return *std::move(plain);
        Context context;
        {
            const std::lock_guard<std::mutex> lock(contexts->mutex);
            if (!contexts->idle.empty()) {
                context = std::move(contexts->idle.back());
                contexts->idle.pop_back();
            }
        }
        if (!context)
            context.reset(htmlNewParserCtxt());
        HtmlText converted = read_html(context, html, scripts);
        {
            const std::lock_guard<std::mutex> lock(contexts->mutex);
            contexts->idle.push_back(std::move(context));
        }
        // plain_text() takes the mark off and tells the reader.
        if (converted.scripts_spelled_out)
            converted.text += spelled_scripts_mark;
        return converted.text;
    };
}

} // namespace kvizard::exchange
