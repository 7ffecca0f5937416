// The bank an import writes: the head's values and its school grades, the
// groups from the categories, texts that hold the bank's separators and
// comment mark, questions a bank cannot hold, and the check that finds a
// bank that reads back otherwise than written.

#include "core/exchange/answer_order.h"
#include "core/exchange/bank_writer.h"
#include "core/exchange/exchange_messages.h"
#include "core/exchange/import_bank.h"

#include "support/exchange_files.h"

#include <QStringDecoder>
#include <QTest>

using namespace kvizard;
using namespace kvizard::exchange;
using namespace kvizard::testing;

namespace {

ImportedQuestion question(const QString &text, qint64 line = 1, size_t group = 0)
{
    ImportedQuestion q;
    q.text = text;
    q.line = line;
    q.group = group;
    q.answers = {{u"верно"_qs, 100, 0, line + 1}, {u"неверно"_qs, 0, 0, line + 2}};
    return q;
}

ImportedQuestions numbered_questions(int count)
{
    ImportedQuestions questions;
    // Every question made below carries group index 0, so this one unnamed group has to exist for
    // the index to point at something.
    questions.groups.push_back({});
    for (int k = 1; k <= count; ++k)
        questions.questions.push_back(question(u"Вопрос "_qs + QString::number(k), k * 10));
    return questions;
}

} // namespace

// Most tests go one way: build an import by hand, turn it into a bank, read that bank back and
// compare. The rest look at the bank before it is written, or at the failure and the warnings when
// questions do not fit.
class TestBankWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: the one ending in _data fills a table, and the slot without the
    // suffix then runs once for each row. Renaming one of a pair breaks the link, and its QFETCH
    // calls then find no data.
    void head_values_data();
    void head_values();
    void large_bank_data();
    void large_bank();
    void refused_length();
    void groups_from_categories();
    void texts_with_separators_data();
    void texts_with_separators();
    void unfit_questions_data();
    void unfit_questions();
    void nothing_left();
    void rounded_weight();
    void best_below_full_data();
    void best_below_full();
    void leading_number_data();
    void leading_number();
    void difference_found_data();
    void difference_found();
};

void TestBankWriter::head_values_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("length"); // 0: not given
    QTest::addColumn<int>("time"); // 0: not given
    // The last two columns are what must be read back from the head, after the defaults have
    // filled in whatever the options left open.
    QTest::addColumn<int>("test_length");
    QTest::addColumn<int>("time_limit");

    // A minute a question would give 3 here, so this row checks the floor of 5 minutes.
    QTest::addRow("defaults: every question, at least 5 minutes") << 3 << 0 << 0 << 3 << 5;
    QTest::addRow("defaults: a minute a question") << 12 << 0 << 0 << 12 << 12;
    // The default time follows the length of the test and not the size of the bank: 7 of 12
    // questions give 7 minutes.
    QTest::addRow("--length: a minute a question of the test") << 12 << 7 << 0 << 7 << 7;
    QTest::addRow("--length and --time") << 12 << 4 << 20 << 4 << 20;
    // A time that is given is taken as it is. The floor of 5 applies to the default alone, so 3
    // stays 3.
    QTest::addRow("--time below the default") << 12 << 0 << 3 << 12 << 3;
}

