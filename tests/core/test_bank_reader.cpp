// Reading a bank: the lines each value of the head is taken from, every
// message with the line it names, the record rules, and the same results
// whatever the encoding and the line ends.

#include "core/bank/bank_reader.h"
#include "core/bank/messages.h"
#include "core/text/text_file.h"

#include "support/bank_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// What one call of read_bank gives: the bank or the failure that refused it, and beside it the
// warnings sent to the callback. Warnings are kept apart because they can come with either result:
// duplicate_question gets one with a bank, bank_larger_than_its_file gets one with a refusal.
struct Read {
    Outcome<TestBank> bank;
    QList<Diagnostic> warnings;
};

// Writes the text in the given encoding and line ends, then reads it back through the real file
// path. The file lives in the caller's temporary directory and has a fixed name, so a second call
// with the same directory would overwrite the first bank. Pass path_out when a check compares the
// file named in a diagnostic.
Read read_text(const QTemporaryDir &dir, const QString &text, const FileForm &form, QString *path_out = nullptr)
{
    const QString path = dir.filePath(QStringLiteral("bank.txt"));
    // A failed write ends the whole run through qFatal, since QVERIFY returns without a value and
    // cannot be used in a function that returns a Read.
    if (!write_file(path, encode_text(text, form)))
        qFatal("cannot write %s", qPrintable(path));
    if (path_out)
        *path_out = path;
    QList<Diagnostic> warnings;
    // The callback holds a reference to the local list, which is enough because the list is copied
    // into the result only after read_bank has returned.
    auto bank = read_bank(path, [&warnings](const Diagnostic &d) { warnings.append(d); });
    return Read{std::move(bank), warnings};
}

// The message that refused the bank, for a failing check to show; empty
// when the bank was read.
QString refusal(const Read &read)
{
    // failure() is asked for only when the bank was refused, so this can be called on either
    // result.
    return read.bank.ok() ? QString() : read.bank.failure().message;
}

// A bank of three questions without numbering, records given.
QString bank_with_records(const QString &records, const QString &separators = QStringLiteral(") ."))
{
    return QStringLiteral("3\n2\n1\n-1\n20\n50\nзачёт\n") + separators + QStringLiteral("\n[BEGIN KVIZARD_DB]\n")
        + records;
}

// Questions 2 and 3 for records that give question 1 alone.
const QString good_tail = QStringLiteral("20) Второй\n21)1)Да\n30) Третий\n31)1)Да\n");

} // namespace

// Each test with a _data slot runs once per row of it, and the fetched names and types must match
// the columns added there. Most tests write a bank to a temporary directory and compare what
// read_bank returns; the two on record lines call RecordSeparators directly, without a file.
class TestBankReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valid_bank_data();
    void valid_bank();
    void numbering_on();
    void refused_data();
    void refused();
    void duplicate_question();
    void question_line_at_the_very_end();
    void head_values_data();
    void head_values();
    void records_data();
    void records();
    void split_record_line_data();
    void split_record_line();
    void record_line_without_separator_data();
    void record_line_without_separator();
    void grade_count_beyond_16_bits();
    void bank_larger_than_its_file();
    void unreadable_bank();
    void encoding_found_while_reading_data();
    void encoding_found_while_reading();
};

void TestBankReader::valid_bank_data()
{
    QTest::addColumn<int>("form");
    // The row carries only an index into file_forms, so a form added to that table is tested here
    // and in refused_data without further changes.
    for (int f = 0; f < int(std::size(file_forms)); ++f)
        QTest::addRow("%s", file_forms[f].name) << f;
}

