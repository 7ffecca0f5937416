// Reading a teacher's text file: where its lines end, which encoding its
// bytes are read in, and both across the chunks the file is read in; the
// reader's own Windows-1251 table against Qt's decoder.

#include "core/bank/check_notes.h"
#include "core/text/text_file.h"

#include "support/bank_files.h"

#include <QDir>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <vector>

using namespace kvizard;
using namespace kvizard::testing;

Q_DECLARE_METATYPE(kvizard::TextEncoding)

class TestTextFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void line_ends_data();
    void line_ends();
    void too_long_line_data();
    void too_long_line();
    void too_long_line_skipped_data();
    void too_long_line_skipped();
    void only_an_ordinary_file_is_opened_data();
    void only_an_ordinary_file_is_opened();
    void encoding_detection_data();
    void encoding_detection();
    void detection_decided_early_data();
    void detection_decided_early();
    void detection_while_reading_data();
    void detection_while_reading();
    void windows_1251_every_byte();
    void windows_1251_runs_data();
    void windows_1251_runs();
    void windows_1251_lines_data();
    void windows_1251_lines();
    void utf8_lines_data();
    void utf8_lines();
    void files_that_are_not_text_data();
    void files_that_are_not_text();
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
    // line end, and a line as long as a line may be stays whole.
    constexpr int chunk = 1 << 20;
    QByteArray astride(chunk - 1, 'x');
    astride += "\r\nnext";
    QTest::addRow("CR LF astride a chunk") << astride << QStringList{QString(chunk - 1, u'x'), u"next"_qs};
    QByteArray cr_last(chunk - 1, 'y');
    cr_last += "\r";
    QTest::addRow("CR ends a chunk and the file") << cr_last << QStringList{QString(chunk - 1, u'y')};
    QByteArray longest(longest_line_bytes, 'z');
    QTest::addRow("longest line, LF") << longest + "\nend" << QStringList{QString(longest_line_bytes, u'z'), u"end"_qs};
    QTest::addRow("longest line, CR LF") << longest + "\r\nend"
                                         << QStringList{QString(longest_line_bytes, u'z'), u"end"_qs};
    QTest::addRow("longest line, last") << u"a\n"_qs.toLatin1() + longest
                                        << QStringList{u"a"_qs, QString(longest_line_bytes, u'z')};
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

// A line longer than the limit ends the reading at its number, however it
// ends; the lines before it are read.
void TestTextFile::too_long_line_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines_before");

    const QByteArray start("10\r\n20\r\n");
    const QByteArray over(longest_line_bytes + 1, 'z');
    QTest::addRow("LF") << start + over + "\nend\n" << 2;
    QTest::addRow("CR LF") << start + over + "\r\nend\n" << 2;
    QTest::addRow("lone CR") << start + over + "\rend\n" << 2;
    QTest::addRow("end of the file") << start + over << 2;
    QTest::addRow("first line") << over + "\n" << 0;
    QTest::addRow("zero bytes, 5 MiB") << start + QByteArray(5 << 20, '\0') << 2;
}

void TestTextFile::too_long_line()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines_before);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    QVERIFY(write_file(path, bytes));
    TextFileReader in;
    QVERIFY(in.open(path));
    int read = 0;
    while (!in.at_end()) {
        const QString line = in.read_line();
        if (in.line_too_long())
            break;
        QVERIFY(line.size() <= 2);
        ++read;
    }
    QCOMPARE(read, lines_before);
    QVERIFY(in.line_too_long());
    QVERIFY(in.failed());
    QCOMPARE(in.line_number(), lines_before + 1);
    QVERIFY(in.at_end());
}

