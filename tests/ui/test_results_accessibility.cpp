// The results window as a screen reader meets it, offscreen, over the
// fixture of a class's log (support/results_fixture.h): on every tab each
// control and table has a name, each chart a description that says what
// it shows, a table's cells say in words what their colour says, and a
// chart's figures open as a table from the keyboard.

#include "ui/results_window.h"

#include "core/tables/question_table.h"

#include "ui/results/chart_data.h"
#include "ui/results/column_model.h"
#include "ui/results/journal_tab.h"
#include "ui/results/marks.h"
#include "ui/results/questions_tab.h"
#include "ui/results_charts.h"

#include "support/fake_results_shell.h"
#include "support/results_fixture.h"

#include <QAbstractBarSeries>
#include <QAccessible>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QScatterSeries>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

struct Opened {
    ResultsFixture fixture;
    FakeResultsShell shell;
    std::unique_ptr<ResultsWindow> window;

    Opened() : window(std::make_unique<ResultsWindow>(u"Орлов Олег"_qs, shell))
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
};

// The roles a screen reader names a control by; a static text says its
// text, and scroll bars and splitters are their parents' parts.
bool must_be_named(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Table:
    case QAccessible::List:
    case QAccessible::ProgressBar:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::ColumnHeader:
    case QAccessible::Grouping:
    case QAccessible::MenuBar:
    case QAccessible::MenuItem:
    case QAccessible::StatusBar:
    case QAccessible::StaticText:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface *item)
{
    QObject *object = item->object();
    return u"%1 (role %2)"_qs.arg(object ? object->objectName() : u"?"_qs).arg(int(item->role()));
}

// Walks the visible interfaces under item, listing the unnamed controls
// and the charts without a description; counts the charts seen.
void walk(QAccessibleInterface *item, QStringList &unnamed, int &charts, int depth = 0)
{
    if (!item || depth > 40 || item->state().invisible)
        return;
    const bool chart = qobject_cast<QChartView *>(item->object()) != nullptr;
    if (chart) {
        ++charts;
        if (item->text(QAccessible::Name).isEmpty() || item->text(QAccessible::Description).isEmpty())
            unnamed << u"chart "_qs + describe(item);
        return;
    }
    if (must_be_named(item->role()) && item->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << describe(item);
    // A table's cells say their own texts; its headers are walked.
    const bool table = item->role() == QAccessible::Table;
    for (int k = 0; k < item->childCount(); ++k) {
        QAccessibleInterface *child = item->child(k);
        if (table && child && child->role() != QAccessible::ColumnHeader)
            continue;
        walk(child, unnamed, charts, depth + 1);
    }
}

// Closes the modal dialog when it shows, after reading its table.
void read_modal_table(QStringList &rows, QString &title)
{
    QTimer::singleShot(0, [&rows, &title] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget *dialog = QApplication::activeModalWidget();
        title = dialog->windowTitle();
        if (auto *table = dialog->findChild<QTableView *>(u"chart_data_table"_qs))
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < table->model()->columnCount(); ++column)
                    cells << table->model()->index(row, column).data().toString();
                rows << cells.join(u" | "_qs);
            }
        qobject_cast<QDialog *>(dialog)->reject();
    });
}

} // namespace

class TestResultsAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void every_control_is_named_data();
    void every_control_is_named();
    void a_cell_says_its_mark_in_words_data();
    void a_cell_says_its_mark_in_words();
    void the_best_answer_is_ticked();
    void a_chart_says_what_it_shows();
    void a_charts_figures_open_from_the_keyboard();
    void chart_data_tables_data();
    void chart_data_tables();
    void cleanup();
};

void TestResultsAccessibility::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QAccessible::setActive(true);
}

void TestResultsAccessibility::every_control_is_named_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("charts");
    // The first attempt is chosen: its student's chart is shown.
    QTest::addRow("Журнал") << int(ResultsWindow::journal_tab) << 1;
    QTest::addRow("Распределение") << int(ResultsWindow::distribution_tab) << 2;
    QTest::addRow("Вопросы") << int(ResultsWindow::questions_tab) << 1;
    QTest::addRow("Ответы") << int(ResultsWindow::answers_tab) << 0;
    QTest::addRow("Попытка") << int(ResultsWindow::attempt_tab) << 0;
    QTest::addRow("Темы") << int(ResultsWindow::topics_tab) << 1;
    QTest::addRow("Журнал, класс по списку") << -1 << 0;
}

