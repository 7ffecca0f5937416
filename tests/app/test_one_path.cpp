// The one path of the teacher's tables: the results window's export of a
// tab, --report of the same table and what the window shows of it are the
// same cells, for the journal, the questions and the matrix, under each
// bank, each choice of attempts and a regrade. The columns that differ on
// purpose are read from the tables' own column lists.

#include "ui/results_window.h"

#include "core/records/answer_record.h"
#include "core/records/identity.h"
#include "core/results/scoring.h"
#include "core/review/results_data.h"
#include "core/review/results_query.h"
#include "core/tables/journal_table.h"
#include "core/tables/matrix_table.h"
#include "core/tables/question_table.h"
#include "core/tables/view_tables.h"
#include "ui/results/answers_tab.h"
#include "ui/results/journal_tab.h"
#include "ui/results/questions_tab.h"
#include "ui/results/topics_tab.h"

#include "support/export_reading.h"
#include "support/fake_results_shell.h"
#include "support/program_runs.h"
#include "support/results_fixture.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <memory>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// The program runs as a process of its own, so the report shares no state with the window under
// test, only the files on disk.
Run run_kvizard(const QStringList &args)
{
    return run_with_gui(QStringLiteral(KVIZARD_BINARY), args);
}

// The CSV file's records, its notes after them.
Records csv_of(const QString &path)
{
    // Each note becomes a record of one cell after the table's own. Comparing two results
    // therefore compares the notes too, and the size of a result counts them.
    QStringList notes;
    Records records = read_csv_file(path, &notes);
    for (const QString &note : notes)
        records.append(QStringList{note});
    return records;
}

// A cell's text as a number, decimal comma and per cent sign taken off;
// none where it is not one.
std::optional<double> number_in(QString text)
{
    // The text is a copy, so the caller's cell stays as it was. "0,75" gives 0.75 and "75 %" gives
    // 75, not 0.75: the caller has to bring shares to one scale. An empty cell or one such as "2
    // ×2" gives none.
    text.remove(QStringLiteral(" %")).replace(u',', u'.');
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

} // namespace

// Both tests go the same way: open a log in a window with a fake shell, export through the
// window's action, run the program with --report on the same log, and compare the two files. The
// first then holds the screen's cells against the file, for a table of cases. The second checks
// figures worked out by hand, which would catch an error that window and report share.
class TestOnePath : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void same_cells_everywhere_data();
    void same_cells_everywhere();
    void a_question_drawn_twice();
};

// The rows are every sensible combination: the journal has 4 without a bank and 8 with one (4
// choices of attempts, regraded or not), and each of the other three tables has the 8 with a bank,
// 36 in all.
void TestOnePath::same_cells_everywhere_data()
{
    // The names here are those that QFETCH asks for, and the values of a row are streamed in this
    // order with exactly these types; a mismatch stops the test at run time, not when it is
    // compiled.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("table_option");
    QTest::addColumn<bool>("bank");
    QTest::addColumn<int>("selection");
    QTest::addColumn<bool>("regrade");

    const struct {
        const char *name;
        int tab;
        // An empty option stands for the journal, which --report gives when no table is named.
        const char *option;
    } tables[] = {
        {"journal", ResultsWindow::journal_tab, ""},
        {"questions", ResultsWindow::questions_tab, "--items"},
        {"matrix", ResultsWindow::answers_tab, "--matrix"},
        {"topics", ResultsWindow::topics_tab, "--topics"},
    };
    const struct {
        const char *name;
        Selection selection;
    } selections[] = {
        {"first", Selection::first}, {"last", Selection::last}, {"best", Selection::best}, {"all", Selection::all}};
    for (const auto &table : tables)
        for (const bool bank : {false, true})
            for (const auto &selection : selections)
                for (const bool regrade : {false, true}) {
                    // A regrade is of one bank, and the figures' tables
                    // without --bank take the newest one.
                    if (regrade && !bank)
                        continue;
                    if (!bank && table.tab != ResultsWindow::journal_tab)
                        continue;
                    // A row's name reads like "questions, bank.txt, best, regraded", and can be
                    // given on the command line to run that case alone.
                    QTest::addRow("%s, %s, %s%s", table.name, bank ? "bank.txt" : "every bank", selection.name,
                                  regrade ? ", regraded" : "")
                        << table.tab << QString::fromLatin1(table.option) << bank << int(selection.selection)
                        << regrade;
                }
}