// With LongLine::is_skipped, as the log is read, a line longer than the
// limit is read past, however it ends, and given empty at its number; the
// lines after it are read as always. "<long>" stands for it below.
void TestTextFile::too_long_line_skipped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    const QByteArray start("10\r\n20\r\n");
    const QByteArray over(longest_line_bytes + 30, 'z');
    const QString long_line = u"<long>"_qs;
    QTest::addRow("LF") << start + over + "\nend\n" << QStringList{u"10"_qs, u"20"_qs, long_line, u"end"_qs};
    QTest::addRow("CR LF") << start + over + "\r\nend\r\n" << QStringList{u"10"_qs, u"20"_qs, long_line, u"end"_qs};
    QTest::addRow("lone CR") << start + over + "\rend" << QStringList{u"10"_qs, u"20"_qs, long_line, u"end"_qs};
    QTest::addRow("end of the file") << start + over << QStringList{u"10"_qs, u"20"_qs, long_line};
    QTest::addRow("first line") << over + "\nend" << QStringList{long_line, u"end"_qs};
    QTest::addRow("one byte over") << QByteArray(longest_line_bytes + 1, 'z') + "\nend"
                                   << QStringList{long_line, u"end"_qs};
    QTest::addRow("two in a row") << start + over + "\r\n" + over + "\r\n30"
                                  << QStringList{u"10"_qs, u"20"_qs, long_line, long_line, u"30"_qs};
    // The buffer holds 1 MiB and 2 bytes: the CR fills its last byte, its
    // LF comes with the next read.
    QTest::addRow("CR LF astride the buffer")
        << QByteArray(longest_line_bytes + 1, 'z') + "\r\nend" << QStringList{long_line, u"end"_qs};
    QTest::addRow("zero bytes, 5 MiB") << start + QByteArray(5 << 20, '\0') + "\r\nend"
                                       << QStringList{u"10"_qs, u"20"_qs, long_line, u"end"_qs};
    QTest::addRow("UTF-8") << u"Привет\n"_qs.toUtf8() + over + QByteArray("\nПока")
                           << QStringList{u"Привет"_qs, long_line, QString::fromUtf8("Пока")};
}

void TestTextFile::too_long_line_skipped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.txt"));
    QVERIFY(write_file(path, bytes));
    TextFileReader in;
    QVERIFY(in.open(path, LongLine::is_skipped));
    QStringList read;
    while (!in.at_end()) {
        const QString line = in.read_line();
        QVERIFY(!in.failed());
        if (in.line_too_long())
            QVERIFY(line.isEmpty());
        read << (in.line_too_long() ? u"<long>"_qs : line);
        QCOMPARE(in.line_number(), read.size());
    }
    QCOMPARE(read, lines);
    QVERIFY(!in.failed());
}

// Whatever stands at the path, opening returns at once: a pipe with no
// writer is refused, not waited on, as a device and a folder are.
void TestTextFile::only_an_ordinary_file_is_opened_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("error");

    QTest::addRow("ordinary file") << u"file"_qs << QString();
    QTest::addRow("link to an ordinary file") << u"link"_qs << QString();
    QTest::addRow("pipe") << u"pipe"_qs
                          << u"это не обычный файл, а именованный канал (FIFO): читается только обычный файл"_qs;
    QTest::addRow("link to a pipe")
        << u"link to the pipe"_qs
        << u"это не обычный файл, а именованный канал (FIFO): читается только обычный файл"_qs;
    QTest::addRow("device") << u"/dev/null"_qs << u"это не обычный файл, а устройство: читается только обычный файл"_qs;
    QTest::addRow("folder") << u"folder"_qs << u"это папка, а не обычный файл"_qs;
    // The system's own reason, as QFile gives it.
    QTest::addRow("missing") << u"missing"_qs << qt_error_string(ENOENT);
}