void TestBankReader::valid_bank()
{
    QFETCH(int, form);
    QTemporaryDir dir;
    const Read read = read_text(dir, read_fixture(fixture_path(QStringLiteral("valid.txt"))), file_forms[form]);
    QVERIFY2(read.bank.ok(), qPrintable(refusal(read)));
    QVERIFY(read.warnings.isEmpty());
    const TestBank &bank = read.bank.value();

    QCOMPARE(bank.total_questions, 3);
    QCOMPARE(bank.test_length, 2);
    QCOMPARE(bank.group_count, 2);
    // Index 0 is a filler, as in the grade and separator tables below, so groups count from 1. The
    // last entry is one past the last question: groups starting at 1 and 3 in a bank of three give
    // 0, 1, 3, 4, and group 2 covers question 3 alone.
    QCOMPARE(bank.group_starts, (std::vector<qint32>{0, 1, 3, 4}));
    QCOMPARE(bank.numbering, false);
    QCOMPARE(bank.time_limit, qint16(20));
    QCOMPARE(bank.grade_count, qint16(3));
    QCOMPARE(bank.grade_thresholds, (std::vector<qint16>{0, 50, 70, 85}));
    QCOMPARE(bank.grade_names,
             (std::vector<QString>{QString(), u"удовлетворительно"_qs, u" хорошо"_qs, u"отлично"_qs}));
    // The blank at the end is not written in the head's list: head_values gives only ")" and still
    // gets a blank after it. It comes last, so it has the lowest rank in a tie.
    QCOMPARE(bank.separators, (std::vector<QString>{QString(), u")"_qs, u"."_qs, u" "_qs}));
    // Three questions and the unused entry 0, so that a question's number is its index.
    QCOMPARE(bank.questions.size(), size_t(4));

    const Question &q1 = bank.questions[1];
    QCOMPARE(q1.text[0], u" Какой газ преобладает в атмосфере Земли?"_qs);
    QCOMPARE(wording_as_written(bank, 1), q1.text[0]);
    QCOMPARE(q1.text[1], u"Кислород"_qs);
    QCOMPARE(q1.text[2], u"Азот"_qs);
    // Slot 0 holds the question itself: its text is the wording and its score the best score among
    // the answers, here the larger of 0 and 5. Slots 1 and up are the answers.
    QCOMPARE(q1.score[0], qint16(5));
    QCOMPARE(q1.score[1], qint16(0));
    QCOMPARE(q1.score[2], qint16(5));

    const Question &q2 = bank.questions[2];
    QCOMPARE(q2.text[0], u"Сколько планет в Солнечной системе?"_qs);
    QCOMPARE(q2.text[1], u"Семь"_qs);
    QCOMPARE(q2.text[2], u"Восемь"_qs);
    QCOMPARE(q2.score[0], qint16(3));

    const Question &q3 = bank.questions[3];
    QCOMPARE(q3.text[0], u"Что такое // комментарий?"_qs);
    // A number left out among the answers leaves an empty slot; answer 3 keeps its own place and
    // does not move down to 2.
    QCOMPARE(q3.text[2], QString());
    QCOMPARE(q3.text[3], u"Нет"_qs);
    QCOMPARE(q3.score[3], qint16(-1));
    QCOMPARE(q3.score[0], qint16(2));

    // Slot 10 is the last one looked at and stays empty in every question, entry 0 included.
    for (const Question &q : bank.questions) {
        QCOMPARE(q.text[10], QString());
        QCOMPARE(q.score[10], qint16(0));
    }
    QCOMPARE(bank.questions[0].text[0], QString());
}

void TestBankReader::numbering_on()
{
    QTemporaryDir dir;
    QString text = read_fixture(fixture_path(QStringLiteral("valid.txt")));
    // Switches numbering on by replacing the line that holds only -1. The newlines on both sides
    // keep the replacement from touching a -1 inside a longer line.
    text.replace(QStringLiteral("\n-1\n"), QStringLiteral("\n1\n"));
    const Read read = read_text(dir, text, file_forms[0]);
    QVERIFY(read.bank.ok());
    QCOMPARE(read.bank.value().numbering, true);
    // The prefix is a blank, the number, a point and a blank, put before the wording as it stands.
    // Question 1 has its own leading blank, hence two blanks after the point; wording_as_written
    // must take off the prefix and leave that blank.
    QCOMPARE(read.bank.value().questions[1].text[0], u" 1.  Какой газ преобладает в атмосфере Земли?"_qs);
    QCOMPARE(read.bank.value().questions[2].text[0], u" 2. Сколько планет в Солнечной системе?"_qs);
    QCOMPARE(wording_as_written(read.bank.value(), 1), u" Какой газ преобладает в атмосфере Земли?"_qs);
    QCOMPARE(wording_as_written(read.bank.value(), 2), u"Сколько планет в Солнечной системе?"_qs);
}

