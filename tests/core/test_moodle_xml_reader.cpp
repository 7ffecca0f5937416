// Reading Moodle XML: categories as groups, marks and fractions, HTML texts
// handed to the converter, the questions left out with their lines and
// reasons, a broken file refused at its line, and a bank made from every
// fixture that reads back as it was written.

#include "core/exchange/exchange_messages.h"
#include "core/exchange/html_text.h"
#include "core/exchange/moodle_xml_reader.h"

#include "support/exchange_files.h"

#include <QTest>

using namespace kvizard;
using namespace kvizard::exchange;
using namespace kvizard::testing;

namespace {

// Stands in for Qt's HTML reader, which the core does not link: marks what
// it was given, and leaves U+FFFC for a picture as Qt's does.
const HtmlToText marked_html = [](const QString &html) {
    QString text = html;
    text.replace(QRegularExpression(u"<img[^>]*>"_qs), QString(QChar::ObjectReplacementCharacter));
    return u'‹' + text + u'›';
};

// Stands in for Qt's HTML reader where a row needs plain text: a picture
// becomes U+FFFC, other tags nothing.
const HtmlToText stripped_html = [](const QString &html) {
    QString text = html;
    text.replace(QRegularExpression(u"<img[^>]*>"_qs), QString(QChar::ObjectReplacementCharacter));
    return text.remove(QRegularExpression(u"<[^>]*>"_qs));
};

// A quiz with its first question on line 2.
QByteArray quiz(const char *questions)
{
    return QByteArray("<quiz>\n") + questions + "\n</quiz>\n";
}

// n elements, each inside the one before, around the text.
QByteArray nested(int n, const QByteArray &text)
{
    return QByteArray("<b>").repeated(n) + text + QByteArray("</b>").repeated(n);
}

} // namespace

class TestMoodleXmlReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fixture_data();
    void fixture();
    void small_cases_data();
    void small_cases();
    void markup_in_text_data();
    void markup_in_text();
    void deep_nesting_data();
    void deep_nesting();
    void refused_data();
    void refused();
    void fixture_makes_a_bank_data();
    void fixture_makes_a_bank();
};

void TestMoodleXmlReader::fixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("warnings");

    QTest::addRow("categories")
        << u"xml/categories.xml"_qs
        << QStringList{u"3 «»: Before any category | yes 100%@5 | no 0%@6"_qs,
                       u"11 «География/Реки»: Самая длинная река? | Нил 100%@13 | Волга 0%@14"_qs,
                       u"22 «Горы»: Самая высокая гора? | Эверест 100%@24 | Эльбрус 0%@25"_qs}
        << QStringList{};
    QTest::addRow("marks and weights")
        << u"xml/weights.xml"_qs
        << QStringList{u"3 «»: Mark 2, a third (mark 2) | all 100%@7 | a third 33.33333%@8 | none 0%@9"_qs,
                       u"11 «»: No mark, a negative weight | right 100%@14 | penalty -50%@15"_qs,
                       u"17 «»: Mark 0.5, only partial answers (mark 0.5) | half 50%@20 | nothing 0%@21"_qs}
        << QStringList{};
    QTest::addRow("HTML in XML: only format=\"html\" goes to the converter")
        << u"xml/html.xml"_qs
        << QStringList{u"3 «»: ‹<p>Что <b>больше</b>: 2&nbsp;&lt;&nbsp;3?</p><p>Ответьте <i>одним</i> словом.</p>› | "
                       u"‹<p>три &amp; больше</p>› 100%@7 | ‹<b>два</b>› 0%@8 | <b> остаётся как есть 0%@9"_qs,
                       u"11 «»: ‹Найдите на рисунке Волгу.› | Слева 100%@15 | Справа 0%@16"_qs}
        << QStringList{warning_at(11, messages::pictures_dropped())};
    QTest::addRow("skipped types and reasons")
        << u"xml/skipped.xml"_qs << QStringList{u"42 «»: Kept | a 100%@44 | b 0%@45"_qs}
        << QStringList{
               skipped_at(3, messages::no_answers()),          skipped_at(6, messages::other_type(u"shortanswer")),
               skipped_at(9, messages::not_single()),          skipped_at(15, messages::no_positive_weight()),
               skipped_at(20, messages::mark_not_positive(0)), skipped_at(27, messages::weight_not_a_number(u"all")),
               skipped_at(29, messages::too_many_answers(10))};
    QTest::addRow("true-false and an empty answer")
        << u"xml/true_false.xml"_qs
        << QStringList{u"3 «»: ‹<p>Земля вращается вокруг Солнца.</p>› | Верно 100%@7 | Неверно 0%@11"_qs,
                       u"16 «»: Луна — звезда. | Верно 0%@18 | Неверно 100%@19"_qs,
                       u"21 «»: Столица Франции? | Париж 100%@23 | Лион 0%@25"_qs}
        << QStringList{warning_at(24, messages::empty_answer_dropped())};
    QTest::addRow("multi-line text")
        << u"xml/multi_line.xml"_qs
        << QStringList{u"3 «»: A question over two lines | an answer over two lines 100%@8 | short 0%@12"_qs}
        << QStringList{};
}

