// How an import takes a question file it is not told about: the format by
// the name and the content, the encoding by the bytes (UTF-16 with a mark
// or without, UTF-8, Windows-1251 or Windows-1252 by which reads as words),
// and the encoding it is told.

#include "core/bank/check_notes.h"
#include "core/exchange/exchange_messages.h"
#include "core/exchange/exchange_text.h"
#include "core/text/text_file.h"

#include "support/exchange_files.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <cstring>

using namespace kvizard;
using namespace kvizard::exchange;
using namespace kvizard::testing;

// Feeds raw bytes and texts to the import's reading steps and checks each one: recognise_format,
// utf16_order, decode_question_file, parse_decimal and text_lines. Small inputs are compared with
// expected values written in the rows. Large ones, the decimals and the lines are compared with a
// plain reading by Qt's own decoder, number parser or regular expression, so the fast paths must
// agree with the simple ones. Warnings are collected in a Warnings object and compared as a whole
// list, so an extra warning fails a test just as a missing one does.
Q_DECLARE_METATYPE(std::optional<ExchangeFormat>)
Q_DECLARE_METATYPE(std::optional<InputEncoding>)
Q_DECLARE_METATYPE(std::optional<Utf16Order>)

namespace {

// Without WriteBom the encoder writes no mark, which is what the unmarked rows need. encode()
// gives a lazy result tied to the encoder, so it is turned into a QByteArray by the return type
// while the encoder still exists.
QByteArray utf16(const QString &text, QStringEncoder::Encoding order, bool mark = false)
{
    QStringEncoder encoder(order, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

} // namespace

class TestExchangeText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recognised_format_data();
    void recognised_format();
    void utf16_found_data();
    void utf16_found();
    void decoded_data();
    void decoded();
    void decimal_data();
    void decimal();
    void lines_data();
    void lines();
    void large_file_decoded_data();
    void large_file_decoded();
};

void TestExchangeText::recognised_format_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<ExchangeFormat>>("format");

    // A typed empty optional is needed because a test row checks the type of each value against
    // its column, and std::nullopt has a type of its own.
    const std::optional<ExchangeFormat> none;
    // The extension decides before the content is looked at: these bytes hold no GIFT at all, and
    // in the next row a GIFT block under .xml is still taken as Moodle XML.
    QTest::addRow(".gift says GIFT") << u"q.gift"_qs << QByteArray("anything") << std::optional(ExchangeFormat::gift);
    QTest::addRow(".xml says Moodle XML")
        << u"q.xml"_qs << QByteArray("{=a ~b}") << std::optional(ExchangeFormat::moodle_xml);
    // Neither the UTF-8 mark nor the XML declaration may hide the root element.
    QTest::addRow("a <quiz> root") << u"q.txt"_qs << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<quiz></quiz>")
                                   << std::optional(ExchangeFormat::moodle_xml);
    QTest::addRow("ANSWER: lines") << u"q.txt"_qs << QByteArray("Q?\nA) x\nB) y\n  ANSWER: A\n")
                                   << std::optional(ExchangeFormat::aiken);
    QTest::addRow("a block of = and ~") << u"q.txt"_qs << QByteArray("Q? {=a ~b}\n")
                                        << std::optional(ExchangeFormat::gift);
    // What counts is the first character after the brace once spaces and line ends are skipped.
    QTest::addRow("a block that begins with ~, over lines")
        << u"q.txt"_qs << QByteArray("Q? {\n  ~%50%a\n  =b\n}\n") << std::optional(ExchangeFormat::gift);
    QTest::addRow("a numerical block") << u"q.txt"_qs << QByteArray("Q? {#3:1}\n")
                                       << std::optional(ExchangeFormat::gift);
    QTest::addRow("a matching block") << u"q.txt"_qs << QByteArray("Q? {a -> b}\n")
                                      << std::optional(ExchangeFormat::gift);
    QTest::addRow("a title") << u"q.txt"_qs << QByteArray("::Q1:: Текст\n") << std::optional(ExchangeFormat::gift);
    QTest::addRow("a category") << u"q.txt"_qs << QByteArray("$CATEGORY: $course$/top/a\n")
                                << std::optional(ExchangeFormat::gift);
    // The bytes have no mark, so recognition has to find the UTF-16 order before it can see the
    // braces.
    QTest::addRow("GIFT in UTF-16") << u"q.txt"_qs << utf16(u"Вопрос? {=да ~нет}\n"_qs, QStringEncoder::Utf16LE)
                                    << std::optional(ExchangeFormat::gift);
    // Braces alone are not enough: nothing inside them is an answer sign, a number sign or an
    // arrow.
    QTest::addRow("braces of plain text") << u"q.txt"_qs << QByteArray("a set {1, 2}\n") << none;
    // In the file this is \{=b\}: a backslash before a brace makes it plain text, so no block
    // opens.
    QTest::addRow("escaped braces") << u"q.txt"_qs << QByteArray("a \\{=b\\}\n") << none;
    QTest::addRow("a block in a comment") << u"q.txt"_qs << QByteArray("// {=a ~b}\n") << none;
    // A title needs a closing pair of colons as well.
    QTest::addRow("one colon pair") << u"q.txt"_qs << QByteArray(":: text\n") << none;
    QTest::addRow("a Kvizard bank") << u"q.txt"_qs << QByteArray("1\n// c\n10)Q\n11)1)A\n") << none;
}