void TestBankReader::refused_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("form");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("message");

    const struct {
        const char *fixture;
        qint64 line;
        QString message;
    } cases[] = {
        {"head_ends_early", 0, messages::structure()},
        {"total_below_one", 1, messages::structure_at(u"-3 // вопросов"_qs)},
        {"length_below_one", 2, messages::structure_at(u"-2"_qs)},
        {"length_above_groups", 2, messages::structure_at(u"3"_qs)},
        {"group_start_outside", 3, messages::structure_at(u"1,5"_qs)},
        {"group_start_falls", 3, messages::structure_at(u"1,3,2"_qs)},
        {"group_beyond_32_bits", 3, messages::structure_at(u"1,99999999999"_qs)},
        {"time_limit_beyond_16_bits", 5, messages::structure_at(u"40000"_qs)},
        {"threshold_beyond_16_bits", 6, messages::structure_at(u"50,70000,85"_qs)},
        {"grade_count_mismatch", 7, messages::grade_count_mismatch()},
        {"empty_separator", 8, messages::structure_at(u")  ."_qs)},
        {"marker_wrong", 9, messages::structure()},
        {"thresholds_start_with_zero", 0, messages::structure()},
        {"question_without_separator", 10, messages::question_without_separator(u"10"_qs)},
        {"answer_without_separator", 11, messages::answer_without_separator(u"11)"_qs)},
        {"answer_without_second_separator", 11, messages::answer_without_separator(u"5"_qs)},
        {"question_number_outside", 12, messages::structure_at(u"40) Лишний"_qs)},
        {"negative_answer", 11, messages::structure_at(u"-11)5)Ответ"_qs)},
        {"points_beyond_16_bits", 11, messages::structure_at(u"11)40000)Ответ"_qs)},
        {"no_positive_answer", 0, messages::no_positive_answer(2)},
        {"missing_question", 0, messages::no_positive_answer(2)},
        {"no_records", 0, messages::no_positive_answer(1)},
    };
    // Each fixture is crossed with every file form, so a line number or quoted text that depends
    // on the encoding or the line ends fails in the row of that form.
    for (const auto &c : cases)
        for (int f = 0; f < int(std::size(file_forms)); ++f)
            QTest::addRow("%s/%s", c.fixture, file_forms[f].name)
                << QString::fromLatin1(c.fixture) << f << c.line << c.message;
}

void TestBankReader::refused()
{
    QFETCH(QString, fixture);
    QFETCH(int, form);
    QFETCH(qint64, line);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QString path;
    const Read read = read_text(dir, read_fixture(fixture_path(fixture + u".txt"_qs)), file_forms[form], &path);
    QVERIFY(!read.bank.ok());
    QCOMPARE(read.bank.failure().message, message);
    QCOMPARE(read.bank.failure().line, line);
    // The failure must name the file by the same path that was given to read_bank.
    QCOMPARE(read.bank.failure().file, path);
    QVERIFY(read.warnings.isEmpty());
}

void TestBankReader::duplicate_question()
{
    QTemporaryDir dir;
    QString path;
    const Read read = read_text(dir, read_fixture(fixture_path(QStringLiteral("duplicate.txt"))), file_forms[0], &path);
    QCOMPARE(read.warnings.size(), 1);
    QCOMPARE(read.warnings[0], (Diagnostic{path, 17, messages::duplicate_question(1), {}}));
    QVERIFY(read.warnings[0].message.endsWith(u"№  1"));
    QVERIFY(read.bank.ok());

    // The later record wins; slots it does not give keep the first record's
    // answers, and the best score counts the later record's answers only.
    const Question &q1 = read.bank.value().questions[1];
    QCOMPARE(q1.text[0], u" Первый снова"_qs);
    QCOMPARE(q1.text[1], u"Ответ один"_qs);
    QCOMPARE(q1.score[1], qint16(5));
    QCOMPARE(q1.text[2], u"Новый ответ два"_qs);
    QCOMPARE(q1.score[2], qint16(3));
    // Answer 1 still has 5 points from the first record, yet the best score is 3. Taking the
    // maximum over all the slots at the end would give 5 and break this rule.
    QCOMPARE(q1.score[0], qint16(3));
}

