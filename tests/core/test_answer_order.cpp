// The order of an imported bank's answers: by the hash of their texts, the
// true/false questions as they read, and no slot left holding most of the
// best answers; and the share of the best answers that one slot holds, as
// --check warns of it.

#include "core/bank/answer_slots.h"
#include "core/exchange/answer_order.h"

#include <QCryptographicHash>
#include <QTest>

#include <algorithm>

using namespace kvizard;
using namespace kvizard::exchange;

Q_DECLARE_METATYPE(kvizard::TextEncoding)
Q_DECLARE_METATYPE(std::vector<kvizard::exchange::NewQuestion>)

namespace {

// "0,2,0" as the points of three answers.
std::vector<SlotPoints> parsed(const QStringList &questions)
{
    std::vector<SlotPoints> all;
    for (const QString &question : questions) {
        SlotPoints points;
        for (const QString &value : question.split(u','))
            points.push_back(qint16(value.toInt()));
        all.push_back(points);
    }
    return all;
}

QStringList times(int count, const QString &question)
{
    QStringList list;
    for (int k = 0; k < count; ++k)
        list << question;
    return list;
}

QByteArray sha256(const QString &wording, const QString &answer)
{
    return QCryptographicHash::hash(wording.toUtf8() + '\x1F' + answer.toUtf8(), QCryptographicHash::Sha256);
}

// Each answer as "text:points".
QStringList answer_lines(const NewQuestion &question)
{
    QStringList lines;
    for (const NewAnswer &answer : question.answers)
        lines << answer.text + u':' + QString::number(answer.points);
    return lines;
}

// Questions whose wording puts the best answer, the first, first by its
// hash too.
std::vector<NewQuestion> best_first_by_hash(int questions, int answers)
{
    std::vector<NewQuestion> made;
    for (int q = 1; q <= questions; ++q) {
        std::vector<NewAnswer> list{{QStringLiteral("Верный %1").arg(q), 2}};
        for (int a = 2; a <= answers; ++a)
            list.push_back({QStringLiteral("Неверный %1.%2").arg(q).arg(a), 0});
        for (int variant = 1;; ++variant) {
            const QString wording = QStringLiteral("Вопрос %1, вариант %2").arg(q).arg(variant);
            const QByteArray right = sha256(wording, list[0].text);
            if (std::all_of(list.begin() + 1, list.end(),
                            [&](const NewAnswer &a) { return right < sha256(wording, a.text); })) {
                made.push_back({wording, list, q});
                break;
            }
        }
    }
    return made;
}

NewBank one_group(std::vector<NewQuestion> questions)
{
    NewBank bank;
    bank.groups.push_back({QString(), std::move(questions)});
    return bank;
}

} // namespace

class TestAnswerOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void slot_bias_data();
    void slot_bias();
    void order_by_hash_data();
    void order_by_hash();
    void no_slot_left_with_most_best_answers_data();
    void no_slot_left_with_most_best_answers();
    void ordered_as_written_data();
    void ordered_as_written();
};

void TestAnswerOrder::slot_bias_data()
{
    QTest::addColumn<QStringList>("questions");
    // 0 for no warning.
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("best_here");
    QTest::addColumn<int>("counted");
    QTest::addColumn<int>("first");
    QTest::addColumn<qint64>("slot_points");
    QTest::addColumn<qint64>("best_points");

    QTest::addRow("seven of ten") << times(3, u"1,0,0"_qs) + times(7, u"0,1,0"_qs) << 2 << 7 << 10 << 3 << qint64(7)
                                  << qint64(10);
    QTest::addRow("six of ten is not more than 60 per cent")
        << times(4, u"1,0,0"_qs) + times(6, u"0,1,0"_qs) << 0 << 0 << 0 << 0 << qint64(0) << qint64(0);
    QTest::addRow("nine questions with three answers")
        << times(9, u"1,0,0"_qs) + times(5, u"1,0"_qs) << 0 << 0 << 0 << 0 << qint64(0) << qint64(0);
    QTest::addRow("two answers are not counted") << times(12, u"1,0"_qs) << 0 << 0 << 0 << 0 << qint64(0) << qint64(0);
    // The shared best answer: 2 points for slot 2, not counted for it.
    QTest::addRow("a shared best answer counts for no slot")
        << times(7, u"0,1,0"_qs) + QStringList{u"2,2,0"_qs} + times(2, u"0,0,1"_qs) << 2 << 7 << 10 << 0 << qint64(9)
        << qint64(11);
    QTest::addRow("a shared best answer does not tip the share")
        << times(6, u"0,1,0"_qs) + QStringList{u"2,2,0"_qs} + times(3, u"0,0,1"_qs) << 0 << 0 << 0 << 0 << qint64(0)
        << qint64(0);
    // Slot 4: 7 * 3 points; the questions without a fourth answer give 0.
    QTest::addRow("a slot that questions lack") << times(2, u"1,0"_qs) + times(7, u"0,0,0,3"_qs) + times(3, u"1,0,0"_qs)
                                                << 4 << 7 << 10 << 2 << qint64(21) << qint64(26);
    // Slot 3: 7 * 2 points less 3 penalties; no question has its best
    // answer below 0, a question without points adds nothing.
    QTest::addRow("penalties in the slot") << times(7, u"-1,0,2"_qs) + times(3, u"1,0,-1"_qs) + QStringList{u"0,0,0"_qs}
                                           << 3 << 7 << 11 << 0 << qint64(11) << qint64(17);
}

