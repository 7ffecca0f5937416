// The results window over two classes' logs, offscreen: the journal's
// «Класс» column, the class filter, and «Распределение» with the table of
// the classes, its export holding the same; a single log shows none of
// them.

#include "ui/results_window.h"

#include "core/export/table.h"
#include "ui/results/distribution_tab.h"
#include "ui/results/journal_tab.h"

#include "support/classes_fixture.h"
#include "support/fake_results_shell.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// Opens one or two classes' logs in a ResultsWindow and reads back what the journal, the class
// filter, the distribution tab and the export hold. Each test builds its own fixture, shell and
// window, shows the window, opens the logs and calls settle before it reads anything; a change of
// the filter needs a second settle. The tables are read through their models: column_of finds a
// column by its heading, and column_texts turns a column into a list to compare in one go. The
// three locals are destroyed in reverse order, so the window goes before the shell and the
// fixture.
void settle(const ResultsWindow &window)
{
    // Both waits keep the event loop turning, for up to a minute each. Loading comes first, so
    // that the figures are asked about only once the logs are in.
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
}

// Matches the whole heading, case included, and takes the first that fits. A result of -1 means no
// such column, which one_log_has_no_classes expects and two_logs_side_by_side rules out before it
// reads cells.
int column_of(const QAbstractItemModel *model, const QString &header)
{
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == header)
            return c;
    return -1;
}

// One text for each row in the model's order, so comparing the list checks the number of rows and
// their order along with the words.
QStringList column_texts(const QAbstractItemModel *model, int column)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

} // namespace

// Qt Test calls the private slots by name: class_filter runs once for each row of
// class_filter_data, and cleanupTestCase once after all the tests.
class TestResultsClasses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void two_logs_side_by_side();
    void class_filter_data();
    void class_filter();
    void one_log_has_no_classes();
    void a_second_logs_trouble_is_told();
    void cleanupTestCase();
};

void TestResultsClasses::two_logs_side_by_side()
{
    const ClassesFixture fixture;
    FakeResultsShell shell;
    ResultsWindow window(QString(), shell);
    window.show();
    window.open_logs({fixture.log_a(), fixture.log_b()});
    settle(window);
    QCOMPARE(window.windowTitle(), u"Kvizard. Результаты — 7А.txt, 7Б.txt"_qs);

    const QAbstractItemModel *journal = window.journal()->view()->model();
    const int column = column_of(journal, u"Класс"_qs);
    QVERIFY(column >= 0);
    QCOMPARE(column_texts(journal, column), (QStringList{u"7А"_qs, u"7А"_qs, u"7А"_qs, u"7А"_qs, u"7Б"_qs, u"7Б"_qs}));
    // Each log's heading, which is no result, listed under its own file.
    const QAbstractItemModel *unreadable = window.journal()->unreadable_view()->model();
    QCOMPARE(column_texts(unreadable, 0), (QStringList{u"7А.txt"_qs, u"7Б.txt"_qs}));
    QVERIFY(window.class_filter()->isVisible());
    QStringList choices;
    for (int k = 0; k < window.class_filter()->count(); ++k)
        choices << window.class_filter()->itemText(k);
    QCOMPARE(choices, (QStringList{u"все классы"_qs, u"7А"_qs, u"7Б"_qs}));

    // A widget on a tab that is not current is never visible, so the tab is turned before
    // isVisible is asked of the classes table.
    window.tabs()->setCurrentIndex(ResultsWindow::distribution_tab);
    QTableView *classes = window.distribution()->classes_view();
    QVERIFY(classes->isVisible());
    QCOMPARE(classes->model()->rowCount(), 2);
    // Columns are taken by position here, 0 for the class and 7 for the figure below, so a column
    // put in before the eighth shifts what is compared.
    QCOMPARE(column_texts(classes->model(), 0), (QStringList{u"7А"_qs, u"7Б"_qs}));
    // The school's figures as the screen shows them, by hand.
    QCOMPARE(column_texts(classes->model(), 7), (QStringList{u"60,0"_qs, u"68,0"_qs}));
    const Table exported = window.current_export();
    // The classes table is expected last among those that follow the exported one, with its totals
    // row opening the footer.
    QCOMPARE(exported.then.back().name, u"Классы"_qs);
    QCOMPARE(exported.then.back().footer.front().front().text, u"Все классы"_qs);
    window.close();
}

