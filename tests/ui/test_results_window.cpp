// The teacher's results window, offscreen, over the fixture of a class's
// log, its answer records and its bank (support/results_fixture.h): each
// tab's content, sorting, the filters, a student's history, the lines that
// could not be read, the attempt tab, a log without records, a reading
// that reports its progress and is cancelled while the window goes on, and
// Qt's model tester over every table's model and proxy; and a class
// saved through the student's window with saves repeated under another
// name, an attempt never saved and one under the default name.
//
// The figures expected were worked out by hand from the fixture, and
// checked with a few lines of Python 3 (statistics, math): the ratings are
// 100, 500/7, 0 and 80 for the bank's attempts and 100 for the old bank's.

#include "ui/results_window.h"

#include "ui/results/frozen_table_view.h"

#include "core/records/answer_record.h"
#include "core/stats/attempt_selection.h"
#include "core/tables/attempt_table.h"
#include "core/tables/figures_table.h"
#include "core/tables/journal_table.h"
#include "core/tables/matrix_table.h"
#include "core/tables/question_table.h"
#include "ui/results/answers_tab.h"
#include "ui/results/attempt_tab.h"
#include "ui/results/column_model.h"
#include "ui/results/distribution_tab.h"
#include "ui/results/journal_tab.h"
#include "ui/results/questions_tab.h"
#include "ui/results/sort_proxy.h"

#include "support/app_harness.h"
#include "support/export_reading.h"
#include "support/fake_results_shell.h"
#include "support/results_fixture.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <QTimeZone>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// The texts of one column of a model, top to bottom.
QStringList column_texts(const QAbstractItemModel *model, int column)
{
    // Reads the display text through whatever model it is handed. Given a view's own model this is
    // the order on screen, after sorting and filtering, which the sorting tests rely on.
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// A row's texts joined by " | ".
QString row_text(const QAbstractItemModel *model, int row)
{
    // An empty cell still adds its separator, so a journal row of nine columns has eight " | "
    // however many cells are blank. That is why the expected rows of lines without a record end in
    // a run of bars.
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
    return cells.join(u" | "_qs);
}

// Comparing the whole list at once checks the number of rows and their order as well as the texts,
// so a lost, doubled or moved row fails the comparison.
QStringList all_rows(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row)
        rows << row_text(model, row);
    return rows;
}

// The value of the figures table's row whose name begins with `name`.
QString figure(const ResultsWindow &window, const QString &name)
{
    const QAbstractItemModel *model = window.distribution()->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString().startsWith(name))
            return model->index(row, 1).data().toString();
    return u"(no row %1)"_qs.arg(name);
}

// Looks at the first series of the chart and the first set in it. A chart without series gives a
// null pointer from value(0), which the cast passes on, so the result is an empty list and not a
// crash.
QList<qreal> bar_values(QChartView *view)
{
    const auto *series = qobject_cast<QAbstractBarSeries *>(view->chart()->series().value(0));
    if (!series || series->barSets().isEmpty())
        return {};
    QList<qreal> values;
    const QBarSet *set = series->barSets().first();
    for (int k = 0; k < set->count(); ++k)
        values << set->at(k);
    return values;
}

// Returns the labels of the first category axis found, and an empty list when the chart has none.
// A caller that takes first() of the result counts on there being such an axis.
QStringList bar_categories(QChartView *view)
{
    for (QAbstractAxis *axis : view->chart()->axes())
        if (auto *categories = qobject_cast<QBarCategoryAxis *>(axis))
            return categories->categories();
    return {};
}

// The row of the proxy whose name column reads `name`.
int journal_row_of(const ResultsWindow &window, const QString &name)
{
    const QAbstractItemModel *model = window.journal()->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, journal_column::name).data().toString() == name)
            return row;
    return -1;
}

// Types a text as the keyboard would, Cyrillic letters too.
void type_text(QWidget *widget, const QString &text)
{
    // The letter travels in the event's text while the key code stays 0, which is what lets
    // letters without a Latin key through. sendEvent delivers at once, so the widget holds the
    // whole text when this returns. It goes by UTF-16 units, enough for Cyrillic but not for
    // characters that need a surrogate pair.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Moves the view's current index, as a click on the row would, so whatever follows the current row
// is updated. The row is counted in the view's present order, so sort and filter first and choose
// afterwards.
void choose_row(QTableView *view, int row)
{
    view->setCurrentIndex(view->model()->index(row, 0));
}

// The window over the fixture, shown, with its reading and its figures
// done.
struct Opened {
    // The order of these members matters: they are destroyed from the last to the first, so the
    // window goes before the shell it was given and before the fixture whose files it reads.
    ResultsFixture fixture;
    FakeResultsShell shell;
    std::unique_ptr<ResultsWindow> window;

    // The default name is one of the fixture's students on purpose: the window treats attempts
    // under that name as belonging to nobody, and several expected counts depend on it.
    explicit Opened(bool with_records = true, const QString &default_name = u"Орлов Олег"_qs)
        : fixture(with_records), window(std::make_unique<ResultsWindow>(default_name, shell))
    {
        // Shown before the log is opened, since isVisible() is false for every child of a window
        // that is not shown, and many tests ask it.
        window->show();
        window->open_log(fixture.log_path());
        settle();
    }

    // Waits for the reading, for the rows and the figures of the filters
    // now set, and for the tables' orders.
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!window->loading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->figures_pending(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->sorting(), 60000);
    }

    // Both operators are const yet give a window that can be changed. A test that only drives the
    // window can so hold a const Opened, while those that set the shell's answers need a plain
    // one.
    ResultsWindow &operator*() const { return *window; }
    ResultsWindow *operator->() const { return window.get(); }
};

} // namespace

class TestResultsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void journal_lists_every_attempt();
    void unreadable_lines_are_listed_with_their_numbers();
    void sorting_data();
    void sorting();
    void header_clicks_sort_and_bring_back_the_logs_order();
    void names_sort_in_russian_order_and_reverse();
    void typing_filters_once_after_the_pause();
    void filters_data();
    void filters();
    void a_students_attempts_and_ratings();
    void one_student_under_several_spellings_data();
    void one_student_under_several_spellings();
    void distribution_data();
    void distribution();
    void a_bar_below_zero();
    void questions_worst_first();
    void a_question_and_its_place_in_the_bank();
    void matrix_of_answers();
    void attempt_tab();
    void log_without_records();
    void a_log_that_cannot_be_read();
    void reading_reports_progress_and_cancels();
    void closing_while_reading();
    void reading_again_lets_go_of_a_large_journal_data();
    void reading_again_lets_go_of_a_large_journal();
    void current_table_for_an_export();
    void export_of_the_view_data();
    void export_of_the_view();
    void export_of_the_distribution();
    void exports_are_the_teachers_alone();
    void export_refusals();
    void class_report_saved_and_printed();
    void regrade_beside_the_saved_scores();
    void attempt_follows_the_rescoring();
    void journal_keeps_its_names_in_view();
    void files_are_left_as_they_were();
    void models_keep_the_model_contract_data();
    void models_keep_the_model_contract();
    void repeated_saves_and_unsaved_attempts();
    void cleanup();
};

// Runs once, before the first test. setDefault governs the QLocale objects default-constructed
// after it, so it has to come before any window is built.
void TestResultsWindow::initTestCase()
{
    // The dates of lines without a record are read in this machine's
    // locale first.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

void TestResultsWindow::journal_lists_every_attempt()
{
    const Opened w;
    QCOMPARE(w->windowTitle(), u"Kvizard. Результаты — results.txt"_qs);
    QCOMPARE(w->tabs()->count(), 6);
    QStringList tabs;
    for (int k = 0; k < w->tabs()->count(); ++k)
        tabs << w->tabs()->tabText(k);
    QCOMPARE(tabs,
             (QStringList{u"Журнал"_qs, u"Распределение"_qs, u"Вопросы"_qs, u"Ответы"_qs, u"Попытка"_qs, u"Темы"_qs}));
    QVERIFY(w->banner()->isHidden());

    const QAbstractItemModel *journal = w->journal()->view()->model();
    QStringList headers;
    for (int c = 0; c < journal->columnCount(); ++c)
        headers << journal->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers,
             (QStringList{u"Дата"_qs, u"Время"_qs, u"Имя"_qs, u"Рейтинг, %"_qs, u"Баллы"_qs, u"Максимум"_qs,
                          u"Оценка"_qs, u"Банк"_qs, u"Минут"_qs}));
    // The log's order; a line without a record shows its four fields, a
    // date that cannot be read its text.
    QCOMPARE(all_rows(journal),
             (QStringList{
                 u"03.03.2025 | 09:10:00 | Иванов Пётр | 100 | 6 | 6 | отлично | bank.txt | 4"_qs,
                 u"03.03.2025 | 09:12:30 | Петрова Анна | 71,4 | 5 | 7 | хорошо | bank.txt | 6"_qs,
                 u"03.03.2025 | 09:15:00 | Сидоров Иван | 0 | 0 | 6 | не выявлена. | bank.txt | 10"_qs,
                 u"10.03.2025 | 10:00:00 | иванов пётр | 80 | 4 | 5 | хорошо | bank.txt | 5"_qs,
                 u"10.03.2025 | 10:05:00 | Кузнецова Мария | 55,5 |  |  |  |  | "_qs,
                 u"3 марта | 10:06:00 | Орлов Олег | 40 |  |  |  |  | "_qs,
                 u"11.03.2025 | 09:20:00 | Белова Ольга | 66,6 |  |  |  |  | "_qs,
                 u"11.03.2025 | 12:00:00 | Волков Денис | 100 | 2 | 2 | отлично | старый банк.txt | 3"_qs,
             }));
    QCOMPARE(journal->index(1, 0).data(Qt::ToolTipRole).toString(), u"Строка журнала 3."_qs);
    QVERIFY(journal->index(4, 0).data(Qt::ToolTipRole).toString().contains(u"Записи ответов для этой попытки нет"));
    // The line under the default name (Орлов Олег here) is counted now.
    QCOMPARE(w->findChild<QLabel *>(u"status"_qs)->text(),
             u"Попыток: 8, показано 8; с записью ответов: 5. Строк в журнале: 10. Без имени или под именем по "
             u"умолчанию: 1."_qs);
}

void TestResultsWindow::unreadable_lines_are_listed_with_their_numbers()
{
    const Opened w;
    const auto *box = w->findChild<QGroupBox *>(u"unreadable_box"_qs);
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->title(), u"Строки, которые не удалось прочитать: 3"_qs);
    const QAbstractItemModel *lines = w->journal()->unreadable_view()->model();
    QCOMPARE(lines->rowCount(), 3);
    QCOMPARE(row_text(lines, 0),
             u"results.txt | 1 | в строке нет знаков табуляции, которыми программа отделяет имя"_qs);
    QCOMPARE(row_text(lines, 1),
             u"results.txt | 7 | в строке нет знаков табуляции, которыми программа отделяет имя"_qs);
    QCOMPARE(column_texts(lines, 0).last(), u"results.answers.jsonl"_qs);
    QCOMPARE(lines->index(2, 1).data().toString(), u"3"_qs);
    QVERIFY(lines->index(2, 2).data().toString().contains(u"JSON"));
}

