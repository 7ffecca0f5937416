// Reading GIFT: one fixture per feature of the format, the questions left
// out with their lines and reasons, the file's encodings, and a bank made
// from every fixture that reads back as it was written.

#include "core/exchange/exchange_messages.h"
#include "core/exchange/exchange_text.h"
#include "core/exchange/gift_reader.h"
#include "core/exchange/html_text.h"

#include "core/bank/check_notes.h"
#include "support/exchange_files.h"

#include <QTest>

using namespace kvizard;
using namespace kvizard::exchange;
using namespace kvizard::testing;

namespace {

// Stands in for Qt's HTML reader, which the core does not link: marks
// what it was given.
const HtmlToText marked_html = [](const QString &html) { return u'‹' + html + u'›'; };

} // namespace

class TestGiftReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void spelled_out_scripts_data();
    void spelled_out_scripts();
    void fixture_data();
    void fixture();
    void question_data();
    void question();
    void real_file_habit_data();
    void real_file_habit();
    void encodings_data();
    void encodings();
    void fixture_makes_a_bank_data();
    void fixture_makes_a_bank();
    void large_file_in_order_data();
    void large_file_in_order();
    void line_ends_read_alike_data();
    void line_ends_read_alike();
};

void TestGiftReader::fixture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("warnings");

    QTest::addRow("escapes")
        << u"gift/escapes.gift"_qs
        << QStringList{u"2 «»: Сколько будет 2 \\+ 2 = ? Ответ в скобках { }, после двоеточия: | 4 = четыре 100%@3 "
                       u"| 5 # пять 0%@4 | ~3, {ни одного} 0%@5"_qs,
                       u"8 «»: Путь C:\\Windows\\n не перенос, а здесь перенос | да 100%@8 | нет 0%@8"_qs}
        << QStringList{};
    QTest::addRow("weights")
        << u"gift/weights.gift"_qs
        << QStringList{u"2 «»: Какие океаны омывают Россию? | Северный Ледовитый, Тихий и Атлантический 100%@3 | "
                       u"Северный Ледовитый и Тихий 50%@4 | Индийский -25%@5 | Южный 0%@6"_qs,
                       u"9 «»: Какая доля торта у каждого из троих? | Треть 100%@10 | Половина половины... почти "
                       u"треть 33.33333%@11 | Весь торт -100%@12"_qs}
        << QStringList{};
    QTest::addRow("categories")
        << u"gift/categories.gift"_qs
        << QStringList{u"2 «»: Первый вопрос без категории | да 100%@2 | нет 0%@2"_qs,
                       u"6 «География/Реки»: Самая длинная река? | Нил 100%@6 | Волга 0%@6"_qs,
                       u"8 «География/Реки»: Самая полноводная река? | Амазонка 100%@8 | Нил 0%@8"_qs,
                       u"14 «География/Горы»: Самая высокая гора? | Эверест 100%@14 | Эльбрус 0%@14"_qs}
        << QStringList{};
    QTest::addRow("comments")
        << u"gift/comments.gift"_qs
        << QStringList{u"4 «»: Столица Франции? | Париж 100%@6 | Лион 0%@8"_qs,
                       u"13 «»: Столица Италии? | Рим 100%@13 | Милан 0%@13"_qs,
                       u"15 «»: Столица Испании, // this is text, not a comment | Мадрид 100%@16 | Барселона 0%@16"_qs}
        << QStringList{};
    QTest::addRow("skipped types")
        << u"gift/skipped_types.gift"_qs << QStringList{u"15 «»: Столица России? | Москва 100%@15 | Казань 0%@15"_qs}
        << QStringList{skipped_at(1, messages::short_answer()),       skipped_at(3, messages::numerical()),
                       skipped_at(5, messages::matching()),           skipped_at(7, messages::essay()),
                       skipped_at(9, messages::description()),        skipped_at(11, messages::multiple_answer()),
                       skipped_at(13, messages::no_positive_weight())};
    QTest::addRow("too many answers")
        << u"gift/too_many_answers.gift"_qs
        << QStringList{u"3 «»: Nine answers fit. | 1 100%@3 | 2 0%@3 | 3 0%@3 | 4 0%@3 | 5 0%@3 | 6 0%@3 | 7 0%@3 | "
                       u"8 0%@3 | 9 0%@3"_qs}
        << QStringList{skipped_at(1, messages::too_many_answers(10))};
    QTest::addRow("multi-line text")
        << u"gift/multi_line.gift"_qs
        << QStringList{u"1 «»: Этот вопрос написан на трёх строках. | Ответ тоже на двух строках 100%@5 | Второй 0%@7"_qs}
        << QStringList{};
    QTest::addRow("missing word")
        << u"gift/missing_word.gift"_qs
        << QStringList{u"1 «»: Грант _____ в гробнице Гранта. | похоронен 0%@1 | погребён 100%@1 | живёт 0%@1"_qs,
                       u"3 «»: _____ — столица России. | Москва 100%@3 | Казань 0%@3"_qs}
        << QStringList{};
    QTest::addRow("true-false")
        << u"gift/true_false.gift"_qs
        << QStringList{u"1 «»: Дважды два — четыре. | Верно 100%@1 | Неверно 0%@1"_qs,
                       u"3 «»: Земля плоская. | Верно 0%@3 | Неверно 100%@3"_qs,
                       u"5 «»: Вода кипит при 100 °C на уровне моря. | Верно 100%@5 | Неверно 0%@5"_qs,
                       u"7 «»: Луна больше Земли. | Верно 0%@7 | Неверно 100%@7"_qs}
        << QStringList{warning_at(5, messages::feedback_dropped())};
    QTest::addRow("feedback") << u"gift/feedback.gift"_qs
                              << QStringList{u"1 «»: Что теплее? | Июль 100%@2 | Январь 0%@3"_qs,
                                             u"7 «»: Без отзывов? | да 100%@7 | нет 0%@7"_qs}
                              << QStringList{warning_at(1, messages::feedback_dropped())};
    QTest::addRow("text formats: [html] converted, [markdown] without its markers")
        << u"gift/formats.gift"_qs
        << QStringList{u"1 «»: ‹<p>Что <b>жирнее</b>: 2 &lt; 3?</p> › | ‹<i>три</i> › 100%@1 | ‹два› 0%@1"_qs,
                       u"3 «»: Текст markdown без звёздочек | да 100%@3 | нет 0%@3"_qs,
                       u"5 «»: [html] в начале простого текста | да 100%@5 | нет 0%@5"_qs}
        << QStringList{};
    QTest::addRow("rounding is the scale's business")
        << u"gift/rounding.gift"_qs
        << QStringList{u"2 «»: Сколько дней в году? | 365 100%@3 | 360 33.3%@4 | 300 0.0001%@5"_qs} << QStringList{};
    QTest::addRow("categories and comments without blank lines")
        << u"gift/categories_without_blank_lines.gift"_qs
        << QStringList{u"5 «Тема 1/Тема 1.1»: Сколько будет 2 + 2? | 4 100%@6 | 5 0%@7"_qs,
                       u"9 «Тема 1/Тема 1.1»: Сколько будет 3 + 3? | 6 100%@9 | 7 0%@9"_qs,
                       u"11 «Тема 1/Тема 1.2»: Столица России? | Москва 100%@11 | Казань 0%@11"_qs,
                       u"13 «Тема 1/Тема 1.2»: Столица Франции? | Париж 100%@13 | Лион 0%@13"_qs,
                       u"15 «Тема 2»: Столица Италии? | Рим 100%@15 | Милан 0%@15"_qs}
        << QStringList{warning_at(14, messages::byte_order_mark_dropped())};
    QTest::addRow("nothing usable") << u"gift/nothing_usable.gift"_qs << QStringList{}
                                    << QStringList{skipped_at(2, messages::short_answer()),
                                                   skipped_at(4, messages::numerical())};
}