void TestBankWriter::head_values()
{
    QFETCH(int, questions);
    QFETCH(int, length);
    QFETCH(int, time);
    QFETCH(int, test_length);
    QFETCH(int, time_limit);

    ImportOptions options;
    // A zero in the row leaves the option unset, which is what brings the default into play;
    // storing the 0 would ask for a test of no questions.
    if (length > 0)
        options.test_length = length;
    if (time > 0)
        options.time_limit = qint16(time);
    QString problem;
    const auto bank = write_and_read_back(numbered_questions(questions), options, &problem);
    // QVERIFY2 leaves the function when the bank is missing and prints the reason, so the
    // dereference below is reached with a bank present.
    QVERIFY2(bank, qPrintable(problem));
    const TestBank &read = bank->read;
    QCOMPARE(read.total_questions, questions);
    QCOMPARE(read.test_length, test_length);
    QCOMPARE(read.time_limit, time_limit);
    QVERIFY(read.numbering);
    // The Russian school grades, as the README states them.
    QCOMPARE(read.grade_thresholds, (std::vector<qint16>{0, 1, 50, 70, 85}));
    // Names and thresholds share their indexes, and slot 0 is an empty filler in both. Name 4, the
    // best grade, therefore goes with threshold 85, and name 1 with threshold 1.
    QCOMPARE(read.grade_names,
             (std::vector<QString>{QString(), u"неудовлетворительно"_qs, u"удовлетворительно"_qs, u"хорошо"_qs,
                                   u"отлично"_qs}));
    // Slot 0 is a filler here too; the separators in use start at index 1.
    QCOMPARE(read.separators, (std::vector<QString>{QString(), u")"_qs, u" "_qs}));
    // The head's comments hold nothing that Windows-1251 lacks.
    for (const bool marks : {false, true}) {
        // The flag is set on a copy, so both values are tried against the same bank and the one
        // read back stays as it was.
        exchange::NewBank written = bank->written;
        written.marks = marks;
        // A character the encoding cannot hold would be replaced on writing and come back
        // different, so equality after decoding shows that the whole text fits.
        QCOMPARE(QStringDecoder("windows-1251").decode(bank_bytes(written, TextEncoding::windows_1251)),
                 bank_text(written));
    }
}

void TestBankWriter::refused_length()
{
    ImportOptions options;
    // One more than the three questions there are: the smallest length that has to be refused.
    options.test_length = 4;
    const Outcome<NewBank> bank = make_bank(numbered_questions(3), options, u"q.gift"_qs, {});
    QVERIFY(!bank.ok());
    // The failure names the file handed to make_bank, and its message carries both numbers, the
    // length asked for and the total.
    QCOMPARE(bank.failure().file, u"q.gift"_qs);
    QCOMPARE(bank.failure().message, messages::length_above_total(4, 3));
}

void TestBankWriter::groups_from_categories()
{
    ImportedQuestions questions;
    // Four groups, of which the one at index 2 gets no question below. The first has no name and
    // stands for questions outside any category.
    questions.groups = {{QString(), 0}, {u"География/Реки"_qs, 3}, {u"Пустая"_qs, 9}, {u"Горы"_qs, 11}};
    questions.questions = {question(u"Без категории"_qs, 1, 0), question(u"Нил?"_qs, 5, 1),
                           question(u"Волга?"_qs, 7, 1), question(u"Эверест?"_qs, 13, 3)};
    QString problem;
    const auto bank = write_and_read_back(questions, {}, &problem);
    QVERIFY2(bank, qPrintable(problem));
    // Slot 0 is a filler, and the last entry is one past the last question. The three groups that
    // remain start at questions 1, 2 and 4, and 5 closes the last of them, since there are four
    // questions.
    QCOMPARE(bank->read.group_starts, (std::vector<qint32>{0, 1, 2, 4, 5}));
    const QString text = bank_text(bank->written);
    // The head's comment has a form for one question and one for a range, and words of its own for
    // the group without a name.
    QVERIFY(text.contains(u"//   группа 1 (без категории) — вопрос 1\r\n"_qs));
    QVERIFY(text.contains(u"//   группа 2 «География/Реки» — вопросы 2–3\r\n"_qs));
    // The fourth group of the import becomes group 3, because the empty one is dropped before the
    // groups are numbered.
    QVERIFY(text.contains(u"//   группа 3 «Горы» — вопрос 4\r\n"_qs));
    QVERIFY(!text.contains(u"Пустая"_qs));
}

