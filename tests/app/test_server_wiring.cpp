// What the teacher's reading takes from a school's server besides the
// attempts, against the throwaway cluster of ./test (scripts/test-server):
// the mark of an attempt whose points differ from the bank published, in
// «Проверка записи» of the window and of --report, and the attempt left
// out of the figures; the teacher's exclusions, made and taken back from
// the window on the server, left out of the window's figures and of
// --report read from the server; and another class's teacher refused.
//
// The fixture, by hand: three attempts of class 7А at questions 1 to 3 of
// tests/fixtures/results/bank.txt, each answering 2; Петрова Анна's second
// question offers 0, 5 where the bank published offers 0, 1. So the
// figures count two attempts; without Сидоров Иван, one.

#include "app/publish_commands.h"
#include "app/server_commands.h"
#include "app/server_reader.h"
#include "core/records/answer_record.h"
#include "core/records/identity.h"
#include "core/review/bank_file.h"
#include "ui/results/distribution_tab.h"
#include "ui/results/journal_tab.h"
#include "ui/results_window.h"

#include "support/fake_results_shell.h"
#include "support/files.h"
#include "support/program_runs.h"
#include "support/server_database.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// A save of questions 1 to 3 of the bank, each answered with answer 2,
// with the points each offered as given, scored as the program scores.
Attempt attempt_of_bank(const BankFile &bank, const QByteArray &id, const QString &name,
                        const std::vector<OfferedPoints> &offered)
{
    // The bank's own file, and the rating as the window shows it.
    Attempt attempt = server_attempt_of_bank(*bank.bank, id, offered);
    attempt.name = name;
    attempt.bank_path = bank.path;
    attempt.bank_sha256 = QCryptographicHash::hash(read_bytes(bank.path), QCryptographicHash::Sha256).toHex();
    attempt.rating_text = QString::number(attempt.rating);
    attempt.log_line = u"14.03.2025  10:15:30\t"_qs + name + u'\t' + attempt.rating_text;
    return attempt;
}

// A figure of the distribution tab, by the start of its name.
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
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->index(row, column).data().toString() == name)
                return row;
    return -1;
}

// The journal's cells of the row of name, joined.
QString journal_text(const ResultsWindow &window, const QString &name)
{
    const QAbstractItemModel *model = window.journal()->view()->model();
    const int row = journal_row_of(window, name);
    QStringList cells;
    for (int column = 0; row >= 0 && column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
    return cells.join(u'|');
}

void settle(const ResultsWindow &window)
{
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
}

void choose(const ResultsWindow &window, const QString &name)
{
    QTableView *view = window.journal()->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(journal_row_of(window, name), 0));
    view->selectRow(journal_row_of(window, name));
}

const QString changed_mark = u"баллы не совпадают с опубликованным банком (место 2: 0, 5 вместо 0, 1)"_qs;

} // namespace

class TestServerWiring : public ServerTestCase {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void points_mark_in_report();
    void points_mark_in_window();
    void excluded_from_window_data();
    void excluded_from_window();
    void other_teacher_cannot_exclude();

private:
    // --report from the server as role, with args; its standard error.
    QString report(const char *role, const QStringList &args, QString *written = nullptr);
    // The window on the server, reading as reader and keeping the
    // exclusions as keeper.
    std::unique_ptr<ResultsWindow> window(FakeResultsShell &shell, const char *reader, const char *keeper) const;

    QTemporaryDir dir_;
};

void TestServerWiring::initTestCase()
{
    if (server_host().isEmpty())
        QSKIP("KVIZARD_TEST_PGHOST is not set: these tests need the server that ./test or scripts/test-server "
              "starts");
    QVERIFY(dir_.isValid());
    QVERIFY(create_database(u"kvizard_wiring"_qs, u"w"_qs));
    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    QCOMPARE(run_server_init(admin(), out, err), 0);
    QVERIFY(run_sql_ok(admin(), u"CREATE ROLE "_qs + login("pupil") + u" LOGIN IN ROLE kvizard_student"_qs));
    for (const char *teacher : {"teacher_a", "teacher_b"})
        QVERIFY(run_sql_ok(admin(), u"CREATE ROLE "_qs + login(teacher) + u" LOGIN"_qs));
    QCOMPARE(run_server_grant(admin(), {login("teacher_a"), u"7А"_qs}, out, err), 0);
    QCOMPARE(run_server_grant(admin(), {login("teacher_b"), u"8В"_qs}, out, err), 0);

    const QString bank_path = dir_.filePath(u"bank.txt"_qs);
    QVERIFY(write_file(bank_path, read_bytes(QStringLiteral(KVIZARD_FIXTURES "/results/bank.txt"))));
    const BankFile file = read_bank_file(bank_path);
    QVERIFY(file.bank);
    QCOMPARE(run_publish(as("teacher_a"), {bank_path}, out, err), 0);

    const std::vector<OfferedPoints> published{{0, 2, 0}, {0, 1}, {0, 3}};
    const std::vector<OfferedPoints> changed{{0, 2, 0}, {0, 5}, {0, 3}};
    const struct {
        QString name;
        const std::vector<OfferedPoints> &offered;
        QString class_name;
    } attempts[] = {{u"Иванов Пётр"_qs, published, u"7А"_qs},
                    {u"Петрова Анна"_qs, changed, u"7А"_qs},
                    {u"Сидоров Иван"_qs, published, u"7А"_qs},
                    {u"Волков Денис"_qs, published, u"8В"_qs}};
    for (const auto &entry : attempts) {
        const Attempt attempt = attempt_of_bank(file, fresh_id(), entry.name, entry.offered);
        QString answer;
        QVERIFY(run_sql_ok(as("pupil"), u"SELECT kvizard.submit_attempt(?, ?)"_qs,
                           {QString::fromUtf8(record_line(attempt)).trimmed(), entry.class_name}, &answer));
        QCOMPARE(answer, u"stored"_qs);
    }
}