void TestBankReader::question_line_at_the_very_end()
{
    QTemporaryDir dir;
    const Read read =
        read_text(dir, read_fixture(fixture_path(QStringLiteral("last_line_question.txt"))), file_forms[0]);
    QVERIFY(read.bank.ok());
    QVERIFY(read.warnings.isEmpty());
    QCOMPARE(read.bank.value().questions[2].text[0], u" Второй"_qs);
}

void TestBankReader::head_values_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("numbering_lines");
    QTest::addColumn<QString>("records");
    QTest::addColumn<qint32>("total");
    QTest::addColumn<bool>("numbering");
    // A QList carries the row's values, and head_values turns it into a std::vector for the
    // comparison with the bank.
    QTest::addColumn<QList<qint32>>("group_starts");

    // Questions 1 to 3 with one answer, and a fourth for the head that
    // comes to four questions.
    const QString three = u"10) Один\n11)1)Да\n20) Два\n21)1)Да\n30) Три\n31)1)Да\n"_qs;
    const QString four = three + u"40) Четыре\n41)1)Да\n"_qs;
    // 3.5 becomes 4, so the closing entry of group_starts is 5. Rounding half up would also give
    // 4; the row with 2.5 points in records_data is the one that tells the two rules apart.
    QTest::addRow("total rounds half to even")
        << u"3.5\n"_qs << u"-1\n"_qs << four << 4 << false << QList<qint32>{0, 1, 5};
    QTest::addRow("label and comment lines skipped")
        << u"// банк\nВопросов:\n\n3 // три\n"_qs << u"-1\n"_qs << three << 3 << false << QList<qint32>{0, 1, 4};
    QTest::addRow("a number rounding to 0 is skipped")
        << u"0.4\n3\n"_qs << u"-1\n"_qs << three << 3 << false << QList<qint32>{0, 1, 4};
    QTest::addRow("numbering 0 skipped, 1 on")
        << u"3\n"_qs << u"0\n1\n"_qs << three << 3 << true << QList<qint32>{0, 1, 4};
}

void TestBankReader::head_values()
{
    QFETCH(QString, head);
    QFETCH(QString, numbering_lines);
    QFETCH(QString, records);
    QFETCH(qint32, total);
    QFETCH(bool, numbering);
    QFETCH(QList<qint32>, group_starts);

    // Only the total and the numbering lines vary. They may take several lines each, because the
    // reader passes over lines that give no usable value, so the rest of the head has no fixed
    // line numbers here.
    const QString text = head + u"2\n1\n"_qs + numbering_lines + u"20\n50\nзачёт\n)\n[BEGIN KVIZARD_DB]\n"_qs + records;
    QTemporaryDir dir;
    const Read read = read_text(dir, text, file_forms[0]);
    QVERIFY2(read.bank.ok(), qPrintable(refusal(read)));
    QCOMPARE(read.bank.value().total_questions, total);
    QCOMPARE(read.bank.value().numbering, numbering);
    QCOMPARE(read.bank.value().group_starts, std::vector<qint32>(group_starts.begin(), group_starts.end()));
    QCOMPARE(read.bank.value().separators, (std::vector<QString>{QString(), u")"_qs, u" "_qs}));
}

