// The class list, the marks a bank's grades stand for, and the school's
// figures over them, each checked against values worked out by hand.

#include "core/review/class_list.h"
#include "core/review/class_summary.h"
#include "core/review/results_query.h"
#include "core/stats/school_marks.h"

#include "support/bank_files.h"
#include "support/class_fixture.h"

#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// A bank of the given thresholds and names, with one question.
TestBank scale_bank(const QString &thresholds, const QString &names)
{
    // The smallest bank that still has a grade scale: the thresholds and names fill the two open
    // lines, and record 10 is the wording, with 11 and 12 its answers worth 1 and 0 points. The
    // two-argument arg fills both places in one pass, so nothing inside the thresholds can be
    // taken for the second place.
    return read_bank_text(QStringLiteral("Всего вопросов:\n1\nВопросов в тесте:\n1\n1\n-1\nВремя теста (мин):\n10\n%1\n"
                                         "%2\n\n)\n[BEGIN KVIZARD_DB]\n10)Вопрос?\n11)1)Да\n12)0)Нет\n")
                              .arg(thresholds, names));
}

ResultsView view_of(const ClassFixture &fixture, Selection selection = default_selection)
{
    // Only the log is named here. A class list, where the fixture wrote one, has to be found from
    // the log's path.
    ResultsSources sources;
    sources.log_path = fixture.log_path();
    // A fixed locale keeps the outcome the same on every machine, whatever its regional settings
    // are.
    sources.locale = QLocale::c();
    ResultsQuery query;
    query.selection = selection;
    // The data is handed over in a shared pointer, and the tests reach it again through the view's
    // data member after this function has returned.
    return run_query(std::make_shared<const ResultsData>(load_results(sources)), query);
}

// The rows as "name:mark" ("name:—" for a listed student who did not write).
QStringList rows_text(const std::vector<SummaryRow> &rows)
{
    // The attempt is looked at before the mark. A student who wrote but whose grade gives no mark
    // shows as a question mark, which keeps that case apart from one who did not write.
    QStringList text;
    for (const SummaryRow &row : rows)
        text << row.name + u':' + (!row.attempt ? u"—"_qs : row.mark ? QString::number(*row.mark) : u"?"_qs);
    return text;
}

} // namespace

// The tests climb from the parts to the whole: one line of a list, the list's path and file, the
// scale of marks, rounding and the figures. The last ones run a log through load_results and
// run_query and check the summary that comes out.
class TestClassSummary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listed_names_data();
    void listed_names();
    void list_beside_the_log_data();
    void list_beside_the_log();
    void list_in_each_encoding_data();
    void list_in_each_encoding();
    void mark_scales_data();
    void mark_scales();
    void percents_data();
    void percents();
    void figures_by_hand_data();
    void figures_by_hand();
    void summary_of_a_class_data();
    void summary_of_a_class();
    void without_a_list();
    void list_named_but_missing();
    void a_line_without_its_record();
};

void TestClassSummary::listed_names_data()
{
    QTest::addColumn<QString>("line");
    // An empty name means that the line lists no one and is to be passed over.
    QTest::addColumn<QString>("name");
    QTest::addRow("plain") << u"Иванов Пётр"_qs << u"Иванов Пётр"_qs;
    QTest::addRow("number and point") << u"1. Иванов Пётр"_qs << u"Иванов Пётр"_qs;
    QTest::addRow("number and bracket") << u"12) Петрова Анна "_qs << u"Петрова Анна"_qs;
    // A tab after the number is enough to mark it as a list number, as in a table copied from
    // elsewhere. A plain blank is not, as a row further down shows.
    QTest::addRow("number and tab") << u"3\tСидоров Иван"_qs << u"Сидоров Иван"_qs;
    QTest::addRow("number without a blank") << u"4.Ким Ли"_qs << u"Ким Ли"_qs;
    QTest::addRow("blank line") << u"   "_qs << QString();
    QTest::addRow("comment") << u"// 7 «Б»"_qs << QString();
    QTest::addRow("comment after blanks") << u"  // 7 «Б»"_qs << QString();
    // The number is taken off before the line is tested for a comment. In the other order this
    // line would yield a student whose name begins with the comment mark.
    QTest::addRow("numbered comment") << u"3. // ушёл в 7 «А»"_qs << QString();
    // A number is dropped only at the start of the line; here it is part of the name.
    QTest::addRow("a number inside is kept") << u"Иванов 2."_qs << u"Иванов 2."_qs;
    QTest::addRow("a number with a blank is kept") << u"5 Орлов"_qs << u"5 Орлов"_qs;
    // Once the number is gone nothing remains, and the line counts as blank instead of giving a
    // student without a name.
    QTest::addRow("a number alone names no one") << u"12."_qs << QString();
}

