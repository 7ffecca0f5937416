// The teacher's side of a school's server, against the throwaway cluster
// of ./test (scripts/test-server, KVIZARD_TEST_PGHOST): one fixture of
// attempts, written as a class's files and submitted to the server, read
// both ways by the results window and by --report, which must give the
// same tables; a teacher's login sees its classes alone; a filter is
// bound, never part of the statement; a reading can be cancelled; and a
// new attempt on the server shows in the open window.

#include "app/server_commands.h"
#include "app/server_reader.h"
#include "core/records/answer_record.h"
#include "core/review/results_query.h"
#include "core/server/server_reading.h"
#include "ui/results/journal_tab.h"
#include "ui/results_window.h"

#include "support/fake_results_shell.h"
#include "support/files.h"
#include "support/program_runs.h"
#include "support/server_database.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>

using namespace kvizard;
using namespace kvizard::testing;

// Several data tables below have a JournalFilter column, which QTest stores and fetches through
// Qt's metatype system. The macro specialises a Qt template, so it has to stand at global scope,
// outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(kvizard::JournalFilter)

namespace {

// Every cell of a table as the screen shows it, headers first.
QStringList model_text(const QAbstractItemModel *model)
{
    // A null model gives an empty list, while a model without rows still gives its header line. A
    // caller that wants proof of at least one row therefore checks for a size above 1.
    QStringList lines;
    if (!model)
        return lines;
    QStringList header;
    for (int c = 0; c < model->columnCount(); ++c)
        header << model->headerData(c, Qt::Horizontal).toString();
    lines << header.join(u'|');
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        lines << cells.join(u'|');
    }
    return lines;
}

// A CSV without the notes that name where it was read from.
QString without_sources(QString csv)
{
    // The notes are whole lines, so they are dropped by their opening words and the other lines
    // stay as they were. Two reports on the same attempts differ in these notes by nature: one
    // names files, the other a server.
    QStringList lines = csv.split(u"\r\n"_qs);
    lines.removeIf([](const QString &line) {
        return line.startsWith(u"Файл учёта: "_qs) || line.startsWith(u"Файл ответов: "_qs)
            || line.startsWith(u"Сервер: "_qs);
    });
    return lines.join(u"\r\n"_qs);
}

// A filter with what set sets.
template <typename Set>
JournalFilter filter_with(Set set)
{
    // Starts from a default filter, so a data row states just the fields it is about and can be
    // written as a single expression.
    JournalFilter filter;
    set(filter);
    return filter;
}

// Runs the event loop until the window has read its attempts and then worked out its figures, in
// that order, with up to a minute for each. The QTRY macros leave the function with a bare return
// when they fail, so this has to stay a void function.
void settle(const ResultsWindow &window)
{
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), 60000);
}

// The journal's rows a filter lets through, each as its date, time, name
// and class.
QStringList rows_text(const ResultsData &data, const JournalFilter &filter)
{
    QStringList lines;
    // rows_passing gives indices into the journal, and the same index serves both rows and
    // attempts: the two run in parallel. The name comes from the attempt, the rest from the row.
    // The filter is applied here in memory, whatever the reading has already done with it.
    for (size_t k : rows_passing(data.journal, filter)) {
        const JournalRow &row = data.journal.rows[k];
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(row.date.toString(Qt::ISODate), row.time.toString(Qt::ISODate), data.journal.attempts[k].name,
                          row.class_name);
    }
    return lines;
}

} // namespace

// initTestCase builds one fixture twice over, as files in dir_ and as rows in the database, and
// the tests compare readings of the two. They share that state and do not restore it, so a test
// that submits attempts changes what later ones see. A slot ending in _data feeds the slot of the
// same name without the ending.
class TestServerReading : public ServerTestCase {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void window_tables_are_the_files_data();
    void window_tables_are_the_files();
    void report_is_the_files_data();
    void report_is_the_files();
    void filters_on_server_data();
    void filters_on_server();
    void teacher_sees_granted_class();
    void filter_holding_sql_is_text_data();
    void filter_holding_sql_is_text();
    void records_come_back_as_written();
    void reading_is_cancelled();
    void window_reading_is_cancelled();
    // Stays last: QTest runs the slots in the order of their declaration, and this one adds two
    // attempts to the server that the files lack. A comparison with the files run after it would
    // find them unequal.
    void new_attempts_show_in_window();

private:
    // True when the statement ran and the server answered that it stored the attempt; any other
    // answer counts as a failure.
    bool submit(const Attempt &attempt, const QString &class_name) const;
    // Only names the paths; initTestCase writes the files. 7А comes first, and the tests that take
    // first() for the 7А log rely on that.
    QStringList logs() const { return {dir_.filePath(u"7А.txt"_qs), dir_.filePath(u"7Б.txt"_qs)}; }
    ServerReader reader(const char *role) const;

