// HTML texts read as plain text, as the import needs them: small cases of
// each kind of markup, the inputs that once crashed or took quadratic
// time, and the HTML texts of imported questions made plain with it, as
// the import command does.

#include "core/exchange/html_text.h"

#include "core/exchange/exchange_messages.h"
#include "core/exchange/exchange_text.h"
#include "core/exchange/gift_reader.h"
#include "core/exchange/moodle_xml_reader.h"

#include "support/exchange_files.h"

#include <QTest>

using namespace kvizard;
using namespace kvizard::exchange;
using namespace kvizard::testing;

// Checks the conversion of HTML to plain text at three levels. Tables of rows feed text_of_html()
// directly and compare its text and its two flags, for scripts spelled out and for reading cut at
// a depth. Then plain_text() and the Moodle XML and GIFT readers get the same conversion as a
// callback, so its result is seen in finished questions. Last, the converter made by
// html_to_text() is held against text_of_html() on the same input. The metatype declaration lets
// ScriptForm serve as a column of test data.
Q_DECLARE_METATYPE(kvizard::exchange::ScriptForm)

namespace {

// The text alone: html_to_text() also marks spelled-out scripts for the
// readers, which the reader tests check.
QString plain_text_of_html(const QString &html)
{
    // Both flags of the result are dropped here, so tests that need scripts_spelled_out or
    // cut_at_depth call text_of_html() themselves. The signature, one QString in and one out, lets
    // this function be handed to the readers as their converter.
    return text_of_html(html, ScriptForm::unicode_where_possible).text;
}

QString repeated(const QString &piece, qsizetype times)
{
    return piece.repeated(times);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot whose name ends in _data is not a test: it fills the table for the slot of the same name
// without the ending, which then runs once per row. A new test must be declared here to run.
class TestHtmlText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plain_text_data();
    void plain_text();
    void scripts_data();
    void scripts();
    void deep_nesting_data();
    void deep_nesting();
    void pictures_counted();
    void html_in_moodle_xml();
    void html_in_gift();
    void converter_reads_as_the_parse_data();
    void converter_reads_as_the_parse();
};

void TestHtmlText::plain_text_data()
{
    // Columns must be added before the first row. The values streamed into a row must follow their
    // order and types, and QFETCH finds them by these names.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::addRow("plain") << u"Столица России?"_qs << u"Столица России?"_qs;
    QTest::addRow("tags") << u"<p>Столица <b>России</b>?</p>"_qs << u"Столица России?"_qs;
    QTest::addRow("entities") << u"2 &lt; 3 &amp;&amp; 3 &gt; 2 &quot;да&quot;"_qs << u"2 < 3 && 3 > 2 \"да\""_qs;
    QTest::addRow("numeric entities") << u"&#1044;&#x430; &mdash; &laquo;да&raquo;"_qs << u"Да — «да»"_qs;
    QTest::addRow("no-break space") << u"5&nbsp;км"_qs << u"5 км"_qs;
    QTest::addRow("line break") << u"первая<br>вторая"_qs << u"первая вторая"_qs;
    QTest::addRow("line break, XHTML") << u"строка<br/>вторая<p>абзац</p>"_qs << u"строка вторая абзац"_qs;
    QTest::addRow("paragraphs") << u"<p>первый</p><p>второй</p>"_qs << u"первый второй"_qs;
    QTest::addRow("after a block") << u"<div>блок</div>ещё"_qs << u"блок ещё"_qs;
    QTest::addRow("headings") << u"<h3>Тема</h3>Вопрос"_qs << u"Тема Вопрос"_qs;
    QTest::addRow("blanks collapsed") << u"  a \n\t b  <p> c </p>  "_qs << u"a b c"_qs;
    // An inline element adds no blank, so a word with one bold letter stays whole; the block
    // elements in the rows above do separate their neighbours.
    QTest::addRow("inline elements glue") << u"пол<b>у</b>чить"_qs << u"получить"_qs;
    QTest::addRow("script dropped") << u"<p>текст</p><script>alert(1)</script>"_qs << u"текст"_qs;
    QTest::addRow("style dropped") << u"<style>p { color: red }</style>текст"_qs << u"текст"_qs;
    QTest::addRow("a list") << u"<ul><li>Волга</li><li>Нил</li></ul>"_qs << u"Волга Нил"_qs;
    QTest::addRow("an ordered list") << u"Порядок:<ol><li>раз</li><li>два</li><li>три</li></ol>"_qs
                                     << u"Порядок: 1. раз 2. два 3. три"_qs;
    QTest::addRow("an ordered list from 5")
        << u"<ol start=\"5\"><li>пять</li><li>шесть</li></ol>"_qs << u"5. пять 6. шесть"_qs;
    // The inner list neither takes a number nor disturbs the outer count: b stands bare, and c
    // still gets 2.
    QTest::addRow("lists nested") << u"<ol><li>a<ul><li>b</li></ul></li><li>c</li></ol>"_qs << u"1. a b 2. c"_qs;
    // The separator goes between cells, and the end of a row counts as just another boundary: y
    // and 1 are parted by the same bar as x and y.
    QTest::addRow("a table") << u"<table><tr><th>x</th><th>y</th></tr><tr><td>1</td><td>2</td></tr></table>"_qs
                             << u"x | y | 1 | 2"_qs;
    QTest::addRow("a table with tbody")
        << u"<table border=\"1\"><tbody><tr><td>a</td><td>b</td></tr></tbody></table>после"_qs << u"a | b после"_qs;
    // The element has no closing tag, so a reader that dropped everything up to its end would lose
    // the words after it. The blanks on its two sides fold into one.
    QTest::addRow("<link> cuts nothing") << u"see <link> end"_qs << u"see end"_qs;
    QTest::addRow("<link> with attributes") << u"see <link rel=\"stylesheet\" href=\"x.css\"> end"_qs << u"see end"_qs;
    QTest::addRow("<meta> cuts nothing") << u"до <meta charset=\"windows-1251\"> после"_qs << u"до после"_qs;
    QTest::addRow("unknown elements") << u"a <foo>b</foo> <bar/> c"_qs << u"a b c"_qs;
    QTest::addRow("an element never closed") << u"<span>a <b>b"_qs << u"a b"_qs;
    QTest::addRow("a stray closing tag") << u"a </div> b </p> c"_qs << u"a b c"_qs;
    // A closing tag of a block parts the words even when nothing was opened. The rows after it set
    // the bounds: no blank is left at the start of a text, capitals and a blank inside the tag
    // change nothing, and span or divx part nothing.
    QTest::addRow("a block closed that began elsewhere") << u"блок</div>ещё"_qs << u"блок ещё"_qs;
    QTest::addRow("a closing tag first") << u"</div>ещё"_qs << u"ещё"_qs;
    QTest::addRow("closing tags in capitals, blank") << u"a</DIV >b</P>c"_qs << u"a b c"_qs;
    QTest::addRow("</br>") << u"a</br>b"_qs << u"a b"_qs;
    QTest::addRow("a stray inline closing tag") << u"пол</span>у"_qs << u"полу"_qs;
    QTest::addRow("a name that only begins as a block") << u"a</divx>b"_qs << u"ab"_qs;
    // A comment vanishes without a blank, so the letters around it join.
    QTest::addRow("a comment") << u"a<!-- b -->c"_qs << u"ac"_qs;
    QTest::addRow("em in a style") << u"<img src=\"x.png\" style=\"vertical-align:text-bottom; margin: 0 .5em;\">"
                                      u"<p style=\"padding: 1em; margin-left: 1em\">текст</p>"_qs
                                   << QString(QChar::ObjectReplacementCharacter) + u" текст"_qs;
    QTest::addRow("<code>") << u"Что выведет <code>x</code>?"_qs << u"Что выведет x?"_qs;
    // Preformatted text is no exception to the collapsing of blanks: its line breaks become single
    // blanks too.
    QTest::addRow("<pre>") << u"<pre>int main()\n{\n}</pre>"_qs << u"int main() { }"_qs;
    QTest::addRow("<tt>") << u"<tt>ls -l</tt>"_qs << u"ls -l"_qs;
    QTest::addRow("<kbd>") << u"Нажмите <kbd>Ctrl</kbd>+<kbd>C</kbd>"_qs << u"Нажмите Ctrl+C"_qs;
    QTest::addRow("a whole document") << u"<html><head><title>t</title></head><body><p>текст</p></body></html>"_qs
                                      << u"текст"_qs;
    QTest::addRow("MathML square root") << u"<math><msqrt><mi>x</mi></msqrt></math>"_qs << u"√(x)"_qs;
    QTest::addRow("MathML fraction") << u"<math><mfrac><mi>a</mi><mi>b</mi></mfrac></math>"_qs << u"(a)/(b)"_qs;
    // The line breaks and indents between the tags are text nodes of their own. They must not be
    // taken for the base or the exponent, or x and 2 would land in the wrong places.
    QTest::addRow("MathML power, blanks between")
        << u"<math>\n <msup>\n  <mi>x</mi>\n  <mn>2</mn>\n </msup>\n</math>"_qs << u"x²"_qs;
    QTest::addRow("MathML power of a sum")
        << u"<math><msup><mi>e</mi><mrow><mi>x</mi><mo>+</mo><mn>1</mn></mrow></msup></math>"_qs << u"e^(x+1)"_qs;
    QTest::addRow("MathML other elements")
        << u"Решите <math><mi>x</mi><mo>+</mo><mn>1</mn><mo>=</mo><mn>2</mn></math>."_qs << u"Решите x+1=2."_qs;
    QTest::addRow("MathML annotation dropped")
        << u"<math><semantics><mi>y</mi><annotation encoding=\"TeX\">y</annotation></semantics></math>"_qs << u"y"_qs;
    // The import leaves it out, with a warning.
    QTest::addRow("a picture leaves U+FFFC")
        << u"до <img src=\"x.png\"> после"_qs << u"до "_qs + QChar::ObjectReplacementCharacter + u" после"_qs;
    QTest::addRow("empty") << QString() << QString();
    // QCOMPARE treats a null and an empty QString as equal, so these rows hold whichever of the
    // two comes back.
    QTest::addRow("blanks only") << u" \n "_qs << QString();
    QTest::addRow("tags only") << u"<p></p><br>"_qs << QString();
    QTest::addRow("a NUL") << u"a"_qs + QChar(0) + u"b"_qs << u"a b"_qs;
    // The elements stand side by side, not nested, so the depth limit plays no part. The input is
    // 1,600,000 characters long, 8 for each repeat, which makes any work that grows with the
    // square of the length show as a very slow test.
    QTest::addRow("<b>…</b> 200,000 times") << repeated(u"<b>ж</b>"_qs, 200000) << repeated(u"ж"_qs, 200000);
    // The cells are never closed: each new one must end the one before, as nested cells would run
    // into the depth limit. 20,000 cells in one row give 19,999 separators.
    QTest::addRow("cells 20,000 times") << u"<table><tr>"_qs + repeated(u"<td>x"_qs, 20000) + u"</tr></table>"_qs
                                        << u"x"_qs + repeated(u" | x"_qs, 19999);
}

void TestHtmlText::plain_text()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(plain_text_of_html(html), text);
}