void TestAnswerOrder::slot_bias()
{
    QFETCH(QStringList, questions);
    QFETCH(int, slot);
    QFETCH(int, best_here);
    QFETCH(int, counted);
    QFETCH(int, first);
    QFETCH(qint64, slot_points);
    QFETCH(qint64, best_points);

    const std::optional<SlotBias> bias = kvizard::slot_bias(parsed(questions));
    QCOMPARE(bias.has_value(), slot > 0);
    if (!bias)
        return;
    QCOMPARE(bias->slot, slot);
    QCOMPARE(bias->best_here, best_here);
    QCOMPARE(bias->questions, counted);
    QCOMPARE(bias->first, size_t(first));
    QCOMPARE(bias->slot_points, slot_points);
    QCOMPARE(bias->best_points, best_points);
}

void TestAnswerOrder::order_by_hash_data()
{
    QTest::addColumn<QString>("wording");
    // "text:points", in the file's order.
    QTest::addColumn<QStringList>("answers");
    // Empty: in the order of their SHA-256, worked out here.
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("three answers") << u"Столица Франции?"_qs
                                   << QStringList{u"Париж:1"_qs, u"Лион:0"_qs, u"Марсель:0"_qs} << QStringList{};
    QTest::addRow("nine answers") << u"Выберите девятку"_qs
                                  << QStringList{u"один:0"_qs,   u"два:0"_qs,    u"три:0"_qs,
                                                 u"четыре:0"_qs, u"пять:0"_qs,   u"шесть:0"_qs,
                                                 u"семь:0"_qs,   u"восемь:0"_qs, u"девять:5"_qs}
                                  << QStringList{};
    QTest::addRow("the wording counts") << u"Столица Италии?"_qs
                                        << QStringList{u"Париж:0"_qs, u"Лион:0"_qs, u"Рим:1"_qs} << QStringList{};
    QTest::addRow("equal texts: more points first")
        << u"Повтор"_qs << QStringList{u"Да:0"_qs, u"Нет:0"_qs, u"Да:3"_qs} << QStringList{};
    QTest::addRow("true/false") << u"Земля плоская."_qs << QStringList{u"Верно:0"_qs, u"Неверно:1"_qs}
                                << QStringList{u"Верно:0"_qs, u"Неверно:1"_qs};
    QTest::addRow("true/false written the other way")
        << u"Земля плоская."_qs << QStringList{u"Неверно:1"_qs, u"Верно:0"_qs}
        << QStringList{u"Верно:0"_qs, u"Неверно:1"_qs};
    QTest::addRow("three answers are no true/false")
        << u"Земля плоская."_qs << QStringList{u"Верно:0"_qs, u"Неверно:1"_qs, u"Не знаю:0"_qs} << QStringList{};
}

// Whatever order the answers come in, they leave in one: by the hash of
// the wording and their text, ties by points.
void TestAnswerOrder::order_by_hash()
{
    QFETCH(QString, wording);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expected);

    if (expected.isEmpty()) {
        expected = answers;
        std::stable_sort(expected.begin(), expected.end(), [&](const QString &a, const QString &b) {
            const QByteArray first = sha256(wording, a.section(u':', 0, 0));
            const QByteArray second = sha256(wording, b.section(u':', 0, 0));
            return first != second ? first < second : a.section(u':', 1).toInt() > b.section(u':', 1).toInt();
        });
    }
    const auto bank_of = [&](QStringList in) {
        NewQuestion question{wording, {}, 1};
        for (const QString &answer : in)
            question.answers.push_back({answer.section(u':', 0, 0), qint16(answer.section(u':', 1).toInt())});
        return one_group({question});
    };
    NewBank bank = bank_of(answers);
    QCOMPARE(order_answers(bank), 0);
    QCOMPARE(answer_lines(bank.groups[0].questions[0]), expected);

    QStringList reversed = answers;
    std::reverse(reversed.begin(), reversed.end());
    NewBank again = bank_of(reversed);
    order_answers(again);
    QCOMPARE(answer_lines(again.groups[0].questions[0]), expected);
}

void TestAnswerOrder::no_slot_left_with_most_best_answers_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("answers");
    // Questions with two answers besides them, not counted.
    QTest::addColumn<int>("two_answers");
    QTest::addColumn<int>("rotated");

    // All with the best answer first by its hash: as many are moved as
    // bring the slot down to 60 % of the questions.
    QTest::addRow("twelve with three answers") << 12 << 3 << 0 << 12 - 7;
    QTest::addRow("ten with four answers") << 10 << 4 << 0 << 10 - 6;
    QTest::addRow("thirty with nine answers, five true/false") << 30 << 9 << 5 << 30 - 18;
    QTest::addRow("nine are too few to tell") << 9 << 3 << 4 << 0;
}