void TestClassSummary::listed_names()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QCOMPARE(listed_name(line), name);
}

void TestClassSummary::list_beside_the_log_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("list");
    // The extension gives way to .class.txt, so the list sorts next to its log and cannot have the
    // same path.
    QTest::addRow("extension") << u"/школа/7Б.txt"_qs << u"/школа/7Б.class.txt"_qs;
    QTest::addRow("no extension") << u"/школа/results"_qs << u"/школа/results.class.txt"_qs;
    // Just the part after the last point is replaced, so a year or another suffix within the name
    // stays and tells two logs of one class apart.
    QTest::addRow("the last extension only") << u"/школа/7Б.2025.log"_qs << u"/школа/7Б.2025.class.txt"_qs;
}

void TestClassSummary::list_beside_the_log()
{
    QFETCH(QString, log);
    QFETCH(QString, list);
    QCOMPARE(class_list_path(log), list);
}

void TestClassSummary::list_in_each_encoding_data()
{
    // The row carries an index into file_forms and not the form itself, which keeps the column a
    // plain int. The form's name becomes the row's name, so a failure says which encoding it was.
    QTest::addColumn<int>("form");
    for (int k = 0; k < int(std::size(file_forms)); ++k)
        QTest::addRow("%s", file_forms[k].name) << k;
}

// A list as an electronic journal copies it, in each of a bank's forms: the
// numbers dropped, a second line of one student (ё as е, another case)
// warned of with both lines, and left out.
void TestClassSummary::list_in_each_encoding()
{
    QFETCH(int, form);
    // The directory and the file in it are removed when the test function ends, so the rows do not
    // see each other's lists.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"7Б.class.txt"_qs);
    // The text has six lines: a comment, a student, a blank line, two students and the repeated
    // one. The three numbers are written in three ways: point and tab, bracket and blank, and tab
    // alone.
    QVERIFY(write_file(path,
                       encode_text(u"// 7 «Б»\n1.\tАндреев Антон\n\n2) Ёлкина Яна\n3\tЩукин Эдуард\nелкина "
                                   u"яна\n"_qs,
                                   file_forms[form])));
    // The reader is given just the path, so it has to tell the encoding from the bytes.
    const ClassList list = read_class_list(path);
    QCOMPARE(list.error, QString());
    QStringList names;
    QList<qint64> lines;
    for (const ClassListStudent &student : list.students) {
        names << student.name;
        lines << student.line;
    }
    QCOMPARE(names, (QStringList{u"Андреев Антон"_qs, u"Ёлкина Яна"_qs, u"Щукин Эдуард"_qs}));
    // Lines are counted as in the file, with the comment at 1 and the blank line at 3 included.
    // That lets a teacher find the line a message names.
    QCOMPARE(lines, (QList<qint64>{2, 4, 5}));
    QCOMPARE(list.warnings.size(), size_t(1));
    QCOMPARE(list.warnings[0].line, 6);
    QCOMPARE(list.warnings[0].reason, u"«елкина яна» — тот же ученик, что в строке 4"_qs);
}

void TestClassSummary::mark_scales_data()
{
    QTest::addColumn<QString>("thresholds");
    QTest::addColumn<QString>("names");
    // One entry more than the bank has grades, because the result without a grade comes first. An
    // empty list means that the scale gives no marks, and then a reason is expected.
    QTest::addColumn<QList<int>>("marks");
    QTest::addColumn<QString>("reason");
    // «не выявлена.» first, then the bank's grades in order.
    QTest::addRow("four grades") << u"30,50,70,85"_qs << u"неуд,уд,хор,отл"_qs << QList<int>{2, 2, 3, 4, 5}
                                 << QString();
    // With three grades the lowest is already a 3, so mark 2 comes only from the result without a
    // grade. With four, both that result and the lowest grade give 2.
    QTest::addRow("three grades") << u"50,70,85"_qs << u"уд,хор,отл"_qs << QList<int>{2, 3, 4, 5} << QString();
    // The reason names the number of grades found, so this row and the next differ in that number
    // alone.
    QTest::addRow("two grades") << u"1,50"_qs << u"незачёт,зачёт"_qs << QList<int>{}
                                << u"оценок в шкале банка 2, а отметки 2–5 дают шкалы из четырёх или трёх оценок"_qs;
    QTest::addRow("five grades") << u"1,20,40,60,80"_qs << u"1,2,3,4,5"_qs << QList<int>{}
                                 << u"оценок в шкале банка 5, а отметки 2–5 дают шкалы из четырёх или трёх оценок"_qs;
    // Two equal neighbours, 50 and 50, are enough to refuse the scale: rising is meant strictly.
    // The number of grades is right here, so the order alone is at fault.
    QTest::addRow("thresholds not rising")
        << u"30,50,50,85"_qs << u"неуд,уд,хор,отл"_qs << QList<int>{}
        << u"пороги оценок в банке не возрастают, и оценки нельзя считать отметками"_qs;
}