void TestBankWriter::texts_with_separators_data()
{
    QTest::addColumn<QString>("text");

    QTest::addRow("the separator") << u")"_qs;
    QTest::addRow("a record's number and separator") << u"10)"_qs;
    // This has the shape of a real answer record: number, separator, points, separator, text. A
    // reader that split at every separator would cut it apart.
    QTest::addRow("a whole answer record") << u"11)5)Азот"_qs;
    QTest::addRow("the separators of other banks") << u"a ) . b"_qs;
    QTest::addRow("the comment mark inside") << u"a // b"_qs;
    QTest::addRow("the comment mark first") << u"//начало"_qs;
    QTest::addRow("the head's marker") << u"[BEGIN KVIZARD_DB]"_qs;
    // This row and the next are whole texts that read as numbers, where a reader might take the
    // text for a value.
    QTest::addRow("a negative number") << u"-1"_qs;
    QTest::addRow("a zero") << u"0"_qs;
}

void TestBankWriter::texts_with_separators()
{
    QFETCH(QString, text);

    ImportedQuestions questions = numbered_questions(2);
    // The text is tried in both places a bank holds free text, as a wording and as an answer,
    // since the records around the two differ.
    questions.questions[0].text = text;
    questions.questions[1].answers[0].text = text;
    // Doubling the text keeps the two answers of the question distinct while both still begin with
    // the awkward characters.
    questions.questions[1].answers[1].text = text + text;
    for (const TextEncoding encoding : {TextEncoding::utf8, TextEncoding::windows_1251}) {
        ImportOptions options;
        options.encoding = encoding;
        QString problem;
        const auto bank = write_and_read_back(questions, options, &problem);
        QVERIFY2(bank, qPrintable(problem));
        // In the bank read back, questions count from 1 and text[0] is the wording. So
        // questions[2].text[2] is the second answer of the second question, the one doubled above.
        QCOMPARE(bank->read.questions[2].text[2], text + text);
    }
}

