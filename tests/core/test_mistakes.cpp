// Work on mistakes over a small class worked out by hand: which questions
// go on each student's sheet, with the answer chosen and the best one, and
// which students chose each answer of a question.
//
// The bank (five questions, all in the test):
//   1 Столица Франции?          1 Лион 0, 2 Париж 2, 3 Марсель 0
//   2 Сколько будет 2 + 2?      1 Три 0, 2 Четыре 1, 3 Пять 0
//   3 Какие числа чётные?       1 2 и 4 2, 2 Только 2 1, 3 Только 3 0
//   4 Какого цвета небо днём?   1 Синего 1, 2 Голубого 1, 3 Красного 0
//   5 Сколько дней в неделе?    1 Семь 1, 2 Пять 0
//
// The log, row by row, with the answers chosen at positions 1 to 5 (0:
// none), the points they earn and the total of the 7 possible:
//   0  Аня    2 2 1 1 1   2 1 2 1 1   7  100
//   1  Борис  1 0 2 3 0   0 0 1 0 0   1  14,2
//   2  Вера   3 1 0 2 2   0 0 0 1 0   1  14,2  (her question 1 was worded
//                                               otherwise, and the bank no
//                                               longer has it)
//   3  Борис  2 2 1 2 1   2 1 2 1 1   7  100
//
// Sheets by each student's first attempt:
//   Аня: none.
//   Борис: 1 Лион (0) against Париж (2); 2 no answer against Четыре (1); 3
//   Только 2 (1) against 2 и 4 (2), fewer points than the best; 4 Красного
//   (0) against both Синего and Голубого (1 each); 5 no answer against
//   Семь (1).
//   Вера: 1 answer 3 (0) against answer 2 (2), no wording and no texts; 2
//   Три (0) against Четыре (1); 3 no answer against 2 и 4 (2); 5 Пять (0)
//   against Семь (1).
// By the last attempts Борис has none (row 3).

#include "core/records/identity.h"
#include "core/review/mistakes.h"
#include "core/review/results_query.h"

#include "support/class_files.h"

#include <QStringList>
#include <QTest>

#include <memory>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

const char *const bank_text = "// Банк для проверки работы над ошибками\n"
                              "Всего вопросов:\n5\nВопросов в тесте:\n5\n1\n-1\nВремя теста (мин):\n10\n"
                              "50,70,85\nудовлетворительно,хорошо,отлично\n\n)\n[BEGIN KVIZARD_DB]\n"
                              "10)Столица Франции?\n11)0)Лион\n12)2)Париж\n13)0)Марсель\n\n"
                              "20)Сколько будет 2 + 2?\n21)0)Три\n22)1)Четыре\n23)0)Пять\n\n"
                              "30)Какие числа чётные?\n31)2)2 и 4\n32)1)Только 2\n33)0)Только 3\n\n"
                              "40)Какого цвета небо днём?\n41)1)Синего\n42)1)Голубого\n43)0)Красного\n\n"
                              "50)Сколько дней в неделе?\n51)1)Семь\n52)0)Пять\n";

const std::vector<TakenTest> class_tests = {
    {u"Аня"_qs, {2, 2, 1, 1, 1}},
    {u"Борис"_qs, {1, 0, 2, 3, 0}},
    // Her first question as it was worded when she took it.
    {u"Вера"_qs, {3, 1, 0, 2, 2}, {1}},
    {u"Борис"_qs, {2, 2, 1, 2, 1}},
};

ResultsView view_of(Selection selection, const ClassFiles &files)
{
    auto data = std::make_shared<const ResultsData>(load_results({files.log_path(), {}, QLocale::c()}));
    for (const JournalRow &row : data->journal.rows)
        if (!row.disagreement.isEmpty() || !row.has_record)
            qFatal("a record of the class disagrees: %s", qPrintable(row.disagreement));
    ResultsQuery query;
    query.selection = selection;
    return run_query(data, query);
}

QString answer_text(const SheetAnswer &answer)
{
    return u"%1 %2 (%3)"_qs.arg(answer.answer).arg(answer.text.isEmpty() ? u"—"_qs : answer.text).arg(answer.points);
}

// A sheet in one line: "Борис 1/6 16,6 не выявлена. 5: 1 Столица Франции?
// 1 Лион (0) > 2 Париж (2); ...", a question's number, its wording (or
// "?"), the answer chosen ("нет" for none) and the best ones after ">".
QString sheet_line(const MistakeSheet &sheet)
{
    QStringList questions;
    for (const SheetQuestion &question : sheet.mistakes) {
        QStringList best;
        for (const SheetAnswer &answer : question.best)
            best << answer_text(answer);
        questions << u"%1 %2 %3 > %4"_qs.arg(question.position)
                         .arg(question.known ? question.wording : u"?"_qs)
                         .arg(question.kind == AnswerKind::unanswered ? u"нет"_qs : answer_text(question.chosen))
                         .arg(best.join(u", "_qs));
    }
    return u"%1 %2/%3 %4 %5 %6: %7"_qs.arg(sheet.name)
        .arg(sheet.points)
        .arg(sheet.maximum)
        .arg(sheet.rating, sheet.grade)
        .arg(sheet.questions)
        .arg(questions.isEmpty() ? u"ошибок нет"_qs : questions.join(u"; "_qs));
}

