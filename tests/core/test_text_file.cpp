// Reading a teacher's text file: where its lines end, which encoding its
// bytes are read in, and both across the chunks the file is read in.

#include "core/bank/check_notes.h"
#include "core/text/text_file.h"

#include "support/bank_files.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

class TestTextFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void line_ends_data();
    void line_ends();
    void encoding_detection_data();
    void encoding_detection();
    void files_that_are_not_text_data();
    void files_that_are_not_text();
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

// What --check says a file seems to be, from its first bytes: nothing for
// text in either encoding, whatever its line ends and form feeds.
void TestTextFile::files_that_are_not_text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("seems");

    const QString bank = u"2\r\n// вопросов\r\n10)Столица России?\r\n11)1)Москва\f\r\n"_qs;
    QStringEncoder to_utf16le(QStringEncoder::Utf16LE);
    QStringEncoder to_utf16be(QStringEncoder::Utf16BE);
    QTest::addRow("UTF-8") << bank.toUtf8() << QString();
    QTest::addRow("Windows-1251") << encode_windows_1251(bank) << QString();
    QTest::addRow("empty") << QByteArray() << QString();
    QTest::addRow("UTF-16LE with its mark") << QByteArray("\xFF\xFE") + QByteArray(to_utf16le(bank)) << u"UTF-16 (с меткой"_qs;
    QTest::addRow("UTF-16BE with its mark") << QByteArray("\xFE\xFF") + QByteArray(to_utf16be(bank)) << u"UTF-16 (с меткой"_qs;
    QTest::addRow("UTF-16LE, no mark") << QByteArray(to_utf16le(bank)) << u"UTF-16 без метки"_qs;
    QTest::addRow("UTF-16BE, no mark") << QByteArray(to_utf16be(bank)) << u"UTF-16 без метки"_qs;
    QByteArray zip("PK\x03\x04\x14\x00\x06\x00");
    for (int k = 0; k < 256; ++k)
        zip += char(k * 37 % 256);
    QTest::addRow("a document's bytes") << zip << u"двоичный файл"_qs;
}

void TestTextFile::files_that_are_not_text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, seems);

    const std::optional<QString> found = notes::unusual_file(bytes);
    QCOMPARE(found.has_value(), !seems.isEmpty());
    if (found)
        QVERIFY2(found->contains(seems), qPrintable(*found));
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "test_text_file.moc"
