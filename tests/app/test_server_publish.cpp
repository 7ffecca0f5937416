// Published banks and moving a school's files in, against a real server:
// the throwaway cluster that ./test starts (scripts/test-server), as
// test_server uses it. kvizard --publish as a teacher and as a student,
// the publishing function's refusals, the mark of an attempt whose points
// differ from the published bank's read back through the teacher's query,
// and kvizard --server-import of tests/fixtures/moving_in run twice (see
// test_server_import for what that fixture holds). Each run makes a
// database and logins of its own and drops them at the end.

#include "app/publish_commands.h"
#include "app/server_commands.h"
#include "core/records/answer_record.h"
#include "core/records/identity.h"
#include "core/review/bank_file.h"
#include "core/review/published_points.h"
#include "core/review/server_exclusions.h"
#include "core/server/published_schema.h"
#include "core/server/server_import.h"

#include "support/files.h"
#include "support/program_runs.h"
#include "support/server_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTextStream>
#include <QVariant>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// KVIZARD_FIXTURES has to be a string literal, because the compiler joins it to the slash before
// QStringLiteral sees it. The name is read as UTF-8, so Cyrillic file names work.
QString fixture(const char *name)
{
    return QStringLiteral(KVIZARD_FIXTURES "/") + QString::fromUtf8(name);
}

// A fresh attempt's id for each row.
QByteArray fresh_id(int n)
{
    // The process id times 1000 plus n, in hex, padded to 32 digits. Process 4321 and n 7 give
    // 4321007, which is 41eeef after 26 zeros. The product is taken in 64 bits so a large process
    // id cannot overflow an int.
    return QStringLiteral("%1")
        .arg(quint64(QCoreApplication::applicationPid()) * 1000 + quint64(n), 32, 16, QLatin1Char('0'))
        .toLatin1();
}

// record_line gives a line of a record file. The trimming takes off its line end, so that the
// server's function gets the bare JSON text as its parameter.
QString record_text(const Attempt &attempt)
{
    return QString::fromUtf8(record_line(attempt)).trimmed();
}

// Copies a fixture's folder's files into dir, each under the name given.
bool copy_files(const QString &from, const QDir &dir, const QList<std::pair<QString, QString>> &names)
{
    // Stops at the first file that cannot be written. Files copied before it stay in dir, so a
    // caller has to treat false as a failed test and not go on.
    for (const auto &[source, target] : names)
        if (!testing::write_file(dir.filePath(target), testing::read_bytes(from + u'/' + source)))
            return false;
    return true;
}

} // namespace

// The tests share one database and run in the order of the slots below, and some need what an
// earlier one left there. A slot run alone from the command line gets only what initTestCase made:
// the schema, three logins, the granted classes and one published bank. Tests that count rows
// therefore mostly compare with a count taken just before.
class TestServerPublish : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Has to stay before points_mark: the edited bank published here is the later version that two
    // rows of points_mark_data expect.
    void publish_twice();
    void publish_refused_data();
    void publish_refused();
    void publishing_function_refuses_data();
    void publishing_function_refuses();
    void permissions_data();
    void permissions();
    void points_mark_data();
    void points_mark();
    // Has to stay before exclusions, whose "line" rows leave out a journal line of 8А that this
    // import brings.
    void import_twice();
    void import_cases_data();
    void import_cases();
    void exclusions_data();
    void exclusions();
    void commands_together_data();
    void commands_together();

private:
    // The login that sets things up, connected to this run's database. Rows are counted through it
    // because a teacher's login sees the rows of its own classes alone, as import_twice shows.
    std::vector<ConnectionKeyword> admin() const { return server_connection(server_superuser(), database_); }
    // Takes the role's short name, such as teacher_a, and adds the suffix itself. A name that
    // already went through login() would get the suffix twice.
    std::vector<ConnectionKeyword> as(const QString &role) const { return server_connection(login(role), database_); }
    // PostgreSQL keeps logins for the whole cluster and not for one database, so a database of its
    // own is not enough to keep two runs apart: the login names need the suffix too.
    QString login(const QString &role) const { return role + suffix_; }
    // The same connection as admin() or as(), written as the address that the program takes after
    // --server-settings. An empty role means the login that sets things up. The host goes into the
    // query part, where a socket folder's path with its slashes can stand.
    QString address(const QString &role) const
    {
        return u"postgresql:///"_qs + database_ + u"?host="_qs + server_host() + u"&user="_qs
            + (role.isEmpty() ? server_superuser() : login(role));
    }
    // The first value of the first row as a number. A statement that gives no row reads as 0,
    // since value(0) is then an empty string.
    int count(const QString &sql) const { return run_sql(admin(), sql).rows.value(0).toInt(); }
    // "_p" and the process id, as in _p4321. Set first in initTestCase, because the database's
    // name and each login are built from it.
    QString suffix_;
    QString database_;
    // Holds the banks, the import folder and the home folder given to the program. It goes away
    // with the test object.
    QTemporaryDir dir_;
    QString bank_path_;
    // The fixture's bank as read in initTestCase. Tests build attempts from it without checking it
    // again, which holds because no test runs once initTestCase has failed.
    std::optional<TestBank> bank_;
    // Goes up with each attempt made and never back, so no two attempts of the run share an id and
    // each submission can expect the answer "stored".
    int next_id_ = 1;
};

