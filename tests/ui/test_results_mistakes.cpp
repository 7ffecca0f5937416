// Work on mistakes through the real results window over the results
// fixture (support/results_fixture.h): «Работа над ошибками…» in the File
// menu, the file named by the script of the fake shell and its PDF read
// back with pdftotext; and in «Вопросы» the students who chose an answer,
// shown by a click on it and copied.
//
// By each student's first attempt at bank.txt, the sheets are Иванов
// Пётр's (no mistakes), Петрова Анна's (Лион for Париж) and Сидоров Иван's
// (three questions). Question 2, «Сколько будет 2 + 2?», was drawn by
// Иванов Пётр (answer 2, Четыре), Сидоров Иван (1, Три) and, in his second
// attempt, иванов пётр (1).

#include "ui/results_window.h"

#include "core/tables/journal_table.h"
#include "core/tables/question_table.h"
#include "ui/results/journal_tab.h"
#include "ui/results/questions_tab.h"

#include "support/export_reading.h"
#include "support/fake_results_shell.h"
#include "support/results_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// Keeps a results window open over its own fixture for one test. Members are destroyed in reverse
// order, so the window goes before the shell it was given and before the fixture's files. Tests
// change the shell's scripted answers after construction, and the window picks them up.
struct Opened {
    ResultsFixture fixture;
    FakeResultsShell shell;
    std::unique_ptr<ResultsWindow> window;

    // False builds the fixture without the answer records beside the log, which the refusal test
    // needs.
    explicit Opened(bool with_records = true)
        : fixture(with_records), window(std::make_unique<ResultsWindow>(u"Студент"_qs, shell))
    {
        window->show();
        window->open_log(fixture.log_path());
        settle();
    }

    // Loading is waited for first, then the figures computed from what was loaded. On a timeout
    // the macro returns from this function alone, so the test is marked failed but its caller runs
    // on.
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!window->loading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->figures_pending(), 60000);
    }

    void choose_bank(const QString &name) const
    {
        // The bank is found by its exact text. An unknown name gives -1, which leaves the filter
        // with no current item.
        window->bank_filter()->setCurrentIndex(window->bank_filter()->findText(name));
        settle();
    }

    ResultsWindow *operator->() const { return window.get(); }
};

// The File menu's item of that text, as the teacher finds it.
QAction *file_item(const ResultsWindow &window, const QString &text)
{
    // The menu's title is compared with its mnemonic's ampersand, the item's text without it, so
    // an item's mnemonic may move freely. The whole text must match, ellipsis included, which
    // keeps the class's item apart from the one for chosen students.
    for (QAction *menu : window.menuBar()->actions())
        if (menu->menu() && menu->text() == u"&Файл")
            for (QAction *item : menu->menu()->actions())
                if (item->text().remove(u'&') == text)
                    return item;
    return nullptr;
}