void TestTextFile::only_an_ordinary_file_is_opened()
{
    QFETCH(QString, place);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString file = dir.filePath(u"file.txt"_qs);
    QVERIFY(write_file(file, QByteArray("10\r\n")));
    const QString pipe = dir.filePath(u"pipe.txt"_qs);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString path = dir.filePath(place);
    if (place == u"file") {
        path = file;
    } else if (place == u"link") {
        QVERIFY(QFile::link(file, path));
    } else if (place == u"pipe") {
        path = pipe;
    } else if (place == u"link to the pipe") {
        QVERIFY(QFile::link(pipe, path));
    } else if (place == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(place));
    } else if (place.startsWith(u'/')) {
        path = place;
    }
    TextFileReader in;
    QCOMPARE(in.open(path), error.isEmpty());
    QCOMPARE(in.error_string(), error);
    if (error.isEmpty())
        QCOMPARE(in.read_line(), u"10"_qs);
    // The same check for every reader of the teacher's files.
    QFile opened;
    QString reason;
    QCOMPARE(open_ordinary_file(opened, path, reason), error.isEmpty());
    QCOMPARE(reason, error);
    QCOMPARE(opened.isOpen(), error.isEmpty());
}

void TestTextFile::encoding_detection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("first_line");

    QTest::addRow("ASCII") << QByteArray("20 // abc\r\n") << false << u"20 // abc"_qs;
    QTest::addRow("Windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2\r\n") << false << u"Привет"_qs;
    QTest::addRow("UTF-8") << QString(u"Привет\r\n"_qs).toUtf8() << true << u"Привет"_qs;
    QTest::addRow("UTF-8 mark, ASCII text") << QByteArray("\xEF\xBB\xBF"
                                                          "abc\n")
                                            << true << u"abc"_qs;
    QTest::addRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF") << true << QString();
    QTest::addRow("overlong form is not UTF-8") << QByteArray("\xC0\xAF\n") << false << u"\u0410\u0407"_qs;
    QTest::addRow("cut sequence at the end is not UTF-8") << QByteArray("ab\xD0") << false << u"ab\u0420"_qs;

    // The check sees the whole file, across chunks.
    QByteArray late_1251 = QString(u"Привет\n"_qs).toUtf8() + QByteArray(2 << 20, 'a') + "\n\xcf";
    QTest::addRow("Windows-1251 byte after a long UTF-8 start")
        << late_1251 << false
        << QStringDecoder("windows-1251").decode(QString(u"Привет"_qs).toUtf8()).operator QString();
    // The first chunk holds 1 MiB and 2 bytes: "Ж" starts at its last byte.
    const QByteArray first((1 << 19), 'a');
    QByteArray astride = first + '\n' + QByteArray((1 << 20) + 1 - first.size() - 1, 'a') + QString(u"Ж\n"_qs).toUtf8();
    QTest::addRow("UTF-8 sequence astride a chunk") << astride << true << QString::fromLatin1(first);

    // One bad byte in a UTF-8 file, as a copy that cut a character leaves:
    // UTF-8 still, while its valid sequences are a hundred to one. Windows-1251
    // text that forms a valid pair now and then («ВСЁ» is C2 D1 A8, where D1
    // A8 is valid) stays Windows-1251.
    const QByteArray hundred = QString(100, u'ж').toUtf8();
    QTest::addRow("100 valid, 1 invalid: UTF-8") << hundred + "\xD0\n" << true << QString(100, u'ж') + u"\uFFFD"_qs;
    QTest::addRow("99 valid, 1 invalid: Windows-1251") << hundred.sliced(2)
            + "\xD0\n" << false << QStringDecoder("windows-1251").decode(hundred.sliced(2) + "\xD0").operator QString();
    QTest::addRow("invalid byte mid-file") << hundred + "\n\xFF" + hundred + "\n" << true << QString(100, u'ж');
    const QByteArray vse("\xC2\xD1\xA8 \xEC\xE8\xF0 \xC2\xD1\xA8\n");
    QTest::addRow("Windows-1251 with valid pairs") << vse << false << u"ВСЁ мир ВСЁ"_qs;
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