void TestMoodleXmlReader::fixture()
{
    QFETCH(QString, file);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, warnings);

    Warnings seen;
    const Outcome<ImportedQuestions> read = read_moodle_xml(exchange_fixture(file), file, marked_html, seen.sink);
    QVERIFY(read.ok());
    QCOMPARE(question_lines(read.value()), questions);
    QCOMPARE(seen.lines, warnings);
    QCOMPARE(read.value().skipped, qint32(warnings.filter(messages::skipped(QString())).size()));
}

void TestMoodleXmlReader::small_cases_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("warnings");

    QTest::addRow("true-false, true is right")
        << quiz("<question type=\"truefalse\">\n<questiontext><text>Земля круглая</text></questiontext>\n"
                "<answer fraction=\"100\"><text>true</text></answer>\n"
                "<answer fraction=\"0\"><text>false</text></answer>\n</question>")
        << QStringList{u"2 «»: Земля круглая | Верно 100%@4 | Неверно 0%@5"_qs} << QStringList{};
    QTest::addRow("true-false, false is right and comes first")
        << quiz("<question type=\"truefalse\">\n<questiontext><text>Луна — звезда</text></questiontext>\n"
                "<answer fraction=\"100\" format=\"moodle_auto_format\"><text>false</text></answer>\n"
                "<answer fraction=\"0\" format=\"moodle_auto_format\"><text>true</text></answer>\n</question>")
        << QStringList{u"2 «»: Луна — звезда | Верно 0%@5 | Неверно 100%@4"_qs} << QStringList{};
    QTest::addRow("true-false in any case, with a mark and feedback")
        << quiz("<question type=\"truefalse\">\n<questiontext><text>Q</text></questiontext>\n"
                "<defaultgrade>2</defaultgrade>\n"
                "<answer fraction=\"0\"><text> False </text><feedback><text>Нет</text></feedback></answer>\n"
                "<answer fraction=\"100\"><text>TRUE</text></answer>\n</question>")
        << QStringList{u"2 «»: Q (mark 2) | Верно 100%@6 | Неверно 0%@5"_qs}
        << QStringList{warning_at(2, messages::feedback_dropped())};
    QTest::addRow("true-false with the wrong answer left out")
        << quiz("<question type=\"truefalse\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"100\"><text>true</text></answer>\n</question>")
        << QStringList{u"2 «»: Q | Верно 100%@4 | Неверно 0%@2"_qs} << QStringList{};
    QTest::addRow("true-false with another answer")
        << quiz("<question type=\"truefalse\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"100\"><text>true</text></answer>\n"
                "<answer fraction=\"0\"><text>maybe</text></answer>\n</question>")
        << QStringList{} << QStringList{skipped_at(5, messages::true_false_answers())};
    QTest::addRow("true-false with true twice")
        << quiz("<question type=\"truefalse\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"100\"><text>true</text></answer>\n"
                "<answer fraction=\"0\"><text>true</text></answer>\n</question>")
        << QStringList{} << QStringList{skipped_at(5, messages::true_false_answers())};
    QTest::addRow("true-false where neither answer gives points")
        << quiz("<question type=\"truefalse\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"0\"><text>true</text></answer>\n"
                "<answer fraction=\"0\"><text>false</text></answer>\n</question>")
        << QStringList{} << QStringList{skipped_at(2, messages::no_positive_weight())};
    QTest::addRow("true-false with an empty answer")
        << quiz("<question type=\"truefalse\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"0\"><text>false</text></answer>\n"
                "<answer fraction=\"0\"><text/></answer>\n"
                "<answer fraction=\"100\"><text>true</text></answer>\n</question>")
        << QStringList{u"2 «»: Q | Верно 100%@6 | Неверно 0%@4"_qs}
        << QStringList{warning_at(5, messages::empty_answer_dropped())};
    QTest::addRow("true-false with empty answers alone")
        << quiz("<question type=\"truefalse\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"100\"><text/></answer>\n</question>")
        << QStringList{} << QStringList{skipped_at(2, messages::no_answers())};
    QTest::addRow("an empty answer is left out")
        << quiz("<question type=\"multichoice\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"100\"><text>a</text></answer>\n"
                "<answer fraction=\"0\"><text/></answer>\n"
                "<answer fraction=\"0\" format=\"html\"><text>&lt;p&gt; &lt;/p&gt;</text></answer>\n"
                "<answer fraction=\"0\"><text>b</text></answer>\n</question>")
        << QStringList{u"2 «»: Q | a 100%@4 | b 0%@7"_qs}
        << QStringList{warning_at(5, messages::empty_answer_dropped()),
                       warning_at(6, messages::empty_answer_dropped())};
    QTest::addRow("an answer without a text element is empty")
        << quiz("<question type=\"multichoice\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"0\"></answer>\n"
                "<answer fraction=\"100\"><text>a</text></answer>\n</question>")
        << QStringList{u"2 «»: Q | a 100%@5"_qs} << QStringList{warning_at(4, messages::empty_answer_dropped())};
    QTest::addRow("ten answers, one of them empty")
        << quiz("<question type=\"multichoice\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"100\"><text>1</text></answer><answer><text>2</text></answer>"
                "<answer><text>3</text></answer><answer><text>4</text></answer><answer><text>5</text></answer>"
                "<answer><text>6</text></answer><answer><text>7</text></answer><answer><text>8</text></answer>"
                "<answer><text>9</text></answer>\n<answer><text></text></answer>\n</question>")
        << QStringList{u"2 «»: Q | 1 100%@4 | 2 0%@4 | 3 0%@4 | 4 0%@4 | 5 0%@4 | 6 0%@4 | 7 0%@4 | 8 0%@4 | 9 0%@4"_qs}
        << QStringList{warning_at(5, messages::empty_answer_dropped())};
    QTest::addRow("the right answer empty")
        << quiz("<question type=\"multichoice\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"100\"><text/></answer>\n"
                "<answer fraction=\"0\"><text>a</text></answer>\n</question>")
        << QStringList{} << QStringList{skipped_at(2, messages::no_positive_weight())};
    QTest::addRow("every answer empty") << quiz(
        "<question type=\"multichoice\">\n<questiontext><text>Q</text></questiontext>\n"
        "<answer fraction=\"100\"><text/></answer>\n</question>")
                                        << QStringList{} << QStringList{skipped_at(2, messages::no_answers())};
    QTest::addRow("an answer that is a picture alone is not empty")
        << quiz("<question type=\"multichoice\">\n<questiontext><text>Q</text></questiontext>\n"
                "<answer fraction=\"100\" format=\"html\"><text>&lt;img src=\"a.png\"&gt;</text></answer>\n"
                "<answer fraction=\"0\"><text>a</text></answer>\n</question>")
        << QStringList{} << QStringList{skipped_at(2, messages::no_answer_text(4))};
    QTest::addRow("elements inside a text give their characters")
        << quiz("<question type=\"multichoice\">\n<questiontext><text>Q <b>bold <i>it</i></b>!</text></questiontext>\n"
                "<answer fraction=\"100\"><text>a<!-- not this --><![CDATA[ & b]]></text></answer>\n</question>")
        << QStringList{u"2 «»: Q bold it! | a & b 100%@4"_qs} << QStringList{};
}