void TestBankReader::records_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("separators");
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("wording");
    QTest::addColumn<int>("points");

    // The text after the first separator is " 0) Кислород", and its earliest separator is the
    // leading blank. The points are then an empty text, which counts as 0, and "0) Кислород"
    // becomes the wording. Answer 12 is there to give the question a positive score.
    QTest::addRow("blank after the first separator")
        << u"10) Вопрос\n11) 0) Кислород\n12)5)Азот\n"_qs + good_tail << u") ."_qs << 1 << 1 << u"0) Кислород"_qs << 0;
    QTest::addRow("blank after the second separator")
        << u"10) Вопрос\n11)0) Кислород\n12)5)Азот\n"_qs + good_tail << u") ."_qs << 1 << 1 << u" Кислород"_qs << 0;
    // Only the last digit picks the slot: 21 after question 1 fills answer 1 of question 1, not of
    // question 2.
    QTest::addRow("tens of an answer are not compared")
        << u"10) Вопрос\n21)5)Ответ\n"_qs + good_tail << u") ."_qs << 1 << 1 << u"Ответ"_qs << 5;
    // With no question begun yet, the first record is taken as a question whatever its last digit.
    // 15 / 10 is 1.5, which rounds to the even 2. Slot 0 then shows 5, the best score from the
    // answer that follows.
    QTest::addRow("first record 15 is question 2")
        << u"15) Вопрос\n11)5)Ответ\n10) Один\n11)1)Да\n30) Три\n31)1)Да\n"_qs << u")"_qs << 2 << 0 << u" Вопрос"_qs
        << 5;
    QTest::addRow("15 after a question is answer 5")
        << u"10) Вопрос\n15)4)Пятый\n"_qs + good_tail << u")"_qs << 1 << 5 << u"Пятый"_qs << 4;
    // With ")" and the blank as the only separators, the number is read as 11.5 and rounds to 12,
    // which is answer 2.
    QTest::addRow("answer number rounds")
        << u"10) Вопрос\n11.5)2)Ответ\n"_qs + good_tail << u")"_qs << 1 << 2 << u"Ответ"_qs << 2;
    QTest::addRow("points round half to even")
        << u"10) Вопрос\n11)2.5)Ответ\n12)5)Х\n"_qs + good_tail << u")"_qs << 1 << 1 << u"Ответ"_qs << 2;
    // The same line as in "answer number rounds", but the point is now a separator. The line
    // splits into 11 and "5)2)Ответ", then into 5 points and "2)Ответ".
    QTest::addRow("a point separator comes first")
        << u"10) Вопрос\n11.5)2)Ответ\n"_qs + good_tail << u") ."_qs << 1 << 1 << u"2)Ответ"_qs << 5;
    // ")" wins over ")." at the same place, so the points are read from ".5", which rounds to 0,
    // and the wording keeps its point. The next row swaps the two separators and gets 5 points and
    // a clean wording.
    QTest::addRow("tie goes to the separator listed first")
        << u"10) Вопрос\n11).5).Ответ\n12)5)Х\n"_qs + good_tail << u") )."_qs << 1 << 1 << u".Ответ"_qs << 0;
    QTest::addRow("longer separator listed first")
        << u"10) Вопрос\n11).5).Ответ\n"_qs + good_tail << u"). )"_qs << 1 << 1 << u"Ответ"_qs << 5;
    // The blank at position 0 leaves an empty number, which counts as 0, so the text goes to the
    // unused entry 0 and question 1 stays intact.
    QTest::addRow("a line starting with a blank fills question 0")
        << u"10) Вопрос\n11)5)Да\n Нулевой\n20) Второй\n21)1)Да\n30) Третий\n31)1)Да\n"_qs << u")"_qs << 0 << 0
        << u"Нулевой"_qs << 0;
    // The tab keeps the line from being taken as a comment. It splits at the blank after the
    // slashes, and the part before it has no number, so the rest goes to question 0.
    QTest::addRow("tab before a comment makes a record line")
        << u"10) Вопрос\n11)5)Да\n\t// не комментарий\n"_qs + good_tail << u")"_qs << 0 << 0 << u"не комментарий"_qs
        << 0;
}

void TestBankReader::records()
{
    QFETCH(QString, records);
    QFETCH(QString, separators);
    QFETCH(int, question);
    QFETCH(int, slot);
    QFETCH(QString, wording);
    QFETCH(int, points);

    QTemporaryDir dir;
    const Read read = read_text(dir, bank_with_records(records, separators), file_forms[0]);
    QVERIFY2(read.bank.ok(), qPrintable(refusal(read)));
    // The question is found by its number, with 0 allowed for the rows that write into the unused
    // entry.
    const Question &q = read.bank.value().questions[size_t(question)];
    QCOMPARE(q.text[slot], wording);
    QCOMPARE(q.score[slot], qint16(points));
}

