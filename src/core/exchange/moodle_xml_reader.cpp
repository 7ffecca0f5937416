#include "core/exchange/moodle_xml_reader.h"

#include "core/exchange/exchange_messages.h"
#include "core/exchange/exchange_text.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace kvizard::exchange {

namespace {

struct DraftAnswer {
    QString text;
    bool html = false;
    QString fraction;
    qint64 line = 0;
};

struct Draft {
    QString text;
    bool html = false;
    std::optional<QString> mark;
    std::optional<QString> single;
    std::vector<DraftAnswer> answers;
    bool feedback = false;
    bool pictures = false;
    // A true-false question: its answers are "true" and "false", and the
    // fractions say which is right.
    bool true_false = false;
};

bool is_true(QStringView value)
{
    const QStringView trimmed = value.trimmed();
    return trimmed.compare(u"true", Qt::CaseInsensitive) == 0 || trimmed == u"1";
}

class MoodleXmlReader {
public:
    // The reader shares the bytes; nothing is copied.
    MoodleXmlReader(const QByteArray &bytes, const QString &file, const HtmlToText &html, const WarningSink &warn)
        : bytes_(bytes), xml_(bytes), file_(file), html_(html), warn_(warn)
    {}

    Outcome<ImportedQuestions> run()
    {
        if (!xml_.readNextStartElement())
            return broken();
        if (xml_.name() != u"quiz")
            return at_line(file_, xml_.lineNumber(), messages::not_moodle_xml(xml_.name()));
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"question")
                read_question();
            else
                xml_.skipCurrentElement();
        }
        // What follows the root must be well-formed too.
        while (!xml_.atEnd())
            xml_.readNext();
        if (xml_.hasError())
            return broken();
        return std::move(result_);
    }