void TestMoodleXmlReader::small_cases()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, warnings);

    Warnings seen;
    const Outcome<ImportedQuestions> read = read_moodle_xml(xml, u"q.xml"_qs, stripped_html, seen.sink);
    QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.failure().message));
    QCOMPARE(question_lines(read.value()), questions);
    QCOMPARE(seen.lines, warnings);
    QCOMPARE(read.value().skipped, qint32(warnings.filter(messages::skipped(QString())).size()));
}

void TestMoodleXmlReader::markup_in_text_data()
{
    // HTML written into <text> as elements: the three spellings of one
    // question must read the same through the converter --import uses.
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("warnings");

    QTest::addRow("a paragraph with bold")
        << QByteArray("<p>Столица <b>Франции</b>?</p>") << u"Столица Франции?"_qs << QStringList{};
    QTest::addRow("blocks and line breaks are blanks") << QByteArray("строка<br/>вторая<p>абзац</p><div>блок</div>ещё")
                                                       << u"строка вторая абзац блок ещё"_qs << QStringList{};
    QTest::addRow("<br></br> is one break") << QByteArray("a<br></br>b") << u"a b"_qs << QStringList{};
    QTest::addRow("an ordered list keeps its numbers")
        << QByteArray("Порядок:<ol><li>раз</li><li>два</li></ol>") << u"Порядок: 1. раз 2. два"_qs << QStringList{};
    QTest::addRow("lists nested") << QByteArray(
        "<ol><li>a<ul><li>b</li><li>c</li></ul></li><li>d<ol start=\"7\"><li>e</li></ol></li></ol>")
                                  << u"1. a b c 2. d 7. e"_qs << QStringList{};
    QTest::addRow("a table") << QByteArray("<table><tbody><tr><td>x</td><td>y</td></tr></tbody></table>") << u"x | y"_qs
                             << QStringList{};
    QTest::addRow("a superscript") << QByteArray("2<sup>10</sup> = ?") << u"2¹⁰ = ?"_qs << QStringList{};
    QTest::addRow("a superscript spelled out")
        << QByteArray("x<sup>y</sup>") << u"x^(y)"_qs << QStringList{warning_at(2, messages::scripts_spelled_out())};
    QTest::addRow("attributes with &amp;, &quot; and &gt;")
        // A quote not escaped again would end the title and start the list
        // at 9.
        << QByteArray("<ol title=\"&quot; start=&quot;9\"><li><a href=\"q?a=1&amp;b=2\" title=\"&gt;не это\">"
                      "ссылка</a> и <span style=\"font-family: &quot;Arial&quot;\">текст</span></li></ol>")
        << u"1. ссылка и текст"_qs << QStringList{};
    QTest::addRow("characters that look like markup stay characters")
        << QByteArray("<p>1 &lt; 2 &amp;&amp; x&lt;b&gt;</p>") << u"1 < 2 && x<b>"_qs << QStringList{};
    QTest::addRow("MathML with its namespace")
        << QByteArray("<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><msqrt><mi>x</mi></msqrt></math>")
        << u"√(x)"_qs << QStringList{};
    QTest::addRow("a picture") << QByteArray("<p>Где Волга?<img src=\"@@PLUGINFILE@@/a.png\" alt=\"\"/></p>")
                               << u"Где Волга?"_qs << QStringList{warning_at(2, messages::pictures_dropped())};
}