void TestGiftReader::fixture()
{
    QFETCH(QString, file);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, warnings);

    Warnings seen;
    const Outcome<QString> text = decode_question_file(exchange_fixture(file), file, seen.sink);
    QVERIFY(text.ok());
    const ImportedQuestions read = read_gift(text.value(), file, marked_html, seen.sink);
    QCOMPARE(question_lines(read), questions);
    QCOMPARE(seen.lines, warnings);
    // Every question left out has its warning.
    QCOMPARE(read.skipped, qint32(warnings.filter(messages::skipped(QString())).size()));
}

void TestGiftReader::question_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("warnings");

    QTest::addRow("weight on a right answer")
        << u"Q {=%50%half =all ~none}"_qs << QStringList{u"1 «»: Q | half 50%@1 | all 100%@1 | none 0%@1"_qs}
        << QStringList{};
    QTest::addRow("weight with blanks") << u"Q {=a ~% -12.5 %b}"_qs
                                        << QStringList{u"1 «»: Q | a 100%@1 | b -12.5%@1"_qs} << QStringList{};
    QTest::addRow("true-false in small letters")
        << u"Q {true}"_qs << QStringList{u"1 «»: Q | Верно 100%@1 | Неверно 0%@1"_qs} << QStringList{};
    QTest::addRow("a category and a question in one block")
        << u"$CATEGORY: A\nQ {=a ~b}"_qs << QStringList{u"2 «A»: Q | a 100%@2 | b 0%@2"_qs} << QStringList{};
    QTest::addRow("CR LF and CR line ends")
        << u"Q {\r\n=a\r~b}\r\n\r\nR {=c ~d}"_qs
        << QStringList{u"1 «»: Q | a 100%@2 | b 0%@3"_qs, u"5 «»: R | c 100%@5 | d 0%@5"_qs} << QStringList{};
    QTest::addRow("an arrow beside a wrong answer is text")
        << u"Q {=a -> b ~c}"_qs << QStringList{u"1 «»: Q | a -> b 100%@1 | c 0%@1"_qs} << QStringList{};
    QTest::addRow("html without a converter stays as written")
        << u"[html]<b>Q</b> {=a ~b}"_qs << QStringList{u"1 «»: <b>Q</b> | a 100%@1 | b 0%@1"_qs} << QStringList{};
    QTest::addRow("title not closed") << u"::Title Q {=a ~b}"_qs << QStringList{}
                                      << QStringList{skipped_at(1, messages::title_not_closed())};
    QTest::addRow("no closing brace") << u"Q {=a ~b"_qs << QStringList{}
                                      << QStringList{skipped_at(1, messages::no_closing_brace())};
    QTest::addRow("a blank line inside the braces ends the question")
        << u"Q {=a\n\n~b}"_qs << QStringList{}
        << QStringList{skipped_at(1, messages::no_closing_brace()), skipped_at(3, messages::description())};
    QTest::addRow("two answer blocks") << u"Q {=a ~b} and {=c ~d}"_qs << QStringList{}
                                       << QStringList{skipped_at(1, messages::two_answer_blocks())};
    QTest::addRow("text before the first answer")
        << u"Q {text =a ~b}"_qs << QStringList{} << QStringList{skipped_at(1, messages::text_before_first_answer())};
    QTest::addRow("weight out of range") << u"Q {\n=a\n~%150%b}"_qs << QStringList{}
                                         << QStringList{skipped_at(3, messages::weight_out_of_range(150))};
    QTest::addRow("weight not a number") << u"Q {=a ~%x%b}"_qs << QStringList{}
                                         << QStringList{skipped_at(1, messages::weight_not_a_number(u"x"))};
    QTest::addRow("weight not closed") << u"Q {=a ~%50b}"_qs << QStringList{}
                                       << QStringList{skipped_at(1, messages::weight_not_a_number(u"%50b"))};
    QTest::addRow("answer without text") << u"Q {\n=\n~b}"_qs << QStringList{}
                                         << QStringList{skipped_at(1, messages::no_answer_text(2))};
    QTest::addRow("question without text")
        << u"{=a ~b}"_qs << QStringList{} << QStringList{skipped_at(1, messages::no_question_text())};
}

