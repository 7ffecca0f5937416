// The results window's «Темы» tab, through the real window offscreen, on
// the fixture of support/topics_fixture.h whose figures are worked out
// there by hand: the students × topics table with the number of questions
// beside each rating and its cells shaded by rating, the class on each
// topic, the bar chart of the topics' means, and the tab's export.

#include "ui/results_window.h"

#include "core/tables/topic_table.h"
#include "ui/results/topics_tab.h"

#include "support/fake_results_shell.h"
#include "support/results_fixture.h"
#include "support/topics_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <cmath>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

QString cell(const QAbstractItemModel *model, int row, int column)
{
    return model->index(row, column).data().toString();
}

// The hue of a cell's shade, or -1 where it has none.
int shade_hue(const QAbstractItemModel *model, int row, int column)
{
    const QVariant brush = model->index(row, column).data(Qt::BackgroundRole);
    return brush.isValid() ? brush.value<QBrush>().color().hsvHue() : -1;
}

} // namespace

class TestTopicsTab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_tab_of_topics();
    void one_bank_is_needed();
    void cleanup();
};

void TestTopicsTab::the_tab_of_topics()
{
    const TopicsFixture fixture;
    FakeResultsShell shell;
    shell.documents = fixture.dir.path();
    auto *window = new ResultsWindow(u"Студент"_qs, shell);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->open_log(fixture.log_path());
    QTRY_VERIFY_WITH_TIMEOUT(!window->loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->figures_pending(), 60000);
    // Ctrl+6 goes to the sixth tab.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_6, Qt::ControlModifier);
    QCOMPARE(window->tabs()->currentIndex(), int(ResultsWindow::topics_tab));
    QCOMPARE(window->current_title(), u"Темы"_qs);

    const QAbstractItemModel *table = window->current_table();
    QCOMPARE(table, window->topics()->table());
    new QAbstractItemModelTester(const_cast<QAbstractItemModel *>(table),
                                 QAbstractItemModelTester::FailureReportingMode::QtTest, window);
    // The screen shows the ratings with their questions, not the files'
    // columns of questions.
    QCOMPARE(table->columnCount(), 6);
    QCOMPARE(table->headerData(3, Qt::Horizontal).toString(), u"Орфография"_qs);
    QCOMPARE(table->headerData(5, Qt::Horizontal).toString(), u"Группа 3"_qs);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(cell(table, 0, 0), u"Аникин Борис"_qs);
    QCOMPARE(cell(table, 0, 3), u"100 (1)"_qs);
    QCOMPARE(cell(table, 0, 4), u"0 (1)"_qs);
    QCOMPARE(cell(table, 0, 5), u"20 (2)"_qs);
    QCOMPARE(cell(table, 1, 3), u"33,3 (2)"_qs);
    QCOMPARE(cell(table, 2, 3), QString());
    QCOMPARE(cell(table, 2, 4), u"60 (2)"_qs);
    // Red at 0 %, green at 100 %, between them by the rating; no shade
    // where the student drew nothing of the topic, nor on the names.
    QCOMPARE(shade_hue(table, 0, 4), 0);
    QCOMPARE(shade_hue(table, 0, 3), 120);
    QCOMPARE(shade_hue(table, 2, 4), 72);
    QCOMPARE(shade_hue(table, 2, 3), -1);
    QCOMPARE(shade_hue(table, 0, 0), -1);
    QVERIFY(table->index(1, 3).data(Qt::ToolTipRole).toString().contains(u"1 из 3 баллов, вопросов: 2"_qs));

    // The class on each topic.
    const QAbstractItemModel *summary = window->topics()->summary_view()->model();
    QCOMPARE(summary->rowCount(), 3);
    QCOMPARE(cell(summary, 0, int(topic_summary_column::topic)), u"Орфография"_qs);
    QCOMPARE(cell(summary, 0, int(topic_summary_column::questions)), u"1–2"_qs);
    QCOMPARE(cell(summary, 0, int(topic_summary_column::students)), u"2"_qs);
    QCOMPARE(cell(summary, 0, int(topic_summary_column::mean)), u"66,7"_qs);
    QCOMPARE(cell(summary, 0, int(topic_summary_column::below_half)), u"50 %"_qs);
    QCOMPARE(cell(summary, 1, int(topic_summary_column::mean)), u"53,3"_qs);
    QCOMPARE(cell(summary, 2, int(topic_summary_column::below_half)), u"33 %"_qs);

    // The chart: a bar per topic at its mean.
    const QChart *chart = window->topics()->chart_view()->chart();
    const auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0));
    QVERIFY(bars);
    const QBarSet *set = bars->barSets().value(0);
    QCOMPARE(set->count(), 3);
    QVERIFY(std::abs(set->at(0) - (100.0 + 100.0 / 3) / 2) < 1e-9);
    QVERIFY(std::abs(set->at(1) - 160.0 / 3) < 1e-9);
    QVERIFY(std::abs(set->at(2) - 220.0 / 3) < 1e-9);
    QStringList categories;
    for (QAbstractAxis *axis : chart->axes())
        if (auto *names = qobject_cast<QBarCategoryAxis *>(axis))
            categories = names->categories();
    QCOMPARE(categories, (QStringList{u"Орфография"_qs, u"Морфология"_qs, u"Группа 3"_qs}));
    QVERIFY(window->topics()->note()->text().contains(u"не учтено: 1"_qs));

    // Sorted by Морфология, the export follows the screen's order.
    window->topics()->view()->sortByColumn(4, Qt::DescendingOrder);
    QTRY_VERIFY(!window->sorting());
    const Table exported = window->current_export();
    QCOMPARE(exported.name, u"Темы"_qs);
    QCOMPARE(exported.rows.size(), size_t(3));
    QCOMPARE(cell_text(exported.rows[0][0]), u"Белова Вера"_qs);
    QCOMPARE(cell_text(exported.rows[1][0]), u"Васин Глеб"_qs);
    QCOMPARE(cell_text(exported.rows[2][0]), u"Аникин Борис"_qs);
    QCOMPARE(exported.footer.size(), size_t(2));

    // Every attempt: Аникин's second is a row of its own.
    window->selection_choice()->setCurrentIndex(window->selection_choice()->findData(int(Selection::all)));
    QTRY_VERIFY_WITH_TIMEOUT(!window->figures_pending(), 60000);
    QTRY_COMPARE(window->topics()->table()->rowCount(), 4);
    window->close();
}