void TestResultsClasses::class_filter_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("names");
    QTest::addRow("7А") << u"7А"_qs
                        << QStringList{u"Иванов Пётр"_qs, u"Петрова Анна"_qs, u"Сидоров Иван"_qs, u"Иванов Пётр"_qs};
    QTest::addRow("7Б") << u"7Б"_qs << QStringList{u"Орлова Ольга"_qs, u"Белов Борис"_qs};
}

void TestResultsClasses::class_filter()
{
    QFETCH(QString, chosen);
    QFETCH(QStringList, names);
    const ClassesFixture fixture;
    FakeResultsShell shell;
    ResultsWindow window(QString(), shell);
    window.show();
    window.open_logs({fixture.log_a(), fixture.log_b()});
    settle(window);
    window.class_filter()->setCurrentIndex(window.class_filter()->findText(chosen));
    // The new choice may set the figures going again, so they are waited for before the tables are
    // read.
    settle(window);
    const QAbstractItemModel *journal = window.journal()->view()->model();
    QCOMPARE(column_texts(journal, column_of(journal, u"Имя"_qs)), names);
    // The figures are of the class chosen alone.
    const QAbstractItemModel *classes = window.distribution()->classes_view()->model();
    QCOMPARE(column_texts(classes, 0), QStringList{chosen});
    window.tabs()->setCurrentIndex(ResultsWindow::distribution_tab);
    bool noted = false;
    // One note naming the class is enough, wherever it stands among the others: for 7А the text
    // looked for is «класс 7А».
    for (const QString &note : window.current_export().notes)
        noted = noted || note.contains(u"класс "_qs + chosen);
    QVERIFY(noted);
    window.close();
}

void TestResultsClasses::one_log_has_no_classes()
{
    const ClassesFixture fixture;
    FakeResultsShell shell;
    ResultsWindow window(QString(), shell);
    window.show();
    window.open_log(fixture.log_a());
    settle(window);
    QCOMPARE(column_of(window.journal()->view()->model(), u"Класс"_qs), -1);
    // isHidden is true only of a widget hidden itself, not of one whose parent is out of sight, so
    // this holds whichever tab is current.
    QVERIFY(window.class_filter()->isHidden());
    window.tabs()->setCurrentIndex(ResultsWindow::distribution_tab);
    QVERIFY(window.distribution()->classes_view()->isHidden());
    window.close();
}

void TestResultsClasses::a_second_logs_trouble_is_told()
{
    // 7Б's records gone: the banner says so of 7Б, and 7А's records still
    // give their figures.
    const ClassesFixture fixture;
    // Removed before the window opens the logs; remove also returns false for a file that was not
    // there, so a changed fixture name stops the test here.
    QVERIFY(QFile::remove(fixture.dir.filePath(u"7Б.answers.jsonl"_qs)));
    FakeResultsShell shell;
    ResultsWindow window(QString(), shell);
    window.show();
    window.open_logs({fixture.log_a(), fixture.log_b()});
    settle(window);
    QVERIFY(window.banner()->isVisible());
    QVERIFY2(window.banner()->text().startsWith(u"Ответы учеников не записываются: "_qs),
             qPrintable(window.banner()->text()));
    QVERIFY2(window.banner()->text().contains(u"7Б.answers.jsonl"_qs), qPrintable(window.banner()->text()));
    // Four rows of 7А and two of 7Б, as with both files present: the journal loses no attempt when
    // the answers file is gone.
    QCOMPARE(window.journal()->view()->model()->rowCount(), 6);
    window.close();
}

void TestResultsClasses::cleanupTestCase()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestResultsClasses)
#include "test_results_classes.moc"