void TestBankWriter::unfit_questions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("windows_1251");
    // The message of the question left out; empty when it is kept.
    QTest::addColumn<QString>("why");

    QTest::addRow("a sign Windows-1251 lacks, in UTF-8") << u"x ≤ y"_qs << false << QString();
    QTest::addRow("a sign Windows-1251 lacks") << u"x ≤ y"_qs << true << messages::not_in_windows_1251(u"≤");
    QTest::addRow("a character beyond 16 bits") << u"smile 😀"_qs << true << messages::not_in_windows_1251(u"😀");
    QTest::addRow("Russian, Ё and typography in Windows-1251") << u"Ёлка — «ёж» №1"_qs << true << QString();
    // The letter takes two bytes in UTF-8, so 600,000 of them make 1,200,000 bytes, above the
    // 1,048,576 of 1 MiB. At one byte each in Windows-1251 they stay below it, as the row after
    // this one expects.
    QTest::addRow("a text over 1 MiB in UTF-8")
        << QString(u'ж').repeated(600'000) << false << messages::text_too_long();
    QTest::addRow("the same text in Windows-1251 fits") << QString(u'ж').repeated(600'000) << true << QString();
}

void TestBankWriter::unfit_questions()
{
    QFETCH(QString, text);
    QFETCH(bool, windows_1251);
    QFETCH(QString, why);

    ImportedQuestions questions = numbered_questions(2);
    // The import already comes with one question skipped, so the checks below can tell adding to
    // the count from overwriting it.
    questions.skipped = 1;
    questions.questions[1].answers[1].text = text;
    ImportOptions options;
    options.encoding = windows_1251 ? TextEncoding::windows_1251 : TextEncoding::utf8;
    Warnings seen;
    const Outcome<NewBank> bank = make_bank(questions, options, u"q.gift"_qs, seen.sink);
    QVERIFY(bank.ok());
    // An empty reason means the question is kept: no warning, both questions present, and the
    // earlier count of 1 unchanged.
    if (why.isEmpty()) {
        QCOMPARE(seen.lines, QStringList{});
        QCOMPARE(bank.value().total_questions(), 2);
        QCOMPARE(bank.value().skipped, 1);
        QVERIFY(write_and_read_back(questions, options));
        return;
    }
    QCOMPARE(seen.lines, QStringList{warning_at(20, messages::skipped(why))});
    QCOMPARE(bank.value().total_questions(), 1);
    QCOMPARE(bank.value().skipped, 2);
    // The head reports the sum, one question skipped before and one left out here.
    QVERIFY(bank_text(bank.value()).contains(u"// Вопросов файла пропущено: 2;"_qs));
}

void TestBankWriter::nothing_left()
{
    const Outcome<NewBank> none = make_bank(ImportedQuestions{}, {}, u"q.gift"_qs, {});
    QVERIFY(!none.ok());
    QCOMPARE(none.failure().message, messages::no_questions());

    ImportedQuestions questions = numbered_questions(1);
    // The only question is unfit for Windows-1251, so it is left out and the bank ends up empty.
    // The outcome must be the same failure as for an import that had no questions at all.
    questions.questions[0].text = u"😀"_qs;
    ImportOptions options;
    options.encoding = TextEncoding::windows_1251;
    const Outcome<NewBank> all_left_out = make_bank(questions, options, u"q.gift"_qs, {});
    QVERIFY(!all_left_out.ok());
    QCOMPARE(all_left_out.failure().message, messages::no_questions());
}

void TestBankWriter::rounded_weight()
{
    ImportedQuestions questions = numbered_questions(1);
    // On a scale of 100 this weight comes to 0.0001 of a point, which rounds to 0.
    questions.questions[0].answers.push_back({u"почти ничего"_qs, 0.0001, 4, 33});
    Warnings seen;
    const Outcome<NewBank> bank = make_bank(questions, {}, u"q.gift"_qs, seen.sink);
    QVERIFY(bank.ok());
    QCOMPARE(bank.value().scale, 100);
    QCOMPARE(seen.lines, QStringList{warning_at(33, messages::weight_rounded(0.0001, 0, 100, 100))});
    // Rounding is a warning and not a refusal: the bank must still be written and read back
    // without a difference.
    QVERIFY(write_and_read_back(questions));
}

void TestBankWriter::best_below_full_data()
{
    QTest::addColumn<QList<double>>("percents");
    // The best weight the warning names; none when it is 100 %.
    QTest::addColumn<double>("best");

    QTest::addRow("a right answer") << QList<double>{100, 0} << 100.0;
    // The full weight stands between a half and a negative one, so the best has to be sought over
    // all the answers and not taken from the first.
    QTest::addRow("a right answer and a half") << QList<double>{50, 100, -25} << 100.0;
    QTest::addRow("half at best") << QList<double>{50, 0} << 50.0;
    QTest::addRow("a third at best") << QList<double>{0, 33.33333, 10} << 33.33333;
    QTest::addRow("a hundredth at best") << QList<double>{0.01, -100} << 0.01;
}

void TestBankWriter::best_below_full()
{
    QFETCH(QList<double>, percents);
    QFETCH(double, best);

    ImportedQuestions questions = numbered_questions(1);
    // The two standard answers have to go, or the one worth 100 would be the best in every row and
    // no warning would come.
    questions.questions[0].answers.clear();
    for (qsizetype a = 0; a < percents.size(); ++a)
        questions.questions[0].answers.push_back({u"ответ "_qs + QString::number(a), percents[a], 5, 11 + a});
    Warnings seen;
    const Outcome<NewBank> bank = make_bank(questions, {}, u"q.gift"_qs, seen.sink);
    QVERIFY(bank.ok());
    // Weights such as 33.33333 may bring warnings of other kinds, so the list is narrowed to those
    // about the best answer.
    const QStringList warned = seen.lines.filter(u"лучший ответ"_qs);
    if (best == 100)
        QCOMPARE(warned, QStringList{});
    else
        QCOMPARE(warned, QStringList{warning_at(10, messages::best_below_full(best))});
}

void TestBankWriter::leading_number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    // The no-break space is built by its code because in source text it looks just like a blank.
    const QString nbsp(QChar(0x00A0));
    QTest::addRow("a sum") << u"2 + 2 = ?"_qs << u"2"_qs + nbsp + u"+ 2 = ?"_qs;
    QTest::addRow("a year") << u"1812 год: кто командовал?"_qs << u"1812"_qs + nbsp + u"год: кто командовал?"_qs;
    QTest::addRow("a signed number") << u"-3 больше 2?"_qs << u"-3"_qs + nbsp + u"больше 2?"_qs;
    // No blank follows the number here, so there is nothing to replace. The same holds for the
    // decimal below, where a point comes after the digits.
    QTest::addRow("a number without a blank") << u"2+2=?"_qs << u"2+2=?"_qs;
    QTest::addRow("a decimal") << u"2.5 это сколько?"_qs << u"2.5 это сколько?"_qs;
    QTest::addRow("a word first") << u"Сколько 2 + 2?"_qs << u"Сколько 2 + 2?"_qs;
    QTest::addRow("a sign alone") << u"- это минус?"_qs << u"- это минус?"_qs;
    QTest::addRow("the number alone") << u"42"_qs << u"42"_qs;
}