void TestGiftReader::question()
{
    QFETCH(QString, text);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, warnings);

    Warnings seen;
    const ImportedQuestions read = read_gift(text, u"q.gift"_qs, {}, seen.sink);
    QCOMPARE(question_lines(read), questions);
    QCOMPARE(seen.lines, warnings);
}

// What real files do: lines that close a question without a blank line,
// Moodle's format markers before each answer, HTML and Markdown, answers
// left empty, byte order marks of joined files; with how many questions
// the summary counts as left out.
void TestGiftReader::real_file_habit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<qint32>("skipped");

    QTest::addRow("two category lines before a question")
        << u"$CATEGORY: Тема 1\n$CATEGORY: Тема 1.1\n::Вопрос 1::Q {=a ~b}"_qs
        << QStringList{u"3 «Тема 1.1»: Q | a 100%@3 | b 0%@3"_qs} << QStringList{} << 0;
    QTest::addRow("a category line right after a question")
        << u"Q1 {=a ~b}\n$CATEGORY: B\nQ2 {=c ~d}\n$CATEGORY: C\nQ3 {=e ~f}"_qs
        << QStringList{u"1 «»: Q1 | a 100%@1 | b 0%@1"_qs, u"3 «B»: Q2 | c 100%@3 | d 0%@3"_qs,
                       u"5 «C»: Q3 | e 100%@5 | f 0%@5"_qs}
        << QStringList{} << 0;
    QTest::addRow("a category line inside an unclosed question")
        << u"Q1 {=a ~b\n$CATEGORY: B\nQ2 {=c ~d}"_qs << QStringList{u"3 «B»: Q2 | c 100%@3 | d 0%@3"_qs}
        << QStringList{skipped_at(1, messages::no_closing_brace())} << 1;
    QTest::addRow("a comment line between two questions")
        << u"Q1 {=a ~b}\n// next\nQ2 {=c ~d}"_qs
        << QStringList{u"1 «»: Q1 | a 100%@1 | b 0%@1"_qs, u"3 «»: Q2 | c 100%@3 | d 0%@3"_qs} << QStringList{} << 0;
    QTest::addRow("a comment line inside the braces is passed over")
        << u"Q {\n=a\n// c\n~b}"_qs << QStringList{u"1 «»: Q | a 100%@2 | b 0%@4"_qs} << QStringList{} << 0;
    QTest::addRow("a comment line before the braces is passed over")
        << u"::T::Q\n// c\n{=a ~b}"_qs << QStringList{u"1 «»: Q | a 100%@3 | b 0%@3"_qs} << QStringList{} << 0;
    QTest::addRow("~= is an empty answer before a right one")
        << u"Q {~=a ~b}"_qs << QStringList{u"1 «»: Q | a 100%@1 | b 0%@1"_qs}
        << QStringList{warning_at(1, messages::empty_answer_dropped(true))} << 0;
    QTest::addRow("an empty answer on a line of its own")
        << u"Q {\n=a\n~\n~%50%#\n~b}"_qs << QStringList{u"1 «»: Q | a 100%@2 | b 0%@5"_qs}
        << QStringList{warning_at(3, messages::empty_answer_dropped(false)),
                       warning_at(4, messages::empty_answer_dropped(false))}
        << 0;
    QTest::addRow("one warning for the empty answers of a line")
        << u"Q {~=a ~ ~ ~b\n~\n~c}"_qs << QStringList{u"1 «»: Q | a 100%@1 | b 0%@1 | c 0%@3"_qs}
        << QStringList{warning_at(1, messages::empty_answer_dropped(true)),
                       warning_at(2, messages::empty_answer_dropped(false))}
        << 0;
    QTest::addRow("one answer left is not a question")
        << u"Q {~=a}"_qs << QStringList{} << QStringList{skipped_at(1, messages::no_answer_text(1))} << 1;
    QTest::addRow("format markers before answers")
        << u"Q {=[moodle]Nunca. ~[plain]blue ~[html] Лион & Марсель ~%50%[markdown]**Берлин**}"_qs
        << QStringList{u"1 «»: Q | Nunca. 100%@1 | blue 0%@1 | ‹ Лион & Марсель › 0%@1 | Берлин 50%@1"_qs}
        << QStringList{} << 0;
    QTest::addRow("answers take the question's format")
        << u"[html]<b>Q</b> {=<b>a</b> ~[plain]<b>b</b> ~[moodle]c}"_qs
        << QStringList{u"1 «»: ‹<b>Q</b> › | ‹<b>a</b> › 100%@1 | <b>b</b> 0%@1 | c 0%@1"_qs} << QStringList{} << 0;
    QTest::addRow("html without a marker is read as html")
        << u"<div id=\"gtx-trans\">Bounce</div> means? {=<i>отскок</i> ~a < b}"_qs
        << QStringList{u"1 «»: ‹<div id=\"gtx-trans\">Bounce</div> means? › | ‹<i>отскок</i> › 100%@1 | a < b 0%@1"_qs}
        << QStringList{} << 0;
    QTest::addRow("[moodle] reads html too, [plain] does not")
        << u"[moodle]x<sup>2</sup>? {=[plain]<br> ~<!-- c -->b}"_qs
        << QStringList{u"1 «»: ‹x<sup>2</sup>? › | <br> 100%@1 | ‹<!-- c -->b› 0%@1"_qs} << QStringList{} << 0;
    QTest::addRow("markdown emphasis and code")
        << u"[markdown]**Берлин** — _столица_, __да__ *и* `код`, ``a`b``, snake_case, 2 * 3, \\*звёзды\\* {=a ~b}"_qs
        << QStringList{u"1 «»: Берлин — столица, да и код, a`b, snake_case, 2 * 3, *звёзды* | a 100%@1 | b 0%@1"_qs}
        << QStringList{} << 0;
    QTest::addRow("markdown markers without their pair stay")
        << u"[markdown]**a *b* c_ `d {=x ~y}"_qs << QStringList{u"1 «»: **a b c_ `d | x 100%@1 | y 0%@1"_qs}
        << QStringList{} << 0;
    QTest::addRow("a byte order mark before a category")
        << u"Q1 {=a ~b}\n\n\uFEFF$CATEGORY: B\nQ2 {=c ~d}"_qs
        << QStringList{u"1 «»: Q1 | a 100%@1 | b 0%@1"_qs, u"4 «B»: Q2 | c 100%@4 | d 0%@4"_qs}
        << QStringList{warning_at(3, messages::byte_order_mark_dropped())} << 0;
    QTest::addRow("a byte order mark inside a text")
        << u"Q\uFEFF1 {=a ~b\uFEFF}"_qs << QStringList{u"1 «»: Q1 | a 100%@1 | b 0%@1"_qs}
        << QStringList{warning_at(1, messages::byte_order_mark_dropped())} << 0;
    QTest::addRow("a skipped block counts its questions")
        << u"Q1 {=a ~b}\nQ2 {=c ~d}\nQ3 {=e ~f}\n\nQ4 {=g ~h}"_qs << QStringList{u"5 «»: Q4 | g 100%@5 | h 0%@5"_qs}
        << QStringList{skipped_at(1, messages::two_answer_blocks())} << 3;
    QTest::addRow("two answer blocks on one line are one question")
        << u"Q1 {=a ~b} and {=c ~d}\nQ2 {=e\n~f} Q3 {=g ~h}"_qs << QStringList{}
        << QStringList{skipped_at(1, messages::two_answer_blocks())} << 2;
}