void TestResultsWindow::sorting_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QStringList>("names");

    // A date that cannot be read, and an empty cell, come last either way;
    // equal values keep the log's order.
    QTest::addRow("date rising") << int(journal_column::date) << Qt::AscendingOrder
                                 << QStringList{u"Иванов Пётр"_qs,  u"Петрова Анна"_qs,    u"Сидоров Иван"_qs,
                                                u"иванов пётр"_qs,  u"Кузнецова Мария"_qs, u"Белова Ольга"_qs,
                                                u"Волков Денис"_qs, u"Орлов Олег"_qs};
    QTest::addRow("date falling") << int(journal_column::date) << Qt::DescendingOrder
                                  << QStringList{u"Волков Денис"_qs, u"Белова Ольга"_qs, u"Кузнецова Мария"_qs,
                                                 u"иванов пётр"_qs,  u"Сидоров Иван"_qs, u"Петрова Анна"_qs,
                                                 u"Иванов Пётр"_qs,  u"Орлов Олег"_qs};
    QTest::addRow("time of day") << int(journal_column::time) << Qt::AscendingOrder
                                 << QStringList{u"Иванов Пётр"_qs,  u"Петрова Анна"_qs, u"Сидоров Иван"_qs,
                                                u"Белова Ольга"_qs, u"иванов пётр"_qs,  u"Кузнецова Мария"_qs,
                                                u"Орлов Олег"_qs,   u"Волков Денис"_qs};
    QTest::addRow("rating as a number") << int(journal_column::rating) << Qt::AscendingOrder
                                        << QStringList{u"Сидоров Иван"_qs, u"Орлов Олег"_qs,   u"Кузнецова Мария"_qs,
                                                       u"Белова Ольга"_qs, u"Петрова Анна"_qs, u"иванов пётр"_qs,
                                                       u"Иванов Пётр"_qs,  u"Волков Денис"_qs};
    QTest::addRow("points falling, lines without a record last")
        << int(journal_column::points) << Qt::DescendingOrder
        << QStringList{u"Иванов Пётр"_qs,  u"Петрова Анна"_qs,    u"иванов пётр"_qs, u"Волков Денис"_qs,
                       u"Сидоров Иван"_qs, u"Кузнецова Мария"_qs, u"Орлов Олег"_qs,  u"Белова Ольга"_qs};
    // Paths in the locale's order, where Cyrillic comes before Latin.
    QTest::addRow("bank falling") << int(journal_column::bank) << Qt::DescendingOrder
                                  << QStringList{u"Иванов Пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs,
                                                 u"иванов пётр"_qs, u"Волков Денис"_qs, u"Кузнецова Мария"_qs,
                                                 u"Орлов Олег"_qs,  u"Белова Ольга"_qs};
    QTest::addRow("minutes rising") << int(journal_column::minutes) << Qt::AscendingOrder
                                    << QStringList{u"Волков Денис"_qs, u"Иванов Пётр"_qs,  u"иванов пётр"_qs,
                                                   u"Петрова Анна"_qs, u"Сидоров Иван"_qs, u"Кузнецова Мария"_qs,
                                                   u"Орлов Олег"_qs,   u"Белова Ольга"_qs};
}

void TestResultsWindow::sorting()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QStringList, names);

    const Opened w;
    w->journal()->view()->sortByColumn(column, order);
    w.settle();
    QCOMPARE(column_texts(w->journal()->view()->model(), journal_column::name), names);
}

// A log of seven lines without records, read by a loader of the test's
// own: Ёлкин after Елкин, Фёдоров after Федоров, two Елкин's of their own.
void TestResultsWindow::names_sort_in_russian_order_and_reverse()
{
    const QStringList names{u"Ёлкин Илья"_qs,     u"Елкин Илья"_qs,   u"Андреев Олег"_qs, u"Елкин Илья"_qs,
                            u"Яковлева Дарья"_qs, u"Федоров Иван"_qs, u"Фёдоров Иван"_qs};
    const QList<int> ratings{50, 70, 90, 30, 70, 70, 10};
    FakeResultsShell shell;
    ResultsWindow w(QString(), shell, [&](const QStringList &paths, const ReadProgress &, const CancelFlag *) {
        ResultsData data;
        data.log_path = paths.first();
        data.records_off = u"записи ответов выключены"_qs;
        data.log_lines = names.size();
        for (qsizetype k = 0; k < names.size(); ++k) {
            JournalRow row;
            row.log_line = k + 1;
            row.date = QDate(2025, 3, 3);
            row.time = QTime(9, int(k));
            row.date_text = u"3 марта 2025 г."_qs;
            row.time_text = row.time.toString(u"H:mm:ss");
            row.student = student_key(names[k], {});
            Attempt attempt;
            attempt.format = 0;
            attempt.name = names[k];
            attempt.rating = float(ratings[k]);
            attempt.rating_text = QString::number(ratings[k]);
            data.journal.rows.push_back(row);
            data.journal.attempts.push_back(attempt);
        }
        return data;
    });
    w.show();
    const auto settle = [&w] {
        QTRY_VERIFY_WITH_TIMEOUT(!w.loading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.figures_pending(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.sorting(), 60000);
    };
    w.open_log(u"/nowhere/results.txt"_qs);
    settle();
    QTableView *journal = w.journal()->view();
    const auto order = [journal] {
        QStringList rows;
        for (int r = 0; r < journal->model()->rowCount(); ++r)
            rows << journal->model()->index(r, journal_column::name).data().toString() + u' '
                    + journal->model()->index(r, journal_column::rating).data().toString();
        return rows;
    };
    QCOMPARE(order().size(), 7);

    // As the locale compares them, stably: the log's order among equals.
    journal->sortByColumn(journal_column::name, Qt::AscendingOrder);
    settle();
    const QStringList ascending{u"Андреев Олег 90"_qs,  u"Елкин Илья 70"_qs,   u"Елкин Илья 30"_qs,
                                u"Ёлкин Илья 50"_qs,    u"Федоров Иван 70"_qs, u"Фёдоров Иван 10"_qs,
                                u"Яковлева Дарья 70"_qs};
    QCOMPARE(order(), ascending);
    QStringList compared = column_texts(journal->model(), journal_column::name);
    std::stable_sort(compared.begin(), compared.end(),
                     [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    QCOMPARE(column_texts(journal->model(), journal_column::name), compared);

    // The other way at once, from the order at hand; equals still in the
    // log's order.
    journal->sortByColumn(journal_column::name, Qt::DescendingOrder);
    QVERIFY(!w.sorting());
    QCOMPARE(order(),
             (QStringList{u"Яковлева Дарья 70"_qs, u"Фёдоров Иван 10"_qs, u"Федоров Иван 70"_qs, u"Ёлкин Илья 50"_qs,
                          u"Елкин Илья 70"_qs, u"Елкин Илья 30"_qs, u"Андреев Олег 90"_qs}));

    // A name typed while the sort holds: its rows, in the same order; ё and
    // е are one letter to the filter.
    type_text(w.name_filter(), u"елкин"_qs);
    settle();
    QCOMPARE(order(), (QStringList{u"Ёлкин Илья 50"_qs, u"Елкин Илья 70"_qs, u"Елкин Илья 30"_qs}));
    w.name_filter()->clear();
    settle();

    // Ratings as numbers, both ways.
    journal->sortByColumn(journal_column::rating, Qt::AscendingOrder);
    settle();
    QCOMPARE(column_texts(journal->model(), journal_column::rating),
             (QStringList{u"10"_qs, u"30"_qs, u"50"_qs, u"70"_qs, u"70"_qs, u"70"_qs, u"90"_qs}));
    QCOMPARE(column_texts(journal->model(), journal_column::name).mid(3, 3),
             (QStringList{u"Елкин Илья"_qs, u"Яковлева Дарья"_qs, u"Федоров Иван"_qs}));
    journal->sortByColumn(journal_column::rating, Qt::DescendingOrder);
    QVERIFY(!w.sorting());
    QCOMPARE(column_texts(journal->model(), journal_column::name),
             (QStringList{u"Андреев Олег"_qs, u"Елкин Илья"_qs, u"Яковлева Дарья"_qs, u"Федоров Иван"_qs,
                          u"Ёлкин Илья"_qs, u"Елкин Илья"_qs, u"Фёдоров Иван"_qs}));
    // And the log's order again.
    journal->sortByColumn(-1, Qt::AscendingOrder);
    QCOMPARE(column_texts(journal->model(), journal_column::name), names);
}

// Letters typed one after another, quicker than the pause: the journal is
// filtered once, after the last.
void TestResultsWindow::typing_filters_once_after_the_pause()
{
    const Opened w;
    QSignalSpy shown(w.window.get(), &ResultsWindow::rows_shown);
    type_text(w->name_filter(), u"иванов"_qs);
    // Nothing yet: the pause has not passed, and the table is as it was.
    QCOMPARE(shown.count(), 0);
    QVERIFY(w->figures_pending());
    QVERIFY(!w->export_action()->isEnabled());
    QCOMPARE(w->journal()->view()->model()->rowCount(), 8);
    w.settle();
    QCOMPARE(shown.count(), 1);
    QCOMPARE(column_texts(w->journal()->view()->model(), journal_column::name),
             (QStringList{u"Иванов Пётр"_qs, u"иванов пётр"_qs}));
    QVERIFY(w->distribution()->statistics_note()->text().contains(u"из 2 показанных попыток"_qs));
    QVERIFY(w->export_action()->isEnabled());

    // A click on a filter needs no pause, and is one filter more.
    w->unsaved_filter()->click();
    w.settle();
    QCOMPARE(shown.count(), 2);
}

void TestResultsWindow::header_clicks_sort_and_bring_back_the_logs_order()
{
    const Opened w;
    QHeaderView *header = w->journal()->view()->horizontalHeader();
    const auto click = [header](int section) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 4, header->height() / 2));
    };
    const QStringList log_order = column_texts(w->journal()->view()->model(), journal_column::name);
    click(journal_column::rating);
    w.settle();
    QCOMPARE(column_texts(w->journal()->view()->model(), journal_column::name).first(), u"Сидоров Иван"_qs);
    click(journal_column::rating);
    QCOMPARE(column_texts(w->journal()->view()->model(), journal_column::name).first(), u"Иванов Пётр"_qs);
    click(journal_column::rating);
    QCOMPARE(column_texts(w->journal()->view()->model(), journal_column::name), log_order);
}