void TestBankReader::split_record_line_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("separators");
    // head_end is the index where the separator starts and rest_start the index just after it, so
    // they differ by the separator's length: 1 and 3 for ")." in "1).x".
    QTest::addColumn<int>("head_end");
    QTest::addColumn<int>("rest_start");

    const QStringList usual{u")"_qs, u"."_qs, u" "_qs};
    QTest::addRow("earliest wins") << u"11)0)Кислород"_qs << usual << 2 << 3;
    QTest::addRow("blank when no other") << u"20 Сколько"_qs << usual << 2 << 3;
    QTest::addRow("leading blank") << u" x"_qs << usual << 0 << 1;
    QTest::addRow("tie: listed first wins") << u"1).x"_qs << QStringList{u")"_qs, u")."_qs} << 1 << 2;
    QTest::addRow("tie: longer listed first") << u"1).x"_qs << QStringList{u")."_qs, u")"_qs} << 1 << 3;
    // The separator may reach the end of the line as long as it does not start at the last
    // character. Here it starts at 1 of three characters and leaves an empty rest.
    QTest::addRow("two-character separator at the end") << u"1)."_qs << QStringList{u")."_qs} << 1 << 3;
    QTest::addRow("later separator earlier in the line") << u"1.2)x"_qs << usual << 1 << 2;
    // Characters beyond ASCII, as a teacher may choose them.
    const QStringList cyrillic{u"№"_qs, u"ж"_qs, u"?"_qs};
    QTest::addRow("Cyrillic separator") << u"12ж5№Да"_qs << cyrillic << 2 << 3;
    QTest::addRow("sign after Cyrillic") << u"12?5жДа"_qs << cyrillic << 2 << 3;
    // The mask's second word (codes 64..127) and a character of the same
    // low bits in the first (';' and '{' are 59 and 123).
    QTest::addRow("upper half of ASCII") << u"1;2{x"_qs << QStringList{u"{"_qs} << 3 << 4;
    // Long lines, which are looked at eight characters at a time when the
    // bank has four separators or fewer, and one by one when it has more.
    QTest::addRow("eighth character") << u"1234567)abcdefgh"_qs << usual << 7 << 8;
    QTest::addRow("ninth character") << u"12345678)abcdefgh"_qs << usual << 8 << 9;
    QTest::addRow("far in a long line") << u"абвгдежзийклмноп.x"_qs << usual << 16 << 17;
    QTest::addRow("four, Cyrillic among them")
        << u"12345678901234?x"_qs << QStringList{u"№"_qs, u"ж"_qs, u"?"_qs, u")"_qs} << 14 << 15;
    QTest::addRow("five") << u"1234567890ж123"_qs << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"ж"_qs} << 10
                          << 11;
    QTest::addRow("one listed twice") << u"123456789)abc"_qs << QStringList{u")"_qs, u")"_qs} << 9 << 10;
}

void TestBankReader::split_record_line()
{
    QFETCH(QString, line);
    QFETCH(QStringList, separators);
    QFETCH(int, head_end);
    QFETCH(int, rest_start);

    // The table has the form of bank.separators, with an empty entry at index 0. That entry must
    // not take part in the search, since an empty text would match at the start of every line.
    std::vector<QString> table{QString()};
    table.insert(table.end(), separators.begin(), separators.end());
    const auto split = RecordSeparators(table).split(line);
    QVERIFY(split.has_value());
    QCOMPARE(split->head_end, head_end);
    QCOMPARE(split->rest_start, rest_start);
}

void TestBankReader::record_line_without_separator_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("separators");

    const QStringList usual{u")"_qs, u"."_qs, u" "_qs};
    // A separator that starts at the last character is not counted, so "15)" does not split. This
    // is why the fixture line "11)" is refused as an answer without a separator.
    QTest::addRow("last character does not count") << u"15)"_qs << usual;
    QTest::addRow("one character") << u")"_qs << usual;
    QTest::addRow("empty line") << QString() << usual;
    // Characters beyond ASCII, as a teacher may choose them.
    QTest::addRow("Cyrillic letters that are not separators") << u"Ответ"_qs << QStringList{u"№"_qs, u"ж"_qs, u"?"_qs};
    QTest::addRow("long line, the last character") << u"СтолицаРоссии)"_qs << QStringList{u")"_qs};
    QTest::addRow("long line, none of five")
        << u"ОтветОтветОтвет"_qs << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"№"_qs};
}