void TestExchangeText::recognised_format()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<ExchangeFormat>, format);

    QCOMPARE(recognise_format(name, bytes), format);
}

void TestExchangeText::utf16_found_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<Utf16Order>>("order");

    const QString russian = u"Столица России? {=Москва ~Киев ~Минск}\n"_qs;
    const QString latin = u"Capital of France? {=Paris ~Lyon}\n"_qs;
    const std::optional<Utf16Order> none;
    QTest::addRow("Cyrillic LE, no mark")
        << utf16(russian, QStringEncoder::Utf16LE) << std::optional(Utf16Order::little_endian);
    QTest::addRow("Cyrillic BE, no mark")
        << utf16(russian, QStringEncoder::Utf16BE) << std::optional(Utf16Order::big_endian);
    // Here every second byte is zero, while in the Cyrillic rows the letters have 04 in that place
    // and only spaces and signs have 00; both must be recognised.
    QTest::addRow("Latin LE, no mark") << utf16(latin, QStringEncoder::Utf16LE)
                                       << std::optional(Utf16Order::little_endian);
    QTest::addRow("Latin BE with its mark")
        << utf16(latin, QStringEncoder::Utf16BE, true) << std::optional(Utf16Order::big_endian);
    QTest::addRow("UTF-8") << russian.toUtf8() << none;
    QTest::addRow("Windows-1251") << encode_windows_1251(russian) << none;
    // No bytes give no order, rather than a guess.
    QTest::addRow("empty") << QByteArray() << none;
}

void TestExchangeText::utf16_found()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<Utf16Order>, order);

    // The note checked below speaks of UTF-16 without a mark, so the row that begins with FE FF is
    // left out of it, as are the rows where no order is expected.
    QCOMPARE(utf16_order(bytes), order);
    // --check calls it UTF-16 too, not a document.
    if (order && !bytes.startsWith("\xFE\xFF"))
        QVERIFY(notes::unusual_file(bytes)->contains(u"UTF-16 без метки"_qs));
}

