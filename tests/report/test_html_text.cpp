// Plain text from HTML through Qt's HTML reader, and the HTML texts of
// imported questions made plain with it, as the import command does.

#include "report/html_text.h"

#include "core/exchange/exchange_messages.h"
#include "core/exchange/exchange_text.h"
#include "core/exchange/gift_reader.h"
#include "core/exchange/moodle_xml_reader.h"

#include "support/exchange_files.h"

#include <QTest>

using namespace kvizard;
using namespace kvizard::exchange;
using namespace kvizard::testing;

class TestHtmlText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plain_text_data();
    void plain_text();
    void html_in_moodle_xml();
    void html_in_gift();
};

void TestHtmlText::plain_text_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::addRow("tags") << u"Что <b>больше</b>, <i>три</i>?"_qs << u"Что больше, три?"_qs;
    QTest::addRow("paragraphs and line breaks") << u"<p>один</p><p>два<br>три</p>"_qs << u"один\nдва\nтри"_qs;
    QTest::addRow("entities") << u"2 &lt; 3 &amp;&amp; 4&nbsp;&gt;&nbsp;1 &#x2264;"_qs << u"2 < 3 && 4 > 1 ≤"_qs;
    QTest::addRow("a list") << u"<ul><li>Волга</li><li>Нил</li></ul>"_qs << u"Волга\nНил"_qs;
    QTest::addRow("a picture leaves U+FFFC") << u"до <img src=\"x.png\"> после"_qs
                                             << u"до "_qs + QChar::ObjectReplacementCharacter + u" после"_qs;
    QTest::addRow("a script is no text") << u"<script>alert(1)</script>текст"_qs << u"текст"_qs;
}

void TestHtmlText::plain_text()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(html_to_plain_text(html), text);
}

void TestHtmlText::html_in_moodle_xml()
{
    Warnings seen;
    const Outcome<ImportedQuestions> read =
        read_moodle_xml(exchange_fixture(u"xml/html.xml"_qs), u"html.xml"_qs, html_to_plain_text, seen.sink);
    QVERIFY(read.ok());
    QCOMPARE(question_lines(read.value()),
             (QStringList{u"3 «»: Что больше: 2 < 3? Ответьте одним словом. | три & больше 100%@7 | два 0%@8 | "
                          u"<b> остаётся как есть 0%@9"_qs,
                          u"11 «»: Найдите на рисунке Волгу. | Слева 100%@15 | Справа 0%@16"_qs}));
    QCOMPARE(seen.lines, QStringList{warning_at(11, messages::pictures_dropped())});
    QVERIFY(write_and_read_back(read.value()));
}

void TestHtmlText::html_in_gift()
{
    const Outcome<QString> text = decode_question_file(exchange_fixture(u"gift/formats.gift"_qs), u"f.gift"_qs, {});
    QVERIFY(text.ok());
    const ImportedQuestions read = read_gift(text.value(), u"f.gift"_qs, html_to_plain_text, {});
    QCOMPARE(question_lines(read).first(), u"1 «»: Что жирнее: 2 < 3? | три 100%@1 | два 0%@1"_qs);
}

QTEST_GUILESS_MAIN(TestHtmlText)
#include "test_html_text.moc"