void TestServerWiring::cleanupTestCase()
{
    if (server_host().isEmpty())
        return;
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(drop_database({"pupil", "teacher_a", "teacher_b"}));
}

QString TestServerWiring::report(const char *role, const QStringList &args, QString *written)
{
    QTemporaryDir out;
    const QString path = out.filePath(u"report.csv"_qs);
    const Run run =
        run_program(QStringLiteral(KVIZARD_BINARY),
                    QStringList{u"--report"_qs, u"--server-settings"_qs, uri(role), u"--output"_qs, path} + args,
                    out.filePath(u"home"_qs));
    if (run.status != 0)
        qWarning("%s", qPrintable(run.err));
    if (written)
        *written = run.status == 0 ? QString::fromUtf8(read_bytes(path)) : QString();
    return run.err;
}

std::unique_ptr<ResultsWindow> TestServerWiring::window(FakeResultsShell &shell, const char *reader,
                                                        const char *keeper) const
{
    auto opened = std::make_unique<ResultsWindow>(QString(), shell);
    opened->open_server(
        u"сервер"_qs,
        [keywords = as(reader)](const JournalFilter &filter, const ReadProgress &progress, const CancelFlag *cancel) {
            return read_server_results(keywords, filter, {}, progress, cancel);
        },
        [keywords = as(keeper)](const std::vector<Exclusion> &left_out, const std::vector<Exclusion> &put_back) {
            return change_server_exclusions(keywords, left_out, put_back);
        });
    opened->show();
    return opened;
}

// The journal of --report from the server shows the mark, and the figures
// leave the attempt out as they do another record that disagrees.
void TestServerWiring::points_mark_in_report()
{
    QString journal;
    const QString said = report("teacher_a", {}, &journal);
    QVERIFY2(journal.contains(changed_mark), qPrintable(journal));
    QCOMPARE(journal.count(u"баллы не совпадают"_qs), 1);
    QVERIFY2(said.contains(u"kvizard: предупреждение: записей с пометкой «запись не согласована»: 1; в показатели "
                           "они не входят (учесть: --include-inconsistent)\n"_qs),
             qPrintable(said));
    QString items, all_items;
    report("teacher_a", {u"--items"_qs}, &items);
    report("teacher_a", {u"--items"_qs, u"--include-inconsistent"_qs}, &all_items);
    QVERIFY(!items.isEmpty());
    QVERIFY(items != all_items);
    // Another class's teacher reads neither the attempt nor its mark.
    QString other;
    report("teacher_b", {}, &other);
    QVERIFY(!other.contains(u"баллы не совпадают"_qs));
    QVERIFY(other.contains(u"Волков Денис"_qs));
}

void TestServerWiring::points_mark_in_window()
{
    FakeResultsShell shell;
    const auto opened = window(shell, "teacher_a", "teacher_a");
    settle(*opened);
    QVERIFY2(journal_text(*opened, u"Петрова Анна"_qs).contains(changed_mark),
             qPrintable(journal_text(*opened, u"Петрова Анна"_qs)));
    QVERIFY(!journal_text(*opened, u"Иванов Пётр"_qs).contains(u"баллы"_qs));
    QCOMPARE(figure(*opened, u"Попыток"_qs), u"2"_qs);
    opened->inconsistent_choice()->setChecked(true);
    settle(*opened);
    QCOMPARE(figure(*opened, u"Попыток"_qs), u"3"_qs);
    opened->close();
}