// Given the file's size, the detector stops as soon as the rest of the file
// could not make it UTF-8, and decides as it would have at the end.
void TestTextFile::detection_decided_early_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("early");

    const QByteArray russian = encode_windows_1251(u"Температура осадки река облако? 11)0)Равнина атмосфера\r\n"_qs);
    QByteArray bank;
    while (bank.size() < (4 << 20))
        bank += russian;
    QTest::addRow("Windows-1251 bank") << bank << false << true;
    QTest::addRow("ASCII") << QByteArray(3 << 20, 'a') << false << false;
    QTest::addRow("UTF-8 bank") << QString(u"Температура осадки\r\n"_qs).repeated(100000).toUtf8() << true << false;
    // 65,536 invalid bytes, then just enough valid pairs to outweigh them a
    // hundred to one: what is still to come could make it UTF-8 until the end.
    const QByteArray bad(1 << 16, '\xFF');
    const QByteArray pairs = QString(100 << 16, u'ж').toUtf8();
    QTest::addRow("bad bytes first, then enough UTF-8") << bad + pairs << true << false;
    QTest::addRow("bad bytes first, one UTF-8 pair short") << bad + pairs.sliced(2) << false << false;
}

void TestTextFile::detection_decided_early()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(bool, early);

    // In pieces of 1 MiB, as the reader reads.
    constexpr qsizetype piece = 1 << 20;
    EncodingDetector sized(bytes.size());
    EncodingDetector whole;
    qsizetype fed = 0;
    while (fed < bytes.size() && !sized.decided()) {
        const QByteArrayView next = QByteArrayView(bytes).sliced(fed, std::min(piece, bytes.size() - fed));
        sized.feed(next);
        fed += next.size();
    }
    whole.feed(bytes);
    QCOMPARE(whole.result() == TextEncoding::utf8, utf8);
    QCOMPARE(sized.result(), whole.result());
    QCOMPARE(fed < bytes.size(), early);
}

namespace {

// n two-byte sequences, "ж" (D0 B6) each: n valid sequences.
QByteArray pairs(qsizetype n)
{
    return QString(n, u'ж').toUtf8();
}

// n pairs in lines of 50 pairs and LF.
QByteArray pair_lines(qsizetype n)
{
    return (pairs(50) + '\n').repeated(n / 50);
}

// ASCII lines of 63 letters and LF, about the given number of bytes.
QByteArray ascii_lines(qsizetype bytes)
{
    return (QByteArray(63, 'a') + '\n').repeated(bytes / 64);
}

// The reader's piece for a file of more than 1 MiB: 1 MiB and 2 bytes.
constexpr qsizetype reader_piece = longest_line_bytes + 2;

// ASCII that fills the reader's first piece up to its last byte, which
// the bytes that follow start at.
QByteArray up_to_last_byte_of_piece()
{
    QByteArray bytes = ascii_lines(reader_piece - 64);
    bytes += QByteArray(reader_piece - 1 - bytes.size() - 1, 'b') + '\n';
    return bytes;
}

} // namespace