const QString anya = u"Аня 7/7 100 отлично 5: ошибок нет"_qs;
const QString boris =
    u"Борис 1/7 14,2 не выявлена. 5: 1 Столица Франции? 1 Лион (0) > 2 Париж (2); 2 Сколько будет "
    "2 + 2? нет > 2 Четыре (1); 3 Какие числа чётные? 2 Только 2 (1) > 1 2 и 4 (2); 4 Какого "
    "цвета небо днём? 3 Красного (0) > 1 Синего (1), 2 Голубого (1); 5 Сколько дней в неделе? нет > 1 Семь (1)"_qs;
const QString boris_last = u"Борис 7/7 100 отлично 5: ошибок нет"_qs;
const QString vera =
    u"Вера 1/7 14,2 не выявлена. 5: 1 ? 3 — (0) > 2 — (2); 2 Сколько будет 2 + 2? 1 Три (0) > 2 "
    "Четыре (1); 3 Какие числа чётные? нет > 1 2 и 4 (2); 5 Сколько дней в неделе? 2 Пять (0) > 1 Семь (1)"_qs;

} // namespace

class TestMistakes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sheets_data();
    void sheets();
    void sheet_heading();
    void answer_students_of_a_question_data();
    void answer_students_of_a_question();
};

void TestMistakes::sheets_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<std::vector<size_t>>("rows");
    QTest::addColumn<QStringList>("expected");

    const std::vector<size_t> every{0, 1, 2, 3};
    QTest::addRow("the class, first attempts") << int(Selection::first) << every << QStringList{anya, boris, vera};
    QTest::addRow("the class, last attempts") << int(Selection::last) << every << QStringList{anya, boris_last, vera};
    QTest::addRow("every attempt") << int(Selection::all) << every << QStringList{anya, boris, boris_last, vera};
    // The students in the order the rows name them.
    QTest::addRow("two chosen") << int(Selection::first) << std::vector<size_t>{2, 0} << QStringList{vera, anya};
    // A later attempt's row names its student, whose first attempt the
    // figures take.
    QTest::addRow("a student by a later row") << int(Selection::first) << std::vector<size_t>{3} << QStringList{boris};
    QTest::addRow("the rows in the journal's sorted order")
        << int(Selection::first) << std::vector<size_t>{3, 2, 1, 0} << QStringList{boris, vera, anya};
    QTest::addRow("none chosen") << int(Selection::first) << std::vector<size_t>{} << QStringList{};
}

void TestMistakes::sheets()
{
    QFETCH(int, selection);
    QFETCH(std::vector<size_t>, rows);
    QFETCH(QStringList, expected);
    const ClassFiles files(bank_text, class_tests);
    const ResultsView view = view_of(Selection(selection), files);
    QStringList lines;
    for (const MistakeSheet &sheet : mistake_sheets(view, rows))
        lines << sheet_line(sheet);
    QCOMPARE(lines, expected);
}

void TestMistakes::sheet_heading()
{
    const ClassFiles files(bank_text, class_tests);
    const ResultsView view = view_of(Selection::first, files);
    const std::vector<MistakeSheet> sheets = mistake_sheets(view, {1});
    QCOMPARE(sheets.size(), size_t(1));
    QCOMPARE(sheets[0].row, size_t(1));
    QCOMPARE(sheets[0].test, u"bank.txt"_qs);
    QCOMPARE(sheets[0].date, QDate(2025, 3, 3));
    QCOMPARE(sheets[0].time, QTime(9, 11));
    QCOMPARE(sheets[0].mistakes[1].kind, AnswerKind::unanswered);
    QCOMPARE(sheets[0].mistakes[1].chosen.answer, 0);
    QCOMPARE(sheets[0].mistakes[2].kind, AnswerKind::wrong);
}

void TestMistakes::answer_students_of_a_question_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("question");
    QTest::addColumn<QStringList>("expected");

    // Вера's question 1 is another question: it is not among the bank's
    // first one's answers.
    QTest::addRow("question 1") << int(Selection::first) << 1 << QStringList{u"1: Борис"_qs, u"2: Аня"_qs, u"3:"_qs};
    QTest::addRow("question 2, one without an answer")
        << int(Selection::first) << 2 << QStringList{u"1: Вера"_qs, u"2: Аня"_qs, u"3:"_qs, u"0: Борис"_qs};
    QTest::addRow("question 2, every attempt")
        << int(Selection::all) << 2 << QStringList{u"1: Вера"_qs, u"2: Аня, Борис"_qs, u"3:"_qs, u"0: Борис"_qs};
    QTest::addRow("question 4, the last attempts")
        << int(Selection::last) << 4 << QStringList{u"1: Аня"_qs, u"2: Борис, Вера"_qs, u"3:"_qs};
    QTest::addRow("question 5") << int(Selection::first) << 5
                                << QStringList{u"1: Аня"_qs, u"2: Вера"_qs, u"0: Борис"_qs};
}

void TestMistakes::answer_students_of_a_question()
{
    QFETCH(int, selection);
    QFETCH(int, question);
    QFETCH(QStringList, expected);
    const ClassFiles files(bank_text, class_tests);
    const ResultsView view = view_of(Selection(selection), files);
    QStringList lines;
    for (const AnswerStudents &of : answer_students(view, question_identity(*view.bank->bank, question))) {
        QStringList names(of.names.begin(), of.names.end());
        lines << (u"%1:"_qs.arg(of.answer) + (names.isEmpty() ? QString() : u' ' + names.join(u", "_qs)));
    }
    QCOMPARE(lines, expected);
}

QTEST_GUILESS_MAIN(TestMistakes)
#include "test_mistakes.moc"