void TestHtmlText::scripts_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<ScriptForm>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("spelled_out");

    // Short names for the two forms keep the rows readable. The last column tells whether a script
    // really came out as ^(…) or _(…), not which form was asked for.
    const ScriptForm unicode = ScriptForm::unicode_where_possible;
    const ScriptForm spelled = ScriptForm::spelled_out;
    QTest::addRow("a power") << u"2<sup>10</sup>"_qs << unicode << u"2¹⁰"_qs << false;
    QTest::addRow("a power, Windows-1251") << u"2<sup>10</sup>"_qs << spelled << u"2^(10)"_qs << true;
    QTest::addRow("a formula") << u"H<sub>2</sub>O"_qs << unicode << u"H₂O"_qs << false;
    QTest::addRow("a formula, Windows-1251") << u"H<sub>2</sub>O"_qs << spelled << u"H_(2)O"_qs << true;
    QTest::addRow("signs and n") << u"x<sup>-n</sup> + a<sub>n+1</sub>"_qs << unicode << u"x⁻ⁿ + aₙ₊₁"_qs << false;
    // One character without a raised form is enough to spell the script out, even when Unicode is
    // asked for, and the flag reports it.
    QTest::addRow("a letter without a superscript") << u"x<sup>y</sup>"_qs << unicode << u"x^(y)"_qs << true;
    QTest::addRow("a word in a subscript") << u"v<sub>max</sub>"_qs << unicode << u"vₘₐₓ"_qs << false;
    // A script is never converted in part. The rows above show lowered forms for m and n, so it is
    // the i that sends the whole word into brackets.
    QTest::addRow("a word without a subscript") << u"v<sub>min</sub>"_qs << unicode << u"v_(min)"_qs << true;
    // The blank before the tag stays and the one inside it goes, so the raised 2 stands apart from
    // x.
    QTest::addRow("a blank before the script") << u"x <sup> 2</sup>"_qs << unicode << u"x ²"_qs << false;
    // The inner script adds no mark of its own: its 2 runs on after x inside the outer brackets.
    QTest::addRow("a script in a script") << u"e<sup>x<sup>2</sup></sup>"_qs << unicode << u"e^(x2)"_qs << true;
    QTest::addRow("an empty script") << u"x<sup></sup>y"_qs << unicode << u"xy"_qs << false;
    // The spelled-out form is asked for, yet the flag stays false because there was no script to
    // spell out.
    QTest::addRow("no script") << u"<b>x</b>"_qs << spelled << u"x"_qs << false;
    QTest::addRow("MathML power, Windows-1251")
        << u"<math><msup><mi>x</mi><mn>2</mn></msup></math>"_qs << spelled << u"x^(2)"_qs << true;
    QTest::addRow("MathML index") << u"<math><msub><mi>a</mi><mn>1</mn></msub></math>"_qs << unicode << u"a₁"_qs
                                  << false;
}