void TestServerPublish::initTestCase()
{
    // Skipping here skips every test of the class, so a machine without the test server reports a
    // skip and not a failure.
    if (server_host().isEmpty())
        QSKIP("KVIZARD_TEST_PGHOST is not set: these tests need the server that ./test or scripts/test-server "
              "starts");
    suffix_ = QStringLiteral("_p%1").arg(QCoreApplication::applicationPid());
    database_ = u"kvizard_publish"_qs + suffix_;
    // A database cannot be made from inside itself, so this goes through the postgres database.
    // The name is joined into the SQL because an identifier cannot be a bound parameter.
    QVERIFY(run_sql(server_connection(server_superuser(), u"postgres"_qs), u"CREATE DATABASE "_qs + database_).ok);
    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    QCOMPARE(run_server_init(admin(), out, err), 0);
    for (const char *teacher : {"teacher_a", "teacher_b"})
        QVERIFY(run_sql(admin(), u"CREATE ROLE "_qs + login(QString::fromLatin1(teacher)) + u" LOGIN"_qs).ok);
    // The login joins kvizard_student as it is made, so that role has to exist by now; keep this
    // after run_server_init.
    QVERIFY(run_sql(admin(), u"CREATE ROLE "_qs + login(u"pupil"_qs) + u" LOGIN IN ROLE kvizard_student"_qs).ok);
    // The two teachers have no class in common, which points_mark, import_twice and exclusions
    // rely on when they check that one teacher does not see the other's rows. Class 9Я is left out
    // on purpose of both grants: import_cases needs a class that no teacher has.
    QCOMPARE(run_server_grant(admin(), {login(u"teacher_a"_qs), u"7А"_qs, u"8А"_qs}, out, err), 0);
    QCOMPARE(run_server_grant(admin(), {login(u"teacher_b"_qs), u"8В"_qs, u"8Г"_qs, u"8Д"_qs}, out, err), 0);

    // The bank of tests/fixtures/results, published by the teacher.
    bank_path_ = dir_.filePath(u"bank.txt"_qs);
    // A copy in the run's own folder, so the path that the program prints is known and the fixture
    // itself is only read.
    QVERIFY(testing::write_file(bank_path_, testing::read_bytes(fixture("results/bank.txt"))));
    const BankFile file = read_bank_file(bank_path_);
    QVERIFY(file.bank);
    bank_ = file.bank;
    // Drops what the init and the grants printed, so that the comparisons below see the words of
    // run_publish alone.
    out_text.clear();
    err_text.clear();
    QCOMPARE(run_publish(as(u"teacher_a"_qs), {bank_path_}, out, err), 0);
    out.flush();
    err.flush();
    QCOMPARE(err_text, QString());
    // The SHA-256 is that of the fixture's exact bytes. Any edit of results/bank.txt, even of its
    // line ends, changes it, and the same digits stand in publishing_function_refuses_data and
    // permissions_data.
    QCOMPARE(out_text,
             u"Банк "_qs + QDir::toNativeSeparators(bank_path_)
                 + u" опубликован: вопросов 4, SHA-256 "
                   "c241f12cf58a59f526f955ffc3c29ff10624ad79b0300af4dc0ea8eb7bdcdf01.\n"_qs);
    QCOMPARE(count(u"SELECT count(*) FROM kvizard.published_questions"_qs), 4);
}

void TestServerPublish::cleanupTestCase()
{
    // Qt calls this slot even when initTestCase skipped, and then there is no server to connect
    // to.
    if (server_host().isEmpty())
        return;
    const auto postgres = server_connection(server_superuser(), u"postgres"_qs);
    // The database goes before the logins, because PostgreSQL refuses to drop a role that still
    // holds privileges in some database. FORCE ends sessions that are still open, and IF EXISTS
    // lets the cleanup pass after an initTestCase that stopped half way.
    QVERIFY(run_sql(postgres, u"DROP DATABASE IF EXISTS "_qs + database_ + u" WITH (FORCE)"_qs).ok);
    for (const char *role : {"teacher_a", "teacher_b", "pupil"})
        QVERIFY(run_sql(postgres, u"DROP ROLE IF EXISTS "_qs + login(QString::fromLatin1(role))).ok);
}

// A bank whose first question offers other points: another file, another
// SHA-256, stored once however often it is published, by the program as
// a teacher runs it.
void TestServerPublish::publish_twice()
{
    QByteArray text = testing::read_bytes(fixture("results/bank.txt"));
    // Turns the points of the first question from 0, 2, 0 into 0, 3, 0, which the query below
    // reads back. The fixture has to keep this piece of text: without a match the file would stay
    // the published one and the first run would find nothing new.
    text.replace("12)2)", "12)3)");
    const QString path = dir_.filePath(u"bank-edited.txt"_qs);
    QVERIFY(testing::write_file(path, text));
    const QString sha = QString::fromLatin1(file_sha256(path).value());
    // Taken before the run and not assumed to be 1. The count of questions at the end does assume
    // something: that each bank published so far has four.
    const int banks = count(u"SELECT count(*) FROM kvizard.published_banks"_qs);
    const QStringList args{u"--publish"_qs, path, u"--server-settings"_qs, address(u"teacher_b"_qs)};

    // The real program in a process of its own, with a home folder under dir_, so that the
    // settings and data of whoever runs the tests play no part.
    testing::Run run = testing::run_program(QStringLiteral(KVIZARD_BINARY), args, dir_.filePath(u"home"_qs));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out,
             u"Банк "_qs + QDir::toNativeSeparators(path) + u" опубликован: вопросов 4, SHA-256 "_qs + sha + u".\n"_qs);
    QCOMPARE(run.status, 0);
    QCOMPARE(count(u"SELECT count(*) FROM kvizard.published_banks"_qs), banks + 1);
    QCOMPARE(run_sql(admin(),
                     u"SELECT array_to_string(offered, ',') FROM kvizard.published_questions "
                     "WHERE bank_sha256 = ? AND number = 1"_qs,
                     {sha})
                 .rows,
             QStringList{u"0,3,0"_qs});

    // Publishing the same file again is no error: the status stays 0 and only the words differ.
    // The two counts after it show that neither the bank nor its questions were stored a second
    // time, so one bank before the test means 2 banks and 8 questions now.
    run = testing::run_program(QStringLiteral(KVIZARD_BINARY), args, dir_.filePath(u"home"_qs));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out,
             u"Банк "_qs + QDir::toNativeSeparators(path) + u" уже опубликован (SHA-256 "_qs + sha
                 + u"): ничего не изменено.\n"_qs);
    QCOMPARE(run.status, 0);
    QCOMPARE(count(u"SELECT count(*) FROM kvizard.published_banks"_qs), banks + 1);
    QCOMPARE(count(u"SELECT count(*) FROM kvizard.published_questions"_qs), 4 * (banks + 1));
}