// The encoding found while the lines are read, against the encoding each
// file has by the rule, worked out by hand: a file is UTF-8 when its valid
// sequences are at least a hundred to each invalid piece, and an invalid
// piece is what a decoder replaces by one U+FFFD (an overlong form, a
// surrogate or a code point beyond U+10FFFF is one piece for each byte that
// cannot continue it). The same answer comes from the detector fed whole or
// in the reader's pieces, from the reader that decides first, and from the
// one that decides while reading, whether it reads to the end or stops
// after the first line.
void TestTextFile::detection_while_reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");

    QTest::addRow("empty") << QByteArray() << false;
    QTest::addRow("ASCII alone") << QByteArray("20 // abc\r\n10)Вопрос?\r\n").replace("Вопрос", "Vopros") << false;
    QTest::addRow("ASCII over several pieces") << ascii_lines(3 << 20) << false;
    QTest::addRow("UTF-8 over several pieces")
        << QString(u"Температура осадки\r\n11)0)Равнина\r\n"_qs).repeated(60000).toUtf8() << true;
    QTest::addRow("Windows-1251 over several pieces")
        << encode_windows_1251(u"Температура осадки\r\n11)0)Равнина\r\n"_qs.repeated(60000)) << false;

    // Invalid UTF-8 at the very end of the file: a cut pair is one piece.
    QTest::addRow("100 pairs, a cut pair at the end") << pairs(100) + "\xD0" << true;
    QTest::addRow("99 pairs, a cut pair at the end") << pairs(99) + "\xD0" << false;
    QTest::addRow("ASCII, one Windows-1251 byte at the end") << ascii_lines(3 << 20) + "\xE9" << false;
    QTest::addRow("ASCII, one pair at the end") << ascii_lines(3 << 20) + "\xD0\xB6" << true;
    // Past the first piece, up to the limit and one beyond it: 600,000
    // pairs allow 6,000 invalid pieces.
    QTest::addRow("6,000 invalid bytes after 600,000 pairs")
        << pair_lines(600000) + '\n' + QByteArray(6000, '\xFF') << true;
    QTest::addRow("6,001 invalid bytes after 600,000 pairs")
        << pair_lines(600000) + '\n' + QByteArray(6001, '\xFF') << false;
    QTest::addRow("UTF-8 piece, then Windows-1251 text")
        << pair_lines(600000) + "\r\n" + encode_windows_1251(u"Москва — столица России\r\n"_qs.repeated(2000)) << false;

    // Across the reader's pieces of 1 MiB.
    const QByteArray to_last = up_to_last_byte_of_piece();
    QTest::addRow("pair astride pieces") << to_last + pairs(1) + '\n' << true;
    QTest::addRow("three-byte sign astride pieces") << to_last + QString(u"№\n"_qs).toUtf8() << true;
    QTest::addRow("four-byte sign astride pieces") << to_last + QString(u"😀\n"_qs).toUtf8() << true;
    QTest::addRow("100 pairs, a lead cut at a piece's end") << pairs(100) + '\n' + to_last.sliced(201)
            + "\xD0"
              "a\n" << true;
    QTest::addRow("99 pairs, a lead cut at a piece's end") << pairs(99) + '\n' + to_last.sliced(199)
            + "\xD0"
              "a\n" << false;
    QTest::addRow("invalid byte ends a piece, 99 pairs after") << to_last + "\xFF" + pairs(99) << false;
    QTest::addRow("invalid byte ends a piece, 100 pairs after") << to_last + "\xFF" + pairs(100) << true;

    // A lead cut off by ASCII at every place of a sixteen-byte block.
    for (int padding = 0; padding < 17; ++padding) {
        const QByteArray cut = QByteArray(padding, 'p') + "\xD0" + QByteArray(40, 'q');
        QTest::addRow("100 pairs, padding %d, a lead cut by ASCII", padding) << pairs(100) + cut << true;
        QTest::addRow("99 pairs, padding %d, a lead cut by ASCII", padding) << pairs(99) + cut << false;
        QTest::addRow("padding %d, 99 pairs, a continuation alone", padding)
            << QByteArray(padding, 'p') + pairs(99) + "\xB6" + pairs(1) << true;
    }

    // Forms that are not UTF-8, one invalid piece for each of their bytes.
    struct Form {
        const char *name;
        QByteArray bytes;
        int pieces;
    };
    const Form forms[] = {
        {"overlong C0 AF", "\xC0\xAF", 2},
        {"overlong C1 BF", "\xC1\xBF", 2},
        {"overlong E0 80 AF", "\xE0\x80\xAF", 3},
        {"overlong F0 80 80 AF", "\xF0\x80\x80\xAF", 4},
        {"surrogate ED A0 80", "\xED\xA0\x80", 3},
        {"surrogate ED BF BF", "\xED\xBF\xBF", 3},
        {"surrogate pair as two three-byte forms", "\xED\xA0\xBD\xED\xB8\x80", 6},
        {"beyond U+10FFFF, F4 90 80 80", "\xF4\x90\x80\x80", 4},
        {"lead F5", "\xF5\x80\x80\x80", 4},
        {"byte FF", "\xFF", 1},
        {"pair cut by CR LF", "\xD0\r\n", 1},
        {"three-byte form cut after two bytes", "\xE2\x84", 1},
    };
    for (const Form &form : forms) {
        QTest::addRow("%s among %d pairs", form.name, 100 * form.pieces)
            << pairs(100 * form.pieces) + form.bytes << true;
        QTest::addRow("%s among %d pairs", form.name, 100 * form.pieces - 1)
            << pairs(50 * form.pieces) + form.bytes + pairs(50 * form.pieces - 1) << false;
    }
    // Well-formed, though unusual.
    QTest::addRow("noncharacter U+FFFE") << QByteArray("\xEF\xBF\xBE") << true;
    QTest::addRow("U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::addRow("U+0080 and U+07FF") << QByteArray("\xC2\x80\xDF\xBF") << true;
    QTest::addRow("U+0800 and U+FFFF") << QByteArray("\xE0\xA0\x80\xEF\xBF\xBF") << true;
    QTest::addRow("U+D7FF and U+E000") << QByteArray("\xED\x9F\xBF\xEE\x80\x80") << true;

    // The byte order mark decides at once; elsewhere it is one valid sequence.
    const QByteArray windows_text = encode_windows_1251(u"Привет мир\r\n"_qs);
    QTest::addRow("mark, then Windows-1251") << QByteArray("\xEF\xBB\xBF") + windows_text << true;
    QTest::addRow("mark alone") << QByteArray("\xEF\xBB\xBF") << true;
    QTest::addRow("mark after a byte, then Windows-1251") << QByteArray("a\xEF\xBB\xBF") + windows_text << false;
    QTest::addRow("mark after a byte, then UTF-8") << QByteArray("a\xEF\xBB\xBF") + pairs(10) << true;
    QTest::addRow("mark, then 1 MiB of Windows-1251")
        << QByteArray("\xEF\xBB\xBF") + encode_windows_1251(u"Москва — столица\r\n"_qs.repeated(70000)) << true;

    // Mixed: pairs, three-byte signs (№ « » —) and four-byte ones.
    QTest::addRow("pairs and signs of three and four bytes")
        << QString(u"№ 5 «Ответ» — да 😀 ё\r\n"_qs).repeated(80000).toUtf8() << true;
    QTest::addRow("Windows-1251 with valid pairs («ВСЁ»)")
        << QByteArray("\xC2\xD1\xA8 \xEC\xE8\xF0 \xC2\xD1\xA8\n").repeated(1000) << false;
}