void TestOnePath::same_cells_everywhere()
{
    QFETCH(int, tab);
    QFETCH(QString, table_option);
    QFETCH(bool, bank);
    QFETCH(int, selection);
    QFETCH(bool, regrade);

    ResultsFixture fixture;
    // A wrong key fixed in the bank, so that a regrade changes scores.
    QByteArray bank_bytes = read_bytes(fixture.bank_path());
    // The point of question 2 moves from its second answer to its first. The file is changed
    // before the window opens the log and before the program runs, so both regrade by the same
    // key.
    bank_bytes.replace("21)0)", "21)1)").replace("22)1)", "22)0)");
    QVERIFY(write_file(fixture.bank_path(), bank_bytes));

    FakeResultsShell shell;
    ResultsWindow window(QString(), shell);
    window.show();
    window.open_log(fixture.log_path());
    // Loading and the figures are finished in the event loop, so each is waited for in turn; the
    // filters below are set only on a loaded log.
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    // Without a bank the filter is left at the entry it starts with, which the report matches by
    // having no --bank.
    if (bank)
        window.bank_filter()->setCurrentIndex(window.bank_filter()->findText(u"bank.txt"_qs));
    // The entry is found by the number stored with it, not by its wording or its place in the
    // list.
    window.selection_choice()->setCurrentIndex(window.selection_choice()->findData(selection));
    window.regrade_choice()->setChecked(regrade);
    // The changes above can set the figures going again. Exporting before they settle could write
    // the table of the earlier choice.
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
    window.tabs()->setCurrentIndex(tab);

    QTemporaryDir out;
    const QString window_csv = out.filePath(u"window.csv"_qs);
    const QString window_xlsx = out.filePath(u"window.xlsx"_qs);
    // The action is triggered twice, once for each path, and the ending of the path tells the
    // format: the CSV file first, then the workbook.
    shell.save_paths = {window_csv, window_xlsx};
    window.export_action()->trigger();
    window.export_action()->trigger();
    // Comparing with an empty list, rather than asking whether there are messages, prints their
    // text when the export did complain.
    QCOMPARE(shell.messages, QStringList());

    QStringList args{u"--report"_qs, fixture.log_path()};
    if (!table_option.isEmpty())
        args << table_option;
    if (bank)
        args << u"--bank"_qs << u"bank.txt"_qs;
    // The array is indexed by the number of the Selection value, so its order must stay that of
    // the enumeration: all, first, last, best. A value added or moved there needs the same change
    // here.
    const char *const choices[] = {"--all", "--first", "--last", "--best"};
    args << QString::fromLatin1(choices[selection]);
    if (regrade)
        args << u"--regrade"_qs;
    for (const QString &name : {u"report.csv"_qs, u"report.xlsx"_qs}) {
        const Run run = run_kvizard(args + QStringList{u"--output"_qs, out.filePath(name)});
        QVERIFY2(run.status == 0, qPrintable(run.err));
    }

    // The files: the same cells, notes and all.
    const Records csv = csv_of(window_csv);
    QCOMPARE(csv, csv_of(out.filePath(u"report.csv"_qs)));
    QCOMPARE(read_workbook(window_xlsx).cells, read_workbook(out.filePath(u"report.xlsx"_qs)).cells);
    QCOMPARE(read_workbook(window_xlsx, 2).cells, read_workbook(out.filePath(u"report.xlsx"_qs), 2).cells);

    // The screen: every column that the list shows on both, at the
    // screen's precision.
    const QAbstractItemModel *screen = window.tabs()->currentIndex() == ResultsWindow::journal_tab
        ? window.journal()->view()->model()
        : tab == ResultsWindow::questions_tab ? window.questions()->view()->model()
        : tab == ResultsWindow::topics_tab    ? window.topics()->view()->model()
                                              : window.answers()->view()->model();
    const ResultsData *data = window.results();
    QVERIFY(data);
    // The query wants a shared pointer, but the window owns the data. The empty deleter keeps this
    // pointer from freeing it; it is declared after the window and so is gone before the window
    // is.
    const std::shared_ptr<const ResultsData> held(data, [](const ResultsData *) {});
    ResultsQuery query;
    // The query names the bank by its full path, where the window's filter and --bank were given
    // only the file name.
    query.filter.bank = bank ? std::optional<QString>(fixture.bank_path()) : std::nullopt;
    query.selection = Selection(selection);
    query.regrade = regrade;
    const ResultsView view = run_query(held, query);
    const ViewTable which = tab == ResultsWindow::journal_tab ? ViewTable::journal
        : tab == ResultsWindow::questions_tab                 ? ViewTable::questions
        : tab == ResultsWindow::topics_tab                    ? ViewTable::topics
                                                              : ViewTable::matrix;
    const std::shared_ptr<const TableSource> source = view_table(view, which);
    // Both lists hold indexes into the source's columns. A column's place in a list is its place
    // in the file or on the screen: with 0, 1, 2 in files and 0, 2 on screen, screen column 1 is
    // source column 2 and file column 2.
    const std::vector<size_t> in_files = columns_shown(*source, shown::files);
    const std::vector<size_t> on_screen = columns_shown(*source, shown::screen);
    // The counts are checked first, because the loop below uses places in these lists as column
    // numbers of the header and of the model.
    QCOMPARE(qsizetype(in_files.size()), csv.first().size());
    QCOMPARE(qsizetype(on_screen.size()), qsizetype(screen->columnCount()));
    qsizetype compared = 0;
    for (size_t s = 0; s < on_screen.size(); ++s) {
        const auto f = std::find(in_files.begin(), in_files.end(), on_screen[s]);
        // A column that only the screen shows has nothing in the file to be compared with.
        if (f == in_files.end())
            continue;
        const qsizetype c = f - in_files.begin();
        QCOMPARE(screen->headerData(int(s), Qt::Horizontal).toString(), csv.first()[c]);
        // A column whose screen says more after the file's text (the
        // answer chosen in the matrix) is compared up to there.
        const bool adds = source->columns()[on_screen[s]].screen_adds;
        for (int r = 0; r < screen->rowCount(); ++r) {
            QString shown = screen->index(r, int(s)).data().toString();
            // Record 0 of the file is the header, so row r of the screen is record r + 1. Rows are
            // matched by place alone, so the screen must be in the file's order. A record or cell
            // that is not there reads as empty text.
            const QString written = csv.value(r + 1).value(c);
            if (adds && !written.isEmpty()) {
                // For example "2 ×2 (2, 3)" on the screen against "2 ×2" in the file. Once the
                // beginning agrees, the rest is dropped and the cell counts as equal.
                QVERIFY2(shown.startsWith(written + u' '), qPrintable(shown + u" / "_qs + written));
                shown = written;
            }
            ++compared;
            if (shown == written)
                continue;
            const std::optional<double> a = number_in(shown);
            const std::optional<double> b = number_in(written);
            // Texts that differ may do so only by rounding, so both must be numbers; a differing
            // name or date fails here.
            QVERIFY2(a && b,
                     qPrintable(QStringLiteral("row %1, %2: «%3» on the screen, «%4» in the file")
                                    .arg(r)
                                    .arg(csv.first()[c], shown, written)));
            // A share is a whole per cent on the screen; a figure has its
            // screen's decimals.
            const double file = shown.endsWith(u'%') ? std::round(100 * *b) : *b;
            const qsizetype comma = shown.indexOf(u',');
            const int decimals = comma < 0 ? 0 : int(shown.size() - comma - 1);
            // The file's figure may lie half a unit of the screen's last decimal away. "0,8" has
            // one decimal, which allows 0.05, so "0,75" in the file passes; the 1e-9 keeps such an
            // exact half from failing on binary fractions.
            QVERIFY2(
                std::abs(*a - file) <= 0.5 * std::pow(10.0, -decimals) + 1e-9,
                qPrintable(QStringLiteral("row %1, %2: %3 against %4").arg(r).arg(csv.first()[c], shown, written)));
        }
    }
    // An empty table or lists without a common column would otherwise pass with nothing compared.
    QVERIFY(compared > 0);
}