private:
    // Past an error Qt's reader may count a line end twice: the line is at
    // most the file's last, as an editor counts them (each LF, CR LF or
    // lone CR ends one).
    Diagnostic broken() const
    {
        qint64 last_line = 1;
        for (qsizetype i = 0; i < bytes_.size(); ++i)
            if (bytes_[i] == '\n' || (bytes_[i] == '\r' && (i + 1 == bytes_.size() || bytes_[i + 1] != '\n')))
                ++last_line;
        return at_line(file_, std::min(xml_.lineNumber(), last_line), messages::xml_error(xml_.errorString()));
    }
    void note(qint64 line, QString what) const
    {
        if (warn_)
            warn_(at_line(file_, line, std::move(what)));
    }
    void skip(qint64 line, const QString &why)
    {
        ++result_.skipped;
        note(line, messages::skipped(why));
    }
    size_t current_group()
    {
        if (result_.groups.empty())
            result_.groups.push_back({});
        return result_.groups.size() - 1;
    }

    // What a <text> gives. HTML elements written straight into it, not
    // escaped, are markup as Moodle reads them: the text is then their HTML
    // spelt out again, to be read as HTML whatever the format says.
    struct ElementText {
        QString text;
        bool markup = false;
    };
    // Whether read_element_text() spells out the elements inside the text
    // or gives their characters alone.
    enum class Inner { characters, markup };

    // Elements nested deeper than this inside a text give their characters
    // alone: libxml2's HTML parser stops at a depth of 256, with the html
    // and body it adds, and would cut the text there.
    static constexpr qint64 markup_depth = 200;

    static void append_escaped(QString &to, QStringView text, bool attribute)
    {
        for (const QChar c : text) {
            if (c == u'&')
                to += u"&amp;";
            else if (c == u'<')
                to += u"&lt;";
            else if (c == u'>')
                to += u"&gt;";
            else if (attribute && c == u'"')
                to += u"&quot;";
            else
                to += c;
        }
    }

    // The elements of HTML that have no end, which a text may write as
    // <br/> and HTML as <br>.
    static bool is_void(QStringView name)
    {
        static constexpr QStringView names[] = {u"area",  u"base", u"br",   u"col",   u"embed",  u"hr",    u"img",
                                                u"input", u"link", u"meta", u"param", u"source", u"track", u"wbr"};
        return std::any_of(std::begin(names), std::end(names),
                           [name](QStringView known) { return name.compare(known, Qt::CaseInsensitive) == 0; });
    }

    void append_start_tag(QString &to) const
    {
        to += u'<';
        to += xml_.qualifiedName();
        for (const QXmlStreamNamespaceDeclaration &declaration : xml_.namespaceDeclarations()) {
            to += u" xmlns";
            if (!declaration.prefix().isEmpty()) {
                to += u':';
                to += declaration.prefix();
            }
            to += u"=\"";
            append_escaped(to, declaration.namespaceUri(), true);
            to += u'"';
        }
        for (const QXmlStreamAttribute &attribute : xml_.attributes()) {
            to += u' ';
            to += attribute.qualifiedName();
            to += u"=\"";
            append_escaped(to, attribute.value(), true);
            to += u'"';
        }
        to += u'>';
    }

    // The text of the element being read with all the elements inside it,
    // in a loop: Qt's readElementText(IncludeChildElements) recurses, and
    // overflows the stack on a file with a hundred thousand nested
    // elements. With Inner::markup the elements are spelt out as HTML, their
    // characters escaped, once the text holds one; comments and processing
    // instructions are left out either way.
    ElementText read_element_text(Inner inner)
    {
        ElementText read;
        for (qint64 depth = 1; depth > 0 && !xml_.atEnd();) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                if (inner == Inner::markup && depth - 1 <= markup_depth) {
                    if (!read.markup) {
                        QString escaped;
                        escaped.reserve(read.text.size());
                        append_escaped(escaped, read.text, false);
                        read.text = std::move(escaped);
                        read.markup = true;
                    }
                    append_start_tag(read.text);
                }
                break;
            case QXmlStreamReader::EndElement:
                if (read.markup && depth > 1 && depth - 1 <= markup_depth && !is_void(xml_.qualifiedName())) {
                    read.text += u"</";
                    read.text += xml_.qualifiedName();
                    read.text += u'>';
                }
                --depth;
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                if (read.markup)
                    append_escaped(read.text, xml_.text(), false);
                else
                    read.text += xml_.text();
                break;
            default:
                break;
            }
        }
        return read;
    }

    // The <text> child of the element being read; a <file> child is a
    // picture.
    ElementText read_text(bool &pictures, Inner inner)
    {
        ElementText text;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"text") {
                text = read_element_text(inner);
            } else {
                pictures = pictures || xml_.name() == u"file";
                xml_.skipCurrentElement();
            }
        }
        return text;
    }

    void read_category(qint64 line)
    {
        QString path;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"category") {
                bool pictures = false;
                path = read_text(pictures, Inner::characters).text;
            } else {
                xml_.skipCurrentElement();
            }
        }
        if (!xml_.hasError())
            result_.groups.push_back({category_name(path), line});
    }

    void read_answer(Draft &draft)
    {
        DraftAnswer answer;
        answer.line = xml_.lineNumber();
        answer.fraction = xml_.attributes().value(QLatin1StringView("fraction")).toString();
        answer.html = xml_.attributes().value(QLatin1StringView("format")) == u"html";
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"text") {
                ElementText text = read_element_text(Inner::markup);
                answer.text = std::move(text.text);
                answer.html = answer.html || text.markup;
            } else if (xml_.name() == u"feedback") {
                draft.feedback =
                    !one_line(read_text(draft.pictures, Inner::characters).text).isEmpty() || draft.feedback;
            } else {
                draft.pictures = draft.pictures || xml_.name() == u"file";
                xml_.skipCurrentElement();
            }
        }
        draft.answers.push_back(std::move(answer));
    }

    void read_question()
    {
        const qint64 line = xml_.lineNumber();
        const QString type = xml_.attributes().value(QLatin1StringView("type")).toString();
        if (type == u"category")
            return read_category(line);
        if (type != u"multichoice" && type != u"truefalse") {
            xml_.skipCurrentElement();
            if (!xml_.hasError())
                skip(line, messages::other_type(type));
            return;
        }
        Draft draft;
        draft.true_false = type == u"truefalse";
        while (xml_.readNextStartElement()) {
            const QStringView name = xml_.name();
            if (name == u"questiontext") {
                const bool html = xml_.attributes().value(QLatin1StringView("format")) == u"html";
                ElementText text = read_text(draft.pictures, Inner::markup);
                draft.text = std::move(text.text);
                draft.html = html || text.markup;
            } else if (name == u"defaultgrade") {
                draft.mark = xml_.readElementText();
            } else if (name == u"single") {
                draft.single = xml_.readElementText();
            } else if (name == u"answer") {
                read_answer(draft);
            } else if (name.endsWith(u"feedback")) {
                bool pictures = false;
                draft.feedback = !one_line(read_text(pictures, Inner::characters).text).isEmpty() || draft.feedback;
            } else {
                xml_.skipCurrentElement();
            }
        }
        if (!xml_.hasError())
            take(draft, line);
    }

    bool true_false_answers(Draft &draft, qint64 line);
    void take(Draft &draft, qint64 line);

    QByteArray bytes_;
    QXmlStreamReader xml_;
    const QString &file_;
    const HtmlToText &html_;
    const WarningSink &warn_;
    ImportedQuestions result_;
};