void TestBankReader::record_line_without_separator()
{
    QFETCH(QString, line);
    QFETCH(QStringList, separators);

    std::vector<QString> table{QString()};
    table.insert(table.end(), separators.begin(), separators.end());
    QVERIFY(!RecordSeparators(table).split(line).has_value());
}

void TestBankReader::grade_count_beyond_16_bits()
{
    QStringList thresholds;
    for (int k = 1; k <= 32768; ++k)
        thresholds << u"1"_qs;
    const QString line = thresholds.join(u',');
    const QString text = u"3\n2\n1\n-1\n20\n"_qs + line + u"\nзачёт\n)\n[BEGIN KVIZARD_DB]\n"_qs;
    QTemporaryDir dir;
    const Read read = read_text(dir, text, file_forms[0]);
    QVERIFY(!read.bank.ok());
    QCOMPARE(read.bank.failure().line, 6);
    QCOMPARE(read.bank.failure().message, messages::structure_at(line));
}

void TestBankReader::bank_larger_than_its_file()
{
    // A head that claims two thousand million questions must not make the
    // reader build a table that size: the bank is refused at the first
    // number that has no record.
    const QString text = u"2000000000\n1\n1\n-1\n20\n50\nзачёт\n)\n[BEGIN KVIZARD_DB]\n"_qs
        + u"10) Один\n11)1)Да\n20) Два\n21)1)Да\n30) Три\n31)1)Да\n"_qs
        + u"99990) Далёкий\n11)1)Да\n99990) Снова далёкий\n11)1)Да\n"_qs;
    QTemporaryDir dir;
    const Read read = read_text(dir, text, file_forms[0]);
    QVERIFY(!read.bank.ok());
    QCOMPARE(read.bank.failure().message, messages::no_positive_answer(4));
    QCOMPARE(read.warnings.size(), 1);
    QCOMPARE(read.warnings[0].message, messages::duplicate_question(9999));
    QCOMPARE(read.warnings[0].line, 18);
}

void TestBankReader::unreadable_bank()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    // A folder exists but cannot be read as a file. The callback may be empty here because no
    // record is reached that could cause a warning.
    const auto bank = read_bank(folder, {});
    QVERIFY(!bank.ok());
    // Only the start is compared, since the text after the line break is left open.
    QVERIFY(bank.failure().message.startsWith(messages::bank_missing() + messages::line_break));
}