void TestResultsWindow::filters_data()
{
    // An empty text or a null date means that the row leaves that filter alone, so most rows try
    // one filter by itself.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QStringList>("names");

    QTest::addRow("part of a name, any case")
        << u"ИВАНОВ"_qs << QDate() << QDate() << QString() << QStringList{u"Иванов Пётр"_qs, u"иванов пётр"_qs};
    QTest::addRow("dates: the one that cannot be read falls outside")
        << QString() << QDate(2025, 3, 10) << QDate(2025, 3, 11) << QString()
        << QStringList{u"иванов пётр"_qs, u"Кузнецова Мария"_qs, u"Белова Ольга"_qs, u"Волков Денис"_qs};
    // With both ends on the same day the three attempts of that day remain, so the range takes in
    // both its first and its last date.
    QTest::addRow("one day") << QString() << QDate(2025, 3, 3) << QDate(2025, 3, 3) << QString()
                             << QStringList{u"Иванов Пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs};
    // A line without a record has no bank, so choosing any bank also removes those three lines.
    QTest::addRow("a bank") << QString() << QDate() << QDate() << u"bank.txt"_qs
                            << QStringList{u"Иванов Пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs,
                                           u"иванов пётр"_qs};
    QTest::addRow("the other bank") << QString() << QDate() << QDate() << u"старый банк.txt"_qs
                                    << QStringList{u"Волков Денис"_qs};
    // All eight names contain "ов", so the name filter removes nothing here. The dates narrow the
    // list to three, and the bank keeps those three: the filters are joined by "and".
    QTest::addRow("all three") << u"ов"_qs << QDate(2025, 3, 3) << QDate(2025, 3, 3) << u"bank.txt"_qs
                               << QStringList{u"Иванов Пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs};
}

void TestResultsWindow::filters()
{
    QFETCH(QString, name);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, bank);
    QFETCH(QStringList, names);

    const Opened w;
    type_text(w->name_filter(), name);
    if (from.isValid()) {
        w->date_filter()->click();
        w->date_from()->setDate(from);
        w->date_to()->setDate(to);
    }
    if (!bank.isEmpty()) {
        const int index = w->bank_filter()->findText(bank);
        QVERIFY(index > 0);
        w->bank_filter()->setCurrentIndex(index);
    }
    w.settle();
    QCOMPARE(column_texts(w->journal()->view()->model(), journal_column::name), names);
    // The statistics take the same attempts: those with a record, first of
    // each student.
    QVERIFY(w->distribution()->statistics_note()->text().contains(u"из %1 показанных попыток"_qs.arg(names.size())));

    w->findChild<QPushButton *>(u"reset_filters"_qs)->click();
    w.settle();
    QCOMPARE(w->journal()->view()->model()->rowCount(), 8);
    QVERIFY(!w->date_filter()->isChecked());
}

void TestResultsWindow::a_students_attempts_and_ratings()
{
    const Opened w;
    // The first attempt is chosen on opening.
    QVERIFY(w->journal()->student_view()->isVisible());
    QVERIFY(w->journal()->student_heading()->text().startsWith(
        u"Попытки ученика «Иванов Пётр»: 2. Имя записано по-разному: «Иванов Пётр» (1), «иванов пётр» (1)."_qs));
    choose_row(w->journal()->view(), journal_row_of(*w, u"иванов пётр"_qs));
    // Both spellings are one student, each attempt shown as typed, the
    // student under the name of the first.
    QVERIFY(w->journal()->student_view()->isVisible());
    QCOMPARE(column_texts(w->journal()->student_view()->model(), journal_column::name),
             (QStringList{u"Иванов Пётр"_qs, u"иванов пётр"_qs}));
    QVERIFY(w->journal()->student_heading()->text().startsWith(
        u"Попытки ученика «Иванов Пётр»: 2. Имя записано по-разному: «Иванов Пётр» (1), «иванов пётр» (1)."_qs));
    QVERIFY(w->journal()->history_view()->isVisible());
    QCOMPARE(w->journal()->history_view()->chart()->title(), u"Рейтинг: Иванов Пётр"_qs);
    const auto *line = qobject_cast<QLineSeries *>(w->journal()->history_view()->chart()->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->points(),
             (QList<QPointF>{{qreal(QDateTime(QDate(2025, 3, 3), QTime(9, 10)).toMSecsSinceEpoch()), 100},
                             {qreal(QDateTime(QDate(2025, 3, 10), QTime(10, 0)).toMSecsSinceEpoch()), 80}}));

    // A line without a record is an attempt of its own student too.
    choose_row(w->journal()->view(), journal_row_of(*w, u"Белова Ольга"_qs));
    QCOMPARE(w->journal()->student_view()->model()->rowCount(), 1);
    QVERIFY(w->journal()->student_heading()->text().startsWith(u"Попытки ученика «Белова Ольга»: 1. Имена "_qs));
    line = qobject_cast<QLineSeries *>(w->journal()->history_view()->chart()->series().value(0));
    QCOMPARE(line->points(),
             (QList<QPointF>{{qreal(QDateTime(QDate(2025, 3, 11), QTime(9, 20)).toMSecsSinceEpoch()), 66.6}}));

    // The settings' default name belongs to no student.
    choose_row(w->journal()->view(), journal_row_of(*w, u"Орлов Олег"_qs));
    QVERIFY(w->journal()->student_view()->isHidden());
    QVERIFY(w->journal()->student_heading()->text().contains(u"имя по умолчанию"));
}

// A class's log of its own: one student under five spellings, listed out
// of the order saved, and two students whose names differ by «й».
void TestResultsWindow::one_student_under_several_spellings_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("attempts");
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QList<qreal>>("ratings");

    const QString compared = u" Имена сравниваются без учёта регистра, лишних пробелов, невидимых знаков и ударений; "
                             u"ё считается за е, латинские буквы, похожие на русские, — за русские."_qs;
    const QString fyodorov = u"Попытки ученика «Фёдоров Илья»: 5. Имя записано по-разному: «Фёдоров Илья» (1), "
                             u"«Федоров Илья» (1), «Федoров Илья» (1; латинские буквы «o»), «Федоров\u200b Илья» "
                             u"(1; невидимые знаки), «ФЕДОРОВ ИЛЬЯ» (1)."_qs
        + compared;
    const QStringList typed{u"ФЕДОРОВ  ИЛЬЯ"_qs, u"Фёдоров Илья"_qs, u"Федоров Илья"_qs, u"Федoров Илья"_qs,
                            u"Федоров\u200b Илья"_qs};
    const QList<qreal> ratings{60, 70, 80, 90, 100};
    QTest::addRow("a later spelling") << u"Федоров Илья"_qs << fyodorov << typed << u"Рейтинг: Фёдоров Илья"_qs
                                      << ratings;
    QTest::addRow("the one listed first")
        << u"ФЕДОРОВ  ИЛЬЯ"_qs << fyodorov << typed << u"Рейтинг: Фёдоров Илья"_qs << ratings;
    QTest::addRow("Андреи") << u"Андреи Павел"_qs << u"Попытки ученика «Андреи Павел»: 1."_qs + compared
                            << QStringList{u"Андреи Павел"_qs} << u"Рейтинг: Андреи Павел"_qs << QList<qreal>{50};
    QTest::addRow("Андрей") << u"Андрей Павел"_qs << u"Попытки ученика «Андрей Павел»: 1."_qs + compared
                            << QStringList{u"Андрей Павел"_qs} << u"Рейтинг: Андрей Павел"_qs << QList<qreal>{40};
}

void TestResultsWindow::one_student_under_several_spellings()
{
    QFETCH(QString, chosen);
    QFETCH(QString, heading);
    QFETCH(QStringList, attempts);
    QFETCH(QString, chart);
    QFETCH(QList<qreal>, ratings);

    const QTemporaryDir dir;
    const QString log = dir.filePath(u"results.txt"_qs);
    const QString lines = u"08.03.2025  09:00:00\tФЕДОРОВ  ИЛЬЯ\t100\r\n"
                          u"03.03.2025  09:00:00\tФёдоров Илья\t60\r\n"
                          u"04.03.2025  09:00:00\tФедоров Илья\t70\r\n"
                          u"05.03.2025  09:00:00\tФедoров Илья\t80\r\n"
                          u"06.03.2025  09:00:00\tФедоров\u200b Илья\t90\r\n"
                          u"07.03.2025  09:00:00\tАндреи Павел\t50\r\n"
                          u"07.03.2025  09:05:00\tАндрей Павел\t40\r\n"_qs;
    QVERIFY(write_file(log, lines.toUtf8()));
    FakeResultsShell shell;
    ResultsWindow window{u"Студент"_qs, shell};
    window.show();
    window.open_log(log);
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    // Three students, each counted once.
    QCOMPARE(figure(window, u"Попыток"_qs), u"3"_qs);

    choose_row(window.journal()->view(), journal_row_of(window, chosen));
    QCOMPARE(window.journal()->student_heading()->text(), heading);
    QCOMPARE(column_texts(window.journal()->student_view()->model(), journal_column::name), attempts);
    QCOMPARE(window.journal()->history_view()->chart()->title(), chart);
    const auto *line = qobject_cast<QLineSeries *>(window.journal()->history_view()->chart()->series().value(0));
    QVERIFY(line);
    QList<qreal> shown;
    for (const QPointF &point : line->points())
        shown << point.y();
    QCOMPARE(shown, ratings);
}

void TestResultsWindow::distribution_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<int>("selection");
    QTest::addColumn<QStringList>("figures"); // attempts, mean, median, SD, skewness, kurtosis
    QTest::addColumn<QList<qreal>>("bins");
    QTest::addColumn<QStringList>("grades");
    QTest::addColumn<QList<qreal>>("grade_counts");

    // The grades in the bank's scale from the lowest, "не выявлена." below
    // every threshold first.
    // First attempts of the bank: 100, 71.43 and 0. Mean 57.14, median
    // 71.43, SD sqrt(5306.12 / 2) = 51.51, skewness 1.5 * sum(d^3) / SD^3
    // = -1.15; kurtosis needs four.
    QTest::addRow("first attempts of the bank")
        << u"bank.txt"_qs << int(Selection::first)
        << QStringList{u"3"_qs, u"57,1"_qs, u"71,4"_qs, u"51,5"_qs, u"-1,15"_qs, u"нет данных"_qs}
        << QList<qreal>{1, 0, 0, 0, 0, 0, 0, 1, 0, 1}
        << QStringList{u"не выявлена."_qs, u"удовлетворительно"_qs, u"хорошо"_qs, u"отлично"_qs}
        << QList<qreal>{1, 0, 1, 1};
    // With the second attempt of Иванов Пётр, 80.
    QTest::addRow("all attempts of the bank")
        << u"bank.txt"_qs << int(Selection::all)
        << QStringList{u"4"_qs, u"62,9"_qs, u"75,7"_qs, u"43,6"_qs, u"-1,54"_qs, u"2,77"_qs}
        << QList<qreal>{1, 0, 0, 0, 0, 0, 0, 1, 1, 1}
        << QStringList{u"не выявлена."_qs, u"удовлетворительно"_qs, u"хорошо"_qs, u"отлично"_qs}
        << QList<qreal>{1, 0, 2, 1};
    // Both banks' first attempts: 100, 71.43, 0, 100; no bank's scale, so
    // the grades from the lowest rating up.
    QTest::addRow("first attempts of both banks")
        << QString() << int(Selection::first)
        << QStringList{u"4"_qs, u"67,9"_qs, u"85,7"_qs, u"47,2"_qs, u"-1,56"_qs, u"2,17"_qs}
        << QList<qreal>{1, 0, 0, 0, 0, 0, 0, 1, 0, 2} << QStringList{u"не выявлена."_qs, u"хорошо"_qs, u"отлично"_qs}
        << QList<qreal>{1, 1, 2};
}

void TestResultsWindow::distribution()
{
    QFETCH(QString, bank);
    QFETCH(int, selection);
    QFETCH(QStringList, figures);
    QFETCH(QList<qreal>, bins);
    QFETCH(QStringList, grades);
    QFETCH(QList<qreal>, grade_counts);

    const Opened w;
    if (!bank.isEmpty())
        w->bank_filter()->setCurrentIndex(w->bank_filter()->findText(bank));
    w->selection_choice()->setCurrentIndex(w->selection_choice()->findData(selection));
    w.settle();
    w->tabs()->setCurrentIndex(ResultsWindow::distribution_tab);

    QCOMPARE((QStringList{figure(*w, u"Попыток"_qs), figure(*w, u"Средний"_qs), figure(*w, u"Медиана"_qs),
                          figure(*w, u"Стандартное отклонение"_qs), figure(*w, u"Асимметрия"_qs),
                          figure(*w, u"Эксцесс"_qs)}),
             figures);
    // The attempts took different questions: no reliability.
    QCOMPARE(figure(*w, u"Альфа"_qs), u"нет данных"_qs);
    QCOMPARE(bar_values(w->distribution()->ratings_view()), bins);
    // No rating below 0: no bar for them.
    QCOMPARE(bar_categories(w->distribution()->ratings_view()).size(), 10);
    QCOMPARE(bar_categories(w->distribution()->ratings_view()).first(), u"0–10"_qs);
    QCOMPARE(bar_values(w->distribution()->grades_view()), grade_counts);
    QCOMPARE(bar_categories(w->distribution()->grades_view()), grades);
    // What each figure means is there to read to its end, whatever bank,
    // on a school's 1280 × 800 screen.
    w->resize(1280, 800);
    const QTableView *table = w->distribution()->view();
    const int meaning = int(figure_column::meaning);
    QTRY_VERIFY2(table->columnViewportPosition(meaning) + table->columnWidth(meaning) <= table->viewport()->width(),
                 qPrintable(u"%1 + %2 > %3"_qs.arg(table->columnViewportPosition(meaning))
                                .arg(table->columnWidth(meaning))
                                .arg(table->viewport()->width())));
}