void TestBankWriter::leading_number()
{
    QFETCH(QString, text);
    QFETCH(QString, written);

    // The rule is checked first on the bare function, then through a whole bank in both encodings,
    // so a failure shows which of the two went wrong.
    QCOMPARE(written_wording(text), written);
    ImportedQuestions questions = numbered_questions(1);
    questions.questions[0].text = text;
    for (const TextEncoding encoding : {TextEncoding::utf8, TextEncoding::windows_1251}) {
        ImportOptions options;
        options.encoding = encoding;
        QString problem;
        const auto bank = write_and_read_back(questions, options, &problem);
        QVERIFY2(bank, qPrintable(problem));
        QCOMPARE(wording_as_written(bank->read, 1), written);
    }
}

void TestBankWriter::difference_found_data()
{
    QTest::addColumn<QString>("change");
    // The line of the question that differs: 10 for the first, 20 for the second, and 0 when the
    // difference lies in the head and belongs to no question.
    QTest::addColumn<qint64>("line");

    QTest::addRow("an answer's points") << u"points"_qs << qint64(20);
    QTest::addRow("an answer's text") << u"answer"_qs << qint64(20);
    QTest::addRow("an answer more") << u"extra"_qs << qint64(20);
    QTest::addRow("the wording") << u"wording"_qs << qint64(10);
    QTest::addRow("the time: the head") << u"time"_qs << qint64(0);
    QTest::addRow("a group start: the head") << u"groups"_qs << qint64(0);
}

void TestBankWriter::difference_found()
{
    QFETCH(QString, change);
    QFETCH(qint64, line);

    const auto bank = write_and_read_back(numbered_questions(2));
    QVERIFY(bank);
    // The change goes into a copy of what was read, while the written bank stays as it was to be
    // compared with.
    TestBank read = bank->read;
    Question &second = read.questions[2];
    // Each branch alters one thing. The time becomes 6 where two questions gave the floor of 5,
    // and the first group starts at 2 instead of 1. Slot 3 is free because the questions have two
    // answers, so filling it adds one.
    if (change == u"points")
        second.score[1] = 2;
    else if (change == u"answer")
        second.text[2] += u' ';
    else if (change == u"extra")
        second.text[3] = u"ещё"_qs;
    else if (change == u"wording")
        read.questions[1].text[0] += u'?';
    else if (change == u"time")
        read.time_limit = 6;
    else
        read.group_starts[1] = 2;
    QCOMPARE(first_difference(bank->written, read), std::optional<qint64>(line));
}

