// Leaving an attempt out in the real results window, offscreen, over the
// results fixture (support/results_fixture.h): «Исключить попытку…» from
// the Правка menu, the journal's context menu and its key, the reason
// asked through the shell, the row struck through, the figures computed
// again, the file of exclusions written for the teacher alone, and
// «Вернуть попытку» putting it back; the teacher's data folder where
// nothing may be written beside the log.
//
// By hand (tests/core/test_exclusions.cpp): the first attempts of the
// records are Иванов Пётр 100, Петрова Анна 500/7, Сидоров Иван 0 and
// Волков Денис 100, mean 67.857; without Сидоров Иван, 3 attempts, mean
// (200 + 500/7) / 3 = 90.476.

#include "ui/results_window.h"

#include "core/review/exclusions.h"
#include "core/tables/journal_table.h"
#include "ui/results/distribution_tab.h"
#include "ui/results/journal_tab.h"

#include "support/fake_results_shell.h"
#include "support/results_fixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

QString figure(const ResultsWindow &window, const QString &name)
{
    const QAbstractItemModel *model = window.distribution()->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString().startsWith(name))
            return model->index(row, 1).data().toString();
    return u"(no row %1)"_qs.arg(name);
}

int journal_row_of(const ResultsWindow &window, const QString &name)
{
    const QAbstractItemModel *model = window.journal()->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, journal_column::name).data().toString() == name)
            return row;
    return -1;
}

// Whether every cell of the journal's row of name is struck through.
bool struck_through(const ResultsWindow &window, const QString &name)
{
    const QAbstractItemModel *model = window.journal()->view()->model();
    const int row = journal_row_of(window, name);
    for (int column = 0; column < model->columnCount(); ++column)
        if (!model->index(row, column).data(Qt::FontRole).value<QFont>().strikeOut())
            return false;
    return model->columnCount() > 0;
}

mode_t mode_of(const QString &path)
{
    struct stat at {};
    if (::stat(QFile::encodeName(path).constData(), &at) != 0)
        return 0;
    return at.st_mode & 07777;
}

enum class Way { menu, context_menu, key };

// The window over the fixture with the teacher's data folder given.
struct Opened {
    ResultsFixture fixture;
    QTemporaryDir data_folder;
    FakeResultsShell shell;
    std::unique_ptr<ResultsWindow> window;

    Opened()
    {
        shell.data = data_folder.path();
        window = std::make_unique<ResultsWindow>(u"Орлов Олег"_qs, shell);
        window->show();
        window->open_log(fixture.log_path());
        settle();
    }
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!window->loading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->figures_pending(), 60000);
    }
    void choose(const QString &name) const
    {
        QTableView *view = window->journal()->view();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(journal_row_of(*window, name), 0));
        view->selectRow(journal_row_of(*window, name));
    }
    // The action as the teacher reaches it.
    void use(QAction *action, Way way) const
    {
        QTableView *view = window->journal()->view();
        switch (way) {
        case Way::menu: {
            bool in_edit_menu = false;
            for (QAction *menu : window->menuBar()->actions())
                if (menu->text() == u"&Правка"_qs && menu->menu())
                    in_edit_menu = menu->menu()->actions().contains(action);
            QVERIFY(in_edit_menu);
            action->trigger();
            break;
        }
        case Way::context_menu:
            QCOMPARE(view->contextMenuPolicy(), Qt::ActionsContextMenu);
            QVERIFY(view->actions().contains(action));
            action->trigger();
            break;
        case Way::key:
            QApplication::setActiveWindow(window.get());
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            view->setFocus();
            QTest::keyClick(view, action->shortcut()[0].key());
            break;
        }
        settle();
    }
    ResultsWindow *operator->() const { return window.get(); }
};

} // namespace

Q_DECLARE_METATYPE(Way)

class TestResultsExclusions final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exclude_and_put_back_data();
    void exclude_and_put_back();
    void cancelled_leaves_all_as_it_was();
    void kept_in_the_data_folder_and_read_again();
    void cleanup();
};

void TestResultsExclusions::exclude_and_put_back_data()
{
    QTest::addColumn<Way>("way");
    QTest::addRow("Правка menu") << Way::menu;
    QTest::addRow("context menu") << Way::context_menu;
    QTest::addRow("keys") << Way::key;
}