void TestResultsAccessibility::every_control_is_named()
{
    QFETCH(int, tab);
    QFETCH(int, charts);
    const Opened w;
    if (tab < 0) {
        w.window->tabs()->setCurrentIndex(ResultsWindow::journal_tab);
        w.window->journal()->show_class(true);
    } else {
        w.window->tabs()->setCurrentIndex(tab);
    }
    QApplication::processEvents();
    QStringList unnamed;
    int seen = 0;
    walk(QAccessible::queryAccessibleInterface(w.window.get()), unnamed, seen);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_qs)));
    QCOMPARE(seen, charts);

    // The tables by what they hold, wherever they are.
    for (QTableView *table : w.window->findChildren<QTableView *>())
        QVERIFY2(!table->accessibleName().isEmpty(), qPrintable(table->objectName()));
    w.window->close();
}

void TestResultsAccessibility::a_cell_says_its_mark_in_words_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("table");
    // Whether some cell shows a sign: the journal's are words after the
    // names of its repeated, unsaved and unnamed attempts.
    QTest::addColumn<bool>("with_signs");
    QTest::addRow("попытка") << int(ResultsWindow::attempt_tab) << u"attempt"_qs << true;
    QTest::addRow("ответы") << int(ResultsWindow::answers_tab) << u"matrix"_qs << true;
    QTest::addRow("журнал") << int(ResultsWindow::journal_tab) << u"journal"_qs << true;
}

// Each marked cell says its mark's words after its text; an unmarked one
// says its text alone; the headers are the columns' names.
void TestResultsAccessibility::a_cell_says_its_mark_in_words()
{
    QFETCH(int, tab);
    QFETCH(QString, table);
    QFETCH(bool, with_signs);
    const Opened w;
    w.window->tabs()->setCurrentIndex(tab);
    auto *view = w.window->findChild<QTableView *>(table);
    QVERIFY(view);
    const QAbstractItemModel *model = view->model();
    int marked = 0;
    int signs = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(row, column);
            const QString words = mark_words(Mark(cell.data(mark_role).toInt()));
            const QString spoken = cell.data(Qt::AccessibleTextRole).toString();
            if (words.isEmpty()) {
                QCOMPARE(spoken, cell.data().toString());
                continue;
            }
            ++marked;
            // The sign stands after the numbers of a row, once, not after
            // each of its texts.
            const QString sign = cell_sign(cell);
            if (!sign.isEmpty())
                QVERIFY2(shown_text(cell).endsWith(sign), qPrintable(shown_text(cell)));
            else
                QCOMPARE(shown_text(cell), cell.data().toString());
            signs += shown_text(cell) != cell.data().toString() ? 1 : 0;
            QVERIFY2(spoken.startsWith(cell.data().toString()) && spoken.contains(words), qPrintable(spoken));
            QCOMPARE(cell.data(Qt::AccessibleDescriptionRole).toString(), words);
        }
    QVERIFY(marked > 0);
    QCOMPARE(signs > 0, with_signs);
    QVERIFY(qobject_cast<MarkDelegate *>(view->itemDelegate()));
    for (int column = 0; column < model->columnCount(); ++column)
        QCOMPARE(model->headerData(column, Qt::Horizontal, Qt::AccessibleTextRole),
                 model->headerData(column, Qt::Horizontal));
    w.window->close();
}