void TestTextFile::detection_while_reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    const TextEncoding expected = utf8 ? TextEncoding::utf8 : TextEncoding::windows_1251;

    EncodingDetector whole;
    whole.feed(bytes);
    QCOMPARE(whole.result(), expected);
    EncodingDetector in_pieces(bytes.size());
    for (qsizetype fed = 0; fed < bytes.size() && !in_pieces.decided(); fed += reader_piece)
        in_pieces.feed(QByteArrayView(bytes).sliced(fed, std::min(reader_piece, bytes.size() - fed)));
    QCOMPARE(in_pieces.result(), expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("text.txt"));
    QVERIFY(write_file(path, bytes));
    TextFileReader first;
    QVERIFY(first.open(path));
    QCOMPARE(first.encoding(), expected);
    QStringList lines;
    while (!first.at_end())
        lines << first.read_line();
    QVERIFY(first.encoding_settled());

    // To the end: the lines read are the file's in its encoding, unless the
    // reader says it read them in the other (a guess from the first piece
    // that the rest disproved).
    TextFileReader whole_file;
    QVERIFY(whole_file.open(path, TextFileReader::Detection::while_reading));
    QStringList read;
    while (!whole_file.at_end())
        read << whole_file.read_line();
    const bool settled = whole_file.encoding_settled();
    QCOMPARE(whole_file.encoding(), expected);
    QVERIFY(!whole_file.failed_deciding());
    if (settled) {
        QCOMPARE(read, lines);
        QVERIFY(!whole_file.failed());
    } else {
        QVERIFY(read.size() < lines.size() || read != lines);
        // Read again in the encoding found.
        TextFileReader again;
        QVERIFY(again.open(path, whole_file.encoding()));
        QStringList reread;
        while (!again.at_end())
            reread << again.read_line();
        QCOMPARE(reread, lines);
    }

    // Stopped after the first line: the rest of the file still decides.
    TextFileReader first_line;
    QVERIFY(first_line.open(path, TextFileReader::Detection::while_reading));
    if (!first_line.at_end())
        (void)first_line.read_line();
    (void)first_line.encoding_settled();
    QCOMPARE(first_line.encoding(), expected);
}