void TestClassSummary::mark_scales()
{
    QFETCH(QString, thresholds);
    QFETCH(QString, names);
    QFETCH(QList<int>, marks);
    QFETCH(QString, reason);
    const TestBank bank = scale_bank(thresholds, names);
    const MarkScale scale = mark_scale(bank);
    // The marks are compared as a whole list, so a missing or an extra entry fails as well as a
    // wrong one.
    QCOMPARE(QList<int>(scale.marks.begin(), scale.marks.end()), marks);
    QCOMPARE(scale.reason, reason);
    // A refused scale has no marks to look up. The scales that are accepted in the table both
    // contain the grades asked for below.
    if (!marks.isEmpty()) {
        // By the name an attempt has, blanks around it or not.
        const std::vector<QString> order = grade_scale(bank);
        // No grade reached still counts as a 2 and not as a missing mark, so such a student stays
        // in the figures.
        QCOMPARE(mark_of(u"не выявлена."_qs, order, scale), std::optional<int>(2));
        QCOMPARE(mark_of(u" отл"_qs, order, scale), std::optional<int>(5));
        QCOMPARE(mark_of(u"хор"_qs, order, scale), std::optional<int>(4));
        // A name that the bank does not have gives no mark at all. Turning it into a 2 would lower
        // the class's figures without cause.
        QCOMPARE(mark_of(u"нет такой"_qs, order, scale), std::optional<int>());
    }
}

void TestClassSummary::percents_data()
{
    QTest::addColumn<double>("value");
    // The expected text has a decimal comma and one digit after it, even where that digit is 0.
    QTest::addColumn<QString>("text");
    QTest::addRow("whole") << 75.0 << u"75,0 %"_qs;
    QTest::addRow("hundred") << 100.0 << u"100,0 %"_qs;
    QTest::addRow("zero") << 0.0 << u"0,0 %"_qs;
    // 2,25 and 0,25 are exact in binary: half away from zero, not to even.
    QTest::addRow("half up") << 2.25 << u"2,3 %"_qs;
    QTest::addRow("half up from 0") << 0.25 << u"0,3 %"_qs;
    // The sign does not change the rounding: -2.25 goes to -2,3, the mirror image of 2.25.
    // Rounding halves upwards would give -2,2.
    QTest::addRow("half of a negative") << -2.25 << u"-2,3 %"_qs;
    QTest::addRow("a third") << 100.0 / 3 << u"33,3 %"_qs;
    QTest::addRow("two thirds") << 200.0 / 3 << u"66,7 %"_qs;
    // The counterweight to the row below it: lifting a half that is stored a hair too low must not
    // go as far as a value 0.0001 short of one.
    QTest::addRow("just below a half") << 2.2499 << u"2,2 %"_qs;
    // A half that a double holds a hair below it.
    QTest::addRow("a half held below") << 52.45 << u"52,5 %"_qs;
    // The smallest positive half at one decimal; it has to go up to 0,1 and not vanish into 0.
    QTest::addRow("a half of a tenth") << 0.05 << u"0,1 %"_qs;
}

void TestClassSummary::percents()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(school_percent(value), text);
}