void TestHtmlText::scripts()
{
    QFETCH(QString, html);
    QFETCH(ScriptForm, form);
    QFETCH(QString, text);
    QFETCH(bool, spelled_out);
    const HtmlText read = text_of_html(html, form);
    QCOMPARE(read.text, text);
    QCOMPARE(read.scripts_spelled_out, spelled_out);
}

// libxml2 stops at a depth of 256 elements and the walk keeps its own
// stack: neither overflows the program's, and the text before the depth
// stays.
void TestHtmlText::deep_nesting_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");

    // This row stays within the limit, so the innermost text survives and nothing is reported as
    // cut; the rows below go far beyond it.
    QTest::addRow("255 deep") << repeated(u"<span>"_qs, 255) + u"глубоко"_qs << u"глубоко"_qs << false;
    // The words past the limit are lost, and the blank after the first word is trimmed as at the
    // end of any text.
    QTest::addRow("100,000 nested elements")
        << u"до "_qs + repeated(u"<div><span>"_qs, 50000) + u"глубоко"_qs + repeated(u"</span></div>"_qs, 50000)
        << u"до"_qs << true;
    QTest::addRow("<b> 200,000 times") << u"до "_qs + repeated(u"<b>"_qs, 200000) + u"жирно"_qs << u"до"_qs << true;
    QTest::addRow("20,000 nested table cells")
        << u"до "_qs + repeated(u"<table><tr><td>"_qs, 20000) + u"x"_qs << u"до"_qs << true;
    // Scripts opened before the cut must leave no empty brackets or raised signs behind.
    QTest::addRow("100,000 nested superscripts")
        << u"до "_qs + repeated(u"<sup>"_qs, 100000) + u"2"_qs << u"до"_qs << true;
}