// The table gives for each byte what Qt's decoder gives, alone and within
// runs that the reader decodes sixteen bytes at a time.
void TestTextFile::windows_1251_every_byte()
{
    for (int value = 0; value < 256; ++value) {
        for (const qsizetype run : {1, 15, 16, 17, 40}) {
            const QByteArray bytes(run, char(value));
            std::vector<char16_t> decoded(static_cast<size_t>(run));
            const char16_t *end = decode_windows_1251(bytes, decoded.data());
            const QString expected = QStringDecoder("windows-1251").decode(bytes);
            QVERIFY2(QStringView(decoded.data(), end) == expected,
                     qPrintable(u"byte 0x%1, run of %2"_qs.arg(qlonglong(value), 2, 16, QChar(u'0')).arg(run)));
        }
    }
}

// Runs of every length up to the whole, so that the last sixteen bytes fall
// anywhere: letters and ASCII only (the quick way), every byte, and bytes
// of the table among letters.
void TestTextFile::windows_1251_runs_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += char(value);
    QTest::addRow("every byte in order") << all;
    QByteArray reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    QTest::addRow("every byte in reverse order") << reversed;
    QByteArray letters;
    for (int value = 0xC0; value < 0x100; ++value)
        letters += char(value);
    QTest::addRow("letters") << letters;
    QTest::addRow("letters and ASCII") << encode_windows_1251(u"Столица России? 11)1)Москва, 12)0)Санкт-Петербург"_qs);
    QTest::addRow("ё, « », № and a dash among letters")
        << encode_windows_1251(u"Ёлка — «ёжик» №5; ВСЁ ещё Ґ, Ї, Ў и ™ … ‰ € ‚ „ † ‡ ‹ ›"_qs);
}

void TestTextFile::windows_1251_runs()
{
    QFETCH(QByteArray, bytes);

    for (qsizetype length = 0; length <= bytes.size(); ++length) {
        const QByteArray run = bytes.first(length);
        std::vector<char16_t> decoded(static_cast<size_t>(length) + 1);
        const char16_t *end = decode_windows_1251(run, decoded.data());
        const QString expected = QStringDecoder("windows-1251").decode(run);
        QVERIFY2(QStringView(decoded.data(), end) == expected, qPrintable(u"length %1"_qs.arg(length)));
    }
}

// Windows-1251 lines of every length with each line end, as the reader finds
// and decodes most of them in one pass: what Qt's decoder makes of the same
// bytes cut at the same line ends.
void TestTextFile::windows_1251_lines_data()
{
    QTest::addColumn<QByteArray>("line_end");

    QTest::addRow("CR LF") << QByteArray("\r\n");
    QTest::addRow("LF") << QByteArray("\n");
    QTest::addRow("lone CR") << QByteArray("\r");
}