void TestClassSummary::figures_by_hand_data()
{
    QTest::addColumn<QList<int>>("marks");
    // The number of students in the list, where 0 stands for no list and leaves out the last three
    // lines. Students who did not write enlarge this divisor and add nothing to the sum.
    QTest::addColumn<qint64>("listed");
    // The lines in the order they are shown: three figures over those who wrote, then the same
    // three over the list. In СОУ a 5 weighs 100, a 4 weighs 64, a 3 weighs 36 and a 2 weighs 16.
    QTest::addColumn<QStringList>("lines");
    // 5, 4, 3, 2: n = 4; 3 of 4 with 3 or more, 2 of 4 with 4 or 5; СОУ
    // (100 + 64 + 36 + 16) / 4 = 54. Over a list of 5: 3/5, 2/5, 216/5.
    QTest::addRow("one of each") << QList<int>{5, 4, 3, 2} << qint64(5)
                                 << QStringList{u"Успеваемость: 75,0 %"_qs,
                                                u"Качество знаний: 50,0 %"_qs,
                                                u"СОУ: 54,0 %"_qs,
                                                u"Успеваемость по списку: 60,0 %"_qs,
                                                u"Качество знаний по списку: 40,0 %"_qs,
                                                u"СОУ по списку: 43,2 %"_qs};
    // 5, 4, 4, 3, 3, 3, 2, 2: 6/8 = 75 %, 3/8 = 37,5 %, (100 + 128 + 108 +
    // 32) / 8 = 46; no list.
    QTest::addRow("no list") << QList<int>{5, 4, 4, 3, 3, 3, 2, 2} << qint64(0)
                             << QStringList{u"Успеваемость: 75,0 %"_qs, u"Качество знаний: 37,5 %"_qs,
                                            u"СОУ: 46,0 %"_qs};
    // 5, 5, 4: all pass, all good; (200 + 64) / 3 = 88,0 (88 exactly); over
    // 7: 3/7 = 42,857… → 42,9, (264) / 7 = 37,714… → 37,7.
    QTest::addRow("thirds and sevenths") << QList<int>{5, 5, 4} << qint64(7)
                                         << QStringList{u"Успеваемость: 100,0 %"_qs,
                                                        u"Качество знаний: 100,0 %"_qs,
                                                        u"СОУ: 88,0 %"_qs,
                                                        u"Успеваемость по списку: 42,9 %"_qs,
                                                        u"Качество знаний по списку: 42,9 %"_qs,
                                                        u"СОУ по списку: 37,7 %"_qs};
    // Nobody wrote: only the list's figures, all 0.
    QTest::addRow("nobody wrote") << QList<int>{} << qint64(3)
                                  << QStringList{u"Успеваемость по списку: 0,0 %"_qs,
                                                 u"Качество знаний по списку: 0,0 %"_qs, u"СОУ по списку: 0,0 %"_qs};
}

void TestClassSummary::figures_by_hand()
{
    QFETCH(QList<int>, marks);
    QFETCH(qint64, listed);
    QFETCH(QStringList, lines);
    // No attempts, names or banks take part here, just the marks and the list's size, so a failure
    // lies in the arithmetic or in the wording of the lines.
    const SchoolFigures figures = school_figures(std::vector<int>(marks.begin(), marks.end()), listed);
    const std::vector<QString> got = school_figure_lines(figures);
    QCOMPARE(QStringList(got.begin(), got.end()), lines);
}