// BANK, DIR and PUPIL are placeholders that publish_refused fills in. Status 2 is for a wrong
// number of files, 1 for a publication that was tried and failed. The expected text is only the
// beginning of the message, so the last row can leave out the reader's own reason.
void TestServerPublish::publish_refused_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");

    QTest::addRow("a student") << u"pupil"_qs << QStringList{u"BANK"_qs} << 1
                               << u"kvizard: банк публикует учитель: у входа «PUPIL» нет роли kvizard_teacher (её "
                                  "выдаёт администратор: kvizard --server-grant)\n"_qs;
    QTest::addRow("no bank") << u"teacher_a"_qs << QStringList{} << 2
                             << u"kvizard: --publish: укажите один файл банка: kvizard --publish BANK\n"_qs;
    QTest::addRow("two banks") << u"teacher_a"_qs << QStringList{u"BANK"_qs, u"BANK"_qs} << 2
                               << u"kvizard: --publish: укажите один файл банка: kvizard --publish BANK\n"_qs;
    QTest::addRow("a bank that is not there")
        << u"teacher_a"_qs << QStringList{u"DIR/none.txt"_qs} << 1 << u"kvizard: нет файла банка DIR/none.txt\n"_qs;
    QTest::addRow("a bank that cannot be read")
        << u"teacher_a"_qs << QStringList{u"DIR/bad.txt"_qs} << 1 << u"kvizard: банк DIR/bad.txt не прочитан: "_qs;
}

void TestServerPublish::publish_refused()
{
    QFETCH(QString, role);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, err);

    args.replaceInStrings(u"BANK"_qs, bank_path_);
    args.replaceInStrings(u"DIR"_qs, dir_.path());
    // The arguments keep Qt's forward slashes while the messages show the path with the system's
    // separators, so the two replacements of DIR differ.
    err.replace(u"DIR"_qs, QDir::toNativeSeparators(dir_.path()));
    // Written for each row though only one reads it. The line that should hold the number of
    // questions holds a word, so the file exists but does not parse as a bank.
    QVERIFY(testing::write_file(dir_.filePath(u"bad.txt"_qs), "Всего вопросов:\r\nмного\r\n"));
    err.replace(u"PUPIL"_qs, login(u"pupil"_qs));
    const int banks = count(u"SELECT count(*) FROM kvizard.published_banks"_qs);
    QString out_text, err_text;
    QTextStream out(&out_text), said(&err_text);
    // Called inside the test process, so the number compared is the function's return value and
    // the login comes from as(role), not from an address on a command line.
    QCOMPARE(run_publish(as(role), args, out, said), status);
    out.flush();
    said.flush();
    QCOMPARE(out_text, QString());
    QVERIFY2(err_text.startsWith(err), qPrintable(err_text));
    QCOMPARE(count(u"SELECT count(*) FROM kvizard.published_banks"_qs), banks);
}

// These rows go to the SQL function itself, past the checks of the program. KV001 stands for a
// malformed argument and KV002 for a clash with a bank already published. The places in the
// reasons count from 1: questions[1] is the first question.
void TestServerPublish::publishing_function_refuses_data()
{
    QTest::addColumn<QString>("sha");
    QTest::addColumn<QString>("questions");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("reason");

    // Well formed and not published by any test, so a refusal of a row that uses it can come only
    // from its questions. The identity is well formed for the same reason.
    const QString sha(64, u'e');
    const QString identity(64, u'b');
    const auto one = [&](const QString &fields) { return u"[{"_qs + fields + u"}]"_qs; };
    QTest::addRow("a short SHA-256") << u"abc"_qs << u"[]"_qs << u"KV001"_qs
                                     << u"поле «sha256»: ожидались 64 строчные шестнадцатеричные цифры"_qs;
    QTest::addRow("not JSON") << sha << u"["_qs << u"KV001"_qs << u"вопросы не читаются как JSON"_qs;
    QTest::addRow("an object") << sha << u"{}"_qs << u"KV001"_qs << u"поле «questions»: ожидался список"_qs;
    QTest::addRow("an unknown field") << sha
                                      << one(u"\"number\":1,\"identity\":\""_qs + identity
                                             + u"\",\"offered\":[1],\"text\":\"x\""_qs)
                                      << u"KV001"_qs << u"поле «questions[1].text»: неизвестное поле"_qs;
    QTest::addRow("no identity") << sha << one(u"\"number\":1,\"offered\":[1]"_qs) << u"KV001"_qs
                                 << u"поле «questions[1].identity»: нет поля"_qs;
    QTest::addRow("number 0") << sha << one(u"\"number\":0,\"identity\":\""_qs + identity + u"\",\"offered\":[1]"_qs)
                              << u"KV001"_qs << u"поле «questions[1].number»: ожидалось число от 1 до 2147483647"_qs;
    // One answer more than the nine allowed. The nine zeros keep the row about the length of the
    // list, not about the points.
    QTest::addRow("ten answers") << sha
                                 << one(u"\"number\":1,\"identity\":\""_qs + identity
                                        + u"\",\"offered\":[0,0,0,0,0,0,0,0,0,1]"_qs)
                                 << u"KV001"_qs << u"поле «questions[1].offered»: больше 9 ответов"_qs;
    // Just over the upper end of a 16-bit number, 32767. The reason names the answer as well as
    // the question: offered[1] is its first answer.
    QTest::addRow("points too large") << sha
                                      << one(u"\"number\":1,\"identity\":\""_qs + identity
                                             + u"\",\"offered\":[40000]"_qs)
                                      << u"KV001"_qs
                                      << u"поле «questions[1].offered[1]»: ожидалось число от -32768 до 32767"_qs;
    QTest::addRow("a number twice") << sha
                                    << u"[{\"number\":1,\"identity\":\""_qs + identity
            + u"\",\"offered\":[1]},{\"number\":1,\"identity\":\""_qs + identity + u"\",\"offered\":[2]}]"_qs
                                    << u"KV001"_qs << u"поле «questions»: номер вопроса повторяется"_qs;
    // The digest of the bank that initTestCase published, now with one made-up question. It shows
    // that publishing again is accepted only when the questions are the same, as in publish_twice.
    QTest::addRow("a published SHA-256 with other questions")
        << u"c241f12cf58a59f526f955ffc3c29ff10624ad79b0300af4dc0ea8eb7bdcdf01"_qs
        << one(u"\"number\":1,\"identity\":\""_qs + identity + u"\",\"offered\":[1]"_qs) << u"KV002"_qs
        << u"банк с этим SHA-256 уже опубликован с другими вопросами"_qs;
}