// The best answer of a question has «✓» beside its points on the screen;
// the model's text, which the exports write, is the points alone.
void TestResultsAccessibility::the_best_answer_is_ticked()
{
    const Opened w;
    w.window->tabs()->setCurrentIndex(ResultsWindow::questions_tab);
    QTableView *questions = w.window->questions()->view();
    questions->setCurrentIndex(questions->model()->index(0, 0));
    const QAbstractItemModel *shares = w.window->questions()->shares_view()->model();
    QVERIFY(shares->rowCount() > 0);
    QStringList ticked;
    for (int row = 0; row < shares->rowCount(); ++row) {
        const QModelIndex points = shares->index(row, int(answer_column::points));
        if (Mark(points.data(mark_role).toInt()) == Mark::right) {
            QCOMPARE(shown_text(points), points.data().toString() + u" ✓"_qs);
            ticked << points.data().toString();
        } else {
            QVERIFY(!shown_text(points).contains(u'✓'));
        }
    }
    QVERIFY(!ticked.isEmpty());
    QVERIFY(!ticked.front().contains(u'✓'));
    w.window->close();
}

void TestResultsAccessibility::a_chart_says_what_it_shows()
{
    const Opened w;
    w.window->tabs()->setCurrentIndex(ResultsWindow::questions_tab);
    auto *scatter = w.window->findChild<QChartView *>(u"scatter"_qs);
    QVERIFY(scatter);
    const QString description = QAccessible::queryAccessibleInterface(scatter)->text(QAccessible::Description);
    QVERIFY2(description.startsWith(u"Лёгкость и различающая способность вопросов: "_qs), qPrintable(description));
    QCOMPARE(description, chart_description(scatter->chart()));
    w.window->close();
}

void TestResultsAccessibility::a_charts_figures_open_from_the_keyboard()
{
    const Opened w;
    w.window->tabs()->setCurrentIndex(ResultsWindow::distribution_tab);
    auto *ratings = w.window->findChild<QChartView *>(u"ratings_chart"_qs);
    QVERIFY(ratings);
    ratings->setFocus();
    QTRY_VERIFY(ratings->hasFocus());
    QStringList rows;
    QString title;
    read_modal_table(rows, title);
    QTest::keyClick(ratings, Qt::Key_Return);
    QCOMPARE(title, u"Данные графика: График рейтингов"_qs);
    const auto *set = qobject_cast<QAbstractBarSeries *>(ratings->chart()->series().value(0));
    QVERIFY(set);
    QCOMPARE(rows.size(), set->barSets().front()->count());

    // From the menu, wherever the focus is: the tab's first chart.
    w.window->tabs()->setCurrentIndex(ResultsWindow::questions_tab);
    w.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    w.window->questions()->view()->setFocus();
    QTRY_VERIFY(w.window->questions()->view()->hasFocus());
    rows.clear();
    read_modal_table(rows, title);
    QTest::keyClick(w.window->questions()->view(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(title, u"Данные графика: График лёгкости и различающей способности"_qs);
    QVERIFY(!rows.isEmpty());
    w.window->close();
}

void TestResultsAccessibility::chart_data_tables_data()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<int>("tab");
    QTest::addRow("ratings") << u"ratings_chart"_qs << int(ResultsWindow::distribution_tab);
    QTest::addRow("grades") << u"grades_chart"_qs << int(ResultsWindow::distribution_tab);
    QTest::addRow("scatter") << u"scatter"_qs << int(ResultsWindow::questions_tab);
    QTest::addRow("topics") << u"topics_chart"_qs << int(ResultsWindow::topics_tab);
}

// Each bar or point of the chart is a row of its table, and no guide is.
void TestResultsAccessibility::chart_data_tables()
{
    QFETCH(QString, chart);
    QFETCH(int, tab);
    const Opened w;
    w.window->tabs()->setCurrentIndex(tab);
    auto *view = w.window->findChild<QChartView *>(chart);
    QVERIFY(view && view->chart());
    int figures = 0;
    for (QAbstractSeries *series : view->chart()->series()) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series))
            figures += int(bars->barSets().front()->count());
        else if (auto *points = qobject_cast<QScatterSeries *>(series))
            figures += int(points->count());
    }
    std::unique_ptr<QStandardItemModel> model(chart_data_model(view->chart()));
    QCOMPARE(model->rowCount(), figures);
    QVERIFY(model->columnCount() >= 2);
    for (int column = 0; column < model->columnCount(); ++column)
        QVERIFY(!model->headerData(column, Qt::Horizontal).toString().isEmpty());
    w.window->close();
}

void TestResultsAccessibility::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestResultsAccessibility)
#include "test_results_accessibility.moc"