void TestTextFile::windows_1251_lines()
{
    QFETCH(QByteArray, line_end);

    // Every byte but CR and LF, over and over.
    QByteArray text;
    for (int value = 0; value < 256; ++value)
        if (value != '\r' && value != '\n')
            text += char(value);
    text = text.repeated(2);
    QByteArray bytes;
    QStringList expected;
    for (qsizetype length = 0; length <= 70; ++length) {
        const QByteArray line = text.sliced(length * 3 % 200, length);
        bytes += line + line_end;
        expected << QStringDecoder("windows-1251").decode(line);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    QVERIFY(write_file(path, bytes));
    TextFileReader in;
    QVERIFY(in.open(path));
    QCOMPARE(in.encoding(), TextEncoding::windows_1251);
    QStringList read;
    while (!in.at_end())
        read << in.read_line_view().toString();
    QCOMPARE(read, expected);
    QVERIFY(!in.failed());
}

// The reader decodes lines of ASCII and two-byte sequences itself, and
// the others through QStringDecoder: the lines must read as QStringDecoder
// reads them, wherever in a line and next to whatever a sequence stands.
void TestTextFile::utf8_lines_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // Every two-byte sequence, and the bytes next to them that are not one.
    QByteArray every_pair;
    for (int lead = 0xC2; lead <= 0xDF; ++lead)
        for (int next = 0x80; next <= 0xBF; ++next)
            every_pair += char(lead) + QByteArray(1, char(next));
    QTest::addRow("every two-byte sequence") << every_pair;
    QByteArray edges;
    for (const int lead : {0x7F, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xF4, 0xFF})
        for (const int next : {0x20, 0x7F, 0x80, 0xBF, 0xC0, 0xD0})
            edges += QByteArray("ab") + char(lead) + char(next);
    QTest::addRow("leads and bytes after them") << edges;
    const QByteArray russian = QString(u"Температура осадки? 11)0)Равнина атмосфера"_qs).toUtf8();
    QTest::addRow("Russian text") << russian;
    QTest::addRow("signs of three and four bytes") << QString(u"№ «Да» — 😀 ё"_qs).toUtf8();
    QTest::addRow("a pair cut by the line's end") << russian + "\xD0";
    QTest::addRow("a lone continuation") << QByteArray("abc\xB6") + russian;
    QTest::addRow("zero bytes") << QByteArray("a\0b\0\xD0\xB6\0", 7);
}

void TestTextFile::utf8_lines()
{
    QFETCH(QByteArray, bytes);

    // Each run of every length up to 70 bytes from every place, after ASCII
    // of every length up to 17, so that each sequence falls at every place
    // of a sixteen-byte block; a mark first, so that the file is UTF-8.
    // Each line is decoded by itself: a sequence cut by its end is one
    // U+FFFD.
    QByteArray file("\xEF\xBB\xBF");
    QStringList expected;
    for (qsizetype length = 0; length <= 70; ++length) {
        const QByteArray line = QByteArray(length % 18, 'x')
            + bytes.sliced(length * 7 % bytes.size() / 2).first(std::min(length, bytes.size() / 2));
        file += line + "\r\n";
        expected << QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless).decode(line);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    QVERIFY(write_file(path, file));
    TextFileReader in;
    QVERIFY(in.open(path));
    QCOMPARE(in.encoding(), TextEncoding::utf8);
    QStringList read;
    while (!in.at_end())
        read << in.read_line_view().toString();
    QCOMPARE(read, expected);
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
    QTest::addRow("UTF-16LE with its mark")
        << QByteArray("\xFF\xFE") + QByteArray(to_utf16le(bank)) << u"UTF-16 (с меткой"_qs;
    QTest::addRow("UTF-16BE with its mark")
        << QByteArray("\xFE\xFF") + QByteArray(to_utf16be(bank)) << u"UTF-16 (с меткой"_qs;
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