void TestServerPublish::publishing_function_refuses()
{
    QFETCH(QString, sha);
    QFETCH(QString, questions);
    QFETCH(QString, state);
    QFETCH(QString, reason);

    const int banks = count(u"SELECT count(*) FROM kvizard.published_banks"_qs);
    const int rows = count(u"SELECT count(*) FROM kvizard.published_questions"_qs);
    // Sent as a teacher, who may call the function, so the refusal is about the arguments and not
    // about the right to call it.
    const SqlRows outcome = run_sql(as(u"teacher_a"_qs), server_publish_statement(), {sha, questions});
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.message, reason);
    QCOMPARE(outcome.state, state);
    // Both tables are counted, because a refused call must leave neither a bank without its
    // questions nor questions without their bank.
    QCOMPARE(count(u"SELECT count(*) FROM kvizard.published_banks"_qs), banks);
    QCOMPARE(count(u"SELECT count(*) FROM kvizard.published_questions"_qs), rows);
}

void TestServerPublish::permissions_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");

    // PostgreSQL checks the right to execute before it runs a function's body, so the arguments
    // here need only have the right types.
    const QString line_call = u"SELECT kvizard.keep_journal_line('7А', 'x', 1, 'a', 'b', 'c', '1')"_qs;
    const QString publish_call = u"SELECT kvizard.publish_bank(repeat('d', 64), '[]')"_qs;
    // The same five statements for each table: a student may neither read nor delete, and a
    // teacher may read but not delete or truncate.
    for (const QString &table : {u"published_questions"_qs, u"points_mismatches"_qs, u"journal_lines"_qs}) {
        QTest::addRow("student selects %s", qPrintable(table))
            << u"pupil"_qs << u"SELECT count(*) FROM kvizard."_qs + table << false;
        QTest::addRow("student deletes %s", qPrintable(table))
            << u"pupil"_qs << u"DELETE FROM kvizard."_qs + table << false;
        QTest::addRow("teacher deletes %s", qPrintable(table))
            << u"teacher_a"_qs << u"DELETE FROM kvizard."_qs + table << false;
        QTest::addRow("teacher truncates %s", qPrintable(table))
            << u"teacher_a"_qs << u"TRUNCATE kvizard."_qs + table << false;
        QTest::addRow("teacher selects %s", qPrintable(table))
            << u"teacher_a"_qs << u"SELECT count(*) FROM kvizard."_qs + table << true;
    }
    QTest::addRow("student publishes") << u"pupil"_qs << publish_call << false;
    QTest::addRow("student keeps a journal line") << u"pupil"_qs << line_call << false;
    QTest::addRow("student calls the marking function")
        << u"pupil"_qs << u"SELECT kvizard.mark_points_mismatches()"_qs << false;
    QTest::addRow("teacher keeps a journal line") << u"teacher_a"_qs << line_call << false;
    // A teacher adds a bank only through publish_bank. This row and the next try to write the
    // tables directly, which would go round the function's checks.
    QTest::addRow("teacher inserts a bank")
        << u"teacher_a"_qs
        << u"INSERT INTO kvizard.published_banks (sha256, questions) VALUES (repeat('d', 64), '[]')"_qs << false;
    QTest::addRow("teacher inserts a question")
        << u"teacher_a"_qs
        << u"INSERT INTO kvizard.published_questions VALUES ('c241f12cf58a59f526f955ffc3c29ff10624ad79b0300af4dc0ea8eb"
           "7bdcdf01', 9, repeat('b', 64), '{1}')"_qs
        << false;
    // The values need not make sense, as the refusal comes before a row is stored. The statement
    // still has to fit the table: a wrong number of columns fails with another SQLSTATE, and the
    // row would fail with it.
    QTest::addRow("teacher marks an attempt")
        << u"teacher_a"_qs << u"INSERT INTO kvizard.points_mismatches VALUES ('x', 1, 1, 'y', '{1}', '{2}')"_qs
        << false;
    // Asks about the right without using it, so the row publishes nothing and later counts stay as
    // they were.
    QTest::addRow("teacher reaches the publishing function")
        << u"teacher_a"_qs << u"SELECT has_function_privilege('kvizard.publish_bank(text, text)', 'EXECUTE')"_qs
        << true;
}

void TestServerPublish::permissions()
{
    QFETCH(QString, role);
    QFETCH(QString, sql);
    QFETCH(bool, allowed);

    const SqlRows outcome = run_sql(as(role), sql);
    if (allowed) {
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        // has_function_privilege succeeds as a statement even when its answer is no, so for it the
        // value has to be checked as well. The other allowed statements are counts, where success
        // is enough.
        if (sql.startsWith(u"SELECT has_"_qs))
            QCOMPARE(outcome.rows, QStringList{u"true"_qs});
        return;
    }
    // The state is compared and not the message, since the words of PostgreSQL's own errors depend
    // on the server's language.
    QVERIFY(!outcome.ok);
    // insufficient_privilege
    QCOMPARE(outcome.state, u"42501"_qs);
}

// An attempt submitted after the bank was published, its points those of
// the bank or of a bank edited on the student's machine: the teacher
// reads the mark through the query, and the journal shows it.
void TestServerPublish::points_mark_data()
{
    // Each inner list holds the points that one question of the attempt offers, in the order of
    // its answers. The mark is the text expected in the journal, empty when nothing is to be
    // marked.
    QTest::addColumn<std::vector<OfferedPoints>>("offered");
    QTest::addColumn<QString>("class_name");
    QTest::addColumn<QString>("mark");

    const QString a = u"7А"_qs;
    QTest::addRow("as published") << std::vector<OfferedPoints>{{0, 2, 0}, {0, 1}, {0, 3}} << a << QString();
    QTest::addRow("an answer worth more")
        << std::vector<OfferedPoints>{{0, 2, 0}, {0, 5}, {0, 3}} << a
        << u"баллы не совпадают с опубликованным банком (место 2: 0, 5 вместо 0, 1)"_qs;
    // The first place is compared with 0, 3, 0 and not with the 0, 2, 0 of the first bank: when
    // the points fit no published version, the reason quotes the one published later, by
    // publish_twice. The second place agrees and is left out of the text.
    QTest::addRow("two questions")
        << std::vector<OfferedPoints>{{0, 2, 2}, {0, 1}, {3, 3}} << a
        << u"баллы не совпадают с опубликованным банком (место 1: 0, 2, 2 вместо 0, 3, 0; место 3: 3, 3 вместо 0, "
           "3)"_qs;
    // Agreeing with one published version is enough. This row has the points of the edited bank
    // and "as published" those of the first, and neither is marked.
    QTest::addRow("the points of the version published later")
        << std::vector<OfferedPoints>{{0, 3, 0}, {0, 1}, {0, 3}} << a << QString();
    QTest::addRow("another teacher's class")
        << std::vector<OfferedPoints>{{0, 2, 0}, {0, 5}, {0, 3}} << u"8В"_qs
        << u"баллы не совпадают с опубликованным банком (место 2: 0, 5 вместо 0, 1)"_qs;
}