void TestGiftReader::real_file_habit()
{
    QFETCH(QString, text);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, warnings);
    QFETCH(qint32, skipped);

    Warnings seen;
    const ImportedQuestions read = read_gift(text, u"q.gift"_qs, marked_html, seen.sink);
    QCOMPARE(question_lines(read), questions);
    QCOMPARE(seen.lines, warnings);
    QCOMPARE(read.skipped, skipped);
}

void TestGiftReader::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The first question's text; empty when the file is refused.
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("warnings");

    QTest::addRow("Windows-1251, with a warning") << exchange_fixture(u"gift/cp1251.gift"_qs) << u"Столица России?"_qs
                                                  << QStringList{warning_at(0, messages::read_as_windows_1251())};
    QTest::addRow("UTF-8 with a byte order mark") << QByteArray("\xEF\xBB\xBF"
                                                                "\xD0\x9A\xD1\x82\xD0\xBE? {=a ~b}")
                                                  << u"Кто?"_qs << QStringList{};
    QTest::addRow("ASCII alone gets no warning") << QByteArray("Who? {=a ~b}") << u"Who?"_qs << QStringList{};
    const QByteArray many_letters = QString(u"Ж"_qs).repeated(200).toUtf8();
    QTest::addRow("UTF-8 with a broken byte stays UTF-8") << QByteArray("x {=a ~b}\n\n") + many_letters
            + "\xFF {=c ~d}\n" << u"x"_qs << QStringList{warning_at(3, messages::bytes_not_utf8())};
    QTest::addRow("UTF-16 is read") << exchange_fixture(u"gift/utf16.gift"_qs) << u"Столица России?"_qs
                                    << QStringList{};
    QTest::addRow("a document is refused") << exchange_fixture(u"gift/document.gift"_qs) << QString() << QStringList{};
}