void TestBankWriter::large_bank_data()
{
    QTest::addColumn<int>("count");
    // A character beyond U+FFFF takes Qt's encoder.
    QTest::addColumn<QString>("sign");
    // Before each wording: a number and a blank become U+00A0 in the bank.
    QTest::addColumn<QString>("lead");
    // The questions in this many groups of equal size: their headers fall
    // inside and at the edges of the runs the bank is written in.
    QTest::addColumn<int>("groups");

    // A large bank's answers are ordered, and its text encoded, over the
    // cores: each question as it is alone, the bytes as Qt encodes them.
    QTest::addRow("600 questions") << 600 << u"€"_qs << QString() << 1;
    QTest::addRow("20,000 questions") << 20000 << u"€"_qs << QString() << 1;
    QTest::addRow("20,000 questions, a pair of surrogates") << 20000 << u"😀"_qs << QString() << 1;
    QTest::addRow("20,000 questions that begin with a number") << 20000 << u"№"_qs << u"-12 "_qs << 1;
    // 20,000 questions in 625 groups make 32 to a group.
    QTest::addRow("20,000 questions in 625 groups") << 20000 << u"ё"_qs << QString() << 625;
    QTest::addRow("8,192 questions in 4 groups of 2,048") << 8192 << u"«»"_qs << QString() << 4;
}

void TestBankWriter::large_bank()
{
    QFETCH(int, count);
    QFETCH(QString, sign);
    QFETCH(QString, lead);
    QFETCH(int, groups);

    ImportedQuestions questions;
    for (int g = 0; g < groups; ++g)
        questions.groups.push_back({u"Тема %1"_qs.arg(g + 1), g + 1});
    for (int k = 1; k <= count; ++k) {
        // The group follows from the place by whole division, which gives equal runs. With 20,000
        // questions in 625 groups, question 33 gets 32 * 625 / 20000 = 1, the second group.
        ImportedQuestion q = question(lead + u"Вопрос № %1 о числе %2%3"_qs.arg(k).arg(sign).arg(k * 7 % 13), k * 10,
                                      size_t(qint64(k - 1) * groups / count));
        q.answers.push_back({u"ещё ответ %1"_qs.arg(k % 5), 0, 0, k * 10 + 3});
        q.answers.push_back({u"четвёртый"_qs, 50, 0, k * 10 + 4});
        questions.questions.push_back(q);
    }
    Outcome<NewBank> bank = make_bank(questions, {}, u"q.gift"_qs, {});
    QVERIFY(bank.ok());
    // The answers are ordered in place, so this has to come before the comparison, and the single
    // banks below go through the same step.
    order_answers(bank.value());
    // A sample is enough, and 97 shares no factor with group sizes of 32 or 2,048, so the samples
    // fall at varying places within the groups.
    for (size_t k = 0; k < questions.questions.size(); k += 97) {
        ImportedQuestions one;
        one.groups.push_back({});
        one.questions.push_back(questions.questions[k]);
        Outcome<NewBank> alone = make_bank(one, {}, u"q.gift"_qs, {});
        order_answers(alone.value());
        // The same division as above, with k counted from 0. For k = 97 in 625 groups it gives
        // group 3, which starts at 3 * 32 = 96, so the question is at index 1 there.
        const size_t group = k * size_t(groups) / questions.questions.size();
        const NewQuestion &many =
            bank.value().groups[group].questions[k - group * questions.questions.size() / size_t(groups)];
        const NewQuestion &single = alone.value().groups[0].questions[0];
        // The sizes are compared first, since the loop below indexes both lists by the length of
        // one.
        QCOMPARE(many.answers.size(), single.answers.size());
        for (size_t a = 0; a < many.answers.size(); ++a)
            QCOMPARE(many.answers[a].text, single.answers[a].text);
    }
    QCOMPARE(bank.value().groups.size(), size_t(groups));
    // Qt's own conversion of the whole text serves as the reference for the bytes that bank_bytes
    // puts together.
    QVERIFY(bank_bytes(bank.value(), TextEncoding::utf8) == bank_text(bank.value()).toUtf8());
}

// Makes a main without a GUI application. The moc file is included below because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBankWriter)
#include "test_bank_writer.moc"