void TestExchangeText::decoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<InputEncoding>>("forced");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("warnings");

    const std::optional<InputEncoding> automatic;
    // A guessed encoding is reported at place 0, whereas a broken byte further down is reported at
    // its own line.
    const QStringList as_1251{warning_at(0, messages::read_as_windows_1251())};
    const QStringList as_1252{warning_at(0, messages::read_as_windows_1252())};
    // The literal is split after \xBF because a hex escape takes in every hex digit that follows,
    // and the C of Cuál is one.
    QTest::addRow("Spanish") << QByteArray("\xBF"
                                           "Cu\xE1l es?")
                             << automatic << u"¿Cuál es?"_qs << as_1252;
    QTest::addRow("French") << QByteArray("L'\xE9l\xE8ve a d\xE9j\xE0 lu.") << automatic << u"L'élève a déjà lu."_qs
                            << as_1252;
    // As Windows-1251 the two accents would be the Cyrillic letters зг in the middle of a Latin
    // word.
    QTest::addRow("Portuguese, two accents in a row")
        << QByteArray("A na\xE7\xE3o") << automatic << u"A nação"_qs << as_1252;
    QTest::addRow("Russian") << QByteArray("\xCA\xF2\xEE \xE2 \xF1\xEF\xE8\xF1\xEA\xE5?") << automatic
                             << u"Кто в списке?"_qs << as_1251;
    QTest::addRow("Russian with Latin words")
        << QByteArray("\xD4\xE0\xE9\xEB HTML-\xF4\xE0\xE9\xEB\xE0") << automatic << u"Файл HTML-файла"_qs << as_1251;
    // The bytes read as в and к or as â and ê, single letters either way, so neither reading wins
    // on words.
    QTest::addRow("single letters: a tie is Windows-1251")
        << QByteArray("\xE2 \xEA") << automatic << u"в к"_qs << as_1251;
    // ASCII bytes mean the same in each of these encodings, so there is nothing to guess and no
    // warning.
    QTest::addRow("ASCII alone") << QByteArray("Who?") << automatic << u"Who?"_qs << QStringList{};
    QTest::addRow("UTF-8") << QByteArray("\xD0\x9A\xD1\x82\xD0\xBE?") << automatic << u"Кто?"_qs << QStringList{};
    QTest::addRow("UTF-16LE without a mark")
        << utf16(u"Кто это?"_qs, QStringEncoder::Utf16LE) << automatic << u"Кто это?"_qs << QStringList{};
    QTest::addRow("UTF-16BE with its mark")
        << utf16(u"Кто это?"_qs, QStringEncoder::Utf16BE, true) << automatic << u"Кто это?"_qs << QStringList{};
    // The same three bytes begin the Russian row above, where they read as Кто. An encoding that
    // is told overrides the guess and gives no warning, even if the result is not a word.
    QTest::addRow("forced Windows-1252") << QByteArray("\xCA\xF2\xEE") << std::optional(InputEncoding::windows_1252)
                                         << u"Êòî"_qs << QStringList{};
    QTest::addRow("forced Windows-1251") << QByteArray("Cu\xE1l") << std::optional(InputEncoding::windows_1251)
                                         << u"Cuбl"_qs << QStringList{};
    // These bytes lie between 80 and 9F, where Latin-1 has control characters, so decoding as
    // Latin-1 would fail this row.
    QTest::addRow("Windows-1252's own bytes")
        << QByteArray("\x80 \x93x\x94 \x85") << std::optional(InputEncoding::windows_1252) << u"€ “x” …"_qs
        << QStringList{};
    QTest::addRow("forced UTF-8 with a broken byte")
        << QByteArray("ok\n\xFF") << std::optional(InputEncoding::utf8) << u"ok\n\uFFFD"_qs
        << QStringList{warning_at(2, messages::bytes_not_utf8())};
    // One letter is the two bytes 2F 04, too few to find the order from, yet the told encoding
    // still reads it without a mark.
    QTest::addRow("forced UTF-16, no mark, too short to tell")
        << utf16(u"Я"_qs, QStringEncoder::Utf16LE) << std::optional(InputEncoding::utf16) << u"Я"_qs << QStringList{};
}

void TestExchangeText::decoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<InputEncoding>, forced);
    QFETCH(QString, text);
    QFETCH(QStringList, warnings);

    Warnings seen;
    const Outcome<QString> decoded = decode_question_file(bytes, u"q.gift"_qs, seen.sink, forced);
    QVERIFY(decoded.ok());
    QCOMPARE(decoded.value(), text);
    QCOMPARE(seen.lines, warnings);
}