void TestGiftReader::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, question);
    QFETCH(QStringList, warnings);

    Warnings seen;
    const Outcome<QString> text = decode_question_file(bytes, u"q.gift"_qs, seen.sink);
    QCOMPARE(seen.lines, warnings);
    if (question.isEmpty()) {
        QVERIFY(!text.ok());
        QCOMPARE(text.failure().line, 0);
        QVERIFY2(text.failure().message.contains(u"двоичный файл"), qPrintable(text.failure().message));
        QCOMPARE(text.failure().hints, QStringList{notes::save_as_text()});
        return;
    }
    QVERIFY(text.ok());
    const ImportedQuestions read = read_gift(text.value(), u"q.gift"_qs, {}, {});
    QVERIFY(!read.questions.empty());
    QCOMPARE(read.questions.front().text, question);
}

void TestGiftReader::fixture_makes_a_bank_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name :
         {"escapes", "weights", "categories", "comments", "skipped_types", "too_many_answers", "multi_line",
          "missing_word", "true_false", "feedback", "formats", "rounding", "cp1251", "categories_without_blank_lines"})
        QTest::addRow("%s", name) << u"gift/"_qs + QString::fromLatin1(name) + u".gift"_qs;
}

void TestGiftReader::fixture_makes_a_bank()
{
    QFETCH(QString, file);
    const Outcome<QString> text = decode_question_file(exchange_fixture(file), file, {});
    QVERIFY(text.ok());
    const ImportedQuestions read = read_gift(text.value(), file, marked_html, {});
    for (const TextEncoding encoding : {TextEncoding::utf8, TextEncoding::windows_1251}) {
        QString problem;
        ImportOptions options;
        options.encoding = encoding;
        const auto bank = write_and_read_back(read, options, &problem);
        QVERIFY2(bank, qPrintable(problem));
        QCOMPARE(bank->read.total_questions, qint32(read.questions.size()));
    }
}

