// HTML texts read as plain text, as the import of Moodle XML needs them.

#include "report/html_text.h"

#include <QTest>

using namespace kvizard;

class TestHtmlText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plain_text_data();
    void plain_text();
};

void TestHtmlText::plain_text_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::addRow("plain") << u"Столица России?"_qs << u"Столица России?"_qs;
    QTest::addRow("tags") << u"<p>Столица <b>России</b>?</p>"_qs << u"Столица России?"_qs;
    QTest::addRow("entities") << u"2 &lt; 3 &amp;&amp; 3 &gt; 2 &quot;да&quot;"_qs << u"2 < 3 && 3 > 2 \"да\""_qs;
    QTest::addRow("no-break space") << u"5&nbsp;км"_qs << u"5 км"_qs;
    QTest::addRow("line break") << u"первая<br>вторая"_qs << u"первая\nвторая"_qs;
    QTest::addRow("paragraphs") << u"<p>первый</p><p>второй</p>"_qs << u"первый\nвторой"_qs;
    QTest::addRow("script dropped") << u"<p>текст</p><script>alert(1)</script>"_qs << u"текст"_qs;
    QTest::addRow("empty") << QString() << QString();
}

void TestHtmlText::plain_text()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(plain_text_of_html(html), text);
}

QTEST_GUILESS_MAIN(TestHtmlText)
#include "test_html_text.moc"