void TestExchangeText::large_file_decoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("warnings");

    // A file of some megabytes is decoded in pieces over the cores, and
    // the pieces begin where characters do.
    QByteArray mixed;
    // The characters take 1, 2, 3, 4 and 1 bytes. The i / 3 term in the index shifts the cycle, so
    // they do not repeat every five: the first four picks are 0, 2, 4 and 2.
    const QByteArray characters[] = {"a", "\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\n"};
    for (int i = 0; mixed.size() < (6 << 20); ++i)
        mixed += characters[(i * 7 + i / 3) % 5];
    QTest::addRow("letters of one to four bytes") << mixed << QStringList{};
    QTest::addRow("with a byte order mark") << QByteArray("\xEF\xBB\xBF") + mixed << QStringList{};
    // An error sends the whole file the way of one piece.
    QByteArray broken = mixed;
    // FF occurs nowhere in valid UTF-8, so this is an error whichever character the middle byte
    // belonged to.
    broken[broken.size() / 2] = '\xFF';
    // Lines count from 1, so the line of the error is one more than the line ends before it.
    const qint64 line = 1 + broken.first(broken.size() / 2).count('\n');
    QTest::addRow("an error in the middle") << broken << QStringList{warning_at(line, messages::bytes_not_utf8())};
    // A byte that continues no character: the decoder makes it a U+FFFD,
    // which the length counted for valid UTF-8 has no room for.
    const QByteArray lone = mixed + QByteArray("a\x8D").repeated(64);
    QTest::addRow("bytes that continue no character, at the end")
        << lone << QStringList{warning_at(1 + mixed.count('\n'), messages::bytes_not_utf8())};
    // Every character of two and three bytes, and those of four at the
    // edges of each lead's range, in a file small enough for one piece and
    // in one of many pieces, each after one to three letters of ASCII, so
    // that the sixteen-byte steps over ASCII stop at every place.
    QByteArray every;
    // Takes ints because byte values above 7F do not fit a signed char without the explicit
    // conversion.
    const auto of = [](std::initializer_list<int> values) {
        QByteArray bytes;
        for (const int value : values)
            bytes += char(value);
        return bytes;
    };
    // The letters before a character depend on the length so far: at size 0 one letter and C2 80
    // make 3 bytes. When the length reaches a multiple of 61 a line end and a run of x follow,
    // which shifts the later positions: at 183 the run is 183 % 37 = 35, giving 219.
    const auto add = [&every](QByteArray character) {
        every += QByteArray("abc").first(every.size() % 3 + 1) + character;
        if (every.size() % 61 == 0)
            every += QByteArray("\n") + QByteArray(every.size() % 37, 'x');
    };
    // Two-byte leads start at C2, because C0 and C1 could only encode what fits in one byte; both
    // are among the wrong sequences below.
    for (int lead = 0xC2; lead <= 0xDF; ++lead)
        for (int next = 0x80; next <= 0xBF; ++next)
            add(of({lead, next}));
    // After E0 the second byte starts at A0, as lower ones would be overlong, and after ED it
    // stops at 9F, as higher ones would be surrogates.
    for (int lead = 0xE0; lead <= 0xEF; ++lead)
        for (int second = lead == 0xE0 ? 0xA0 : 0x80; second <= (lead == 0xED ? 0x9F : 0xBF); ++second)
            for (int third = 0x80; third <= 0xBF; ++third)
                add(of({lead, second, third}));
    // After F0 the second byte starts at 90, and after F4 it stops at 8F, which is where U+10FFFF
    // ends. Only the edges are taken here.
    for (int lead = 0xF0; lead <= 0xF4; ++lead)
        for (const int second : {lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF})
            for (const int last : {0x80, 0xBF})
                add(of({lead, second, 0x80, last}));
    QTest::addRow("every character of two and three bytes") << every << QStringList{};
    // The division rounds down, so one more copy brings the length past 6 MiB. The block ends on a
    // whole character, so the copies join without an error.
    QTest::addRow("every character of two and three bytes, in pieces")
        << every.repeated(6 * (1 << 20) / every.size() + 1) << QStringList{};
    // What is not UTF-8 goes the way of one decoding, with its warning.
    const QByteArray not_utf8[] = {"\xC0\x80",
                                   "\xC1\xBF",
                                   "\xE0\x9F\xBF",
                                   "\xED\xA0\x80",
                                   "\xED\xBF\xBF",
                                   "\xF0\x8F\xBF\xBF",
                                   "\xF4\x90\x80\x80",
                                   "\xF5\x80\x80\x80",
                                   "\xE2\x82",
                                   "\xD0",
                                   "\xF0\x9F\x98"
                                   "a",
                                   "\xFE"};
    // The line end after the wrong bytes means that the cut sequences among them are broken by a
    // following character; a cut at the very end of the file is the last row's case.
    for (const QByteArray &wrong : not_utf8)
        QTest::addRow("not UTF-8 in a large file: %s", wrong.toHex(' ').constData()) << mixed + wrong
                + "\n" << QStringList{warning_at(1 + mixed.count('\n'), messages::bytes_not_utf8())};
    QByteArray cut = mixed;
    // The byte removed may be a line end, so the expected line is counted on the shortened text
    // and not on the original.
    cut.chop(1);
    cut += "\xF0\x9F\x98";
    QTest::addRow("a character cut at the end")
        << cut << QStringList{warning_at(1 + cut.count('\n'), messages::bytes_not_utf8())};
}

void TestExchangeText::large_file_decoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, warnings);

    Warnings seen;
    const Outcome<QString> decoded = decode_question_file(bytes, u"q.gift"_qs, seen.sink);
    QVERIFY(decoded.ok());
    // A decoder that keeps state would hold back an unfinished character at the end and wait for
    // more bytes; Stateless makes it give the replacement at once, which the cut row needs.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The text handed on has no byte order mark, so its three bytes are dropped before the
    // comparison.
    const QString whole = decoder.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes);
    // On failure this prints only the expression, where QCOMPARE would try to show texts of
    // megabytes.
    QVERIFY(decoded.value() == whole);
    QCOMPARE(seen.lines, warnings);
}

