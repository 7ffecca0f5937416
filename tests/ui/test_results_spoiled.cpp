// The results window over records a student may have spoiled
// (tests/fixtures/disagree; tests/core/test_record_check.cpp says what
// each holds), driven offscreen: the records marked in the journal and
// the attempt's view, left out of the figures until the teacher ticks
// «Учитывать несогласованные записи» or «Учитывать записи без строки в
// журнале», and said in the notes of an export.

#include "ui/results_window.h"

#include "core/export/class_report.h"
#include "core/review/results_data.h"
#include "core/tables/journal_table.h"
#include "ui/results/attempt_tab.h"
#include "ui/results/column_model.h"
#include "ui/results/journal_tab.h"

#include "support/fake_results_shell.h"
#include "support/results_fixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <cmath>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// The journal's row whose name is given, -1 for none.
int row_named(const QAbstractItemModel *model, const QString &name)
{
    // Rows are counted in the model the view shows, so the number holds only until the next sort
    // or filter. The match is exact, case included, and the first one wins.
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, journal_column::name).data().toString() == name)
            return row;
    return -1;
}

} // namespace

// Qt Test calls the private slots in the order declared. Each test builds its own fixture, shell
// and window, so ticks and selections do not carry over to the next.
class TestResultsSpoiled : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void marked_in_the_journal_and_the_attempt();
    // Paired with the next slot by its _data suffix; that slot then runs once for each row added
    // here.
    void figures_take_them_when_ticked_data();
    void figures_take_them_when_ticked();
    void cleanup();
};

void TestResultsSpoiled::marked_in_the_journal_and_the_attempt()
{
    // The fixture and the shell are declared before the window, so they are destroyed after it.
    const ResultsFixture fixture(true, u"disagree"_qs);
    FakeResultsShell shell;
    ResultsWindow window(QString(), shell);
    window.show();
    window.open_log(fixture.log_path());
    // The reading ends before the figures do, so both waits must pass before the models are looked
    // at.
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);

    const QAbstractItemModel *journal = window.journal()->view()->model();
    // The column is found by its place at the end; the header checked next catches another column
    // added after it.
    const int check = journal->columnCount() - 1;
    QCOMPARE(journal->headerData(check, Qt::Horizontal).toString(), u"Проверка записи"_qs);
    const auto mark = [&](int row) { return Mark(journal->index(row, journal_column::name).data(mark_role).toInt()); };
    // Two kinds of disagreement are covered: totals against the sums over the questions (50
    // against 0), and the log's rating against the record's (30 against 100).
    const struct {
        QString name;
        Mark mark;
        QString said;
    } rows[] = {
        {u"Иванов Пётр"_qs, Mark::none, QString()},
        {u"Сидоров Иван"_qs, Mark::inconsistent,
         u"запись не согласована: баллов 50, а сумма баллов вопросов 0; максимум 50, а сумма лучших баллов вопросов "
         u"6"_qs},
        {u"Белова Ольга"_qs, Mark::inconsistent,
         u"запись не согласована: в строке файла учёта рейтинг 30, в записи 100"_qs},
        {u"Соколов Илья"_qs, Mark::unlogged, u"нет строки в файле учёта"_qs},
    };
    for (const auto &expected : rows) {
        const int row = row_named(journal, expected.name);
        // Row -1 would give an invalid index, whose data reads as an empty string, just what is
        // expected of Иванов Пётр.
        QVERIFY2(row >= 0, qPrintable(expected.name));
        QCOMPARE(mark(row), expected.mark);
        QCOMPARE(journal->index(row, check).data().toString(), expected.said);
    }
    const int forged = row_named(journal, u"Сидоров Иван"_qs);
    QVERIFY2(journal->index(forged, journal_column::rating)
                 .data(Qt::ToolTipRole)
                 .toString()
                 .contains(u"Запись не согласована: баллов 50"_qs),
             qPrintable(journal->index(forged, journal_column::rating).data(Qt::ToolTipRole).toString()));

    // The attempt's view says it too.
    window.journal()->view()->setCurrentIndex(journal->index(forged, 0));
    // Wait for the name first: until the heading changes, the next check could read the attempt
    // shown before.
    QTRY_VERIFY(window.attempt()->heading()->text().contains(u"Сидоров Иван"_qs));
    QVERIFY2(window.attempt()->heading()->text().contains(
                 u"<b>Запись не согласована:</b> баллов 50, а сумма баллов вопросов 0"_qs),
             qPrintable(window.attempt()->heading()->text()));
    window.journal()->view()->setCurrentIndex(journal->index(row_named(journal, u"Соколов Илья"_qs), 0));
    QTRY_VERIFY(window.attempt()->heading()->text().contains(u"Соколов Илья"_qs));
    QVERIFY(window.attempt()->heading()->text().contains(u"<b>Нет строки в файле учёта:</b>"_qs));

    // The journal's export has the column and says how many there are.
    const Table table = window.current_export();
    QCOMPARE(table.header.back(), u"Проверка записи"_qs);
    QVERIFY(std::find(table.notes.begin(), table.notes.end(),
                      u"Записей с пометкой «запись не согласована»: 8; в показатели они не входят"_qs)
            != table.notes.end());
    window.close();
}

