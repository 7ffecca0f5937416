// Reading a teacher's text file: where its lines end, which encoding its
// bytes are read in, and both across the chunks the file is read in.

#include "core/text/text_file.h"

#include "support/bank_files.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

Q_DECLARE_METATYPE(kvizard::TextEncoding)

class TestTextFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void line_ends_data();
    void line_ends();
    void encoding_detection_data();
    void encoding_detection();
    void encoding_of_a_codeset_data();
    void encoding_of_a_codeset();
};

void TestTextFile::line_ends_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    QTest::addRow("empty file") << QByteArray() << QStringList{};
    QTest::addRow("no line end at the end") << QByteArray("a\r\nb") << QStringList{u"a"_qs, u"b"_qs};
    QTest::addRow("line end at the end") << QByteArray("a\r\n") << QStringList{u"a"_qs};
    QTest::addRow("empty lines") << QByteArray("\r\n\r\n") << QStringList{QString(), QString()};
    QTest::addRow("mixed ends") << QByteArray("a\rb\nc\r\nd") << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
    QTest::addRow("two CRs") << QByteArray("a\r\rb") << QStringList{u"a"_qs, QString(), u"b"_qs};
    QTest::addRow("LF then CR") << QByteArray("a\n\r") << QStringList{u"a"_qs, QString()};

    // Reading goes in chunks of 1 MiB: a CR LF astride the boundary is one
    // line end, and a line longer than a chunk stays whole.
    constexpr int chunk = 1 << 20;
    QByteArray astride(chunk - 1, 'x');
    astride += "\r\nnext";
    QTest::addRow("CR LF astride a chunk") << astride << QStringList{QString(chunk - 1, u'x'), u"next"_qs};
    QByteArray cr_last(chunk - 1, 'y');
    cr_last += "\r";
    QTest::addRow("CR ends a chunk and the file") << cr_last << QStringList{QString(chunk - 1, u'y')};
    QByteArray long_line(3 * chunk + 17, 'z');
    long_line += "\nend";
    QTest::addRow("line longer than a chunk") << long_line << QStringList{QString(3 * chunk + 17, u'z'), u"end"_qs};
}

void TestTextFile::line_ends()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    QVERIFY(write_file(path, bytes));
    TextFileReader in;
    QVERIFY(in.open(path));
    QStringList read;
    while (!in.at_end()) {
        read << in.read_line();
        QCOMPARE(in.line_number(), read.size());
    }
    QCOMPARE(read, lines);
    QVERIFY(!in.failed());
}

void TestTextFile::encoding_detection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("first_line");

    QTest::addRow("ASCII") << QByteArray("20 // abc\r\n") << false << u"20 // abc"_qs;
    QTest::addRow("Windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2\r\n") << false << u"Привет"_qs;
    QTest::addRow("UTF-8") << QString(u"Привет\r\n"_qs).toUtf8() << true << u"Привет"_qs;
    QTest::addRow("UTF-8 mark, ASCII text") << QByteArray("\xEF\xBB\xBF" "abc\n") << true << u"abc"_qs;
    QTest::addRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF") << true << QString();
    QTest::addRow("overlong form is not UTF-8") << QByteArray("\xC0\xAF\n") << false << u"\u0410\u0407"_qs;
    QTest::addRow("cut sequence at the end is not UTF-8") << QByteArray("ab\xD0") << false << u"ab\u0420"_qs;

    // The check sees the whole file, across chunks.
    QByteArray late_1251 = QString(u"Привет\n"_qs).toUtf8() + QByteArray(2 << 20, 'a') + "\n\xcf";
    QTest::addRow("Windows-1251 byte after a long UTF-8 start")
        << late_1251 << false << QStringDecoder("windows-1251").decode(QString(u"Привет"_qs).toUtf8()).operator QString();
    QByteArray astride = QByteArray((1 << 20) - 1, 'a') + QString(u"Ж\n"_qs).toUtf8();
    QTest::addRow("UTF-8 sequence astride a chunk") << astride << true << (QString((1 << 20) - 1, u'a') + u"Ж"_qs);
}

void TestTextFile::encoding_detection()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, first_line);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    QVERIFY(write_file(path, bytes));
    TextFileReader in;
    QVERIFY(in.open(path));
    QCOMPARE(in.encoding() == TextEncoding::utf8, utf8);
    QCOMPARE(in.read_line(), first_line);
}

void TestTextFile::encoding_of_a_codeset_data()
{
    QTest::addColumn<QByteArray>("codeset");
    QTest::addColumn<TextEncoding>("encoding");

    // As nl_langinfo(CODESET) names them in glibc's locales and elsewhere.
    QTest::addRow("UTF-8") << QByteArray("UTF-8") << TextEncoding::utf8;
    QTest::addRow("utf8") << QByteArray("utf8") << TextEncoding::utf8;
    QTest::addRow("UTF8") << QByteArray("UTF8") << TextEncoding::utf8;
    QTest::addRow("C locale") << QByteArray("ANSI_X3.4-1968") << TextEncoding::windows_1251;
    QTest::addRow("CP1251") << QByteArray("CP1251") << TextEncoding::windows_1251;
    QTest::addRow("KOI8-R") << QByteArray("KOI8-R") << TextEncoding::windows_1251;
    QTest::addRow("ISO-8859-5") << QByteArray("ISO-8859-5") << TextEncoding::windows_1251;
    QTest::addRow("UTF-16 is not UTF-8") << QByteArray("UTF-16") << TextEncoding::windows_1251;
    QTest::addRow("none") << QByteArray() << TextEncoding::windows_1251;
}

void TestTextFile::encoding_of_a_codeset()
{
    QFETCH(QByteArray, codeset);
    QFETCH(TextEncoding, encoding);
    QCOMPARE(encoding_of_codeset(codeset), encoding);
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "test_text_file.moc"