// A bank is read as UTF-8 while its encoding is not known: one whose later
// Windows-1251 text outweighs its UTF-8 start is read again as
// Windows-1251, and says what it says in that encoding, its warnings once.
void TestBankReader::encoding_found_while_reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("first_bank_line");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<qint64>("refused_line");
    QTest::addColumn<QList<qint64>>("duplicates");
    QTest::addColumn<QString>("wording");

    // 20,000 lines, 1.4 MB of UTF-8 in all, the bank among them in the
    // first piece that the reader decides from (1 MiB) and read before the
    // end decides: 620,000 pairs that allow 6,200 invalid pieces.
    constexpr qint64 comments = 8000;
    const QString comment = QStringLiteral("// Комментарий учителя к базе вопросов\n");
    const QByteArray utf8_start = comment.repeated(comments).toUtf8();
    const QByteArray utf8_after = comment.repeated(12000).toUtf8();
    // Some 40,000 invalid pieces when read as UTF-8.
    const QByteArray windows_end = encode_windows_1251(QStringLiteral("// Комментарий учителя\n").repeated(2000));
    // Both banks repeat question 1 on their twelfth line, which is the bank's first line plus 11.
    // The refused one has a line without a separator two lines later, plus 13, so its warning
    // comes before its refusal.
    const QString duplicated = bank_with_records(u"10) Первый\n11)1)Да\n10) Первый снова\n11)1)Да\n"_qs + good_tail);
    const QString refused = bank_with_records(u"10) Первый\n11)1)Да\n10) Снова\n11)1)Да\nВопрос\n"_qs + good_tail);
    // The first bank line is the total; the records start 9 lines on.
    const qint64 start = comments + 1;

    QTest::addRow("UTF-8 start, Windows-1251 bank")
        << utf8_start + encode_windows_1251(duplicated) + utf8_after + windows_end << start << QString() << qint64(0)
        << QList<qint64>{start + 11} << u" Первый снова"_qs;
    QTest::addRow("UTF-8 start, Windows-1251 bank refused at a line")
        << utf8_start + encode_windows_1251(refused) + utf8_after + windows_end << start
        << messages::answer_without_separator(u"Вопрос"_qs) << start + 13 << QList<qint64>{start + 11} << QString();
    // The first 2,000 bytes hold fewer than 1,600 Cyrillic letters, below the 6,200 invalid pieces
    // allowed, so the bank stays UTF-8 despite them.
    QTest::addRow("UTF-8 bank, some Windows-1251 comments")
        << utf8_start + duplicated.toUtf8() + utf8_after + windows_end.first(2000) << start << QString() << qint64(0)
        << QList<qint64>{start + 11} << u" Первый снова"_qs;
    QTest::addRow("UTF-8 bank refused at a line")
        << utf8_start + refused.toUtf8() + utf8_after << start << messages::answer_without_separator(u"Вопрос"_qs)
        << start + 13 << QList<qint64>{start + 11} << QString();
    QTest::addRow("Windows-1251 from the first piece")
        << encode_windows_1251(duplicated) + windows_end << qint64(1) << QString() << qint64(0) << QList<qint64>{12}
        << u" Первый снова"_qs;
    // The other way: a first piece of Windows-1251 comments (1,000 lines of
    // 18 letters, 18,000 invalid pieces) and ASCII, read as Windows-1251,
    // and then 3.1 million pairs of UTF-8 that allow 31,000 of them.
    const QByteArray ascii = QByteArray("// ").append(60, 'a').append('\n').repeated(16000);
    const QByteArray utf8_end = comment.repeated(100000).toUtf8();
    QTest::addRow("Windows-1251 start, UTF-8 bank")
        << windows_end.first(windows_end.size() / 2) + ascii + duplicated.toUtf8() + utf8_end << qint64(17001)
        << QString() << qint64(0) << QList<qint64>{17001 + 11} << u" Первый снова"_qs;
}

void TestBankReader::encoding_found_while_reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, first_bank_line);
    QFETCH(QString, refused);
    QFETCH(qint64, refused_line);
    QFETCH(QList<qint64>, duplicates);
    QFETCH(QString, wording);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.txt"));
    // The bytes are written as they are, without read_text, because a single file here mixes two
    // encodings.
    QVERIFY(write_file(path, bytes));
    QList<Diagnostic> warnings;
    const Outcome<TestBank> bank = read_bank(path, [&warnings](const Diagnostic &d) { warnings.append(d); });
    QList<qint64> lines;
    for (const Diagnostic &warning : warnings) {
        QCOMPARE(warning.message, messages::duplicate_question(1));
        lines << warning.line;
    }
    // Comparing the whole list also catches a warning given twice, once for each reading of the
    // file.
    QCOMPARE(lines, duplicates);
    if (!refused.isEmpty()) {
        QVERIFY(!bank.ok());
        QCOMPARE(bank.failure().message, refused);
        QCOMPARE(bank.failure().line, refused_line);
        // A refused bank has no value to look at, so the checks below are for the other rows only.
        return;
    }
    QVERIFY2(bank.ok(), qPrintable(bank.ok() ? QString() : bank.failure().message));
    QCOMPARE(bank.value().questions[1].text[0], wording);
    QCOMPARE(bank.value().grade_names[1], u"зачёт"_qs);
    QCOMPARE(bank.value().questions[3].line, first_bank_line + 15);
}

QTEST_GUILESS_MAIN(TestBankReader)
#include "test_bank_reader.moc"