void TestServerPublish::points_mark()
{
    QFETCH(std::vector<OfferedPoints>, offered);
    QFETCH(QString, class_name);
    QFETCH(QString, mark);

    const Attempt attempt = server_attempt_of_bank(*bank_, fresh_id(next_id_++), offered);
    // Submitted with the pupil's login. The test calls no marking function between this and the
    // teachers' query, so a mismatch has to come out of the submission and the query by
    // themselves.
    const SqlRows stored =
        run_sql(as(u"pupil"_qs), u"SELECT kvizard.submit_attempt(?, ?)"_qs, {record_text(attempt), class_name});
    QVERIFY2(stored.ok, qPrintable(stored.message));
    QCOMPARE(stored.rows, QStringList{u"stored"_qs});

    for (const QString &teacher : {u"teacher_a"_qs, u"teacher_b"_qs}) {
        const SqlRows rows = run_sql(as(teacher), server_points_mismatches_query());
        QVERIFY2(rows.ok, qPrintable(rows.message));
        std::vector<PointsMismatch> mismatches;
        for (const QStringList &row : rows.table) {
            // No value means that the query's columns and the reader no longer fit each other. The
            // failure then prints the whole row.
            const std::optional<PointsMismatch> mismatch = points_mismatch_of(row);
            QVERIFY2(mismatch, qPrintable(row.join(u" | ")));
            mismatches.push_back(*mismatch);
        }
        // A journal of one row and one attempt, built by hand. The mismatches still include those
        // of earlier data rows, so this also checks that a mark goes only to the attempt it
        // belongs to.
        Journal journal;
        JournalRow row;
        row.log_line = 1;
        row.has_record = true;
        journal.rows.push_back(row);
        journal.attempts.push_back(attempt);
        mark_published_points(journal, mismatches);
        // True when the teacher and the class belong together. teacher_a with 7А is true == true
        // and teacher_b with 8В is false == false, so both see the mark; teacher_b with 7А is
        // false == true and sees none.
        const bool sees = (teacher == u"teacher_a") == (class_name == u"7А");
        QCOMPARE(journal.rows[0].disagreement, sees ? mark : QString());
        // The journal's count of inconsistent rows has to follow the mark: 1 when this teacher
        // sees a mark, otherwise 0.
        QCOMPARE(journal.inconsistent, qint64(sees && !mark.isEmpty() ? 1 : 0));
    }
}

// The fixture's log and records, moved in by the administrator, then
// again: the second run adds nothing.
void TestServerPublish::import_twice()
{
    const QDir dir(dir_.filePath(u"import"_qs));
    QVERIFY(QDir().mkpath(dir.path()));
    // The names matter: the class is taken from the log's name, 8А.txt, and the records are looked
    // for beside it in 8А.answers.jsonl, which is not named on the command line.
    QVERIFY(copy_files(fixture("moving_in"), dir,
                       {{u"8А.txt"_qs, u"8А.txt"_qs}, {u"8А.answers.jsonl"_qs, u"8А.answers.jsonl"_qs}}));
    const QString log = dir.filePath(u"8А.txt"_qs);
    const QStringList args{u"--server-import"_qs, log, u"--server-settings"_qs, address(QString())};
    const QString attempts = u"SELECT count(*) FROM kvizard.attempts WHERE class_name = '8А'"_qs;
    const QString lines = u"SELECT count(*) FROM kvizard.journal_lines WHERE class_name = '8А'"_qs;
    // The four numbers are records sent, records already there, lines sent and lines already
    // there. The first run gives 5, 0, 2, 0 and the second 0, 5, 0, 2: the same totals, moved from
    // sent to already there.
    const QString said = QDir::toNativeSeparators(log)
        + u", класс 8А: записей ответов отправлено %1, уже были на "
          "сервере %2; строк журнала без записи отправлено %3, уже "
          "были %4.\n"_qs;
    for (int run_number = 0; run_number < 2; ++run_number) {
        const testing::Run run = testing::run_program(QStringLiteral(KVIZARD_BINARY), args, dir_.filePath(u"home"_qs));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, run_number == 0 ? said.arg(5).arg(0).arg(2).arg(0) : said.arg(0).arg(5).arg(0).arg(2));
        QCOMPARE(run.status, 0);
        QCOMPARE(count(attempts), 5);
        QCOMPARE(count(lines), 2);
    }
    // The records of format 1 under the ids of their lines, the others
    // under their own; the two equal lines both kept.
    QCOMPARE(run_sql(admin(),
                     u"SELECT attempt_id || ' ' || save FROM kvizard.attempts WHERE class_name = '8А' "
                     "ORDER BY 1"_qs)
                 .rows,
             (QStringList{u"0c4f1e2d3b5a69788796a5b4c3d2e1f0 0"_qs, u"0c4f1e2d3b5a69788796a5b4c3d2e1f0 1"_qs,
                          u"0c4f1e2d3b5a69788796a5b4c3d2e1f0 2"_qs, u"97052b723113e5475774107a74d1d85f 1"_qs,
                          u"bb5ad23ab4f2a586f31b48c9e181f70b 1"_qs}));
    // The log holds two lines equal in every character. The occurrence numbers them 1 and 2, which
    // keeps both and still lets the second run recognise each as already there.
    QCOMPARE(run_sql(admin(),
                     u"SELECT occurrence || ' ' || date_text || ' ' || time_text || ' ' || name || ' ' || "
                     "rating_text FROM kvizard.journal_lines WHERE class_name = '8А' ORDER BY 1"_qs)
                 .rows,
             (QStringList{u"1 06.03.2025 10:00:00 Зайцев Илья 50"_qs, u"2 06.03.2025 10:00:00 Зайцев Илья 50"_qs}));
    // The records agree with the published bank: nothing is marked.
    QCOMPARE(count(u"SELECT count(*) FROM kvizard.points_mismatches m JOIN kvizard.attempts a USING (attempt_id, "
                   "save) WHERE a.class_name = '8А'"_qs),
             0);
    // The class's teacher reads its lines; another teacher none.
    QCOMPARE(run_sql(as(u"teacher_a"_qs), lines).rows, QStringList{u"2"_qs});
    // The other teacher's query succeeds and gives 0: rows of classes not granted are filtered
    // out, with no error to tell of them.
    QCOMPARE(run_sql(as(u"teacher_b"_qs), lines).rows, QStringList{u"0"_qs});
}