void TestServerWiring::excluded_from_window_data()
{
    QTest::addColumn<bool>("by_key");
    QTest::addRow("Правка menu") << false;
    QTest::addRow("Delete and Insert") << true;
}

// «Исключить попытку…» on the server: the figures and --report leave the
// attempt out, and say so; «Вернуть попытку» puts it back.
void TestServerWiring::excluded_from_window()
{
    QFETCH(bool, by_key);
    FakeResultsShell shell;
    const auto opened = window(shell, "teacher_a", "teacher_a");
    settle(*opened);
    QCOMPARE(figure(*opened, u"Попыток"_qs), u"2"_qs);
    QVERIFY(opened->exclude_action()->isEnabled());
    QVERIFY(!opened->restore_action()->isEnabled());
    QString items_before;
    report("teacher_a", {u"--items"_qs}, &items_before);
    const auto use = [&](QAction *action) {
        if (by_key) {
            QApplication::setActiveWindow(opened.get());
            QVERIFY(QTest::qWaitForWindowActive(opened.get()));
            opened->journal()->view()->setFocus();
            QTest::keyClick(opened->journal()->view(), action->shortcut()[0].key());
        } else {
            action->trigger();
        }
    };

    choose(*opened, u"Сидоров Иван"_qs);
    shell.typed = QStringList{u"чужой тест"_qs};
    QSignalSpy loaded(opened.get(), &ResultsWindow::loaded);
    use(opened->exclude_action());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 30000);
    settle(*opened);
    QCOMPARE(shell.messages, QStringList());
    QCOMPARE(opened->exclusions().entries().size(), size_t(1));
    QCOMPARE(opened->exclusions().entries().front().reason, u"чужой тест"_qs);
    QCOMPARE(figure(*opened, u"Попыток"_qs), u"1"_qs);
    QVERIFY(opened->restore_action()->isEnabled());
    QString items;
    const QString said = report("teacher_a", {u"--items"_qs}, &items);
    QVERIFY2(said.contains(u"kvizard: исключено попыток: 1 (чужой тест — 1); в показатели они не входят\n"_qs),
             qPrintable(said));
    QVERIFY(!items.isEmpty());
    QVERIFY(items != items_before);
    // Another class's teacher keeps none of them.
    QVERIFY(!report("teacher_b", {}).contains(u"исключено"_qs));

    choose(*opened, u"Сидоров Иван"_qs);
    use(opened->restore_action());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 30000);
    settle(*opened);
    QCOMPARE(shell.messages, QStringList());
    QVERIFY(opened->exclusions().empty());
    QCOMPARE(figure(*opened, u"Попыток"_qs), u"2"_qs);
    QString items_after;
    QVERIFY(!report("teacher_a", {u"--items"_qs}, &items_after).contains(u"исключено"_qs));
    QCOMPARE(items_after, items_before);
    opened->close();
}

// A teacher of another class may not leave an attempt of 7А out: the
// window says why, and nothing changes on the server.
void TestServerWiring::other_teacher_cannot_exclude()
{
    FakeResultsShell shell;
    const auto opened = window(shell, "teacher_a", "teacher_b");
    settle(*opened);
    choose(*opened, u"Иванов Пётр"_qs);
    shell.typed = QStringList{u"чужой тест"_qs};
    opened->exclude_action()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(shell.messages.size(), 1, 30000);
    QCOMPARE(shell.messages.front(),
             u"! Список исключённых попыток на сервере не изменён: такой попытки нет среди классов, выданных входу "
             "«%1»."_qs.arg(login("teacher_b")));
    QVERIFY(opened->exclude_action()->isEnabled());
    QVERIFY(opened->exclusions().empty());
    QCOMPARE(figure(*opened, u"Попыток"_qs), u"2"_qs);
    opened->close();

    // The same through the call itself, and then for the class's teacher.
    QByteArray id;
    const ResultsData data = read_server_results(as("teacher_a"), {}, {});
    for (size_t k = 0; k < data.journal.attempts.size(); ++k)
        if (data.journal.attempts[k].name == u"Иванов Пётр"_qs)
            id = data.journal.attempts[k].id;
    QVERIFY(!id.isEmpty());
    Exclusion entry;
    entry.attempt = id;
    entry.reason = u"чужой тест"_qs;
    const std::optional<QString> refused = change_server_exclusions(as("teacher_b"), {entry}, {});
    QVERIFY(refused);
    QVERIFY2(refused->startsWith(u"такой попытки нет среди классов"_qs), qPrintable(*refused));
    QVERIFY(change_server_exclusions(as("teacher_b"), {}, {entry}));
    QVERIFY(read_server_results(as("teacher_a"), {}, {}).exclusions->empty());
}

QTEST_MAIN(TestServerWiring)
#include "test_server_wiring.moc"