void TestHtmlText::deep_nesting()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(bool, cut);
    const HtmlText read = text_of_html(html, ScriptForm::unicode_where_possible);
    QCOMPARE(read.text, text);
    // The flag is what tells a text that was cut from one that is merely short.
    QCOMPARE(read.cut_at_depth, cut);
}

void TestHtmlText::pictures_counted()
{
    // Starts as false, so the check at the end passes only if the call sets it.
    bool pictures = false;
    // The namespace is spelled out because inside this class the bare name would find the test
    // slot plain_text(). The converter leaves U+FFFC for the picture; this function takes the mark
    // out, closes up the blanks around it and reports it through the last argument.
    const QString text = exchange::plain_text(u"до <img src=\"x.png\" style=\"margin: 0 .5em\"> после"_qs, true,
                                              plain_text_of_html, pictures);
    QCOMPARE(text, u"до после"_qs);
    QVERIFY(pictures);
}

void TestHtmlText::html_in_moodle_xml()
{
    Warnings seen;
    const Outcome<ImportedQuestions> read =
        read_moodle_xml(exchange_fixture(u"xml/html.xml"_qs), u"html.xml"_qs, plain_text_of_html, seen.sink);
    // A failed QVERIFY returns from the test, so value() below is not reached without a result.
    QVERIFY(read.ok());
    // The number before a question and the one after @ are lines of the fixture, so moving lines
    // in it changes these strings. The third answer keeps its <b> as written: conversion is
    // decided for the single text, not for the whole file.
    QCOMPARE(question_lines(read.value()),
             (QStringList{u"3 «»: Что больше: 2 < 3? Ответьте одним словом. | три & больше 100%@7 | два 0%@8 | "
                          u"<b> остаётся как есть 0%@9"_qs,
                          u"11 «»: Найдите на рисунке Волгу. | Слева 100%@15 | Справа 0%@16"_qs}));
    QCOMPARE(seen.lines, QStringList{warning_at(11, messages::pictures_dropped())});
    QVERIFY(write_and_read_back(read.value()));
}