void TestMoodleXmlReader::markup_in_text()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, text);
    QFETCH(QStringList, warnings);

    QByteArray escaped = html;
    escaped.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
    const HtmlToText convert = html_to_text(ScriptForm::unicode_where_possible);
    const QByteArray answers = "\n<answer fraction=\"100\"><text>a</text></answer>\n</question>";
    const struct {
        const char *spelling;
        QByteArray text;
    } spellings[] = {{"as elements", html}, {"escaped", escaped}, {"in CDATA", "<![CDATA[" + html + "]]>"}};
    for (const auto &[spelling, inner] : spellings) {
        // Elements are HTML whatever the format says; escaped text is HTML
        // where the format says so.
        for (const QByteArray &format : {QByteArray(" format=\"html\""), QByteArray()}) {
            if (format.isEmpty() && inner != html)
                continue;
            Warnings seen;
            const Outcome<ImportedQuestions> read =
                read_moodle_xml(quiz("<question type=\"multichoice\"><questiontext" + format + "><text>" + inner
                                     + "</text></questiontext>" + answers),
                                u"q.xml"_qs, convert, seen.sink);
            QVERIFY2(read.ok(), spelling);
            QCOMPARE(question_lines(read.value()), QStringList{u"2 «»: "_qs + text + u" | a 100%@3"_qs});
            QCOMPARE(seen.lines, warnings);
        }
    }
    // The same HTML in an answer.
    Warnings seen;
    const Outcome<ImportedQuestions> read =
        read_moodle_xml(quiz("<question type=\"multichoice\"><questiontext><text>Q</text></questiontext>\n"
                             "<answer fraction=\"100\"><text>"
                             + html + "</text></answer>\n</question>"),
                        u"q.xml"_qs, convert, seen.sink);
    QVERIFY(read.ok());
    QCOMPARE(question_lines(read.value()), QStringList{u"2 «»: Q | "_qs + text + u" 100%@3"_qs});
}