    QTemporaryDir dir_;
    // The fixture's 7А attempts, for one more to come.
    Attempt model_attempt_;
};

bool TestServerReading::submit(const Attempt &attempt, const QString &class_name) const
{
    QString answer;
    // Goes in through the student's login and the server's own function, not by a direct insert.
    // The record and the class are passed as values for the placeholders, so the name holding SQL
    // arrives as text. The line end that separates records in a file is trimmed off.
    const bool done = run_sql_ok(as("pupil"), u"SELECT kvizard.submit_attempt(?, ?)"_qs,
                                 {QString::fromUtf8(record_line(attempt)).trimmed(), class_name}, &answer);
    return done && answer == u"stored"_qs;
}

ServerReader TestServerReading::reader(const char *role) const
{
    // The connection keywords are worked out now and captured by value, so the returned reader
    // needs neither this object nor the role pointer when a window calls it later.
    return [keywords = as(role)](const JournalFilter &filter, const ReadProgress &progress, const CancelFlag *cancel) {
        return read_server_results(keywords, filter, {}, progress, cancel);
    };
}

void TestServerReading::initTestCase()
{
    // A skip here makes QTest pass over the test functions, but cleanupTestCase still runs and has
    // to make the same check.
    if (server_host().isEmpty())
        QSKIP("KVIZARD_TEST_PGHOST is not set: these tests need the server that ./test or scripts/test-server "
              "starts");
    QVERIFY(dir_.isValid());
    QVERIFY(create_database(u"kvizard_reading"_qs, u"r"_qs));
    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    // The server is set up before the roles are made: CREATE ROLE with IN ROLE fails unless
    // kvizard_student already exists.
    QCOMPARE(run_server_init(admin(), out, err), 0);
    QVERIFY(run_sql_ok(admin(), u"CREATE ROLE "_qs + login("pupil") + u" LOGIN IN ROLE kvizard_student"_qs));
    // The teachers start as plain logins with no group. What they may read comes from the grants
    // that follow.
    for (const char *teacher : {"teacher_all", "teacher_a"})
        QVERIFY(run_sql_ok(admin(), u"CREATE ROLE "_qs + login(teacher) + u" LOGIN"_qs));
    // The two grants differ on purpose: teacher_all can be compared with both files together,
    // teacher_a with the 7А file alone.
    QCOMPARE(run_server_grant(admin(), {login("teacher_all"), u"7А"_qs, u"7Б"_qs}, out, err), 0);
    QCOMPARE(run_server_grant(admin(), {login("teacher_a"), u"7А"_qs}, out, err), 0);

    // The two classes of tests/fixtures/classes and their bank, as records
    // of today's format, with what a class's files hold besides: an
    // attempt saved twice, a test ended and never saved, the finished
    // record of an attempt also saved, and a name that tries SQL.
    QVERIFY(
        write_file(dir_.filePath(u"bank.txt"_qs), read_bytes(QStringLiteral(KVIZARD_FIXTURES "/classes/bank.txt"))));
    for (const QString &class_name : {u"7А"_qs, u"7Б"_qs}) {
        QByteArray bytes = read_bytes(QStringLiteral(KVIZARD_FIXTURES "/classes/") + class_name + u".answers.jsonl"_qs);
        // The records name their bank by path. Putting the temporary directory in place of the
        // mark makes them point at the bank.txt copied there, which is also the path the bank
        // filters ask for.
        bytes.replace("@DIR@", dir_.path().toUtf8());
        std::vector<Attempt> attempts;
        for (const QByteArray &line : bytes.split('\n')) {
            // Splitting a file that ends in a line feed leaves an empty last piece, which is not a
            // record.
            if (line.trimmed().isEmpty())
                continue;
            Outcome<Attempt> read = parse_record_line(line);
            QVERIFY(read);
            Attempt attempt = read.value();
            // Each fixture line becomes a first save in today's format, with an id of its own. The
            // variants made below either keep that id, to be the same attempt, or take a fresh
            // one, to be another.
            attempt.format = answer_record_format;
            attempt.id = fresh_id();
            attempt.state = AttemptState::saved;
            attempt.save = 1;
            attempt.default_name = u"Ученик"_qs;
            attempts.push_back(attempt);
        }
        // The variants below use attempts[0] and the attempt at index 1, so a class needs at least
        // two.
        QVERIFY(attempts.size() >= 2);
        // Works on a copy and moves its time forward. The log line opens with the same time, so
        // its first tab-separated field is rewritten too and the next two are kept; otherwise the
        // log and the record would disagree on when the attempt was saved.
        const auto later = [](Attempt attempt, int seconds) {
            const QDateTime saved = attempt.saved.addSecs(seconds);
            attempt.saved = saved;
            const QStringList fields = attempt.log_line.split(u'\t');
            attempt.log_line =
                saved.toString(u"dd.MM.yyyy  hh:mm:ss"_qs) + u'\t' + fields.value(1) + u'\t' + fields.value(2);
            return attempt;
        };
        std::vector<Attempt> records;
        // The first attempt's test ended half a minute before its save.
        Attempt finished = attempts[0];
        // Keeps the id of attempts[0], so the two records belong to one attempt. Nothing had been
        // saved at that moment, hence save 0 and neither a name nor a log line.
        finished.state = AttemptState::finished;
        finished.save = 0;
        finished.saved = finished.saved.addSecs(-30);
        finished.log_line.clear();
        finished.name.clear();
        records.push_back(finished);
        for (size_t k = 0; k < attempts.size(); ++k) {
            records.push_back(attempts[k]);
            if (k == 1) {
                // The second attempt is saved once more a minute later under the same id, as save
                // 2, so a reading has to tell a repeated save from a new attempt.
                Attempt again = later(attempts[k], 60);
                again.save = 2;
                records.push_back(again);
            }
        }
        Attempt other = later(attempts[0], 30 * 60);
        other.id = fresh_id();
        // In 7Б the added student's name closes a string literal and goes on as a statement. It
        // goes through submission, both readings and the filters like any other name, and one of
        // the filter rows below searches for a part of it.
        other.name = class_name == u"7Б"_qs ? u"Роберт'); DROP TABLE kvizard.attempts;--"_qs : u"Новиков Олег"_qs;
        QStringList fields = other.log_line.split(u'\t');
        // The name is the second field of the log line and has to match the one in the record.
        fields[1] = other.name;
        other.log_line = fields.join(u'\t');
        records.push_back(other);
        if (class_name == u"7А"_qs)
            model_attempt_ = other;
        // With an id of its own and no saved record to go with it, this attempt exists in the
        // record file but has no line in the log. It is there for the filter that asks for unsaved
        // attempts too.
        Attempt unsaved = later(attempts[0], 40 * 60);
        unsaved.id = fresh_id();
        unsaved.state = AttemptState::finished;
        unsaved.save = 0;
        unsaved.log_line.clear();
        unsaved.name.clear();
        records.push_back(unsaved);
        // Puts the records in the order they would have been appended. If the first attempt was
        // saved at 10:00:00, its variants fall at 09:59:30, 10:30:00 and 10:40:00, among the other
        // attempts. The stable sort keeps the order of pushing for equal times.
        std::stable_sort(records.begin(), records.end(),
                         [](const Attempt &a, const Attempt &b) { return a.saved < b.saved; });

        QByteArray log, record_file;
        for (const Attempt &attempt : records) {
            // Every record goes to both the record file and the server, but a finished one adds no
            // line to the log, which lists saves alone.
            record_file += record_line(attempt);
            if (attempt.state == AttemptState::saved)
                log += attempt.log_line.toUtf8() + "\r\n";
            QVERIFY2(submit(attempt, class_name), qPrintable(attempt.name));
        }
        const QString log_path = dir_.filePath(class_name + u".txt"_qs);
        QVERIFY(write_file(log_path, log));
        // The records are written to the path derived from the log's, which is how load_results
        // and the windows, given just the log, come to them.
        QVERIFY(write_file(answer_record_path(log_path), record_file));
    }
}