// The files are a flat list read in pairs, a name and then its content. Content that starts with =
// copies that file of the fixture, and RECORDS stands for two records built in import_cases. A
// pair named FOLDER writes nothing and makes the folder the argument. DIR and ROLE in the expected
// texts are filled in there too.
void TestServerPublish::import_cases_data()
{
    QTest::addColumn<QString>("role");
    // The files made in a folder of their own: a name, and the fixture's
    // file it copies, or a text of its own.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // The rows added to the class's attempts and journal lines.
    QTest::addColumn<int>("attempts");
    QTest::addColumn<int>("lines");

    QTest::addRow("a class granted to no one")
        << QString() << QStringList{u"9Я.txt"_qs, u"=8А.txt"_qs, u"9Я.answers.jsonl"_qs, u"=8А.answers.jsonl"_qs} << 1
        << QString()
        << u"kvizard: DIR/9Я.txt: класс «9Я» не выдан ни одному учителю: сначала kvizard --server-grant LOGIN 9Я\n"_qs
        << 0 << 0;
    // Both results have a record, so no line counts as being without one. Белов's record is stored
    // and Орлова's refused, which gives one attempt and no journal line. The status is 1 though
    // part of the import went in.
    QTest::addRow("a heading in the log, and a record that disagrees")
        << QString()
        << QStringList{u"8В.txt"_qs,
                       u"Результаты 8В\r\n04.03.2025  11:00:00\tОрлова Ольга\t60\r\n"
                       "04.03.2025  11:05:00\tБелов Борис\t100\r\n"_qs,
                       u"8В.answers.jsonl"_qs, u"RECORDS"_qs}
        << 1
        << u"DIR/8В.txt, класс 8В: записей ответов отправлено 1, уже были на сервере 0; строк журнала без записи "
           "отправлено 0, уже были 0.\n"_qs
        << u"DIR/8В.txt:1: не отправлена на сервер: "_qs << 1 << 0;
    // The class is 7А, which has a teacher, so the refusal can only be about the login and not
    // about a class granted to no one.
    QTest::addRow("a student's login") << u"pupil"_qs
                                       << QStringList{u"7А.txt"_qs, u"=8А.txt"_qs, u"7А.answers.jsonl"_qs,
                                                      u"=8А.answers.jsonl"_qs}
                                       << 1 << QString()
                                       << u"kvizard: файлы на сервер переносит администратор: у входа «ROLE» нет "
                                          "на это прав"_qs
                                       << 0 << 0;
    // The teacher's own class: a grant lets a teacher read the class, not move files into it.
    QTest::addRow("a teacher's login") << u"teacher_a"_qs
                                       << QStringList{u"7А.txt"_qs, u"=8А.txt"_qs, u"7А.answers.jsonl"_qs,
                                                      u"=8А.answers.jsonl"_qs}
                                       << 1 << QString()
                                       << u"kvizard: файлы на сервер переносит администратор: у входа «ROLE» нет "
                                          "на это прав"_qs
                                       << 0 << 0;
    // With no records to pair them with, both results go in as journal lines, and the import
    // counts as a success.
    QTest::addRow("a log without its record file")
        << QString()
        << QStringList{u"8Г.txt"_qs,
                       u"04.03.2025  11:00:00\tОрлова Ольга\t60\r\n04.03.2025  11:05:00\tБелов Борис\t100\r\n"_qs}
        << 0
        << u"DIR/8Г.txt, класс 8Г: записей ответов отправлено 0, уже были на сервере 0; строк журнала без записи "
           "отправлено 2, уже были 0.\n"_qs
        << QString() << 0 << 2;
    // Only the log of 8Д is reported: its empty record file leaves both results without a record,
    // and notes.txt, whose name is no class, does not appear in the output. Keep 8Д.txt before
    // notes.txt, because import_cases takes the class to count from the first such name.
    QTest::addRow("a folder")
        << QString()
        << QStringList{u"FOLDER"_qs,
                       QString(),
                       u"8Д.txt"_qs,
                       u"04.03.2025  12:00:00\tОрлова Ольга\t60\r\n04.03.2025  12:05:00\tБелов Борис\t100\r\n"_qs,
                       u"8Д.answers.jsonl"_qs,
                       QString(),
                       u"notes.txt"_qs,
                       u"not a log"_qs}
        << 0
        << u"DIR/8Д.txt, класс 8Д: записей ответов отправлено 0, уже были на сервере 0; строк журнала без записи "
           "отправлено 2, уже были 0.\n"_qs
        << QString() << 0 << 2;
    QTest::addRow("no log") << QString() << QStringList{} << 2 << QString()
                            << u"kvizard: --server-import: укажите файлы учёта результатов: kvizard --server-import "
                               "LOG…\n"_qs
                            << 0 << 0;
}