void TestHtmlText::html_in_gift()
{
    // read_gift() takes decoded text, not the bytes of the file, so decoding comes first and may
    // fail on its own.
    const Outcome<QString> text = decode_question_file(exchange_fixture(u"gift/formats.gift"_qs), u"f.gift"_qs, {});
    QVERIFY(text.ok());
    const ImportedQuestions read = read_gift(text.value(), u"f.gift"_qs, plain_text_of_html, {});
    QCOMPARE(question_lines(read).first(), u"1 «»: Что жирнее: 2 < 3? | три 100%@1 | два 0%@1"_qs);
}

void TestHtmlText::converter_reads_as_the_parse_data()
{
    // There is no column for the expected text: the full parse supplies it. Rows worth adding are
    // those near the border between words that could be copied as they are and markup that must be
    // parsed.
    QTest::addColumn<QString>("html");

    QTest::addRow("empty") << QString();
    QTest::addRow("blanks") << u" \t\r\n "_qs;
    QTest::addRow("words") << u"  Столица   России? \r\n (город)  "_qs;
    QTest::addRow("an answer in a paragraph") << u"<p>Париж</p>"_qs;
    QTest::addRow("blanks in a paragraph") << u"<p>  два  слова </p>"_qs;
    QTest::addRow("an empty paragraph") << u"<p></p>"_qs;
    QTest::addRow("a paragraph with a style") << u"<p style=\"x\">Париж</p>"_qs;
    QTest::addRow("two paragraphs") << u"<p>один</p><p>два</p>"_qs;
    QTest::addRow("a paragraph not closed") << u"<p>один"_qs;
    QTest::addRow("a closing tag alone") << u"один</p>"_qs;
    QTest::addRow("capitals") << u"<P>один</P>"_qs;
    QTest::addRow("a sign of markup") << u"<p>2 > 1</p>"_qs;
    QTest::addRow("an entity") << u"<p>a &amp; b</p>"_qs;
    QTest::addRow("a no-break space") << u"<p>5\u00A0км</p>"_qs;
    QTest::addRow("a control character") << u"<p>a\u0001b\u0085c</p>"_qs;
    QTest::addRow("an ogham blank") << u"a\u1680b"_qs;
    // The emoji takes two QChars in UTF-16, and code that goes through the text one QChar at a
    // time must keep both.
    QTest::addRow("a pair of surrogates") << u"<p>a 😀 b</p>"_qs;
    // Here the mark is typed in the text itself, with no picture behind it.
    QTest::addRow("a picture's mark") << u"a \uFFFC b"_qs;
    QTest::addRow("accents and signs") << u"<p>¿Cuál? «ёж» № ½ ©</p>"_qs;
}

// The converter the readers take reads a text as the whole parse does,
// whichever way it takes.
void TestHtmlText::converter_reads_as_the_parse()
{
    QFETCH(QString, html);

    for (const ScriptForm form : {ScriptForm::unicode_where_possible, ScriptForm::spelled_out}) {
        const HtmlToText convert = html_to_text(form);
        const HtmlText parsed = text_of_html(html, form);
        // The converter returns a bare QString with no room for a flag, so it appends a mark when
        // scripts were spelled out. The expected value is put together the same way from the two
        // fields.
        QCOMPARE(convert(html), parsed.text + (parsed.scripts_spelled_out ? QString(spelled_scripts_mark) : QString()));
        // The parser the function keeps reads the next text afresh.
        QCOMPARE(convert(html), convert(html));
    }
}

// The test needs no window system, so it runs under a QCoreApplication. The moc file is included
// below because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestHtmlText)
#include "test_html_text.moc"
