// The results window's class by its list, offscreen, over the four-grade
// class of support/class_fixture.h: the Журнал's «Вид: класс по списку»
// with «не писал» and a log name outside the list, the school's figures in
// «Распределение», and the view exported as the «Сводка» and read back.

#include "ui/results_window.h"

#include "core/tables/summary_table.h"
#include "ui/results/distribution_tab.h"
#include "ui/results/journal_tab.h"

#include "support/class_fixture.h"
#include "support/export_reading.h"
#include "support/fake_results_shell.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

QStringList all_rows(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(u" | "_qs);
    }
    return rows;
}

struct Opened {
    ClassFixture fixture;
    FakeResultsShell shell;
    std::unique_ptr<ResultsWindow> window;

    explicit Opened(bool with_list = true)
        : fixture(ClassScale::four_grades, with_list), window(std::make_unique<ResultsWindow>(QString(), shell))
    {
        window->show();
        window->open_log(fixture.log_path());
        settle();
    }

    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!window->loading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->figures_pending(), 60000);
    }

    ResultsWindow *operator->() const { return window.get(); }
};

} // namespace

class TestClassView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void class_by_its_list();
    void school_figures_in_the_distribution();
    void class_view_exported();
    void without_a_list();
    void cleanupTestCase();
};

void TestClassView::class_by_its_list()
{
    const Opened w;
    JournalTab *journal = w->journal();
    QCOMPARE(journal->view_choice()->itemText(0), u"попытки"_qs);
    QCOMPARE(journal->view_choice()->itemText(1), u"класс по списку"_qs);
    QVERIFY(!journal->class_shown());
    QVERIFY(!journal->class_view()->isVisible());
    journal->view_choice()->setCurrentIndex(1);
    QVERIFY(journal->class_shown());
    QVERIFY(journal->class_view()->isVisible());
    QVERIFY(!journal->view()->isVisible());
    // The list's order, «не писал» where there is no attempt; the name of
    // the log outside the list last, without a place in it.
    QCOMPARE(all_rows(journal->class_view()->model()),
             (QStringList{
                 u"1 | Андреев Антон | 5 | 100 | 03.03.2025"_qs,
                 u"2 | Борисова Вера | 4 | 75 | 03.03.2025"_qs,
                 u"3 | Васильев Глеб | 3 | 50 | 03.03.2025"_qs,
                 u"4 | Григорьева Дарья | 2 | 37,5 | 03.03.2025"_qs,
                 u"5 | Дмитриев Егор | 5 | 87,5 | 03.03.2025"_qs,
                 u"6 | Егорова Жанна | 4 | 75 | 03.03.2025"_qs,
                 u"7 | Жуков Захар |  | не писал | "_qs,
                 u"8 | Зайцева Ирина | 2 | 12,5 | 03.03.2025"_qs,
                 u"9 | Ильин Кирилл |  | не писал | "_qs,
                 u"10 | Ковалёва Лена | 4 | 75 | 03.03.2025"_qs,
                 u" | Иванов Пётр | 3 | 50 | 03.03.2025"_qs,
             }));
    const QAbstractItemModel *model = journal->class_view()->model();
    QCOMPARE(model->index(10, int(summary_column::name)).data(Qt::ToolTipRole).toString(),
             u"Этого имени нет в списке класса: опечатка в имени или ученик другого класса."_qs);
    QCOMPARE(model->index(6, int(summary_column::rating)).data(Qt::ToolTipRole).toString(),
             u"Ученик из списка класса не писал этот тест (среди показанных попыток его нет)."_qs);
    const QString note = journal->class_note()->text();
    QVERIFY2(
        note.contains(
            u"Нет в списке класса (опечатка или ученик другого класса), в показатели не входят: «Иванов Пётр»."_qs),
        qPrintable(note));
    QVERIFY2(note.contains(u"Учеников в списке класса: 10; не писали: 2."_qs), qPrintable(note));

    // A student chosen shows his attempt in «Попытка»; one who did not
    // write, none.
    QSignalSpy chosen(journal, &JournalTab::attempt_chosen);
    journal->class_view()->setCurrentIndex(model->index(1, 0));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.takeFirst().value(0).toInt(), 1);
    journal->class_view()->setCurrentIndex(model->index(6, 0));
    QCOMPARE(chosen.takeFirst().value(0).toInt(), -1);
    // Sorted by the mark, the 5s first; the rows still choose their own
    // attempts.
    journal->class_view()->sortByColumn(int(summary_column::mark), Qt::DescendingOrder);
    QTRY_VERIFY(!w.window->sorting());
    QCOMPARE(model->index(0, int(summary_column::mark)).data().toString(), u"5"_qs);
    QCOMPARE(model->index(0, int(summary_column::name)).data().toString(), u"Андреев Антон"_qs);
    journal->class_view()->setCurrentIndex(model->index(1, 0));
    QCOMPARE(model->index(1, int(summary_column::name)).data().toString(), u"Дмитриев Егор"_qs);
    QCOMPARE(chosen.takeFirst().value(0).toInt(), 4);
    journal->class_view()->sortByColumn(-1, Qt::AscendingOrder);
    QTRY_VERIFY(!w.window->sorting());

    // The last attempt of each: Андреев's second, 25 %, mark 2.
    journal->view_choice()->setCurrentIndex(0);
    QVERIFY(journal->view()->isVisible());
    auto *selection = w->findChild<QComboBox *>(u"selection"_qs);
    QVERIFY(selection);
    const int last = selection->findText(u"последняя"_qs, Qt::MatchStartsWith);
    QVERIFY(last >= 0);
    selection->setCurrentIndex(last);
    w.settle();
    journal->show_class(true);
    QCOMPARE(all_rows(journal->class_view()->model()).value(0), u"1 | Андреев Антон | 2 | 25 | 03.03.2025"_qs);
}