// A superscript that the bank's encoding cannot hold as one is spelled
// out, and the teacher is told at the question's line, in GIFT and in
// Moodle XML alike (the converter marks it; plain_text() takes the mark).
void TestGiftReader::spelled_out_scripts_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("wording");
    QTest::addColumn<bool>("warned");
    QTest::addRow("UTF-8: Unicode's superscripts") << int(ScriptForm::unicode_where_possible) << u"2¹⁰ = ?"_qs << false;
    QTest::addRow("Windows-1251: spelled out") << int(ScriptForm::spelled_out) << u"2^(10) = ?"_qs << true;
}

void TestGiftReader::spelled_out_scripts()
{
    QFETCH(int, form);
    QFETCH(QString, wording);
    QFETCH(bool, warned);
    Warnings seen;
    const ImportedQuestions read = read_gift(u"::Q::[html]2<sup>10</sup> \\= ? {=1024 ~210}\n"_qs, u"f.gift"_qs,
                                             html_to_text(ScriptForm(form)), seen.sink);
    QCOMPARE(read.questions.size(), size_t(1));
    QCOMPARE(read.questions.front().text, wording);
    QCOMPARE(seen.lines.contains(warning_at(1, messages::scripts_spelled_out())), warned);
}

void TestGiftReader::large_file_in_order_data()
{
    QTest::addColumn<int>("count");

    // The blocks of a large file are read over several cores: the
    // questions, groups and warnings come in the file's order all the same.
    QTest::addRow("1,000 questions") << 1000;
    QTest::addRow("5,000 questions") << 5000;
}