void TestServerReading::cleanupTestCase()
{
    // Without a server nothing was created, so there is nothing to drop.
    if (server_host().isEmpty())
        return;
    // PostgreSQL refuses to drop a database that still has sessions unless it is forced to, so the
    // windows must be gone first. The roles are named as well because they belong to the cluster,
    // not to the database.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    QVERIFY(drop_database({"pupil", "teacher_all", "teacher_a"}));
}

void TestServerReading::window_tables_are_the_files_data()
{
    // An empty name or class leaves that filter unset. The tab is the index that the test hands to
    // the tab widget.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("class_name");
    QTest::addRow("journal") << int(ResultsWindow::journal_tab) << QString() << QString();
    QTest::addRow("distribution") << int(ResultsWindow::distribution_tab) << QString() << QString();
    QTest::addRow("questions") << int(ResultsWindow::questions_tab) << QString() << QString();
    QTest::addRow("answers") << int(ResultsWindow::answers_tab) << QString() << QString();
    QTest::addRow("topics") << int(ResultsWindow::topics_tab) << QString() << QString();
    QTest::addRow("journal of a name") << int(ResultsWindow::journal_tab) << u"иванов"_qs << QString();
    QTest::addRow("questions of 7Б") << int(ResultsWindow::questions_tab) << QString() << u"7Б"_qs;
    QTest::addRow("answers of a name") << int(ResultsWindow::answers_tab) << u"ПЕТРОВА"_qs << QString();
}