void TestClassView::school_figures_in_the_distribution()
{
    const Opened w;
    // Worked out in test_class_summary: over the 8 of the list who wrote,
    // and over its 10.
    QCOMPARE(w->distribution()->school_figures()->text(),
             u"Успеваемость: 75,0 %\nКачество знаний: 62,5 %\nСОУ: 57,5 %\nУспеваемость по списку: 60,0 %\n"
             u"Качество знаний по списку: 50,0 %\nСОУ по списку: 46,0 %"_qs);
}

void TestClassView::class_view_exported()
{
    Opened w;
    w->tabs()->setCurrentIndex(0);
    w->journal()->show_class(true);
    QTemporaryDir out;
    const QString file = out.filePath(u"сводка.csv"_qs);
    w.shell.save_paths = {file};
    w->export_action()->trigger();
    QCOMPARE(w.shell.titles.value(0), u"Экспорт таблицы «Сводка»"_qs);
    QCOMPARE(QFileInfo(w.shell.suggestions.value(0)).fileName(), u"results — сводка.xlsx"_qs);
    QStringList notes;
    const Records records = read_csv_file(file, &notes);
    QCOMPARE(records.value(0), (QStringList{u"№"_qs, u"Ученик"_qs, u"Отметка"_qs, u"Рейтинг, %"_qs, u"Дата"_qs}));
    QCOMPARE(records.value(7), (QStringList{u"7"_qs, u"Жуков Захар"_qs, QString(), u"не писал"_qs, QString()}));
    QCOMPARE(records.value(13), (QStringList{QString(), u"Иванов Пётр"_qs, u"3"_qs, u"50"_qs, u"03.03.2025"_qs}));
    QVERIFY2(notes.contains(u"СОУ: 57,5 %"_qs), qPrintable(notes.join(u" | ")));
    // The attempts' view exports the journal, as before.
    w->journal()->show_class(false);
    const QString journal = out.filePath(u"журнал.csv"_qs);
    w.shell.save_paths = {journal};
    w->export_action()->trigger();
    QCOMPARE(read_csv_file(journal).value(0).value(0), u"Дата"_qs);
}

// Without a list, the students who wrote, and the note says where a list
// goes.
void TestClassView::without_a_list()
{
    const Opened w(false);
    w->journal()->show_class(true);
    const QStringList rows = all_rows(w->journal()->class_view()->model());
    QCOMPARE(rows.size(), 9);
    QCOMPARE(rows.value(0), u" | Андреев Антон | 5 | 100 | 03.03.2025"_qs);
    QCOMPARE(rows.value(8), u" | Иванов Пётр | 3 | 50 | 03.03.2025"_qs);
    QVERIFY2(w->journal()->class_note()->text().contains(u"results.class.txt"_qs),
             qPrintable(w->journal()->class_note()->text()));
    QVERIFY(!w->distribution()->school_figures()->text().contains(u"по списку"_qs));
}

void TestClassView::cleanupTestCase()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()
                || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                                [](const QWidget *widget) { return widget->isVisible(); }));
}

QTEST_MAIN(TestClassView)
#include "test_class_view.moc"