void TestExchangeText::decimal_data()
{
    // There is no expected column: the test derives the outcome from the text itself, so a new row
    // needs only its text.
    QTest::addColumn<QString>("text");

    // Each as Qt reads the text, to the last bit.
    for (const char *const text : {"0",
                                   "-0",
                                   "+0",
                                   "100",
                                   "-100",
                                   "50",
                                   "33.333",
                                   "33.3333333333333",
                                   "-12.5",
                                   "0.1",
                                   "0.3",
                                   "2.675",
                                   "999999999999999",
                                   "9999999999999999",
                                   "1234567890.12345",
                                   "123456789012.3456",
                                   "0.000000000000001",
                                   "+7",
                                   " 20 ",
                                   "083.50",
                                   "1.",
                                   ".5",
                                   "1e2",
                                   "--1",
                                   "12a",
                                   "",
                                   "1.2.3"})
        QTest::addRow("%s", text) << QString::fromLatin1(text);
}

void TestExchangeText::decimal()
{
    QFETCH(QString, text);

    const QString trimmed = text.trimmed();
    const bool form = !trimmed.isEmpty()
        && QRegularExpression(u"^[-+]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"_qs).match(trimmed).hasMatch()
        && trimmed.contains(QRegularExpression(u"[0-9]"_qs));
    int decimals = -1;
    const std::optional<double> value = parse_decimal(text, &decimals);
    QCOMPARE(value.has_value(), form);
    if (!value)
        return;
    bool ok = false;
    // Minus zero is zero.
    const double qt = trimmed.toDouble(&ok) + 0.0;
    QVERIFY(ok);
    // Comparing the bytes catches an error in the last bit that a tolerant comparison would pass.
    // It also tells -0.0 from 0.0, which is why 0.0 is added to Qt's value above: that turns minus
    // zero into plain zero.
    QVERIFY(std::memcmp(&*value, &qt, sizeof qt) == 0);
    // Trailing zeros count as decimals: 083.50 has its point at 3 in a length of 6, giving 6 - 3 -
    // 1 = 2. With 1. the result is 0, as it is with no point.
    const qsizetype point = trimmed.indexOf(u'.');
    QCOMPARE(decimals, point < 0 ? 0 : int(trimmed.size() - point - 1));
}

void TestExchangeText::lines_data()
{
    QTest::addColumn<QString>("text");

    QTest::addRow("empty") << QString();
    QTest::addRow("one line end") << u"\n"_qs;
    QTest::addRow("no line end at the end") << u"a\nb"_qs;
    QTest::addRow("mixed line ends") << u"a\r\nb\rc\n\n\r\r\nd\r"_qs;
    // A text of some megabytes is cut into pieces over the cores after LFs;
    // CR LF and CR alone around the cuts read as in one piece.
    QString large;
    const QString ends[] = {u"\n"_qs, u"\r\n"_qs, u"\r"_qs, u"\n\n"_qs, u"\r\n\r\n"_qs};
    // Every fourth piece has no text at all, so empty lines occur too, and the k / 5 term varies
    // which line ends meet.
    for (int k = 0; large.size() < (3 << 20); ++k)
        large += u"Вопрос %1"_qs.arg(k).repeated(k % 4) + ends[(k * 7 + k / 5) % 5];
    QTest::addRow("a large text") << large;
    // With no LF left there is no place to cut, and each former CR LF is now two line ends with an
    // empty line between.
    QTest::addRow("a large text of CR alone") << QString(large).replace(u'\n', u'\r');
    QTest::addRow("a large text, one line") << u"а"_qs.repeated(3 << 20);
}

void TestExchangeText::lines()
{
    QFETCH(QString, text);

    // CR LF stands first in the pattern, so it is taken as one line end; tried later, it would
    // split into two.
    QStringList expected = text.split(QRegularExpression(u"\r\n|\r|\n"_qs));
    // A line end closes a line and does not open another, so the empty piece that split() leaves
    // after the last one is dropped: "\n" is one empty line, and an empty text has no lines.
    if (text.isEmpty() || text.endsWith(u'\n') || text.endsWith(u'\r'))
        expected.removeLast();
    // The lines are views into text, which must stay alive and unchanged while they are used.
    const std::vector<QStringView> lines = text_lines(text);
    QCOMPARE(qsizetype(lines.size()), expected.size());
    for (size_t k = 0; k < lines.size(); ++k)
        QVERIFY(lines[k] == expected[qsizetype(k)]);
}

QTEST_GUILESS_MAIN(TestExchangeText)
#include "test_exchange_text.moc"