// The results fixture's records name two banks: the topics are of one,
// which the tab asks for; bank.txt has one group without a name.
void TestTopicsTab::one_bank_is_needed()
{
    const ResultsFixture fixture;
    FakeResultsShell shell;
    ResultsWindow window(u"Студент"_qs, shell);
    window.show();
    window.open_log(fixture.log_path());
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    window.tabs()->setCurrentIndex(ResultsWindow::topics_tab);
    QCOMPARE(window.topics()->table()->rowCount(), 0);
    QVERIFY2(window.topics()->note()->text().contains(u"выберите банк"_qs),
             qPrintable(window.topics()->note()->text()));

    window.bank_filter()->setCurrentIndex(window.bank_filter()->findText(u"bank.txt"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    const QAbstractItemModel *table = window.topics()->table();
    QCOMPARE(table->columnCount(), 4);
    QCOMPARE(table->headerData(3, Qt::Horizontal).toString(), u"Группа 1"_qs);
    // Иванов Пётр's first attempt: 6 of 6 on three questions.
    QCOMPARE(cell(table, 0, 0), u"Иванов Пётр"_qs);
    QCOMPARE(cell(table, 0, 3), u"100 (3)"_qs);
    window.close();
}

void TestTopicsTab::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestTopicsTab)
#include "test_topics_tab.moc"