// Three students on a question whose wrong answer costs a point: -100,
// 0 (no answer) and 100 per cent. The rating below 0 has a bar of its own
// before "0–10".
void TestResultsWindow::a_bar_below_zero()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(u"штрафы.txt"_qs);
    QByteArray log_bytes;
    QByteArray record_bytes;
    const qint32 chosen[] = {1, 0, 2};
    for (int k = 0; k < 3; ++k) {
        Attempt attempt;
        attempt.saved = QDateTime(QDate(2026, 12, 22), QTime(10, k), QTimeZone(3 * 3600));
        attempt.name = QStringLiteral("Ученик %1").arg(k + 1);
        attempt.points = chosen[k] == 1 ? -1 : chosen[k] == 2 ? 1 : 0;
        attempt.maximum = 1;
        attempt.rating = 100.0 * double(attempt.points);
        attempt.rating_text = QString::number(attempt.points * 100);
        attempt.log_line = QStringLiteral("22.12.2026  10:%1:00\t").arg(k, 2, 10, QChar(u'0')) + attempt.name + u'\t'
            + attempt.rating_text;
        attempt.bank_path = dir.filePath(u"штрафы_банк.txt"_qs);
        attempt.grade = u"не выявлена."_qs;
        attempt.questions = {{.number = 1,
                              .chosen = chosen[k],
                              .line = 11,
                              .identity = QByteArray(64, 'a'),
                              .offered = {-1, 1},
                              .earned = qint32(attempt.points)}};
        log_bytes += attempt.log_line.toUtf8() + "\r\n";
        record_bytes += record_line(attempt);
    }
    QVERIFY(write_file(log, log_bytes));
    QVERIFY(write_file(answer_record_path(log), record_bytes));

    FakeResultsShell shell;
    ResultsWindow window(u"Студент"_qs, shell);
    window.show();
    window.open_log(log);
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    window.tabs()->setCurrentIndex(ResultsWindow::distribution_tab);
    QCOMPARE(figure(window, u"Попыток"_qs), u"3"_qs);
    const QStringList categories = bar_categories(window.distribution()->ratings_view());
    QCOMPARE(categories.size(), 11);
    QCOMPARE(categories.first(), u"< 0"_qs);
    QCOMPARE(categories[1], u"0–10"_qs);
    QCOMPARE(bar_values(window.distribution()->ratings_view()), (QList<qreal>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

void TestResultsWindow::questions_worst_first()
{
    const Opened w;
    w->bank_filter()->setCurrentIndex(w->bank_filter()->findText(u"bank.txt"_qs));
    w->selection_choice()->setCurrentIndex(w->selection_choice()->findData(int(Selection::all)));
    w.settle();
    w->tabs()->setCurrentIndex(ResultsWindow::questions_tab);

    // Each has fewer than ten attempts, one flag: by discrimination from the
    // lowest, undefined last. Question 1: points 2, 0, 2 against the rest
    // 4, 5, 2 correlate at -2.667 / sqrt(2.667 * 4.667) = -0.76; question
    // 2: 1, 0, 0 against 5, 0, 4, 0.65; question 3: 3, 3, 0 against 3, 2,
    // 0, 0.94; question 4 as it is now: two attempts, 1.00; as worded
    // before: one attempt.
    const QAbstractItemModel *questions = w->questions()->view()->model();
    QCOMPARE(column_texts(questions, question_column::number),
             (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"4"_qs}));
    QCOMPARE(column_texts(questions, question_column::attempts),
             (QStringList{u"3"_qs, u"3"_qs, u"3"_qs, u"2"_qs, u"1"_qs}));
    QCOMPARE(column_texts(questions, question_column::facility),
             (QStringList{u"0,67"_qs, u"0,33"_qs, u"0,67"_qs, u"0,50"_qs, u"1,00"_qs}));
    QCOMPARE(column_texts(questions, question_column::discrimination),
             (QStringList{u"-0,76"_qs, u"0,65"_qs, u"0,94"_qs, u"1,00"_qs, u"нет данных"_qs}));
    QCOMPARE(column_texts(questions, question_column::unanswered),
             (QStringList{u"0 %"_qs, u"0 %"_qs, u"33 %"_qs, u"0 %"_qs, u"0 %"_qs}));
    QCOMPARE(column_texts(questions, question_column::flags).first(), u"мало данных"_qs);

    // Sorted by facility, and back to worst first.
    w->questions()->view()->sortByColumn(question_column::facility, Qt::AscendingOrder);
    w.settle();
    QCOMPARE(column_texts(questions, question_column::facility),
             (QStringList{u"0,33"_qs, u"0,50"_qs, u"0,67"_qs, u"0,67"_qs, u"1,00"_qs}));
    w->questions()->view()->sortByColumn(-1, Qt::AscendingOrder);
    QCOMPARE(column_texts(questions, question_column::number).first(), u"1"_qs);

    // One point per question with both figures; none flagged for them,
    // since each has too few attempts.
    const auto series = w->questions()->scatter_view()->chart()->series();
    QScatterSeries *plain = nullptr;
    QScatterSeries *flagged = nullptr;
    for (QAbstractSeries *s : series) {
        if (s->name() == u"в порядке")
            plain = qobject_cast<QScatterSeries *>(s);
        if (s->name() == u"с флагом лёгкости или различения")
            flagged = qobject_cast<QScatterSeries *>(s);
    }
    QVERIFY(plain && flagged);
    QCOMPARE(plain->count(), 4);
    QCOMPARE(flagged->count(), 0);
    QCOMPARE(plain->at(1).x(), 1.0 / 3.0);
    QVERIFY(std::abs(plain->at(1).y() - 0.6546537) < 1e-6);
    // A point chosen on the chart chooses its question in the table.
    Q_EMIT plain->clicked(plain->at(1));
    QCOMPARE(w->questions()->view()->currentIndex().row(), 1);
    QVERIFY(w->questions()->wording()->text() == u"Сколько будет 2 + 2?");
}

void TestResultsWindow::a_question_and_its_place_in_the_bank()
{
    const Opened w;
    w->bank_filter()->setCurrentIndex(w->bank_filter()->findText(u"bank.txt"_qs));
    w->selection_choice()->setCurrentIndex(w->selection_choice()->findData(int(Selection::all)));
    w.settle();
    w->tabs()->setCurrentIndex(ResultsWindow::questions_tab);

    // Question 1, chosen by Иванов Пётр (2), Петрова Анна (1) and иванов
    // пётр (2). The groups are one attempt each: the top is 100 (answer
    // 2), the bottom 71.4 (answer 1).
    choose_row(w->questions()->view(), 0);
    QCOMPARE(w->questions()->place()->text(), u"Вопрос 1 в банке: %1:15"_qs.arg(w.fixture.bank_path()));
    QCOMPARE(w->questions()->wording()->text(), u"Столица Франции?"_qs);
    QCOMPARE(all_rows(w->questions()->shares_view()->model()),
             (QStringList{u"1 | Лион | 0 | 33 % | 0 % | 100 %"_qs, u"2 | Париж | 2 | 67 % | 100 % | 0 %"_qs,
                          u"3 | Марсель | 0 | 0 % | 0 % | 0 %"_qs}));
    QCOMPARE(w->questions()->flags()->text(), u"• мало данных: попыток с этим вопросом 3, нужно не меньше 10."_qs);

    // Question 4 as it was worded when Петрова Анна took it.
    choose_row(w->questions()->view(), 4);
    QVERIFY(w->questions()->place()->text().startsWith(
        u"Этого вопроса больше нет в банке %1"_qs.arg(w.fixture.bank_path())));
    QVERIFY(w->questions()->place()->text().contains(u"вопрос 4, строка 28"));
    QVERIFY(w->questions()->wording()->text().startsWith(u"Формулировка неизвестна"));
    QCOMPARE(all_rows(w->questions()->shares_view()->model()),
             (QStringList{u"1 |  | 2 | 100 % | 100 % | 100 %"_qs, u"2 |  | 0 | 0 % | 0 % | 0 %"_qs}));

    // A bank that is no longer there.
    w->bank_filter()->setCurrentIndex(w->bank_filter()->findText(u"старый банк.txt"_qs));
    w.settle();
    choose_row(w->questions()->view(), 0);
    QVERIFY(
        w->questions()->place()->text().startsWith(u"Банк %1 сейчас не прочитать"_qs.arg(w.fixture.old_bank_path())));
}

void TestResultsWindow::matrix_of_answers()
{
    const Opened w;
    w->selection_choice()->setCurrentIndex(w->selection_choice()->findData(int(Selection::all)));
    w.settle();
    w->tabs()->setCurrentIndex(ResultsWindow::answers_tab);

    const QAbstractItemModel *matrix = w->answers()->view()->model();
    QStringList headers;
    for (int c = 0; c < matrix->columnCount(); ++c)
        headers << matrix->headerData(c, Qt::Horizontal).toString();
    // The bank's questions 1 to 4 (4 twice: as worded before, then now),
    // the old bank's 1 and 2; a number held by two columns says its line.
    QCOMPARE(headers,
             (QStringList{u"Ученик"_qs, u"Дата"_qs, u"Время"_qs, u"Баллы"_qs, u"Верно"_qs, u"Неверно"_qs,
                          u"Без ответа"_qs, u"№ 1 (стр. 15)"_qs, u"№ 2 (стр. 20)"_qs, u"№ 3"_qs, u"№ 4 (стр. 28)"_qs,
                          u"№ 4 (стр. 28)"_qs, u"№ 1 (стр. 12)"_qs, u"№ 2 (стр. 16)"_qs}));
    QCOMPARE(all_rows(matrix),
             (QStringList{
                 // Each cell: the points, then the answer chosen.
                 u"Иванов Пётр | 03.03.2025 | 09:10:00 | 6 | 3 | 0 | 0 | 2 (2) | 1 (2) | 3 (2) |  |  |  | "_qs,
                 u"Петрова Анна | 03.03.2025 | 09:12:30 | 5 | 2 | 1 | 0 | 0 (1) |  | 3 (2) | 2 (1) |  |  | "_qs,
                 u"Сидоров Иван | 03.03.2025 | 09:15:00 | 0 | 0 | 2 | 1 |  | 0 (1) | 0 (—) |  | 0 (2) |  | "_qs,
                 u"иванов пётр | 10.03.2025 | 10:00:00 | 4 | 2 | 1 | 0 | 2 (2) | 0 (1) |  |  | 2 (1) |  | "_qs,
                 u"Волков Денис | 11.03.2025 | 12:00:00 | 2 | 2 | 0 | 0 |  |  |  |  |  | 1 (1) | 1 (1)"_qs,
             }));
    QCOMPARE(matrix->headerData(matrix_column::lead_count + 1, Qt::Horizontal, Qt::ToolTipRole).toString(),
             u"Вопрос 2, %1:20\nверно 1, неверно 2, без ответа 0"_qs.arg(w.fixture.bank_path()));
    QCOMPARE(matrix->index(2, matrix_column::lead_count + 2).data(Qt::ToolTipRole).toString(), u"Без ответа"_qs);
    QCOMPARE(matrix->index(1, matrix_column::lead_count).data(Qt::ToolTipRole).toString(), u"Выбран ответ 1"_qs);

    // Sorted by the wrong answers, most first; a row opens its attempt.
    w->answers()->view()->sortByColumn(matrix_column::wrong, Qt::DescendingOrder);
    w.settle();
    QCOMPARE(column_texts(matrix, 0).first(), u"Сидоров Иван"_qs);
    choose_row(w->answers()->view(), 0);
    QVERIFY(w->attempt()->heading()->text().contains(u"Сидоров Иван"));
}

void TestResultsWindow::attempt_tab()
{
    const Opened w;
    // A double click: the view takes the press before it.
    const QPoint at = w->journal()
                          ->view()
                          ->visualRect(w->journal()->view()->model()->index(journal_row_of(*w, u"Петрова Анна"_qs), 2))
                          .center();
    QTest::mouseClick(w->journal()->view()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->journal()->view()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(w->tabs()->currentIndex(), int(ResultsWindow::attempt_tab));

    const QString heading = w->attempt()->heading()->text();
    QVERIFY(heading.startsWith(u"<b>Петрова Анна</b> — 03.03.2025 09:12:30 (строка журнала 3)"));
    QVERIFY(heading.contains(u"Банк: %1<br>"_qs.arg(w.fixture.bank_path())));
    QVERIFY(heading.contains(u"Баллы: 5 из 7, рейтинг 71,4 %, оценка «хорошо»; минут: 6 из 10"));
    QCOMPARE(all_rows(w->attempt()->view()->model()),
             (QStringList{
                 u"1 | вопрос 1 | Столица Франции? |  | 1 | 0"_qs,
                 u" | 1) | Лион | 0 | выбран | "_qs,
                 u" | 2) | Париж | 2 |  | "_qs,
                 u" | 3) | Марсель | 0 |  | "_qs,
                 u"2 | вопрос 3 | Какой газ преобладает в атмосфере Земли? |  | 2 | 3"_qs,
                 u" | 1) | Кислород | 0 |  | "_qs,
                 u" | 2) | Азот | 3 | выбран | "_qs,
                 u"3 | вопрос 4 | (вопроса больше нет в банке: его изменили или удалили; при сохранении он стоял в "
                 u"строке 28) |  | 1 | 2"_qs,
                 u" | 1) |  | 2 | выбран | "_qs,
                 u" | 2) |  | 0 |  | "_qs,
             }));
    // The answer chosen is marked, wrong in red and right in green.
    const QAbstractItemModel *attempt = w->attempt()->view()->model();
    QCOMPARE(attempt->index(1, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xf8, 0xd4, 0xd0));
    QCOMPARE(attempt->index(6, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xd4, 0xf0, 0xd0));

    // A line without a record, and an attempt whose bank is gone.
    choose_row(w->journal()->view(), journal_row_of(*w, u"Кузнецова Мария"_qs));
    QVERIFY(w->attempt()->heading()->text().contains(u"нет записи ответов"));
    QCOMPARE(w->attempt()->view()->model()->rowCount(), 0);
    choose_row(w->journal()->view(), journal_row_of(*w, u"Волков Денис"_qs));
    QVERIFY(w->attempt()->heading()->text().contains(u"сейчас не прочитать"));
    QCOMPARE(column_texts(w->attempt()->view()->model(), attempt_column::earned),
             (QStringList{u"1"_qs, QString(), QString(), u"1"_qs, QString(), QString()}));

    // Enter opens the current row's attempt, as a double click does, in
    // the journal and in the matrix.
    const struct {
        ResultsWindow::Tab tab;
        QTableView *view;
        int name_column;
    } tables[] = {{ResultsWindow::journal_tab, w->journal()->view(), int(journal_column::name)},
                  {ResultsWindow::answers_tab, w->answers()->view(), int(matrix_column::student)}};
    for (const auto &table : tables) {
        w->tabs()->setCurrentIndex(table.tab);
        choose_row(table.view, 0);
        table.view->setFocus();
        QTest::keyClick(table.view, Qt::Key_Return);
        QCOMPARE(w->tabs()->currentIndex(), int(ResultsWindow::attempt_tab));
        const QString name = table.view->model()->index(0, table.name_column).data().toString();
        QVERIFY2(w->attempt()->heading()->text().startsWith(u"<b>"_qs + name.toHtmlEscaped() + u"</b>"_qs),
                 qPrintable(w->attempt()->heading()->text()));
    }
}

void TestResultsWindow::log_without_records()
{
    const Opened w(false);
    QVERIFY(w->banner()->isVisible());
    QCOMPARE(w->banner()->text(),
             u"Ответы учеников не записываются: %1. Показан журнал: дата, время, имя и рейтинг каждой попытки; "
             u"вопросы, ответы и попытки видны только по записям ответов."_qs.arg(
                 *records_off_reason(w.fixture.log_path())));
    const QAbstractItemModel *journal = w->journal()->view()->model();
    QCOMPARE(journal->rowCount(), 8);
    QCOMPARE(row_text(journal, 1), u"03.03.2025 | 09:12:30 | Петрова Анна | 71,4 |  |  |  |  | "_qs);
    QCOMPARE(w->bank_filter()->count(), 1);
    // The ratings of the log alone: the first of each student but the
    // default name's, 100, 71.4, 0, 55.5, 66.6 and 100.
    QCOMPARE(figure(*w, u"Попыток"_qs), u"6"_qs);
    QCOMPARE(figure(*w, u"Средний"_qs), u"65,6"_qs);
    QVERIFY(w->distribution()->statistics_note()->text().contains(u"Записей ответов нет"));
    QCOMPARE(w->questions()->view()->model()->rowCount(), 0);
    QCOMPARE(w->answers()->view()->model()->rowCount(), 0);
}

void TestResultsWindow::a_log_that_cannot_be_read()
{
    // A log that is not there (or that this account may not read): the
    // window says so and stays open, empty.
    const QTemporaryDir dir;
    const QString log = dir.filePath(u"results.txt"_qs);
    FakeResultsShell shell;
    ResultsWindow window{QString(), shell};
    window.show();
    window.open_log(log);
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QVERIFY(window.banner()->isVisible());
    QVERIFY(window.banner()->text().startsWith(u"Журнал %1 не удалось прочитать: "_qs.arg(log)));
    QVERIFY(window.banner()->text().contains(u"Ответы учеников не записываются: нет файла ответов"));
    QCOMPARE(window.journal()->view()->model()->rowCount(), 0);
}

void TestResultsWindow::reading_reports_progress_and_cancels()
{
    // A reading that goes on until it is cancelled, a quarter done.
    std::atomic<bool> saw_cancel{false};
    const ResultsLoader endless = [&saw_cancel](const QStringList &, const ReadProgress &progress,
                                                const CancelFlag *cancel) {
        progress(1, 4);
        while (!cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        saw_cancel = true;
        ResultsData data;
        data.cancelled = true;
        return data;
    };
    FakeResultsShell shell;
    ResultsWindow window(QString(), shell, endless);
    window.show();
    window.open_log(u"/nowhere/results.txt"_qs);
    QVERIFY(window.loading());
    QVERIFY(window.progress()->isVisible());
    QVERIFY(window.cancel_button()->isVisible());
    QTRY_COMPARE(window.progress()->value(), 250);

    // The window goes on meanwhile.
    window.tabs()->setCurrentIndex(ResultsWindow::questions_tab);
    type_text(window.name_filter(), u"Иванов"_qs);
    QCOMPARE(window.name_filter()->text(), u"Иванов"_qs);
    QVERIFY(window.loading());

    window.cancel_button()->click();
    QTRY_VERIFY(!window.loading());
    QVERIFY(saw_cancel);
    QVERIFY(window.progress()->isHidden());
    QVERIFY(window.cancel_button()->isHidden());
    QVERIFY(window.banner()->text().startsWith(u"Чтение журнала /nowhere/results.txt отменено."));
    QCOMPARE(window.results(), nullptr);
}

void TestResultsWindow::closing_while_reading()
{
    std::atomic<bool> saw_cancel{false};
    FakeResultsShell shell;
    {
        ResultsWindow window(QString(), shell,
                             [&saw_cancel](const QStringList &, const ReadProgress &, const CancelFlag *cancel) {
                                 while (!cancel->load())
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 saw_cancel = true;
                                 ResultsData data;
                                 data.cancelled = true;
                                 return data;
                             });
        window.show();
        window.open_log(u"/nowhere/results.txt"_qs);
        QVERIFY(window.loading());
        window.close();
    }
    QVERIFY(saw_cancel);
}

void TestResultsWindow::reading_again_lets_go_of_a_large_journal_data()
{
    QTest::addColumn<qsizetype>("kept_below");
    QTest::addColumn<bool>("cancelled");
    QTest::addRow("a class's journal stays until the new one comes")
        << qsizetype(ResultsWindow::kept_while_reading) << false;
    QTest::addRow("a school's journal is let go of first") << qsizetype(1) << false;
    QTest::addRow("and its reading cancelled") << qsizetype(1) << true;
}

void TestResultsWindow::reading_again_lets_go_of_a_large_journal()
{
    QFETCH(qsizetype, kept_below);
    QFETCH(bool, cancelled);
    const bool let_go = kept_below == 1;
    const ResultsFixture fixture;
    FakeResultsShell shell;
    // The second reading waits until the test lets it go on.
    std::atomic<int> readings{0};
    std::atomic<bool> go_on{false};
    const ResultsLoader loader = [&readings, &go_on](const QStringList &paths, const ReadProgress &progress,
                                                     const CancelFlag *cancel) {
        if (readings++ > 0)
            while (!go_on.load() && !cancel->load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ResultsSources sources{paths.first(), {}, QLocale()};
        return load_results(sources, progress, cancel);
    };
    ResultsWindow window(u"Орлов Олег"_qs, shell, loader);
    window.set_kept_while_reading(size_t(kept_below));
    window.show();
    window.open_log(fixture.log_path());
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading() && !window.figures_pending(), 60000);
    const int bank = window.bank_filter()->count() - 1;
    QVERIFY(bank > 0);
    window.bank_filter()->setCurrentIndex(bank);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    const int rows = window.journal()->view()->model()->rowCount();
    QVERIFY(rows > 0);
    const QString title = window.windowTitle();

    // F5: the reading starts once the tabs show what they show meanwhile.
    window.open_log(fixture.log_path());
    QVERIFY(window.loading());
    QTRY_COMPARE_WITH_TIMEOUT(readings.load(), 2, 60000);
    QCOMPARE(window.results()->journal.attempts.empty(), let_go);
    QCOMPARE(window.journal()->view()->model()->rowCount(), let_go ? 0 : rows);
    QCOMPARE(window.bank_filter()->currentIndex(), bank);
    QCOMPARE(window.windowTitle(), title);
    if (let_go) {
        QVERIFY(!window.export_action()->isEnabled());
        QVERIFY(!window.exclude_action()->isEnabled());
        QVERIFY(window.findChild<QLabel *>(u"status"_qs)->text().startsWith(u"Чтение журнала "_qs));
    }

    if (cancelled) {
        window.cancel_button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
        QVERIFY(window.banner()->isVisible());
        QVERIFY(window.banner()->text().startsWith(
            u"Чтение журнала %1 отменено."_qs.arg(QDir::toNativeSeparators(fixture.log_path()))));
        QCOMPARE(window.journal()->view()->model()->rowCount(), 0);
        QVERIFY(!window.export_action()->isEnabled());
        return;
    }
    go_on = true;
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading() && !window.figures_pending(), 60000);
    QCOMPARE(window.journal()->view()->model()->rowCount(), rows);
    QCOMPARE(window.bank_filter()->currentIndex(), bank);
    QVERIFY(window.export_action()->isEnabled());
    QVERIFY(window.exclude_action()->isEnabled());
}

void TestResultsWindow::current_table_for_an_export()
{
    const Opened w;
    w->journal()->view()->sortByColumn(journal_column::rating, Qt::DescendingOrder);
    w.settle();
    QCOMPARE(w->current_title(), u"Журнал"_qs);
    const Table journal = w->current_export();
    QCOMPARE(journal.header.front(), u"Дата"_qs);
    QCOMPARE(journal.rows.size(), size_t(8));
    // Иванов Пётр's 100 first: a date, a number, blanks as nothing.
    QCOMPARE(journal.rows[0][journal_column::date], Cell::of_date(QDate(2025, 3, 3)));
    QCOMPARE(journal.rows[0][journal_column::rating], Cell::of_number(100.0, 1));
    QCOMPARE(journal.rows[0][journal_column::bank], Cell::of_text(QFileInfo(w.fixture.bank_path()).fileName()));
    const auto orlov = std::find_if(journal.rows.begin(), journal.rows.end(), [](const auto &row) {
        return row[journal_column::name] == Cell::of_text(u"Орлов Олег"_qs);
    });
    QVERIFY(orlov != journal.rows.end());
    QCOMPARE((*orlov)[journal_column::date], Cell::of_text(u"3 марта"_qs));
    QCOMPARE((*orlov)[journal_column::points].kind, Cell::Kind::blank);

    // The filter narrows what an export takes, as it narrows the table.
    type_text(w->name_filter(), u"иванов"_qs);
    w.settle();
    QCOMPARE(w->current_export().rows.size(), size_t(2));

    w->tabs()->setCurrentIndex(ResultsWindow::distribution_tab);
    QCOMPARE(w->current_title(), u"Распределение"_qs);
    const Table figures = w->current_export();
    QCOMPARE(figures.header, (std::vector<QString>{u"Показатель"_qs, u"Значение"_qs, u"Что он значит"_qs}));
    QCOMPARE(figures.rows[0][1], Cell::of_number(1));
    w->tabs()->setCurrentIndex(ResultsWindow::answers_tab);
    QCOMPARE(w->current_export().header[matrix_column::unanswered], u"Без ответа"_qs);
}

// The table of a tab, written through File → Экспорт таблицы and read back.
void TestResultsWindow::export_of_the_view_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name_part");
    // The name given in the dialog and the filter chosen there.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    // Cells by their place in the table (row 0 the header), as the CSV
    // gives them, "n:" for a workbook's number.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("selection_note");
    // How the last note begins: how the table was scored, or the heading
    // of the attempt.
    QTest::addColumn<QString>("last_note");

    QTest::addRow("journal as CSV") << int(ResultsWindow::journal_tab) << QString() << u"журнал.csv"_qs << 0
                                    << u"журнал.csv"_qs
                                    << QStringList{u"0:0=Дата"_qs,       u"0:3=Рейтинг, %"_qs, u"1:2=Иванов Пётр"_qs,
                                                   u"1:0=03.03.2025"_qs, u"1:1=09:10:00"_qs,   u"2:3=71,4"_qs,
                                                   u"2:4=5"_qs,          u"5:4="_qs,           u"rows=9"_qs}
                                    << u"Отбор: все попытки журнала"_qs << u"Баллы: как сохранены"_qs;
    QTest::addRow("journal filtered, extension from the filter")
        << int(ResultsWindow::journal_tab) << u"иванов"_qs << u"ивановы"_qs << 1 << u"ивановы.csv"_qs
        << QStringList{u"1:2=Иванов Пётр"_qs, u"2:2=иванов пётр"_qs, u"2:3=80"_qs, u"rows=3"_qs}
        << u"Отбор: имя содержит «иванов»"_qs << u"Баллы: как сохранены"_qs;
    QTest::addRow("journal as a workbook")
        << int(ResultsWindow::journal_tab) << QString() << u"журнал.xlsx"_qs << 0 << u"журнал.xlsx"_qs
        << QStringList{u"A1=s:Дата"_qs, u"C2=s:Иванов Пётр"_qs, u"D3=n:71.4"_qs, u"E3=n:5"_qs,
                       u"pane=x y1 A2 frozen"_qs}
        << u"Отбор: все попытки журнала"_qs << u"Баллы: как сохранены"_qs;
    QTest::addRow("answers as a workbook, the names in view")
        << int(ResultsWindow::answers_tab) << QString() << u"ответы"_qs << 0 << u"ответы.xlsx"_qs
        << QStringList{u"A1=s:Ученик"_qs, u"pane=x1 y1 B2 frozen"_qs} << u"Отбор: все попытки журнала"_qs
        << u"Баллы: как сохранены"_qs;
    QTest::addRow("an attempt as CSV, its heading as plain text")
        << int(ResultsWindow::attempt_tab) << QString() << u"попытка.csv"_qs << 0 << u"попытка.csv"_qs
        << QStringList{u"1:2=Столица Франции?"_qs, u"2:2=Лион"_qs, u"3:4=выбран"_qs, u"3:3=2"_qs}
        << u"Отбор: все попытки журнала"_qs << u"Иванов Пётр — 03.03.2025 09:10:00 (строка журнала 2); Банк: "_qs;
}

// «Распределение» is the figures and its two charts: their bars as
// tables after the figures, in the CSV and on sheets of the workbook.
void TestResultsWindow::export_of_the_distribution()
{
    Opened w;
    w->tabs()->setCurrentIndex(ResultsWindow::distribution_tab);
    const QString csv = w.fixture.dir.filePath(u"распределение.csv"_qs);
    const QString xlsx = w.fixture.dir.filePath(u"распределение.xlsx"_qs);
    w.shell.save_paths = {csv, xlsx};
    w->export_action()->trigger();
    w->export_action()->trigger();
    QCOMPARE(w.shell.messages, QStringList());

    const Records records = read_csv_file(csv);
    const qsizetype grades_at = records.indexOf(QStringList{u"Оценка"_qs, u"Попыток"_qs});
    const qsizetype ratings_at = records.indexOf(QStringList{u"Рейтинг, %"_qs, u"Попыток"_qs});
    QVERIFY(grades_at > 1 && ratings_at > grades_at);
    QCOMPARE(records.value(grades_at - 1), QStringList{QString()});
    QCOMPARE(records.value(ratings_at - 1), QStringList{QString()});
    QStringList grades;
    QList<qreal> grade_counts;
    for (qsizetype r = grades_at + 1; r < ratings_at - 1; ++r) {
        grades << records[r].value(0);
        grade_counts << records[r].value(1).toDouble();
    }
    QCOMPARE(grades, bar_categories(w->distribution()->grades_view()));
    QCOMPARE(grade_counts, bar_values(w->distribution()->grades_view()));
    QList<qreal> bins;
    for (qsizetype r = ratings_at + 1; r < ratings_at + 11; ++r)
        bins << records.value(r).value(1).toDouble();
    QCOMPARE(bins, bar_values(w->distribution()->ratings_view()));
    QCOMPARE(records.value(ratings_at + 1).value(0), u"0–10"_qs);

    // The first, the last, the best and all attempts, as the window shows
    // them.
    const qsizetype selections_at =
        records.indexOf(QStringList{u"Попытки"_qs, u"Попыток"_qs, u"Средний рейтинг, %"_qs});
    QVERIFY(selections_at > ratings_at);
    const QAbstractItemModel *selections = w->distribution()->selections_view()->model();
    QCOMPARE(selections->rowCount(), 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            QCOMPARE(records.value(selections_at + 1 + r).value(c), selections->index(r, c).data().toString());
    QCOMPARE(selections->index(3, 0).data().toString(), u"Все попытки"_qs);

    QCOMPARE(
        sheet_names(xlsx),
        (QStringList{u"Показатели теста"_qs, u"Оценки"_qs, u"Рейтинги"_qs, u"Попытки по выбору"_qs, u"Сведения"_qs}));
    QCOMPARE(read_workbook(xlsx, 3).cells.value(u"B2"_qs), u"n:%1"_qs.arg(bins.first()));
}

// An export holds the class's names: it is written as the teacher's
// alone, and never over a file the window reads, nor into a pipe.
void TestResultsWindow::exports_are_the_teachers_alone()
{
    Opened w;
    const QString csv = w.fixture.dir.filePath(u"журнал.csv"_qs);
    const QString pipe = w.fixture.dir.filePath(u"канал.csv"_qs);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray log = read_bytes(w.fixture.log_path());
    w.shell.save_paths = {csv, w.fixture.log_path() + u".csv"_qs, pipe};
    QVERIFY(QFile::link(w.fixture.log_path(), w.fixture.log_path() + u".csv"_qs));
    for (int k = 0; k < 3; ++k)
        w->export_action()->trigger();
    QCOMPARE(QFileInfo(csv).permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(w.shell.messages.size(), 2);
    QVERIFY2(w.shell.messages.value(0).contains(u"это тот же файл, который читается"_qs),
             qPrintable(w.shell.messages.value(0)));
    QVERIFY2(w.shell.messages.value(1).contains(u"устройство или канал"_qs), qPrintable(w.shell.messages.value(1)));
    QCOMPARE(read_bytes(w.fixture.log_path()), log);
    QVERIFY(QFileInfo(pipe).isFile() == false);
}

void TestResultsWindow::export_of_the_view()
{
    QFETCH(int, tab);
    QFETCH(QString, name_part);
    QFETCH(QString, file);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QFETCH(QStringList, cells);
    QFETCH(QString, selection_note);
    QFETCH(QString, last_note);

    Opened w;
    if (tab == ResultsWindow::attempt_tab)
        w->attempt()->show_attempt(0);
    if (!name_part.isEmpty()) {
        type_text(w->name_filter(), name_part);
        w.settle();
    }
    w->tabs()->setCurrentIndex(tab);
    QVERIFY(w->export_action()->isEnabled());
    const QString path = w.fixture.dir.filePath(file);
    w.shell.save_paths = {path};
    w.shell.filter_index = filter;
    // Proposed among the teacher's documents, not beside the log.
    const QTemporaryDir documents;
    w.shell.documents = documents.path();
    w->export_action()->trigger();
    QCOMPARE(w.shell.messages, QStringList());
    QCOMPARE(w.shell.suggestions.first(),
             QDir(documents.path()).filePath(u"results — %1.xlsx"_qs.arg(w->current_title().toLower())));
    const QString out = w.fixture.dir.filePath(written);
    QVERIFY2(QFileInfo::exists(out), qPrintable(out));

    QStringList notes;
    if (written.endsWith(u".csv")) {
        const Records records = read_csv_file(out, &notes);
        for (const QString &cell : cells) {
            const QString place = cell.section(u'=', 0, 0);
            const QString value = cell.section(u'=', 1);
            if (place == u"rows") {
                QCOMPARE(records.size(), value.toLongLong());
                continue;
            }
            const int row = place.section(u':', 0, 0).toInt();
            const int column = place.section(u':', 1).toInt();
            QVERIFY2(row < records.size(), qPrintable(cell));
            QCOMPARE(records[row].value(column), value);
        }
    } else {
        QCOMPARE(sheet_names(out).value(0), w->current_title());
        const Sheet sheet = read_workbook(out);
        for (const QString &cell : cells) {
            const QString place = cell.section(u'=', 0, 0);
            const QString value = cell.section(u'=', 1);
            const QString found = place == u"pane" ? sheet.pane : sheet.cells.value(place);
            // A number as the workbook's 16 digits give it back.
            if (value.startsWith(u"n:") && found.startsWith(u"n:"))
                QVERIFY2(std::abs(found.mid(2).toDouble() - value.mid(2).toDouble()) < 1e-9, qPrintable(found));
            else
                QCOMPARE(found, value);
        }
        const Sheet about = read_workbook(out, 2);
        for (int line = 1; about.cells.contains(u"A%1"_qs.arg(line)); ++line)
            notes << about.cells.value(u"A%1"_qs.arg(line)).mid(2);
    }
    QCOMPARE(notes.value(0), u"Файл учёта: "_qs + w.fixture.log_path());
    QCOMPARE(notes.value(1), u"Файл ответов: "_qs + w.fixture.records_path());
    QVERIFY2(notes.value(2).startsWith(u"Таблица: "_qs), qPrintable(notes.value(2)));
    QCOMPARE(notes.value(3), selection_note);
    QVERIFY2(notes.last().startsWith(last_note), qPrintable(notes.join(u'|')));
}

// A cancelled dialog writes nothing; a file that cannot be written is
// said to be so, and the window goes on.
void TestResultsWindow::export_refusals()
{
    Opened w;
    // No path has been given to the shell, which stands for a dialog that was cancelled. That is
    // the user's own doing and gets no message.
    w->export_action()->trigger();
    QCOMPARE(w.shell.messages, QStringList());
    // Three files as before: the log, the answers and the bank.
    QCOMPARE(QDir(w.fixture.dir.path()).entryList(QDir::Files).size(), 3);

    // The folder in this path does not exist, so the file cannot be created there.
    const QString path = w.fixture.dir.filePath(u"нет такой папки/журнал.csv"_qs);
    w.shell.save_paths = {path};
    w->export_action()->trigger();
    QCOMPARE(w.shell.messages.size(), 1);
    // The "!" is how the shell notes a warning; "i" below marks plain information.
    QVERIFY2(w.shell.messages[0].startsWith(u"! Не удалось записать файл %1: "_qs.arg(path)),
             qPrintable(w.shell.messages[0]));

    // A report of two banks' attempts asks for one bank first.
    w->report_action()->trigger();
    // The messages add up over the test, so the second is the report's. It is a notice and not an
    // error, and no dialog is opened for it.
    QCOMPARE(w.shell.messages.size(), 2);
    QVERIFY(w.shell.messages[1].startsWith(u"i В журнале попытки разных банков."_qs));
    QVERIFY(w->isVisible());
}

// The class report of bank.txt's attempts, saved as a PDF and printed, the
// print dialog answered by a PDF printer: the same pages, read back.
void TestResultsWindow::class_report_saved_and_printed()
{
    Opened w;
    w->bank_filter()->setCurrentIndex(w->bank_filter()->findText(u"bank.txt"_qs));
    w.settle();
    QVERIFY(w->report_action()->isEnabled());
    const QString saved = w.fixture.dir.filePath(u"отчёт"_qs);
    w.shell.save_paths = {saved};
    const QTemporaryDir documents;
    w.shell.documents = documents.path();
    w->report_action()->trigger();
    QCOMPARE(w.shell.messages, QStringList());
    QCOMPARE(w.shell.suggestions, QStringList{QDir(documents.path()).filePath(u"results — отчёт.pdf"_qs)});
    const QString pdf = saved + u".pdf"_qs;
    QVERIFY(QFileInfo::exists(pdf));
    const QString text = pdf_text(pdf);
    QVERIFY2(text.contains(u"Отчёт по тесту"_qs), qPrintable(text));
    QVERIFY(text.contains(u"Банк: bank.txt"_qs));
    // The four attempts with a record of bank.txt; the first attempt of
    // each student in the figures.
    QVERIFY2(text.contains(u"Попыток в журнале: 4"_qs), qPrintable(text));
    QVERIFY(text.contains(u"первая попытка каждого ученика"_qs));
    QVERIFY(text.contains(u"Баллы: как сохранены при прохождении."_qs));
    QVERIFY(text.contains(u"Отбор: банк "_qs + w.fixture.bank_path()));
    for (const QString &name : {u"Иванов Пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs, u"иванов пётр"_qs})
        QVERIFY2(text.contains(name), qPrintable(name));
    QVERIFY(!text.contains(u"Волков Денис"_qs));
    QVERIFY(text.contains(u"Страница 1 из"_qs));

    // Printed: the dialog cancelled, then a printer that fails, then one
    // that prints.
    w->print_action()->trigger();
    QCOMPARE(w.shell.messages, QStringList());
    w.shell.print_to = w.fixture.dir.filePath(u"напечатано.pdf"_qs);
    w.shell.print_error = u"принтер «Кабинет 12» недоступен"_qs;
    w->print_action()->trigger();
    QCOMPARE(w.shell.messages, (QStringList{u"! Отчёт не напечатан: принтер «Кабинет 12» недоступен."_qs}));
    QVERIFY(!QFileInfo::exists(w.shell.print_to));
    w.shell.print_error.clear();
    w->print_action()->trigger();
    QCOMPARE(w.shell.messages.size(), 1);
    // The same pages, whatever the printer's own margins do to the lines.
    QCOMPARE(pdf_text(w.shell.print_to).simplified(), text.simplified());
}

// A wrong key fixed in the bank: question 2's points swapped (Три 1,
// Четыре 0). By hand, Иванов Пётр's 6 of 6 becomes 5 of 6 (83,3 %),
// Сидоров Иван's 0 of 6 becomes 1 of 6 (16,6 %: a rating is cut after its
// first decimal, as the log writes it), иванов пётр's 4 of 5 becomes 5 of
// 5; question 2's facility over all three attempts becomes 2 of 3.
// «Попытка» shows the attempt as the figures take it, following the
// rescoring box both ways, and says which scoring it shows: Иванов Пётр
// saved 6 of 6; with question 2's key swapped he has 5 of 6.
// The date, the time and the name stay in view when the journal scrolls
// sideways: a view over the same rows lies over its first three columns,
// as wide as they are, and sorts the table by a click on its headings.
void TestResultsWindow::journal_keeps_its_names_in_view()
{
    Opened w;
    auto *journal = qobject_cast<FrozenTableView *>(w->journal()->view());
    QVERIFY(journal);
    const QTableView *frozen = journal->frozen_view();
    QVERIFY(frozen->isVisible());
    QCOMPARE(frozen->model(), journal->model());
    QCOMPARE(frozen->selectionModel(), journal->selectionModel());
    for (int column = 0; column < journal->model()->columnCount(); ++column) {
        const bool kept = column <= int(journal_column::name);
        QCOMPARE(frozen->isColumnHidden(column), !kept);
        if (kept)
            QCOMPARE(frozen->columnWidth(column), journal->columnWidth(column));
    }
    QCOMPARE(frozen->width(), journal->columnWidth(0) + journal->columnWidth(1) + journal->columnWidth(2));

    // Scrolled to its right end past a wide column, the names are still
    // there to read.
    journal->setColumnWidth(int(journal_column::bank), 3 * journal->viewport()->width());
    QTRY_VERIFY(journal->horizontalScrollBar()->maximum() > 0);
    journal->horizontalScrollBar()->setValue(journal->horizontalScrollBar()->maximum());
    QVERIFY(journal->horizontalScrollBar()->value() > 0);
    QVERIFY(frozen->isVisible());
    QCOMPARE(frozen->visualRect(frozen->model()->index(0, int(journal_column::name))).left(),
             journal->columnWidth(0) + journal->columnWidth(1));

    // A click on the frozen «Имя» sorts the table by the name.
    QTest::mouseClick(frozen->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(frozen->horizontalHeader()->sectionViewportPosition(int(journal_column::name)) + 5, 5));
    w.settle();
    QCOMPARE(journal->horizontalHeader()->sortIndicatorSection(), int(journal_column::name));
    QStringList names = column_texts(journal->model(), journal_column::name);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    QCOMPARE(names, sorted);
}

void TestResultsWindow::attempt_follows_the_rescoring()
{
    Opened w;
    QByteArray bank = read_bytes(w.fixture.bank_path());
    bank.replace("21)0)", "21)1)").replace("22)1)", "22)0)");
    QVERIFY(write_file(w.fixture.bank_path(), bank));
    w->open_log(w.fixture.log_path());
    w.settle();
    w->bank_filter()->setCurrentIndex(w->bank_filter()->findText(u"bank.txt"_qs));
    w.settle();
    choose_row(w->journal()->view(), journal_row_of(*w, u"Иванов Пётр"_qs));
    const auto heading = [&w] { return w->attempt()->heading()->text(); };
    const auto earned = [&w] {
        qint64 sum = 0;
        const QAbstractItemModel *model = w->attempt()->view()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            sum += model->index(r, int(attempt_column::earned)).data().toLongLong();
        return sum;
    };
    for (const bool rescored : {false, true, false}) {
        w->regrade_choice()->setChecked(rescored);
        w.settle();
        if (rescored) {
            QVERIFY2(heading().contains(u"Баллы: 5 из 6"_qs), qPrintable(heading()));
            QVERIFY2(heading().contains(u"Баллы пересчитаны по текущему банку; при сохранении: 6 из 6"_qs),
                     qPrintable(heading()));
            QCOMPARE(earned(), 5);
        } else {
            QVERIFY2(heading().contains(u"Баллы: 6 из 6"_qs), qPrintable(heading()));
            QVERIFY2(heading().contains(u"Баллы — как сохранены при прохождении."_qs), qPrintable(heading()));
            QCOMPARE(earned(), 6);
        }
        // The bank's file has changed since: its note says where the points
        // come from, never both scorings.
        QCOMPARE(heading().contains(u"тексты и баллы взяты из него"_qs), rescored);
        QCOMPARE(heading().contains(u"баллы — как при сохранении"_qs), !rescored);
    }
}

void TestResultsWindow::regrade_beside_the_saved_scores()
{
    Opened w;
    QByteArray bank = read_bytes(w.fixture.bank_path());
    bank.replace("21)0)", "21)1)").replace("22)1)", "22)0)");
    QVERIFY(write_file(w.fixture.bank_path(), bank));
    w->open_log(w.fixture.log_path());
    w.settle();
    // Two banks, none chosen: nothing to regrade by.
    QVERIFY(!w->regrade_choice()->isEnabled());
    w->bank_filter()->setCurrentIndex(w->bank_filter()->findText(u"bank.txt"_qs));
    w->selection_choice()->setCurrentIndex(w->selection_choice()->findData(int(Selection::all)));
    w.settle();
    QVERIFY(w->regrade_choice()->isEnabled());
    QVERIFY2(w->distribution()->statistics_note()->text().contains(
                 u"В банке теперь другие баллы ответов в вопросах: 2 (строка 20)"_qs),
             qPrintable(w->distribution()->statistics_note()->text()));
    QCOMPARE(w->journal()->view()->model()->columnCount(), int(journal_column::count));

    w->regrade_choice()->setChecked(true);
    w.settle();
    QVERIFY(w->regrade_shown());
    QVERIFY2(w->distribution()->statistics_note()->text().contains(u"попыток с другими баллами: 3"_qs),
             qPrintable(w->distribution()->statistics_note()->text()));
    const QAbstractItemModel *journal = w->journal()->view()->model();
    QCOMPARE(journal->columnCount(), int(journal_column::with_regrade));
    QCOMPARE(journal->headerData(journal_column::new_rating, Qt::Horizontal).toString(), u"Рейтинг по банку, %"_qs);
    QCOMPARE(column_texts(journal, journal_column::name),
             (QStringList{u"Иванов Пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs, u"иванов пётр"_qs}));
    QCOMPARE(column_texts(journal, journal_column::rating), (QStringList{u"100"_qs, u"71,4"_qs, u"0"_qs, u"80"_qs}));
    QCOMPARE(column_texts(journal, journal_column::new_rating),
             (QStringList{u"83,3"_qs, u"71,4"_qs, u"16,6"_qs, u"100"_qs}));
    QCOMPARE(column_texts(journal, journal_column::new_points), (QStringList{u"5"_qs, u"5"_qs, u"1"_qs, u"5"_qs}));
    QCOMPARE(column_texts(journal, journal_column::new_maximum), (QStringList{u"6"_qs, u"7"_qs, u"6"_qs, u"5"_qs}));

    // The questions: question 2 marked, its facility rescored.
    const QAbstractItemModel *questions = w->questions()->view()->model();
    const int second = int(column_texts(questions, question_column::number).indexOf(u"2"_qs));
    QVERIFY(second >= 0);
    QCOMPARE(questions->index(second, question_column::facility).data().toString(), u"0,67"_qs);
    QVERIFY(questions->index(second, question_column::flags)
                .data()
                .toString()
                .startsWith(u"баллы ответов в банке изменены"_qs));

    // The attempt shows both scorings.
    w->attempt()->show_attempt(0);
    QVERIFY2(w->attempt()->heading()->text().contains(u"Баллы: 5 из 6, рейтинг 83,3 %"_qs),
             qPrintable(w->attempt()->heading()->text()));
    QVERIFY(w->attempt()->heading()->text().contains(u"при сохранении: 6 из 6, рейтинг 100 %"_qs));

    // The export of the journal holds both and says so; the report is of
    // the rescored attempts and says that.
    w->tabs()->setCurrentIndex(ResultsWindow::journal_tab);
    const QString csv = w.fixture.dir.filePath(u"пересчёт.csv"_qs);
    w.shell.save_paths = {csv, w.fixture.dir.filePath(u"пересчёт.pdf"_qs)};
    w->export_action()->trigger();
    QStringList notes;
    const Records records = read_csv_file(csv, &notes);
    QCOMPARE(
        records[0].mid(journal_column::new_points),
        (QStringList{u"Баллы по банку"_qs, u"Максимум по банку"_qs, u"Рейтинг по банку, %"_qs, u"Оценка по банку"_qs}));
    QCOMPARE(records[1].value(journal_column::new_rating), u"83,3"_qs);
    QCOMPARE(records[1].value(journal_column::rating), u"100"_qs);
    QVERIFY2(notes.value(notes.size() - 2)
                 .startsWith(u"Баллы: как сохранены при прохождении; в столбцах «по банку» — пересчитаны по "
                             u"текущему банку"_qs),
             qPrintable(notes.join(u'|')));
    QCOMPARE(notes.last(), u"Изменены баллы вопросов: 2 (строка 20, попыток 3)"_qs);
    w->report_action()->trigger();
    const QString text = pdf_text(w.fixture.dir.filePath(u"пересчёт.pdf"_qs));
    QVERIFY2(text.contains(u"Баллы: пересчитаны по текущему банку."_qs), qPrintable(text));
    QVERIFY(text.contains(QRegularExpression(u"Иванов Пётр[^\\n]*83,3"_qs)));

    // The log, the records and the bank stay as they were.
    QCOMPARE(read_bytes(w.fixture.log_path()), read_bytes(results_fixture_path(u"results.txt"_qs)));
    QCOMPARE(read_bytes(w.fixture.bank_path()), bank);
}

void TestResultsWindow::files_are_left_as_they_were()
{
    const ResultsFixture fixture;
    const QStringList paths{fixture.log_path(), fixture.records_path(), fixture.bank_path()};
    std::vector<QByteArray> before;
    std::vector<QDateTime> modified;
    for (const QString &path : paths) {
        before.push_back(read_bytes(path));
        modified.push_back(QFileInfo(path).lastModified());
    }
    {
        FakeResultsShell shell;
        ResultsWindow window{QString(), shell};
        window.show();
        window.open_log(fixture.log_path());
        QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
        choose_row(window.journal()->view(), 0);
        window.close();
    }
    for (qsizetype k = 0; k < paths.size(); ++k) {
        QCOMPARE(read_bytes(paths[k]), before[size_t(k)]);
        QCOMPARE(QFileInfo(paths[k]).lastModified(), modified[size_t(k)]);
    }
}

// Qt's model tester over every model and proxy of the window from before
// the log is read, while the filters, the attempts the figures take, the
// regrade, the sorting and the rows chosen change: each reset, filtering,
// sorting and change of a table keeps the model's contract.
void TestResultsWindow::models_keep_the_model_contract_data()
{
    QTest::addColumn<bool>("with_records");
    QTest::addRow("log and records") << true;
    QTest::addRow("log alone") << false;
}

void TestResultsWindow::models_keep_the_model_contract()
{
    QFETCH(bool, with_records);

    const ResultsFixture fixture(with_records);
    // A wrong key fixed in the bank, so that the regrade brings in the
    // journal's rescored columns.
    QByteArray bank = read_bytes(fixture.bank_path());
    bank.replace("21)0)", "21)1)").replace("22)1)", "22)0)");
    QVERIFY(write_file(fixture.bank_path(), bank));
    FakeResultsShell shell;
    ResultsWindow window(u"Орлов Олег"_qs, shell);
    const auto settle = [&window] {
        QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!window.sorting(), 60000);
    };

    QList<QAbstractItemModel *> models;
    for (QAbstractItemModel *model : window.findChildren<QAbstractItemModel *>()) {
        if (!qobject_cast<ColumnModel *>(model) && !qobject_cast<SortProxy *>(model))
            continue;
        new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
        models << model;
    }
    // None is left out: every table's model and every proxy's source (the
    // journal's frozen columns are a ninth view, over the journal's model;
    // the first, the last, the best and all attempts a tenth, the class by
    // its list an eleventh, the topics' students and the class on each
    // topic the twelfth and the thirteenth, the classes a fourteenth).
    const QList<QTableView *> views = window.tabs()->findChildren<QTableView *>();
    QCOMPARE(views.size(), 14);
    for (const QTableView *view : views) {
        QVERIFY2(models.contains(view->model()), qPrintable(view->objectName()));
        if (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(view->model()))
            QVERIFY2(models.contains(proxy->sourceModel()), qPrintable(view->objectName()));
    }

    window.show();
    window.open_log(fixture.log_path());
    settle();
    QTableView *journal = window.journal()->view();
    QCOMPARE(journal->model()->rowCount(), 8);
    const int of_bank = window.bank_filter()->findText(u"bank.txt"_qs);
    QCOMPARE(of_bank > 0, with_records);

    // The filters, one after another, then none.
    type_text(window.name_filter(), u"иванов"_qs);
    settle();
    window.date_filter()->click();
    window.date_from()->setDate(QDate(2025, 3, 10));
    settle();
    if (of_bank > 0)
        window.bank_filter()->setCurrentIndex(of_bank);
    settle();
    window.findChild<QPushButton *>(u"reset_filters"_qs)->click();
    settle();
    QCOMPARE(journal->model()->rowCount(), 8);

    // One bank's attempts as each choice takes them, rescored and not.
    if (of_bank > 0)
        window.bank_filter()->setCurrentIndex(of_bank);
    for (const Selection selection : {Selection::all, Selection::last, Selection::best, Selection::first}) {
        window.selection_choice()->setCurrentIndex(window.selection_choice()->findData(int(selection)));
        settle();
    }
    window.regrade_choice()->setChecked(true);
    settle();
    QCOMPARE(window.regrade_shown(), with_records);
    QCOMPARE(journal->model()->columnCount(),
             with_records ? int(journal_column::with_regrade) : int(journal_column::count));
    window.selection_choice()->setCurrentIndex(window.selection_choice()->findData(int(Selection::all)));
    settle();

    // Every column of the sortable tables sorted both ways, and the rows'
    // own order again; a filter changed while a sort holds.
    const QList<QTableView *> sortable{journal, window.journal()->student_view(), window.questions()->view(),
                                       window.answers()->view()};
    choose_row(journal, 0);
    for (QTableView *view : sortable) {
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            view->sortByColumn(column, Qt::AscendingOrder);
            view->sortByColumn(column, Qt::DescendingOrder);
        }
        view->sortByColumn(-1, Qt::AscendingOrder);
    }
    settle();
    journal->sortByColumn(journal_column::rating, Qt::DescendingOrder);
    window.bank_filter()->setCurrentIndex(0);
    type_text(window.name_filter(), u"ов"_qs);
    settle();
    window.name_filter()->clear();
    settle();

    // Each row chosen in each table: a student's attempts, an attempt, a
    // question's answers.
    for (QTableView *view : sortable)
        for (int row = 0; row < view->model()->rowCount(); ++row)
            choose_row(view, row);
    window.attempt()->show_attempt(-1);

    // Back to the scores as saved, and the log read again.
    window.regrade_choice()->setChecked(false);
    settle();
    window.open_log(fixture.log_path());
    settle();
    QCOMPARE(journal->model()->rowCount(), 8);
}

// A class in the student's window of the eight-question bank: Анна
// answers 2 at position 1 (5 of 22 points) and saves, then saves again as
// Борис; Вера answers 2 at positions 1 and 2 (9 points) and saves; a test
// of no answers ends and is left unsaved; one of 2 at position 2 (4
// points) is saved under the default name, Студент.
void TestResultsWindow::repeated_saves_and_unsaved_attempts()
{
    Harness h(u"eight.txt"_qs);
    QVERIFY(write_file(answer_record_path(h.log_path()), QByteArray()));
    QVERIFY(h.app->start_up());
    MainWindow &f1 = h.f1();
    const auto take = [&](const QList<int> &answers, const QStringList &saves) {
        h.new_test();
        for (const int answer : answers) {
            if (answer > 0)
                f1.opt(answer)->click();
            f1.but_next()->click();
        }
        // The name is typed a minute after «Готово».
        const QDateTime now = h.fake.clock.time;
        h.fake.clock.time = now.addSecs(-60);
        f1.but_finish()->click();
        h.fake.clock.time = now;
        for (const QString &name : saves) {
            f1.txt_name()->setText(name);
            f1.but_save()->click();
        }
        h.fake.clock.time = now.addSecs(120);
    };
    take({2}, {u"Анна"_qs, u"Борис"_qs});
    take({2, 2}, {u"Вера"_qs});
    take({}, {});
    take({0, 2}, {u"Студент"_qs});
    QVERIFY(h.fake.boxes.shown.isEmpty());
    f1.close();

    FakeResultsShell shell;
    ResultsWindow w(u"Студент"_qs, shell);
    w.show();
    const auto settle = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(!w.loading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.figures_pending(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.sorting(), 60000);
    };
    w.open_log(h.log_path());
    settle();

    // A log line for each save, the repeated one among them; the unsaved
    // attempt not shown until asked for.
    const QAbstractItemModel *journal = w.journal()->view()->model();
    QCOMPARE(column_texts(journal, journal_column::name),
             (QStringList{u"Анна"_qs, u"Борис"_qs, u"Вера"_qs, u"Студент"_qs}));
    QVERIFY(!w.unsaved_filter()->isChecked());
    const auto mark = [&](int row) { return Mark(journal->index(row, journal_column::name).data(mark_role).toInt()); };
    const auto tip = [&](int row) {
        return journal->index(row, journal_column::rating).data(Qt::ToolTipRole).toString();
    };
    QCOMPARE(mark(0), Mark::none);
    QCOMPARE(mark(1), Mark::repeated_save);
    QCOMPARE(Mark(journal->index(1, journal_column::points).data(mark_role).toInt()), Mark::repeated_save);
    QCOMPARE(mark(2), Mark::none);
    QCOMPARE(mark(3), Mark::no_student);
    QVERIFY2(tip(0).contains(u"Сохранений этой попытки: 2, под именами «Анна», «Борис»."_qs), qPrintable(tip(0)));
    QVERIFY2(tip(1).contains(u"Повторное сохранение: эта попытка уже сохранена раньше, первый раз под именем «Анна» "
                             u"(строка журнала 1). Имена её сохранений по порядку: «Анна», «Борис»."_qs),
             qPrintable(tip(1)));
    QVERIFY2(tip(3).contains(u"под именем по умолчанию «Студент»"_qs), qPrintable(tip(3)));
    QVERIFY(tip(2) == u"Строка журнала 3."_qs);
    QLabel *status = w.findChild<QLabel *>(u"status"_qs);
    QCOMPARE(status->text(),
             u"Попыток: 5, показано 4; с записью ответов: 4. Строк в журнале: 4. Повторных "
             u"сохранений: 1. Без имени или под именем по умолчанию: 1. Несохранённых попыток: 1 (не "
             u"показаны)."_qs);

    // Each attempt once, under its first save's name: Борис is no student.
    const auto students_in_the_figures = [&] { return column_texts(w.answers()->table(), matrix_column::student); };
    QCOMPARE(w.current_report().test.attempts, 2);
    QCOMPARE(students_in_the_figures(), (QStringList{u"Анна"_qs, u"Вера"_qs}));
    w.selection_choice()->setCurrentIndex(w.selection_choice()->findData(int(Selection::all)));
    settle();
    QCOMPARE(w.current_report().test.attempts, 3);
    QCOMPARE(students_in_the_figures(), (QStringList{u"Анна"_qs, u"Вера"_qs, u"Студент"_qs}));
    type_text(w.name_filter(), u"Борис"_qs);
    settle();
    QCOMPARE(journal->rowCount(), 1);
    QCOMPARE(w.current_report().test.attempts, 0);
    w.name_filter()->clear();
    settle();

    // The repeated save's row shows the first save's student.
    choose_row(w.journal()->view(), 1);
    QVERIFY2(w.journal()->student_heading()->text().startsWith(
                 u"Повторное сохранение под именем «Борис» попытки, сохранённой раньше под именем «Анна». Попытки "
                 u"ученика «Анна»: 1."_qs),
             qPrintable(w.journal()->student_heading()->text()));

    // Asked for, the unsaved attempt comes after the others, without a
    // name; the figures stay as they were.
    w.unsaved_filter()->setChecked(true);
    settle();
    QCOMPARE(column_texts(journal, journal_column::name),
             (QStringList{u"Анна"_qs, u"Борис"_qs, u"Вера"_qs, u"Студент"_qs, QString()}));
    QCOMPARE(mark(4), Mark::unsaved);
    QVERIFY2(tip(4).startsWith(u"Несохранённая попытка: тест завершён в это время"_qs), qPrintable(tip(4)));
    QCOMPARE(journal->index(4, journal_column::rating).data().toString(), u"0"_qs);
    QCOMPARE(w.current_report().test.attempts, 3);
    QVERIFY(status->text().endsWith(u"Несохранённых попыток: 1."_qs));
    QVERIFY(w.filter_note().endsWith(u"с несохранёнными попытками"_qs));
    choose_row(w.journal()->view(), 4);
    QVERIFY(w.journal()->student_heading()->text().startsWith(u"Несохранённая попытка"_qs));
    const QStringList notes = w.current_report().notes;
    QVERIFY2(notes.contains(u"Повторных сохранений: 1. Каждая попытка в показателях учтена один раз, под именем "
                            u"первого сохранения."_qs),
             qPrintable(notes.join(u'|')));
    QVERIFY(notes.contains(u"Несохранённых попыток в журнале: 1. В показатели они не входят."_qs));
    QCOMPARE(w.current_report().journal_attempts, 5);
    QCOMPARE(w.current_report().no_student_attempts, 1);
    // The journal's export lists the rows shown and says what they are.
    w.tabs()->setCurrentIndex(ResultsWindow::journal_tab);
    QTemporaryDir out;
    const QString csv = out.filePath(u"журнал.csv"_qs);
    shell.save_paths = {csv};
    w.export_action()->trigger();
    QStringList export_notes;
    const Records exported = read_csv_file(csv, &export_notes);
    QCOMPARE(exported.size(), qsizetype(6));
    QCOMPARE(exported[5].value(journal_column::name), QString());
    QVERIFY2(export_notes.contains(
                 u"Повторных сохранений: 1; каждая попытка учтена один раз, под именем первого сохранения"_qs),
             qPrintable(export_notes.join(u'|')));
    QVERIFY(export_notes.contains(u"Несохранённых попыток: 1; в показатели они не входят"_qs));

    // «Сбросить» hides it again.
    w.findChild<QPushButton *>(u"reset_filters"_qs)->click();
    settle();
    QVERIFY(!w.unsaved_filter()->isChecked());
    QCOMPARE(journal->rowCount(), 4);
    w.close();
}

// Runs after each test and after each data row. Hidden windows count too, and deletions put off
// until the event loop runs need the waiting form; a window left over from one test is so reported
// against that test.
void TestResultsWindow::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Makes the main function, with the QApplication that the widgets need. The .moc include belongs
// with it: the class is declared in a .cpp, so the code moc writes for its Q_OBJECT has to be
// compiled here.
QTEST_MAIN(TestResultsWindow)
#include "test_results_window.moc"