void TestServerReading::window_tables_are_the_files()
{
    QFETCH(int, tab);
    QFETCH(QString, name);
    QFETCH(QString, class_name);
    FakeResultsShell shell;
    ResultsWindow files(QString(), shell);
    ResultsWindow server(QString(), shell);
    files.open_logs(logs());
    server.open_server(u"сервер"_qs, reader("teacher_all"));
    QStringList shown[2];
    int k = 0;
    // Both windows go through the same steps, so a difference in the tables can come only from
    // where the attempts were read.
    for (ResultsWindow *window : {&files, &server}) {
        window->show();
        // The class filter is searched for its entry below, so the attempts must have been read
        // before it is used.
        settle(*window);
        window->name_filter()->setText(name);
        if (!class_name.isEmpty())
            window->class_filter()->setCurrentIndex(window->class_filter()->findData(class_name));
        // A typed name takes effect after a pause. Settling at once could find the window idle and
        // take the table from before the filter, so the wait is twice the pause.
        QTest::qWait(ResultsWindow::typing_pause_ms * 2);
        settle(*window);
        window->tabs()->setCurrentIndex(tab);
        shown[k++] = model_text(window->current_table());
    }
    // Two tables with headers alone would be equal as well, so at least one row is required before
    // they are compared.
    QVERIFY(shown[0].size() > 1);
    QCOMPARE(shown[1], shown[0]);
    QCOMPARE(server.windowTitle(), u"Kvizard. Результаты — "_qs + server_label(as("teacher_all")));
    files.close();
    server.close();
}

void TestServerReading::report_is_the_files_data()
{
    // The arguments are added after the sources and the output path, the same for both runs.
    QTest::addColumn<QStringList>("args");
    QTest::addRow("journal") << QStringList{};
    QTest::addRow("questions") << QStringList{u"--items"_qs};
    QTest::addRow("matrix") << QStringList{u"--matrix"_qs};
    QTest::addRow("classes") << QStringList{u"--classes"_qs};
    QTest::addRow("best of one bank") << QStringList{u"--items"_qs, u"--best"_qs, u"--bank"_qs, u"bank.txt"_qs};
}