void TestServerPublish::import_cases()
{
    QFETCH(QString, role);
    QFETCH(QStringList, files);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, attempts);
    QFETCH(int, lines);

    // A new folder for each row, apart from dir_, so that an import of the whole folder finds this
    // row's files and no others.
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QStringList logs;
    QString class_name;
    for (qsizetype k = 0; k + 1 < files.size(); k += 2) {
        // The folder itself, named in place of its logs.
        if (files[k] == u"FOLDER") {
            logs << dir.path();
            continue;
        }
        QByteArray bytes = files[k + 1].toUtf8();
        if (files[k + 1].startsWith(u'='))
            bytes = testing::read_bytes(fixture("moving_in/") + files[k + 1].mid(1));
        if (files[k + 1] == u"RECORDS") {
            // Белов's record, and Орлова's claiming a point its answer
            // does not give.
            const Attempt right = server_attempt_of_bank(*bank_, fresh_id(next_id_++), {{0, 2, 0}, {0, 1}, {0, 3}});
            Attempt wrong = server_attempt_of_bank(*bank_, fresh_id(next_id_++), {{0, 2, 0}, {0, 1}, {0, 3}});
            // The first question offers 0, 2, 0 and the answer given is the second, worth 2. With
            // 0 earned the record contradicts itself, and the server's refusal, checked at the
            // end, names both numbers.
            wrong.questions[0].earned = 0;
            Attempt belov = right;
            // Has to equal the line of the log in import_cases_data character by character, the
            // two spaces and the tabs included, so that the record is paired with its line. The
            // same goes for Орлова's line below.
            belov.log_line = u"04.03.2025  11:05:00\tБелов Борис\t100"_qs;
            belov.name = u"Белов Борис"_qs;
            belov.rating_text = u"100"_qs;
            wrong.log_line = u"04.03.2025  11:00:00\tОрлова Ольга\t60"_qs;
            bytes = record_line(wrong) + record_line(belov);
        }
        QVERIFY(testing::write_file(dir.filePath(files[k]), bytes));
        // Record files are never named to the program, and with FOLDER neither are the logs: the
        // program has to find them itself.
        if (!files[k].endsWith(u".jsonl") && !files.contains(u"FOLDER"_qs))
            logs << dir.filePath(files[k]);
        // The class whose rows are counted, from the first log's name: 8В.txt gives 8В. It stays
        // empty in the row without files, where both counts are then 0.
        if (!files[k].endsWith(u".jsonl") && class_name.isEmpty())
            class_name = QFileInfo(files[k]).completeBaseName();
    }
    const QString attempts_sql = u"SELECT count(*) FROM kvizard.attempts WHERE class_name = ?"_qs;
    const QString lines_sql = u"SELECT count(*) FROM kvizard.journal_lines WHERE class_name = ?"_qs;
    // Earlier tests have already submitted attempts for 7А and 8В, so only the difference that the
    // import makes can be checked.
    const int attempts_before = run_sql(admin(), attempts_sql, {class_name}).rows.value(0).toInt();
    const int lines_before = run_sql(admin(), lines_sql, {class_name}).rows.value(0).toInt();

    const testing::Run run = testing::run_program(QStringLiteral(KVIZARD_BINARY),
                                                  QStringList{u"--server-import"_qs} + logs
                                                      + QStringList{u"--server-settings"_qs, address(role)},
                                                  dir_.filePath(u"home"_qs));
    const auto fill = [&](QString text) {
        text.replace(u"DIR"_qs, QDir::toNativeSeparators(dir.path()));
        text.replace(u"ROLE"_qs, role.isEmpty() ? server_superuser() : login(role));
        return text;
    };
    // The output has to match in full but the errors only at their start, so a row with an empty
    // err does not check the error output at all. Its status and counts still have to fit.
    QCOMPARE(run.out, fill(out));
    QVERIFY2(run.err.startsWith(fill(err)), qPrintable(run.err));
    QCOMPARE(run.status, status);
    QCOMPARE(run_sql(admin(), attempts_sql, {class_name}).rows.value(0).toInt(), attempts_before + attempts);
    QCOMPARE(run_sql(admin(), lines_sql, {class_name}).rows.value(0).toInt(), lines_before + lines);
    if (files.contains(u"RECORDS"_qs))
        QVERIFY2(run.err.contains(QDir::toNativeSeparators(dir.filePath(u"8В.answers.jsonl"_qs))
                                  + u":1: сервер отказал: поле «questions[1].earned»: ответ 2 стоит 2, а не 0\n"_qs),
                 qPrintable(run.err));
}

// A teacher's exclusions kept on the server: of the classes granted to
// the login alone, read back into what the files of exclusions give, and
// seen by no other teacher.
void TestServerPublish::exclusions_data()
{
    QTest::addColumn<QString>("role");
    // What is left out: "own" (an attempt of 7А), "other" (of 8В), "none"
    // (no such attempt), "line" (a journal line of 8А, which
    // import_twice brought), "both" (an attempt and a line at once).
    QTest::addColumn<QString>("target");
    // The SQLSTATE of the refusal, empty for none, and its reason.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("reason");

    // The same reason serves an attempt of another teacher's class and one that does not exist, so
    // the answer does not tell a teacher which of the two it was.
    const QString not_granted = u"такой попытки нет среди классов, выданных входу «TEACHER»"_qs;
    QTest::addRow("an attempt of a granted class") << u"teacher_a"_qs << u"own"_qs << QString() << QString();
    QTest::addRow("a journal line of a granted class") << u"teacher_a"_qs << u"line"_qs << QString() << QString();
    QTest::addRow("another class's attempt") << u"teacher_a"_qs << u"other"_qs << u"KV001"_qs << not_granted;
    QTest::addRow("another teacher's line") << u"teacher_b"_qs << u"line"_qs << u"KV001"_qs << not_granted;
    QTest::addRow("an attempt not there") << u"teacher_a"_qs << u"none"_qs << u"KV001"_qs << not_granted;
    QTest::addRow("an attempt and a line at once")
        << u"teacher_a"_qs << u"both"_qs << u"KV001"_qs << u"укажите попытку или строку журнала, одно из двух"_qs;
    // No reason is given because this refusal is PostgreSQL's own and its words may vary;
    // exclusions then compares the state alone.
    QTest::addRow("a student") << u"pupil"_qs << u"own"_qs << u"42501"_qs << QString();
}