// A true-false question's answers "true" and "false" become «Верно» and
// «Неверно», in that order, as GIFT's {T} and {F} do; one that the file
// leaves out gets no points, and empty answers stay for take() to drop.
// False, with the question skipped, when an answer is neither or given
// twice.
bool MoodleXmlReader::true_false_answers(Draft &draft, qint64 line)
{
    std::optional<DraftAnswer> truth;
    std::optional<DraftAnswer> falsehood;
    // Left for take() to drop with a warning, as in any question.
    std::vector<DraftAnswer> empty;
    for (DraftAnswer &answer : draft.answers) {
        bool pictures = false;
        const QString word = plain_text(answer.text, answer.html, html_, pictures).toLower();
        if (word.isEmpty() && !pictures) {
            empty.push_back(std::move(answer));
            continue;
        }
        std::optional<DraftAnswer> &slot = word == u"true" ? truth : falsehood;
        if ((word != u"true" && word != u"false") || slot) {
            skip(answer.line, messages::true_false_answers());
            return false;
        }
        slot = std::move(answer);
    }
    if (!truth && !falsehood) {
        draft.answers = std::move(empty);
        return true;
    }
    const auto made = [line](std::optional<DraftAnswer> &answer, QString text) {
        DraftAnswer written = answer.value_or(DraftAnswer{{}, false, QStringLiteral("0"), line});
        written.text = std::move(text);
        written.html = false;
        return written;
    };
    draft.answers = {made(truth, QStringLiteral("Верно")), made(falsehood, QStringLiteral("Неверно"))};
    for (DraftAnswer &answer : empty)
        draft.answers.push_back(std::move(answer));
    return true;
}

void MoodleXmlReader::take(Draft &draft, qint64 line)
{
    if (draft.single && !is_true(*draft.single))
        return skip(line, messages::not_single());
    if (draft.true_false && !draft.answers.empty() && !true_false_answers(draft, line))
        return;
    ImportedQuestion question;
    question.line = line;
    if (draft.mark) {
        const auto mark = parse_decimal(*draft.mark, &question.mark_decimals);
        if (!mark)
            return skip(line, messages::mark_not_a_number(draft.mark->trimmed()));
        if (*mark <= 0)
            return skip(line, messages::mark_not_positive(*mark));
        if (*mark > 32767)
            return skip(line, messages::mark_too_large(*mark));
        question.mark = *mark;
    }
    bool any_positive = false;
    bool scripts = false;
    std::vector<qint64> empty_answers;
    for (DraftAnswer &draft_answer : draft.answers) {
        // An answer without text is left out, as web quiz systems do: the
        // student could not tell it from nothing. One that is a picture
        // alone is more than nothing, and skips the question.
        bool answer_pictures = false;
        QString text = plain_text(draft_answer.text, draft_answer.html, html_, answer_pictures, &scripts);
        if (text.isEmpty() && !answer_pictures) {
            empty_answers.push_back(draft_answer.line);
            continue;
        }
        draft.pictures = draft.pictures || answer_pictures;
        ImportedAnswer answer;
        answer.line = draft_answer.line;
        if (!draft_answer.fraction.trimmed().isEmpty()) {
            const auto weight = parse_decimal(draft_answer.fraction, &answer.percent_decimals);
            if (!weight)
                return skip(answer.line, messages::weight_not_a_number(draft_answer.fraction.trimmed()));
            if (*weight < -100 || *weight > 100)
                return skip(answer.line, messages::weight_out_of_range(*weight));
            answer.percent = *weight;
        }
        any_positive = any_positive || answer.percent > 0;
        answer.text = std::move(text);
        if (answer.text.isEmpty())
            return skip(line, messages::no_answer_text(answer.line));
        question.answers.push_back(std::move(answer));
    }
    if (question.answers.size() > 9)
        return skip(line, messages::too_many_answers(qsizetype(question.answers.size())));
    if (question.answers.empty())
        return skip(line, messages::no_answers());
    if (!any_positive)
        return skip(line, messages::no_positive_weight());
    question.text = plain_text(draft.text, draft.html, html_, draft.pictures, &scripts);
    if (question.text.isEmpty())
        return skip(line, messages::no_question_text());
    for (const qint64 empty : empty_answers)
        note(empty, messages::empty_answer_dropped());
    if (draft.feedback)
        note(line, messages::feedback_dropped());
    if (draft.pictures)
        note(line, messages::pictures_dropped());
    if (scripts)
        note(line, messages::scripts_spelled_out());
    question.group = current_group();
    result_.questions.push_back(std::move(question));
}

} // namespace

Outcome<ImportedQuestions> read_moodle_xml(const QByteArray &bytes, const QString &file, const HtmlToText &html,
                                           const WarningSink &warn)
{
    return MoodleXmlReader(bytes, file, html, warn).run();
}

} // namespace kvizard::exchange