void TestResultsExclusions::exclude_and_put_back()
{
    QFETCH(Way, way);
    Opened w;
    QCOMPARE(figure(*w.window, u"Попыток"_qs), u"4"_qs);
    const QString mean_before = figure(*w.window, u"Средний рейтинг"_qs);
    QCOMPARE(mean_before, u"67,9"_qs);
    QVERIFY(!w->restore_action()->isEnabled());
    QVERIFY(!struck_through(*w.window, u"Сидоров Иван"_qs));

    w.choose(u"Сидоров Иван"_qs);
    w.shell.typed = QStringList{u"  начат  по ошибке "_qs};
    w.use(w->exclude_action(), way);
    QVERIFY(w.shell.typed.isEmpty());
    QCOMPARE(w.shell.titles.value(0), u"Исключить попытку"_qs);
    QVERIFY(struck_through(*w.window, u"Сидоров Иван"_qs));
    QVERIFY(!struck_through(*w.window, u"Иванов Пётр"_qs));
    QCOMPARE(figure(*w.window, u"Попыток"_qs), u"3"_qs);
    QCOMPARE(figure(*w.window, u"Средний рейтинг"_qs), u"90,5"_qs);
    QVERIFY(w->findChild<QLabel *>(u"status"_qs)->text().endsWith(u" Исключено из показателей: 1."_qs));
    // The file beside the log, the teacher's alone; the log untouched.
    const QString beside = exclusions_path(w.fixture.log_path());
    QCOMPARE(mode_of(beside), mode_t(0600));
    const ExclusionFile file = read_exclusions(beside);
    QCOMPARE(file.entries.size(), size_t(1));
    QCOMPARE(file.entries.front().log_line, u"03.03.2025  09:15:00\tСидоров Иван\t0"_qs);
    QCOMPARE(file.entries.front().reason, u"начат по ошибке"_qs);
    QVERIFY(file.entries.front().excluded.isValid());
    QCOMPARE(read_bytes(w.fixture.log_path()), read_bytes(results_fixture_path(u"results.txt"_qs)));
    // The export says so.
    const Table journal = w->current_export();
    QVERIFY(std::find(journal.notes.begin(), journal.notes.end(),
                      u"Исключено попыток: 1 (начат по ошибке — 1); в показатели они не входят"_qs)
            != journal.notes.end());

    // Put back, by the same way.
    QVERIFY(w->restore_action()->isEnabled());
    w.choose(u"Сидоров Иван"_qs);
    w.use(w->restore_action(), way);
    QVERIFY(!struck_through(*w.window, u"Сидоров Иван"_qs));
    QCOMPARE(figure(*w.window, u"Попыток"_qs), u"4"_qs);
    QCOMPARE(figure(*w.window, u"Средний рейтинг"_qs), mean_before);
    QVERIFY(!w->findChild<QLabel *>(u"status"_qs)->text().contains(u"Исключено"_qs));
    QVERIFY(read_exclusions(beside).entries.empty());
    QVERIFY(!w->restore_action()->isEnabled());
    QVERIFY(w.shell.messages.isEmpty());
}

void TestResultsExclusions::cancelled_leaves_all_as_it_was()
{
    Opened w;
    w.choose(u"Петрова Анна"_qs);
    w.use(w->exclude_action(), Way::menu);
    QVERIFY(!QFileInfo::exists(exclusions_path(w.fixture.log_path())));
    QVERIFY(!struck_through(*w.window, u"Петрова Анна"_qs));
    QCOMPARE(figure(*w.window, u"Попыток"_qs), u"4"_qs);
    // Nothing left out, nothing to put back.
    QVERIFY(!w->restore_action()->isEnabled());
    QVERIFY(w.shell.messages.isEmpty());
}

void TestResultsExclusions::kept_in_the_data_folder_and_read_again()
{
    QString kept;
    {
        Opened w;
        // Nothing may be written beside the log: a folder stands in the way.
        QVERIFY(QDir().mkdir(exclusions_path(w.fixture.log_path())));
        w.choose(u"Иванов Пётр"_qs);
        w.shell.typed = QStringList{u"писал за соседа"_qs};
        w.use(w->exclude_action(), Way::menu);
        kept = exclusions_path_in(w.data_folder.path(), w.fixture.log_path());
        QCOMPARE(mode_of(kept), mode_t(0600));
        QCOMPARE(read_exclusions(kept).entries.size(), size_t(1));
        QVERIFY(struck_through(*w.window, u"Иванов Пётр"_qs));
        // The teacher is told where, for --report.
        QCOMPARE(w.shell.messages.size(), qsizetype(1));
        QVERIFY(w.shell.messages.front().startsWith(u"i "_qs));
        QVERIFY(w.shell.messages.front().contains(kept));
        // Read again, the window shows the attempt left out.
        w->open_log(w.fixture.log_path());
        w.settle();
        QVERIFY(struck_through(*w.window, u"Иванов Пётр"_qs));
        QVERIFY(!struck_through(*w.window, u"иванов пётр"_qs));
        QCOMPARE(figure(*w.window, u"Попыток"_qs), u"4"_qs);
        QCOMPARE(w.shell.messages.size(), qsizetype(1));
    }
    QVERIFY(!QFileInfo::exists(kept));
}

void TestResultsExclusions::cleanup()
{
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
}

QTEST_MAIN(TestResultsExclusions)
#include "test_results_exclusions.moc"