void TestServerReading::report_is_the_files()
{
    QFETCH(QStringList, args);
    QTemporaryDir out;
    QString written[2];
    // The first run is given the two log files, the second a single connection address; the
    // program is expected to tell them apart by itself.
    const QStringList sources[2] = {logs(), {uri("teacher_all")}};
    for (int k = 0; k < 2; ++k) {
        const QString path = out.filePath(QStringLiteral("%1.csv").arg(k));
        const Run run = run_program(QStringLiteral(KVIZARD_BINARY),
                                    QStringList{u"--report"_qs} + sources[k] + QStringList{u"--output"_qs, path} + args,
                                    out.filePath(u"home"_qs));
        QVERIFY2(run.status == 0, qPrintable(run.err));
        written[k] = without_sources(QString::fromUtf8(read_bytes(path)));
    }
    // Guards the comparison that follows: two reports with next to nothing in them would match
    // too.
    QVERIFY(written[0].count(u"\r\n"_qs) > 4);
    QCOMPARE(written[1], written[0]);
}

void TestServerReading::filters_on_server_data()
{
    // The name rows vary case, blanks, the no-break space and look-alike letters, where a
    // comparison made by the database could easily part from the one made in memory.
    QTest::addColumn<JournalFilter>("filter");
    QTest::addRow("none") << JournalFilter{};
    QTest::addRow("name part") << filter_with([&](JournalFilter &f) { f.name_part = u"  иВАНОВ  пётр"_qs; });
    QTest::addRow("name with a no-break space")
        << filter_with([&](JournalFilter &f) { f.name_part = u"иванов\u00a0пётр"_qs; });
    QTest::addRow("name in Latin look-alikes") << filter_with([&](JournalFilter &f) { f.name_part = u"Opлова"_qs; });
    QTest::addRow("from a day") << filter_with([&](JournalFilter &f) { f.from = QDate(2025, 3, 4); });
    QTest::addRow("up to a day") << filter_with([&](JournalFilter &f) { f.to = QDate(2025, 3, 3); });
    QTest::addRow("a class") << filter_with([&](JournalFilter &f) { f.class_name = u"7Б"_qs; });
    QTest::addRow("a bank") << filter_with([&](JournalFilter &f) { f.bank = dir_.filePath(u"bank.txt"_qs); });
    QTest::addRow("no such bank") << filter_with([&](JournalFilter &f) { f.bank = u"/nowhere/bank.txt"_qs; });
    QTest::addRow("unsaved too") << filter_with([&](JournalFilter &f) { f.unsaved = true; });
    // Sets the conditions together, so that they have to be combined and not merely work one by
    // one.
    QTest::addRow("all at once") << filter_with([&](JournalFilter &f) {
        f.name_part = u"а"_qs;
        f.from = QDate(2025, 3, 3);
        f.to = QDate(2025, 3, 10);
        f.bank = dir_.filePath(u"bank.txt"_qs);
        f.class_name = u"7А"_qs;
        f.unsaved = true;
    });
}

void TestServerReading::filters_on_server()
{
    QFETCH(JournalFilter, filter);
    ResultsSources sources;
    sources.log_path = logs().first();
    sources.more_logs = logs().mid(1);
    const ResultsData files = load_results(sources);
    const ResultsData server = read_server_results(as("teacher_all"), filter, {});
    QCOMPARE(server.log_error, QString());
    // The files are read whole and filtered in memory, while the server is given the filter for
    // its reading. rows_text applies the filter to both, so what is checked is that the server
    // leaves out no row that should pass, and that the order agrees.
    QCOMPARE(rows_text(server, filter), rows_text(files, filter));
    // The choices of the filters stay whole.
    QCOMPARE(server.classes, files.classes);
    QCOMPARE(server.banks.size(), files.banks.size());
}