void TestMoodleXmlReader::deep_nesting_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QStringList>("questions");

    // Qt's own reading of the text inside elements recurses, and overflows
    // the stack at this depth. The elements are HTML, read by the converter
    // --import uses.
    const int depth = 100000;
    const QByteArray answers = "<answer fraction=\"100\"><text>a</text></answer>\n"
                               "<answer fraction=\"0\"><text>b</text></answer>\n";
    QTest::addRow("in a question's text")
        << QByteArray("<quiz>\n<question type=\"multichoice\">\n<questiontext><text>" + nested(depth, "deep")
                      + "</text></questiontext>\n" + answers + "</question>\n</quiz>\n")
        << QStringList{u"2 «»: deep | a 100%@4 | b 0%@5"_qs};
    QTest::addRow("in an answer's text") << QByteArray(
        "<quiz>\n<question type=\"multichoice\">\n<questiontext><text>Q</text></questiontext>\n"
        "<answer fraction=\"100\"><text>"
        + nested(depth, "deep")
        + "</text></answer>\n"
          "<answer fraction=\"0\"><text>b</text></answer>\n</question>\n</quiz>\n")
                                         << QStringList{u"2 «»: Q | deep 100%@4 | b 0%@5"_qs};
    QTest::addRow("in a category's name")
        << QByteArray("<quiz>\n<question type=\"category\"><category><text>" + nested(depth, "Темы")
                      + "</text></category></question>\n<question type=\"multichoice\">\n"
                        "<questiontext><text>Q</text></questiontext>\n"
                      + answers + "</question>\n</quiz>\n")
        << QStringList{u"3 «Темы»: Q | a 100%@5 | b 0%@6"_qs};
    // Past the depth the HTML parser reads, the elements give their text
    // alone, and the text after them is kept.
    QTest::addRow("past the HTML parser's depth, with text after")
        << QByteArray("<quiz>\n<question type=\"multichoice\">\n<questiontext><text><p>" + nested(300, "deep")
                      + " after</p><p>end</p></text></questiontext>\n" + answers + "</question>\n</quiz>\n")
        << QStringList{u"2 «»: deep after end | a 100%@4 | b 0%@5"_qs};
    QTest::addRow("blocks past the HTML parser's depth") << QByteArray(
        "<quiz>\n<question type=\"multichoice\">\n<questiontext><text>" + QByteArray("<div>").repeated(depth) + "deep"
        + QByteArray("</div>").repeated(depth) + "after</text></questiontext>\n" + answers + "</question>\n</quiz>\n")
                                                         << QStringList{u"2 «»: deep after | a 100%@4 | b 0%@5"_qs};
    QTest::addRow("in an element the reader passes over")
        << QByteArray("<quiz>\n<question type=\"multichoice\">\n<questiontext><text>Q</text></questiontext>\n"
                      "<hint>"
                      + nested(depth, "x") + "</hint>\n" + answers + "</question>\n</quiz>\n")
        << QStringList{u"2 «»: Q | a 100%@5 | b 0%@6"_qs};
}