// The first line after the heading of each page: the student's name.
QStringList page_names(const QString &pdf)
{
    QStringList names;
    QStringList pages = pdf_text(pdf).split(u'\f');
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page. Kept, it would count as one page more.
    pages.removeAll(QString());
    for (const QString &page : pages) {
        QStringList lines;
        for (const QString &line : page.split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        // A page that doesn't open with the heading is listed as a continuation, so a sheet
        // running onto a second page adds an entry and breaks the comparison of names. value()
        // gives an empty string where a page has too few lines.
        names << (lines.value(0) == u"Работа над ошибками" ? lines.value(1) : u"(продолжение)"_qs);
    }
    return names;
}

// The journal's shown rows of those names, selected as with Ctrl and a
// click on each.
void select_journal_rows(const ResultsWindow &window, const QStringList &names)
{
    QTableView *view = window.journal()->view();
    const QAbstractItemModel *model = view->model();
    // The rows below are added to the selection one at a time, so whatever was selected before has
    // to go first. Names match by case: «Иванов Пётр» does not pick the row of «иванов пётр».
    view->clearSelection();
    for (int row = 0; row < model->rowCount(); ++row)
        if (names.contains(model->index(row, int(journal_column::name)).data().toString()))
            view->selectionModel()->select(model->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList listed(const QListView *view)
{
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        names << view->model()->index(row, 0).data().toString();
    return names;
}

} // namespace

class TestResultsMistakes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sheets_of_the_class_from_the_menu();
    void sheets_of_the_students_chosen_data();
    void sheets_of_the_students_chosen();
    void sheets_refused_data();
    void sheets_refused();
    void students_of_an_answer_data();
    void students_of_an_answer();
    void cleanup();
};

void TestResultsMistakes::sheets_of_the_class_from_the_menu()
{
    Opened w;
    // With no bank chosen the journal mixes attempts at different banks, and the sheets are
    // refused, as sheets_refused checks.
    w.choose_bank(u"bank.txt"_qs);
    QAction *item = file_item(*w.window, u"Работа над ошибками…"_qs);
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    // Given without an extension on purpose: the file is looked for below with .pdf added.
    const QString saved = w.fixture.dir.filePath(u"ошибки 7А"_qs);
    w.shell.save_paths = {saved};
    // Proposed among the teacher's documents, as every export is.
    const QTemporaryDir documents;
    w.shell.documents = documents.path();
    // Nothing is waited for afterwards, so the export has to be finished, file and all, when
    // trigger() returns.
    item->trigger();
    QCOMPARE(w.shell.messages, QStringList());
    QCOMPARE(w.shell.titles, QStringList{u"Сохранить работу над ошибками"_qs});
    QCOMPARE(w.shell.suggestions,
             QStringList{QDir(documents.path()).filePath(u"results — работа над ошибками.pdf"_qs)});

    const QString pdf = saved + u".pdf"_qs;
    QVERIFY(QFileInfo::exists(pdf));
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &status), 0);
    // The mask leaves the permission bits alone. 0600 lets only the owner read sheets that hold
    // students' names and answers.
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
    // Иванов Пётр gets a page although he made no mistakes.
    QCOMPARE(page_names(pdf), (QStringList{u"Иванов Пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs}));
    const QString text = pdf_text(pdf);
    QVERIFY2(text.contains(u"Ответ с наибольшим баллом: 2) Азот — 3 балла"_qs), qPrintable(text));
    QVERIFY(text.contains(u"Ваш ответ: 1) Лион — 0 баллов"_qs));
}

void TestResultsMistakes::sheets_of_the_students_chosen_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("names");

    // The two lists differ in order: rows are selected as the journal shows them, whatever the
    // order of chosen, while names must give the order of the pages.
    QTest::addRow("two students") << int(Selection::first) << QStringList{u"Сидоров Иван"_qs, u"Петрова Анна"_qs}
                                  << QStringList{u"Петрова Анна"_qs, u"Сидоров Иван"_qs};
    // A later attempt's row chooses its student, whose first attempt the
    // statistics take.
    QTest::addRow("a student by a later attempt")
        << int(Selection::first) << QStringList{u"иванов пётр"_qs} << QStringList{u"Иванов Пётр"_qs};
    // One row is selected, yet two pages are expected: the row stands for its student, and with
    // every attempt counted each of his attempts has a sheet.
    QTest::addRow("every attempt of a student")
        << int(Selection::all) << QStringList{u"Иванов Пётр"_qs} << QStringList{u"Иванов Пётр"_qs, u"иванов пётр"_qs};
}

void TestResultsMistakes::sheets_of_the_students_chosen()
{
    QFETCH(int, selection);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, names);
    Opened w;
    // Found by the value stored with the item, so the order of the choices doesn't matter. The
    // wait inside choose_bank then covers both changes.
    w->selection_choice()->setCurrentIndex(w->selection_choice()->findData(selection));
    w.choose_bank(u"bank.txt"_qs);
    select_journal_rows(*w.window, chosen);
    // Fails here if a name matched no shown row or more than one, before the PDF is blamed for it.
    QCOMPARE(int(w->journal()->chosen_rows().size()), int(chosen.size()));
    QAction *item = file_item(*w.window, u"Работа над ошибками: выбранные ученики…"_qs);
    QVERIFY(item);
    // This path already ends in .pdf and is read back unchanged, so the extension must not be
    // added twice.
    const QString pdf = w.fixture.dir.filePath(u"выбранные.pdf"_qs);
    w.shell.save_paths = {pdf};
    item->trigger();
    QCOMPARE(w.shell.messages, QStringList());
    QCOMPARE(page_names(pdf), names);
}

void TestResultsMistakes::sheets_refused_data()
{
    QTest::addColumn<bool>("records");
    QTest::addColumn<QString>("message");

    QTest::addRow("two banks") << true
                               << u"i В журнале попытки разных банков. Отчёт — по одному тесту: выберите банк в "
                                  "фильтре «Банк»."_qs;
    QTest::addRow("no records") << false
                                << u"i Работа над ошибками берётся из записей ответов, а их рядом с журналом нет."_qs;
}