void TestClassSummary::summary_of_a_class_data()
{
    // The two enums travel through the table as int and are cast back in the test.
    QTest::addColumn<int>("scale");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QStringList>("rows");
    // Students who have an attempt but are not in the list. They are shown apart and stay out of
    // the figures.
    QTest::addColumn<QStringList>("outside");
    QTest::addColumn<QStringList>("notes");
    // Marks 5, 4, 3, 2, 5, 4, 2, 4 of the 8 of the list who wrote (the 3
    // of Иванов, outside it, is left out): n₅ = 2, n₄ = 3, n₃ = 1, n₂ = 2.
    // Успеваемость 6/8 = 75,0; качество 5/8 = 62,5; СОУ (200 + 192 + 36 +
    // 32) / 8 = 460/8 = 57,5. Over the list of 10: 60,0; 50,0; 46,0.
    const QStringList outside_note{u"Нет в списке класса (опечатка или ученик другого класса), в показатели не "
                                   u"входят: «Иванов Пётр»"_qs};
    // The rows keep the order of the list, and the two students without an attempt hold their
    // places with a dash.
    const QStringList first_rows{u"Андреев Антон:5"_qs,    u"Борисова Вера:4"_qs, u"Васильев Глеб:3"_qs,
                                 u"Григорьева Дарья:2"_qs, u"Дмитриев Егор:5"_qs, u"Егорова Жанна:4"_qs,
                                 u"Жуков Захар:—"_qs,      u"Зайцева Ирина:2"_qs, u"Ильин Кирилл:—"_qs,
                                 u"Ковалёва Лена:4"_qs};
    // The notes come in a fixed order: the figures, the count of the list and of those absent,
    // then the names from outside it. The list of 10 less the 2 absent gives the 8 behind the
    // first three figures.
    const QStringList first_notes = QStringList{u"Успеваемость: 75,0 %"_qs,
                                                u"Качество знаний: 62,5 %"_qs,
                                                u"СОУ: 57,5 %"_qs,
                                                u"Успеваемость по списку: 60,0 %"_qs,
                                                u"Качество знаний по списку: 50,0 %"_qs,
                                                u"СОУ по списку: 46,0 %"_qs,
                                                u"Учеников в списке класса: 10; не писали: 2"_qs}
        + outside_note;
    QTest::addRow("four grades, first attempts") << int(ClassScale::four_grades) << int(Selection::first) << first_rows
                                                 << QStringList{u"Иванов Пётр:3"_qs} << first_notes;
    // Андреев's last attempt is 25 %, mark 2: n₅ = 1, n₂ = 3. 5/8 = 62,5;
    // 4/8 = 50,0; (100 + 192 + 36 + 48) / 8 = 376/8 = 47,0. Over 10:
    // 50,0; 40,0; 37,6.
    QStringList last_rows = first_rows;
    // The other rows stay as they are, so whatever changes in the figures comes from this one
    // student's last attempt.
    last_rows[0] = u"Андреев Антон:2"_qs;
    QTest::addRow("four grades, last attempts")
        << int(ClassScale::four_grades) << int(Selection::last) << last_rows << QStringList{u"Иванов Пётр:3"_qs}
        << QStringList{u"Успеваемость: 62,5 %"_qs,
                       u"Качество знаний: 50,0 %"_qs,
                       u"СОУ: 47,0 %"_qs,
                       u"Успеваемость по списку: 50,0 %"_qs,
                       u"Качество знаний по списку: 40,0 %"_qs,
                       u"СОУ по списку: 37,6 %"_qs,
                       u"Учеников в списке класса: 10; не писали: 2"_qs}
            + outside_note;
    // «все попытки» still takes one attempt a student, the first.
    QTest::addRow("four grades, all attempts: the first of each")
        << int(ClassScale::four_grades) << int(Selection::all) << first_rows << QStringList{u"Иванов Пётр:3"_qs}
        << first_notes;
    // Marks 5, 4, 3 and 2 (37,5 % is below the lowest threshold, 50):
    // 3/4 = 75,0; 2/4 = 50,0; 216/4 = 54,0. Over the list of 5: 60,0;
    // 40,0; 216/5 = 43,2.
    QTest::addRow("three grades") << int(ClassScale::three_grades) << int(Selection::first)
                                  << QStringList{u"Орлов Олег:5"_qs, u"Павлова Рита:4"_qs, u"Романов Сергей:3"_qs,
                                                 u"Соколова Таня:2"_qs, u"Титов Умар:—"_qs}
                                  << QStringList{}
                                  << QStringList{u"Успеваемость: 75,0 %"_qs,
                                                 u"Качество знаний: 50,0 %"_qs,
                                                 u"СОУ: 54,0 %"_qs,
                                                 u"Успеваемость по списку: 60,0 %"_qs,
                                                 u"Качество знаний по списку: 40,0 %"_qs,
                                                 u"СОУ по списку: 43,2 %"_qs,
                                                 u"Учеников в списке класса: 5; не писали: 1"_qs};
}

void TestClassSummary::summary_of_a_class()
{
    QFETCH(int, scale);
    QFETCH(int, selection);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, outside);
    QFETCH(QStringList, notes);
    const ClassFixture fixture{ClassScale(scale)};
    const ResultsView view = view_of(fixture, Selection(selection));
    QVERIFY(view.data->class_list);
    // The view was given the log alone, so this shows that the list was found by its place beside
    // the log.
    QCOMPARE(view.data->class_list->path, fixture.list_path());
    QVERIFY(view.summary.has_list);
    QCOMPARE(rows_text(view.summary.rows), rows);
    QCOMPARE(rows_text(view.summary.outside), outside);
    const std::vector<QString> got = summary_notes(view.summary);
    // The whole list of notes is compared, so a note too many or out of order fails too.
    QCOMPARE(QStringList(got.begin(), got.end()), notes);
    // Each row's number is its place in the list.
    for (size_t k = 0; k < view.summary.rows.size(); ++k)
        QCOMPARE(view.summary.rows[k].number, qint64(k + 1));
}