void TestMoodleXmlReader::deep_nesting()
{
    QFETCH(QByteArray, xml);
    QFETCH(QStringList, questions);

    const Outcome<ImportedQuestions> read =
        read_moodle_xml(xml, u"q.xml"_qs, html_to_text(ScriptForm::unicode_where_possible), {});
    QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.failure().message));
    QCOMPARE(question_lines(read.value()), questions);
}

void TestMoodleXmlReader::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("line");
    // The start of the message.
    QTest::addColumn<QString>("message");

    QTest::addRow("not well-formed") << exchange_fixture(u"xml/broken.xml"_qs) << qint64(4)
                                     << messages::xml_error(QString());
    QTest::addRow("another root") << exchange_fixture(u"xml/not_quiz.xml"_qs) << qint64(2)
                                  << messages::not_moodle_xml(u"html");
    QTest::addRow("empty") << QByteArray() << qint64(1) << messages::xml_error(QString());
    QTest::addRow("cut short") << QByteArray("<quiz>\n<question type=\"multichoice\">\n<answer") << qint64(3)
                               << messages::xml_error(QString());
    // Found by fuzzing: past this error Qt's reader counts the last line end
    // twice.
    QTest::addRow("a declaration cut short at the end")
        << QByteArray("<quiz>\nq<uz><!ENTITY\n") << qint64(3) << messages::xml_error(QString());
    QTest::addRow("a second root after the first")
        << QByteArray("<quiz></quiz>\n<quiz></quiz>") << qint64(2) << messages::xml_error(QString());
}

void TestMoodleXmlReader::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, line);
    QFETCH(QString, message);

    const Outcome<ImportedQuestions> read = read_moodle_xml(bytes, u"q.xml"_qs, {}, {});
    QVERIFY(!read.ok());
    QCOMPARE(read.failure().file, u"q.xml"_qs);
    QCOMPARE(read.failure().line, line);
    QVERIFY2(read.failure().message.startsWith(message), qPrintable(read.failure().message));
}

void TestMoodleXmlReader::fixture_makes_a_bank_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name : {"categories", "weights", "html", "skipped", "multi_line", "true_false"})
        QTest::addRow("%s", name) << u"xml/"_qs + QString::fromLatin1(name) + u".xml"_qs;
}

void TestMoodleXmlReader::fixture_makes_a_bank()
{
    QFETCH(QString, file);
    const Outcome<ImportedQuestions> read = read_moodle_xml(exchange_fixture(file), file, marked_html, {});
    QVERIFY(read.ok());
    ImportOptions options;
    options.format = ExchangeFormat::moodle_xml;
    QString problem;
    const auto bank = write_and_read_back(read.value(), options, &problem);
    QVERIFY2(bank, qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestMoodleXmlReader)
#include "test_moodle_xml_reader.moc"