void TestResultsSpoiled::figures_take_them_when_ticked_data()
{
    QTest::addColumn<bool>("inconsistent");
    QTest::addColumn<bool>("unlogged");
    // Qt Test checks each value's type against its column, hence qint64(3) in the rows and not a
    // plain 3.
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<double>("mean");

    // As tests/core/test_record_check.cpp works them out.
    QTest::addRow("neither") << false << false << qint64(3) << 200.0 / 3;
    // The ratings add up to 10 * 75 = 750 against 200 for the three attempts above, so this box
    // brings in seven attempts worth 550.
    QTest::addRow("those that disagree") << true << false << qint64(10) << 75.0;
    QTest::addRow("those without a line") << false << true << qint64(4) << 75.0;
    // 3 + 7 + 1 makes 11, yet 12 are counted: one attempt is taken only when both boxes are
    // ticked. Its rating is 950 - 200 - 550 - 100 = 100.
    QTest::addRow("both") << true << true << qint64(12) << 950.0 / 12;
}

void TestResultsSpoiled::figures_take_them_when_ticked()
{
    QFETCH(bool, inconsistent);
    QFETCH(bool, unlogged);
    QFETCH(qint64, attempts);
    QFETCH(double, mean);

    const ResultsFixture fixture(true, u"disagree"_qs);
    FakeResultsShell shell;
    ResultsWindow window(QString(), shell);
    window.show();
    window.open_log(fixture.log_path());
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    // The starting state is checked first, so that a later change in the figures can be put down
    // to the clicks.
    QVERIFY(!window.inconsistent_choice()->isChecked());
    QVERIFY(!window.unlogged_choice()->isChecked());
    QCOMPARE(window.current_report().test.attempts, 3);

    if (inconsistent)
        QTest::mouseClick(window.inconsistent_choice(), Qt::LeftButton);
    if (unlogged)
        QTest::mouseClick(window.unlogged_choice(), Qt::LeftButton);
    // A click that missed its box, or met a disabled one, shows up here and not as a puzzling
    // figure below.
    QCOMPARE(window.inconsistent_choice()->isChecked(), inconsistent);
    QCOMPARE(window.unlogged_choice()->isChecked(), unlogged);
    // Ticking starts the figures anew; without this wait the report could still be the one from
    // before the clicks.
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    const ClassReport report = window.current_report();
    QCOMPARE(report.test.attempts, attempts);
    // The mean is optional and must be there before it is dereferenced.
    QVERIFY(report.test.mean);
    // Means such as 200 / 3 have no exact binary form, so they are compared within a tolerance.
    QVERIFY2(std::abs(*report.test.mean - mean) < 1e-9, qPrintable(QString::number(*report.test.mean)));
    // The journal shows every attempt either way.
    QCOMPARE(window.journal()->view()->model()->rowCount(), 12);
    window.close();
}

// Runs after each test and each data row, after a failed one too.
void TestResultsSpoiled::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()
                || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                                [](const QWidget *w) { return w->isVisible(); }));
}

// Supplies main() with the QApplication that widgets need. The .moc is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestResultsSpoiled)
#include "test_results_spoiled.moc"