// Questions whose wording puts the best answer first by its hash, as the
// file does: the import moves some of them, and importing the file again,
// in any order of its answers, gives the same bank.
void TestAnswerOrder::no_slot_left_with_most_best_answers()
{
    QFETCH(int, questions);
    QFETCH(int, answers);
    QFETCH(int, two_answers);
    QFETCH(int, rotated);

    std::vector<NewQuestion> made = best_first_by_hash(questions, answers);
    for (int q = 1; q <= two_answers; ++q)
        made.push_back({QStringLiteral("Утверждение %1").arg(q), {{u"Неверно"_qs, 1}, {u"Верно"_qs, 0}}, 100 + q});

    NewBank bank = one_group(made);
    QCOMPARE(kvizard::slot_bias(slot_points(bank)).has_value(), questions >= fewest_slot_questions);
    QCOMPARE(order_answers(bank), rotated);
    QVERIFY(!kvizard::slot_bias(slot_points(bank)));
    for (size_t q = 0; q < made.size(); ++q) {
        QStringList before = answer_lines(made[q]);
        QStringList after = answer_lines(bank.groups[0].questions[q]);
        before.sort();
        after.sort();
        QCOMPARE(after, before);
    }
    // The best answer stays first in the questions not moved.
    qint32 first = 0;
    for (int q = 0; q < questions; ++q)
        first += bank.groups[0].questions[size_t(q)].answers[0].points == 2;
    QCOMPARE(first, questions - rotated);

    std::vector<NewQuestion> reversed = made;
    for (NewQuestion &question : reversed)
        std::reverse(question.answers.begin(), question.answers.end());
    NewBank again = one_group(reversed);
    order_answers(again);
    for (size_t q = 0; q < made.size(); ++q)
        QCOMPARE(answer_lines(again.groups[0].questions[q]), answer_lines(bank.groups[0].questions[q]));
}

void TestAnswerOrder::ordered_as_written_data()
{
    QTest::addColumn<std::vector<NewQuestion>>("questions");
    // The questions in this many groups of equal size.
    QTest::addColumn<int>("groups");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<qint32>("rotated");

    std::vector<NewQuestion> many;
    for (int q = 1; q <= 5000; ++q) {
        std::vector<NewAnswer> answers;
        for (int a = 1; a <= 2 + q % 8; ++a)
            answers.push_back({QStringLiteral("Ответ %1 на вопрос %2 — №%3").arg(a).arg(q).arg(q * a % 17),
                               qint16(a == q % 3 + 1 ? 4 : a % 2)});
        many.push_back({QStringLiteral("%1 вопрос о «числе» %2?").arg(q % 7).arg(q * 31), answers, q});
    }
    std::vector<NewQuestion> surrogates = many;
    surrogates[4321].answers[0].text += u" 😀"_qs;
    // A true/false question among them keeps «Верно» first.
    many[17].answers = {{u"Неверно"_qs, 1}, {u"Верно"_qs, 0}};

    for (const TextEncoding encoding : {TextEncoding::utf8, TextEncoding::windows_1251}) {
        const char *const name = encoding == TextEncoding::utf8 ? "UTF-8" : "Windows-1251";
        QTest::addRow("%s: twelve that must be rotated", name)
            << best_first_by_hash(12, 3) << 1 << encoding << qint32(12 - 7);
        QTest::addRow("%s: 5,000 questions in 40 groups", name) << many << 40 << encoding << qint32(0);
    }
    QTest::addRow("UTF-8: 5,000 questions, a pair of surrogates") << surrogates << 1 << TextEncoding::utf8 << qint32(0);
}

// ordered_bank_bytes() orders each question as it writes it: the bank and
// its bytes are those of order_answers() and bank_bytes() one after the
// other.
void TestAnswerOrder::ordered_as_written()
{
    QFETCH(std::vector<NewQuestion>, questions);
    QFETCH(int, groups);
    QFETCH(TextEncoding, encoding);
    QFETCH(qint32, rotated);

    NewBank bank;
    const size_t size = questions.size() / size_t(groups);
    for (int g = 0; g < groups; ++g)
        bank.groups.push_back(
            {QStringLiteral("Тема %1").arg(g + 1),
             {questions.begin() + qsizetype(size * size_t(g)), questions.begin() + qsizetype(size * size_t(g + 1))}});
    NewBank apart = bank;
    QCOMPARE(order_answers(apart), rotated);
    const QByteArray expected = bank_bytes(apart, encoding);

    const OrderedBank ordered = ordered_bank_bytes(bank, encoding);
    QCOMPARE(ordered.rotated, rotated);
    QVERIFY(ordered.bytes == expected);
    for (size_t g = 0; g < bank.groups.size(); ++g)
        for (size_t q = 0; q < bank.groups[g].questions.size(); ++q)
            QCOMPARE(answer_lines(bank.groups[g].questions[q]), answer_lines(apart.groups[g].questions[q]));
}

QTEST_GUILESS_MAIN(TestAnswerOrder)
#include "test_answer_order.moc"