void TestGiftReader::large_file_in_order()
{
    QFETCH(int, count);

    QString text;
    QStringList questions;
    QStringList warnings;
    qint32 skipped = 0;
    qint64 line = 1;
    QString group;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && i % 400 == 0) {
            group = u"Тема %1"_qs.arg(i);
            text += u"$CATEGORY: "_qs + group + u'\n';
            ++line;
        }
        const QString wording = u"Вопрос %1"_qs.arg(i);
        const QString taken = QString::number(line) + u" «"_qs + group + u"»: "_qs + wording + u" | да 100%@"_qs
            + QString::number(line) + u" | нет 0%@"_qs + QString::number(line);
        if (i % 7 == 3) {
            text += wording + u" {=один =два}\n"_qs;
            warnings << skipped_at(line, messages::short_answer());
            ++skipped;
        } else if (i % 11 == 5) {
            text += wording + u" {=да#верно ~нет}\n"_qs;
            warnings << warning_at(line, messages::feedback_dropped());
            questions << taken;
        } else if (i % 13 == 6) {
            text += QChar(QChar::ByteOrderMark) + wording + u" {=да ~нет}\n"_qs;
            warnings << warning_at(line, messages::byte_order_mark_dropped());
            questions << taken;
        } else {
            text += wording + u" {=да ~нет}\n"_qs;
            questions << taken;
        }
        text += u'\n';
        line += 2;
    }

    Warnings seen;
    const ImportedQuestions read = read_gift(text, u"q.gift"_qs, {}, seen.sink);
    QCOMPARE(question_lines(read), questions);
    QCOMPARE(seen.lines, warnings);
    QCOMPARE(read.skipped, skipped);
    QCOMPARE(read.groups.size(), size_t((count - 1) / 400 + 1));
}

void TestGiftReader::line_ends_read_alike_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name : {"escapes", "weights", "categories", "comments", "skipped_types", "too_many_answers",
                             "multi_line", "missing_word", "true_false", "feedback", "formats", "rounding",
                             "categories_without_blank_lines", "key_first", "nothing_usable"})
        QTest::addRow("%s", name) << u"gift/"_qs + QString::fromLatin1(name) + u".gift"_qs;
    QTest::addRow("Moodle's examples") << u"published/gift/moodle_examples.gift.txt"_qs;
    QTest::addRow("Moodle's questions") << u"published/gift/moodle_questions.gift.txt"_qs;
    QTest::addRow("markdown") << u"published/gift/peg_markdown.gift"_qs;
}

// A block whose lines end with LF alone and hold no escape is read where
// it stands in the file; with CR LF, the same block is copied first. Both
// give the same questions, lines and warnings.
void TestGiftReader::line_ends_read_alike()
{
    QFETCH(QString, file);
    const Outcome<QString> text = decode_question_file(exchange_fixture(file), file, {});
    QVERIFY(text.ok());
    QString with_cr = text.value();
    with_cr.replace(u"\r\n"_qs, u"\n"_qs).replace(u'\n', u"\r\n"_qs);
    QString lf = with_cr;
    lf.replace(u"\r\n"_qs, u"\n"_qs);
    Warnings lf_seen;
    Warnings cr_seen;
    const ImportedQuestions from_lf = read_gift(lf, file, marked_html, lf_seen.sink);
    const ImportedQuestions from_cr = read_gift(with_cr, file, marked_html, cr_seen.sink);
    QCOMPARE(lf_seen.lines, cr_seen.lines);
    QCOMPARE(from_lf.skipped, from_cr.skipped);
    QCOMPARE(from_lf.questions.size(), from_cr.questions.size());
    for (size_t q = 0; q < from_lf.questions.size(); ++q) {
        const ImportedQuestion &a = from_lf.questions[q];
        const ImportedQuestion &b = from_cr.questions[q];
        QCOMPARE(a.text, b.text);
        QCOMPARE(a.line, b.line);
        QCOMPARE(a.group, b.group);
        QCOMPARE(a.answers.size(), b.answers.size());
        for (size_t k = 0; k < a.answers.size(); ++k) {
            QCOMPARE(a.answers[k].text, b.answers[k].text);
            QCOMPARE(a.answers[k].line, b.answers[k].line);
            QCOMPARE(a.answers[k].percent, b.answers[k].percent);
        }
    }
    QVERIFY(!from_lf.questions.empty() || !lf_seen.lines.isEmpty());
}

QTEST_GUILESS_MAIN(TestGiftReader)
#include "test_gift_reader.moc"