// A bank holds its question 1 again as question 2, and a test drew both:
// one question of the attempt wherever the teacher looks. By hand: Дина
// chose Париж (2 of 2) and Марсель (0 of 2), 2 of 4, wrong; Ева chose
// Париж twice, 4 of 4, right. The facility is (2/4 + 4/4) / 2 = 0,75;
// Париж was chosen by both attempts, Марсель by one of the two.
void TestOnePath::a_question_drawn_twice()
{
    QTemporaryDir dir;
    const QString bank_path = dir.filePath(u"bank.txt"_qs);
    const QString question = u"Столица Франции?"_qs;
    QVERIFY(write_file(bank_path,
                       (u"2\n2\n1\n1\n10\n50,80\nзачёт,отлично\n)\n[BEGIN KVIZARD_DB]\n"_qs + u"10)"_qs + question
                        + u"\n11)0)Лион\n12)2)Париж\n13)0)Марсель\n20)"_qs + question
                        + u"\n21)0)Лион\n22)2)Париж\n23)0)Марсель\n"_qs)
                           .toUtf8()));
    // The identity is made from the texts and not from the question's number, so both drawings
    // carry the same one.
    const QByteArray identity = question_identity(question, {u"Лион"_qs, u"Париж"_qs, u"Марсель"_qs});
    const QString log_path = dir.filePath(u"results.txt"_qs);
    QByteArray log;
    QByteArray records;
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // The second choice is the answer's number counted from 1: 3 is Марсель, 2 is Париж. The
    // minutes give the attempts different times, Дина's first.
    const struct {
        QString name;
        qint32 second_choice;
        qint32 minute;
    } taken[] = {{u"Дина"_qs, 3, 10}, {u"Ева"_qs, 2, 20}};
    for (const auto &t : taken) {
        Attempt attempt;
        attempt.program_version = u"0.1.0"_qs;
        attempt.saved = QDateTime(QDate(2026, 12, 1), QTime(10, t.minute), QTimeZone(3 * 3600));
        attempt.name = t.name;
        attempt.bank_path = bank_path;
        // The hash is of the bank as written above, so the file must exist by now and stay
        // unchanged afterwards.
        attempt.bank_sha256 = file_sha256(bank_path).value_or(QByteArray());
        attempt.time_limit = 10;
        attempt.minutes_used = 5;
        attempt.questions = {
            {.number = 1, .chosen = 2, .line = 11, .identity = identity, .offered = {0, 2, 0}, .earned = 2},
            {.number = 2,
             .chosen = t.second_choice,
             .line = 21,
             .identity = identity,
             .offered = {0, 2, 0},
             .earned = t.second_choice == 2 ? 2 : 0}};
        // This gives 2 + 0 = 2 points and a rating of 50 for Дина, 2 + 2 = 4 points and 100 for
        // Ева.
        attempt.points = attempt.questions[0].earned + attempt.questions[1].earned;
        attempt.maximum = 4;
        attempt.rating = 100.0 * double(attempt.points) / 4;
        attempt.rating_text = QString::number(attempt.rating);
        attempt.grade = attempt.points == 4 ? u"отлично"_qs : u"зачёт"_qs;
        // One line of text goes both into the record and into the log, so the two agree to the
        // letter. The Russian locale is named outright, so the machine's own does not matter.
        attempt.log_line = log_line(log_date_text(attempt.saved.date(), russian),
                                    log_time_text(attempt.saved.time(), russian), t.name, attempt.rating_text);
        log += attempt.log_line.toUtf8() + "\r\n";
        records += record_line(attempt);
    }
    QVERIFY(write_file(log_path, log));
    // The records' path is derived from the log's. Both files must be in place before the window
    // opens the log.
    QVERIFY(write_file(answer_record_path(log_path), records));

    FakeResultsShell shell;
    ResultsWindow window(QString(), shell);
    window.show();
    window.open_log(log_path);
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    window.selection_choice()->setCurrentIndex(window.selection_choice()->findData(int(Selection::all)));
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);

    for (const auto &[tab, option] : {std::pair{ResultsWindow::answers_tab, u"--matrix"_qs},
                                      std::pair{ResultsWindow::questions_tab, u"--items"_qs}}) {
        window.tabs()->setCurrentIndex(tab);
        const QString exported = dir.filePath(u"window.csv"_qs);
        const QString reported = dir.filePath(u"report.csv"_qs);
        // Both turns of the loop write to the same two paths; each reads its files before the next
        // replaces them.
        shell.save_paths = {exported};
        window.export_action()->trigger();
        const Run run = run_kvizard({u"--report"_qs, log_path, option, u"--all"_qs, u"--output"_qs, reported});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        const Records csv = csv_of(exported);
        QCOMPARE(csv, csv_of(reported));
        if (tab == ResultsWindow::answers_tab) {
            // Ученик, Дата, Время, Баллы, Верно, Неверно, Без ответа, № 1.
            QCOMPARE(csv.value(1).mid(3), (QStringList{u"2"_qs, u"0"_qs, u"1"_qs, u"0"_qs, u"2 ×2"_qs}));
            QCOMPARE(csv.value(2).mid(3), (QStringList{u"4"_qs, u"1"_qs, u"0"_qs, u"0"_qs, u"4 ×2"_qs}));
            QCOMPARE(csv.value(3).last(), u"1"_qs);
            QCOMPARE(csv.value(4).last(), u"1"_qs);
            // Row 0 is Дина, and the column after the leading ones is the first question. The
            // screen adds the answers chosen in the two drawings, 2 and 3.
            QCOMPARE(window.answers()->view()->model()->index(0, int(matrix_column::lead_count)).data().toString(),
                     u"2 ×2 (2, 3)"_qs);
        } else {
            // The header, the question, the notes.
            QCOMPARE(csv.size(), 1 + 1 + 7);
            // Two attempts, though the question was drawn four times in all.
            QCOMPARE(csv.value(1).value(question_column::attempts), u"2"_qs);
            QCOMPARE(csv.value(1).value(question_column::facility), u"0,75"_qs);
        }
    }
    // The shares are those of the question on show, so it has to be chosen before they are read.
    window.questions()->show_question(0);
    // Rows follow the answers from 0, so 1 is Париж and 2 is Марсель. The shares are of attempts,
    // not of choices, and may add up to more than 100 %: Дина counts under both answers.
    QCOMPARE(window.questions()->shares_view()->model()->index(1, int(answer_column::share)).data().toString(),
             u"100 %"_qs);
    QCOMPARE(window.questions()->shares_view()->model()->index(2, int(answer_column::share)).data().toString(),
             u"50 %"_qs);
}

// The tests open widgets, so they need the main function that sets up a full application, not the
// one without a GUI.
QTEST_MAIN(TestOnePath)
#include "test_one_path.moc"