void TestServerReading::teacher_sees_granted_class()
{
    // No filter is set: the limit to 7А has to come from the login. The result must equal a
    // reading of the 7А log alone.
    const ResultsData data = read_server_results(as("teacher_a"), {}, {});
    QCOMPARE(data.log_error, QString());
    QCOMPARE(data.classes, std::vector<QString>{u"7А"_qs});
    ResultsSources sources;
    sources.log_path = logs().first();
    const ResultsData files = load_results(sources);
    QCOMPARE(rows_text(data, {}), rows_text(files, {}));
    // A student's login reads nothing, and is told whose login does.
    const ResultsData pupil = read_server_results(as("pupil"), {}, {});
    QCOMPARE(pupil.log_error,
             u"вход %1 не может читать попытки: их читает вход учителя, которому выданы классы "
             "(kvizard --server-grant ВХОД КЛАСС…)"_qs.arg(login("pupil")));
    QCOMPARE(pupil.journal.rows.size(), size_t(0));
    // Asking for the other class by the filter gives nothing either.
    QCOMPARE(read_server_results(as("teacher_a"), filter_with([](JournalFilter &f) { f.class_name = u"7Б"_qs; }), {})
                 .journal.rows.size(),
             size_t(0));
}

void TestServerReading::filter_holding_sql_is_text_data()
{
    // The second column is the number of rows the filter must let through when its text is taken
    // literally.
    QTest::addColumn<JournalFilter>("filter");
    QTest::addColumn<int>("rows");
    QTest::addRow("name ending the statement")
        << filter_with([](JournalFilter &f) { f.name_part = u"'; DELETE FROM kvizard.attempts; --"_qs; }) << 0;
    // One row, from the 7Б student whose name holds these words. The stored name has DROP TABLE in
    // capitals, so the match also has to ignore case.
    QTest::addRow("name as stored") << filter_with([&](JournalFilter &f) { f.name_part = u"drop table kvizard"_qs; })
                                    << 1;
    QTest::addRow("class always true") << filter_with([&](JournalFilter &f) { f.class_name = u"7А' OR '1'='1"_qs; })
                                       << 0;
    QTest::addRow("bank always true") << filter_with([&](JournalFilter &f) { f.bank = u"x' OR true --"_qs; }) << 0;
    // In PostgreSQL $1 stands for the first bound parameter. Here it has to be looked for as two
    // characters, and no name contains them.
    QTest::addRow("placeholder") << filter_with([&](JournalFilter &f) { f.name_part = u"$1"_qs; }) << 0;
}

void TestServerReading::filter_holding_sql_is_text()
{
    QFETCH(JournalFilter, filter);
    QFETCH(int, rows);
    QString before;
    // Counted by the administrator before and after, since a statement smuggled in by a filter
    // could delete attempts while the reading itself still looked right.
    QVERIFY(run_sql_ok(admin(), u"SELECT count(*) FROM kvizard.attempts"_qs, {}, &before));
    const ResultsData data = read_server_results(as("teacher_all"), filter, {});
    QCOMPARE(data.log_error, QString());
    QCOMPARE(rows_text(data, filter).size(), rows);
    QString after;
    QVERIFY(run_sql_ok(admin(), u"SELECT count(*) FROM kvizard.attempts"_qs, {}, &after));
    QCOMPARE(after, before);
}

void TestServerReading::records_come_back_as_written()
{
    // jsonb's order and blanks put back, the direct reading takes every
    // record, and gives what the file gives.
    ServerConnection server;
    QCOMPARE(server.open(admin()), std::nullopt);
    QSqlQuery query(server.database());
    QVERIFY(query.exec(u"SELECT record::text FROM kvizard.attempts"_qs));
    // Holds the lines of both record files, so that each record from the server can be looked up
    // byte for byte.
    QSet<QByteArray> written;
    for (const QString &log : logs())
        for (const QByteArray &line : read_bytes(answer_record_path(log)).split('\n'))
            written.insert(line);
    int rows = 0;
    while (query.next()) {
        const QByteArray jsonb = query.value(0).toString().toUtf8();
        // PostgreSQL prints jsonb with a blank after each comma. Seeing one shows that the text
        // really is in that form and that written_form has something to put back.
        QVERIFY(jsonb.contains(", "));
        const QByteArray form = written_form(jsonb);
        QVERIFY2(parse_written_record(form).has_value(), form.constData());
        QVERIFY2(written.contains(form), form.constData());
        ++rows;
    }
    // The fixture submits at least 12 records: in each class two attempts or more, the finished
    // one, the second save, the other student and the unsaved test. The bound keeps the loop from
    // passing on an empty table.
    QVERIFY(rows > 10);
    // Anything else is left to the full reading.
    for (const char *other : {"", "[]", "{\"format\": 2}", "{\"a\\\"b\": 1}", "{\"format\": 2, \"x\": \"\\\"\"}"})
        QCOMPARE(written_form(other), QByteArray());
}