void TestResultsMistakes::sheets_refused()
{
    QFETCH(bool, records);
    QFETCH(QString, message);
    Opened w(records);
    // Counted before the attempt, so that a PDF or any other file left in the folder shows up as a
    // difference.
    const int files = int(QDir(w.fixture.dir.path()).entryList(QDir::Files).size());
    // A path is ready even though a refusal is expected: an export that went ahead would have
    // somewhere to write and be caught by the count.
    w.shell.save_paths = {w.fixture.dir.filePath(u"ошибки.pdf"_qs)};
    file_item(*w.window, u"Работа над ошибками…"_qs)->trigger();
    QCOMPARE(w.shell.messages, QStringList{message});
    QCOMPARE(int(QDir(w.fixture.dir.path()).entryList(QDir::Files).size()), files);
    QVERIFY(w->isVisible());
}

void TestResultsMistakes::students_of_an_answer_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("names");

    QTest::addRow("Три, first attempts") << int(Selection::first) << 1 << u"Ответ 1 выбрали (1):"_qs
                                         << QStringList{u"Сидоров Иван"_qs};
    QTest::addRow("Четыре, first attempts")
        << int(Selection::first) << 2 << u"Ответ 2 выбрали (1):"_qs << QStringList{u"Иванов Пётр"_qs};
    // Counting every attempt adds the second one of «иванов пётр», who answered 1 there, so the
    // heading goes from 1 to 2.
    QTest::addRow("Три, every attempt") << int(Selection::all) << 1 << u"Ответ 1 выбрали (2):"_qs
                                        << QStringList{u"иванов пётр"_qs, u"Сидоров Иван"_qs};
}

void TestResultsMistakes::students_of_an_answer()
{
    QFETCH(int, selection);
    QFETCH(int, answer);
    QFETCH(QString, heading);
    QFETCH(QStringList, names);
    Opened w;
    w->selection_choice()->setCurrentIndex(w->selection_choice()->findData(selection));
    w.choose_bank(u"bank.txt"_qs);
    // The tab has to be the current one for its tables to be laid out and take a real click.
    w->tabs()->setCurrentIndex(ResultsWindow::questions_tab);
    QuestionsTab *questions = w->questions();

    // Question 2 among the questions, worst first.
    QTableView *table = questions->view();
    // The table is ordered by result, so the row is searched for by the question's number; -1
    // means it isn't there.
    int row = -1;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        if (table->model()->index(r, int(question_column::number)).data().toString() == u"2")
            row = r;
    QVERIFY(row >= 0);
    table->setCurrentIndex(table->model()->index(row, 0));
    QCOMPARE(questions->wording()->text(), u"Сколько будет 2 + 2?"_qs);
    QCOMPARE(questions->students_heading()->text(), u"Щёлкните ответ, чтобы увидеть, кто его выбрал."_qs);
    QVERIFY(!questions->copy_button()->isEnabled());

    // A click on the answer's row.
    QTableView *answers = questions->shares_view();
    // Answers are numbered from 1 and rows from 0: answer 2 is in row 1.
    const QModelIndex cell = answers->model()->index(answer - 1, int(answer_column::text));
    // The click goes to the viewport, since visualRect() is in its coordinates and item views take
    // their mouse events there.
    QTest::mouseClick(answers->viewport(), Qt::LeftButton, {}, answers->visualRect(cell).center());
    QCOMPARE(questions->students_heading()->text(), heading);
    QCOMPARE(listed(questions->students_view()), names);

    // Emptied first, so the text compared below can only come from this copy.
    QGuiApplication::clipboard()->clear();
    QVERIFY(questions->copy_button()->isEnabled());
    QTest::mouseClick(questions->copy_button(), Qt::LeftButton);
    // One name to a line with no line break at the end, in the order of the list.
    QCOMPARE(QGuiApplication::clipboard()->text(), names.join(u'\n'));

    // Another question forgets the answer.
    table->setCurrentIndex(table->model()->index(row == 0 ? 1 : 0, 0));
    QCOMPARE(questions->students_heading()->text(), u"Щёлкните ответ, чтобы увидеть, кто его выбрал."_qs);
    QCOMPARE(listed(questions->students_view()), QStringList());
}

void TestResultsMistakes::cleanup()
{
    // Runs after every data row. The retry gives windows deleted later by the event loop time to
    // go; one that stays fails the test.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestResultsMistakes)
#include "test_results_mistakes.moc"