// Without a list, the students who wrote, in the order they first did,
// and the figures over them alone.
void TestClassSummary::without_a_list()
{
    // The second argument keeps the fixture from writing a class list, while the log is the same
    // kind as before.
    const ClassFixture fixture{ClassScale::three_grades, false};
    const ResultsView view = view_of(fixture);
    // With no list beside the log the pointer is empty, which is not an error. A list that was
    // asked for and not found is told apart from this in the next test.
    QVERIFY(!view.data->class_list);
    QVERIFY(!view.summary.has_list);
    // Титов Умар, whom the list names as absent, does not appear: without the list nothing tells
    // that he exists.
    QCOMPARE(rows_text(view.summary.rows),
             (QStringList{u"Орлов Олег:5"_qs, u"Павлова Рита:4"_qs, u"Романов Сергей:3"_qs, u"Соколова Таня:2"_qs}));
    // Three lines and no more. The figures over the list and the count of those absent both need a
    // list, so they drop out together.
    const std::vector<QString> got = summary_notes(view.summary);
    QCOMPARE(QStringList(got.begin(), got.end()),
             (QStringList{u"Успеваемость: 75,0 %"_qs, u"Качество знаний: 50,0 %"_qs, u"СОУ: 54,0 %"_qs}));
}

// A list named that is not there is an error of its own, not a class
// without a list.
void TestClassSummary::list_named_but_missing()
{
    const ClassFixture fixture{ClassScale::three_grades, false};
    ResultsSources sources;
    sources.log_path = fixture.log_path();
    // Setting the path by hand asks for this very file, unlike the search beside the log, where
    // finding nothing is allowed.
    sources.class_list_path = fixture.dir.filePath(u"нет такого.txt"_qs);
    const ResultsData data = load_results(sources);
    // The list object has to be present even though the file is not, since it is what carries the
    // error. It is checked first because the next line dereferences it.
    QVERIFY(data.class_list);
    QVERIFY(!data.class_list->error.isEmpty());
    const ResultsView view = run_query(std::make_shared<const ResultsData>(data), {});
    // The summary treats a list that could not be read as no list and does not take it for an
    // empty class. The error in the data is what still tells the user.
    QVERIFY(!view.summary.has_list);
}

// A line of the log without its answer record is left out beside the
// records, as the figures leave it out: Жуков has not written as far as
// the summary goes, and the notes say why.
void TestClassSummary::a_line_without_its_record()
{
    const ClassFixture fixture;
    QByteArray log = read_bytes(fixture.log_path());
    // The line is added to the log alone, with no answer record to go with it. Жуков is one of the
    // two listed students who had no attempt, so a wrongly counted line would show in his row.
    log += QStringLiteral("03.03.2025  10:00:00\tЖуков Захар\t50\r\n").toUtf8();
    // The log has to be rewritten before view_of is called, because the file is read there.
    QVERIFY(write_file(fixture.log_path(), log));
    const ResultsView view = view_of(fixture);
    // Index 6 is his place in the list, the seventh. Reading it with value gives an empty text
    // when the rows are too few, so the comparison fails instead of the program stopping.
    QCOMPARE(rows_text(view.summary.rows).value(6), u"Жуков Захар:—"_qs);
    const std::vector<QString> notes = summary_notes(view.summary);
    // The note is searched for among the others, so the test does not depend on its place.
    QVERIFY(
        std::find(notes.begin(), notes.end(), u"Попыток без записи ответов: 1; в сводку и показатели они не входят"_qs)
        != notes.end());
    // The figure is still 460 / 8. A ninth attempt would move it whatever its mark: with a 4, for
    // one, it would be 524 / 9, or 58,2.
    QVERIFY(std::find(notes.begin(), notes.end(), u"СОУ: 57,5 %"_qs) != notes.end());
}

// The summary is built and checked without any window, so a main without a GUI application is
// enough.
QTEST_GUILESS_MAIN(TestClassSummary)
#include "test_class_summary.moc"