void TestServerPublish::exclusions()
{
    QFETCH(QString, role);
    QFETCH(QString, target);
    QFETCH(QString, state);
    QFETCH(QString, reason);

    const QList<OfferedPoints> points{{0, 2, 0}, {0, 1}, {0, 3}};
    // Both attempts are submitted in each row, whichever the row leaves out: "own" to 7А, a class
    // of teacher_a, and "other" to 8В, a class of teacher_b. Their points are those of the
    // published bank.
    const Attempt own = server_attempt_of_bank(*bank_, fresh_id(next_id_++), {points.begin(), points.end()});
    const Attempt other = server_attempt_of_bank(*bank_, fresh_id(next_id_++), {points.begin(), points.end()});
    for (const auto &[attempt, class_name] : {std::pair{&own, u"7А"_qs}, std::pair{&other, u"8В"_qs}})
        QCOMPARE(
            run_sql(as(u"pupil"_qs), u"SELECT kvizard.submit_attempt(?, ?)"_qs, {record_text(*attempt), class_name})
                .rows,
            QStringList{u"stored"_qs});
    // A journal line without a record has no id and is known by its text alone, so the search
    // below needs nothing more than log_line. The text is one of the two equal lines that
    // import_twice moved in for 8А.
    Attempt line;
    line.format = 0;
    line.log_line = u"06.03.2025  10:00:00\tЗайцев Илья\t50"_qs;
    // Exactly one of id and text is filled in the rows that should work. "none" is well formed, 32
    // nines, but no attempt has it; "line" leaves the id empty, and "both" fills the two to bring
    // the refusal.
    const QString id = target == u"own" ? QString::fromLatin1(own.id)
        : target == u"other"            ? QString::fromLatin1(other.id)
        : target == u"none"             ? QString(32, u'9')
        : target == u"both"             ? QString::fromLatin1(own.id)
                                        : QString();
    const QString text = target == u"line" || target == u"both" ? line.log_line : QString();
    const Attempt &left_out = target == u"line" ? line : target == u"other" ? other : own;

    const int before = count(u"SELECT count(*) FROM kvizard.exclusions"_qs);
    const SqlRows excluded = run_sql(as(role), server_exclude_statement(), {id, text, u"чужой тест"_qs});
    // Reads the exclusions as the given teacher and turns the rows into the structure that a file
    // of exclusions gives, so the checks below cover the query and the conversion together.
    const auto read_back = [this](const QString &teacher) {
        const SqlRows rows = run_sql(as(teacher), server_exclusions_query());
        return exclusions_of_rows(rows.table, u"сервер"_qs);
    };
    // A refused exclusion must leave the table as it was. There is nothing to read back, so the
    // row ends here.
    if (!state.isEmpty()) {
        QVERIFY(!excluded.ok);
        QCOMPARE(excluded.state, state);
        if (!reason.isEmpty())
            QCOMPARE(excluded.message, QString(reason).replace(u"TEACHER"_qs, login(role)));
        QCOMPARE(count(u"SELECT count(*) FROM kvizard.exclusions"_qs), before);
        return;
    }
    QVERIFY2(excluded.ok, qPrintable(excluded.message));
    QCOMPARE(excluded.rows, QStringList{u"stored"_qs});
    const ExclusionFile file = read_back(role);
    // Each row the query returned was understood; one that was not would be counted here and be
    // missing from the entries.
    QCOMPARE(file.unreadable.count, qint64(0));
    // Given a name so that it lives as long as found, which the next lines still use.
    const Exclusions in_force(file.entries);
    const Exclusion *found = in_force.find(left_out);
    QVERIFY(found);
    QCOMPARE(found->reason, u"чужой тест"_qs);
    // The statement was sent an id, a text and a reason but no time, so the time is filled in on
    // the way and only its being there can be checked.
    QVERIFY(found->excluded.isValid());
    // The rows that get this far are those of teacher_a, so teacher_b is the one who must not see
    // the exclusion.
    QVERIFY(!Exclusions(read_back(u"teacher_b"_qs).entries).find(left_out));

    // Excluded again with another reason: one entry, the new reason.
    QVERIFY(run_sql(as(role), server_exclude_statement(), {id, text, u"начат по ошибке"_qs}).ok);
    QCOMPARE(count(u"SELECT count(*) FROM kvizard.exclusions"_qs), before + 1);
    // The temporary list lives until the end of the comparison, so the pointer from find is used
    // while its entry still exists.
    QCOMPARE(Exclusions(read_back(role).entries).find(left_out)->reason, u"начат по ошибке"_qs);

    // Taking an exclusion back twice is no error: the first call answers "removed" and the second
    // "not excluded".
    QCOMPARE(run_sql(as(role), server_include_statement(), {id, text}).rows, QStringList{u"removed"_qs});
    QCOMPARE(run_sql(as(role), server_include_statement(), {id, text}).rows, QStringList{u"not excluded"_qs});
    QVERIFY(!Exclusions(read_back(role).entries).find(left_out));
    // Back to the count at the start. This matters most for the journal line: unlike the attempts
    // it is the same one in each row, so an exclusion left behind would meet the later rows.
    QCOMPARE(count(u"SELECT count(*) FROM kvizard.exclusions"_qs), before);
}

// The server's later commands, each alone.
void TestServerPublish::commands_together_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("err");

    // The messages list these five commands in this order, so a new server command or another
    // order in the program has to be followed here.
    const QString five = u"--server-init, --server-grant, --send-queue, --publish и --server-import"_qs;
    // There are two refusals: a server command beside an ordinary one is refused as "together with
    // other commands", and two server commands, as in the last two rows, simply as "together".
    QTest::addRow("publish with --check") << QStringList{u"--publish"_qs, u"bank.txt"_qs, u"--check"_qs}
                                          << u"kvizard: "_qs + five + u" не указывают вместе с другими командами\n"_qs;
    QTest::addRow("import with --report") << QStringList{u"--server-import"_qs, u"log.txt"_qs, u"--report"_qs}
                                          << u"kvizard: "_qs + five + u" не указывают вместе с другими командами\n"_qs;
    QTest::addRow("publish and import") << QStringList{u"--publish"_qs, u"--server-import"_qs, u"x"_qs}
                                        << u"kvizard: "_qs + five + u" не указывают вместе\n"_qs;
    QTest::addRow("publish and init") << QStringList{u"--publish"_qs, u"--server-init"_qs, u"x"_qs}
                                      << u"kvizard: "_qs + five + u" не указывают вместе\n"_qs;
}

void TestServerPublish::commands_together()
{
    QFETCH(QStringList, args);
    QFETCH(QString, err);

    // No --server-settings and no real files are given, since the refusal is about the arguments
    // alone: status 2 and nothing on the standard output.
    const testing::Run run = testing::run_program(QStringLiteral(KVIZARD_BINARY), args, dir_.filePath(u"home"_qs));
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.status, 2);
}

// Makes a QCoreApplication only, so these tests need no display. The moc file is included below it
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestServerPublish)
#include "test_server_publish.moc"