void TestServerReading::reading_is_cancelled()
{
    CancelFlag cancel{false};
    qint64 calls = 0;
    // The flag is raised from within the first progress report, so the reading is certainly under
    // way when it is cancelled. The rows read by then must not come back as a partial result.
    const ResultsData data = read_server_results(
        as("teacher_all"), {}, {},
        [&](qint64, qint64) {
            ++calls;
            cancel.store(true);
        },
        &cancel);
    QVERIFY(calls > 0);
    QVERIFY(data.cancelled);
    QCOMPARE(data.journal.rows.size(), size_t(0));
    // Cancelled before it connects.
    CancelFlag already{true};
    QVERIFY(read_server_results(as("teacher_all"), {}, {}, {}, &already).cancelled);
}

void TestServerReading::window_reading_is_cancelled()
{
    FakeResultsShell shell;
    ResultsWindow window(QString(), shell);
    window.show();
    // The reading waits until it is cancelled, as a large school's would.
    const ServerReader slow = [inner = reader("teacher_all")](const JournalFilter &filter, const ReadProgress &progress,
                                                              const CancelFlag *cancel) {
        // This blocks the thread it runs on, so the click below can be delivered only because the
        // window calls its reader off the GUI thread. The inner reader is then called with the
        // flag already set.
        while (!cancel->load())
            QThread::msleep(10);
        return inner(filter, progress, cancel);
    };
    window.open_server(u"сервер"_qs, slow);
    // open_server returns while the reading goes on, and the button can be clicked as soon as
    // loading has begun.
    QVERIFY(window.loading());
    QVERIFY(window.cancel_button()->isVisible());
    QTest::mouseClick(window.cancel_button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), 30000);
    QCOMPARE(window.statusBar()->findChild<QLabel *>()->text(), u"Чтение отменено."_qs);
    // No reading had been completed before this one, so the window has no earlier results to keep
    // showing.
    QCOMPARE(window.results(), nullptr);
    window.close();
}

void TestServerReading::new_attempts_show_in_window()
{
    FakeResultsShell shell;
    ResultsWindow window(QString(), shell);
    window.show();
    window.open_server(u"сервер"_qs, reader("teacher_all"));
    settle(window);
    // Taken from the window itself, so the check at the end does not depend on how many attempts
    // the fixture holds.
    const size_t before = window.results()->journal.rows.size();
    ServerListener listener(as("teacher_all"));
    QSignalSpy started(&listener, &ServerListener::started);
    QObject::connect(&listener, &ServerListener::arrived, &window, &ResultsWindow::attempts_arrived);
    // PostgreSQL delivers a notice only to sessions already listening when it is sent. The
    // attempts must wait for this signal, or their notice could be missed and the window would
    // never read again.
    QVERIFY(started.wait(30000));
    QVERIFY(listener.listening());

    // The server sends a notice at most once a second: past the second of
    // any earlier test's, the first attempt sends one and the second, at
    // once after it, none; the window reads again after the last notice
    // and counts both.
    QTest::qWait(1100);
    for (int i = 0; i < 2; ++i) {
        Attempt attempt = model_attempt_;
        // With the old id these would be taken for the attempt already stored; a fresh one makes
        // each a new attempt, though the name and time are the same.
        attempt.id = fresh_id();
        QVERIFY(submit(attempt, u"7А"_qs));
    }
    QTRY_COMPARE_WITH_TIMEOUT(window.new_attempts(), qint64(2), 30000);
    settle(window);
    QCOMPARE(window.results()->journal.rows.size(), before + 2);
    const QString status = window.statusBar()->findChild<QLabel *>()->text();
    QVERIFY2(status.contains(u"новых попыток: 2"_qs), qPrintable(status));
    window.close();
}

// With widgets in use this makes a QApplication before running the slots. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestServerReading)
#include "test_server_reading.moc"
