// A school's PostgreSQL server, set up by --server-init and --server-grant,
// against a real server: the throwaway cluster that ./test starts
// (scripts/test-server), whose socket's folder is in KVIZARD_TEST_PGHOST
// and its superuser in KVIZARD_TEST_PGUSER. Each run makes databases and
// logins of its own and drops them at the end.

#include "app/server_commands.h"
#include "app/server_sender.h"
#include "core/records/answer_record.h"
#include "core/server/server_queue.h"
#include "core/server/server_schema.h"

#include "support/files.h"
#include "support/program_runs.h"
#include "support/server_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>
#include <QVariant>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// The answer of --server-init when there is nothing to do, shared by init_twice_changes_nothing
// and the rows of program_data. The version comes from the constant, so a new schema version needs
// no change here.
QString already_current()
{
    return u"Схема kvizard уже версии %1: ничего не изменено.\n"_qs.arg(server_schema_version);
}

// A fresh identity for each record, so that no row sees another's.
QByteArray fresh_id(int n)
{
    // The process number times 100000 plus n, as 32 lowercase hexadecimal digits padded with
    // zeros, the form the server asks of an attempt. Process 1234 with n = 7 gives 123400007,
    // which ends in 75aef47. Identities of one run stay distinct, and clear of another process's,
    // while n is below 100000.
    return QStringLiteral("%1")
        .arg(quint64(QCoreApplication::applicationPid()) * 100000 + quint64(n), 32, 16, QLatin1Char('0'))
        .toLatin1();
}

QString record_text(const Attempt &attempt)
{
    // The record as one text parameter for submit_attempt, without the white space at its ends.
    return QString::fromUtf8(record_line(attempt)).trimmed();
}

// A JSON value written as text: "5", "\"x\"", "[1]".
QJsonValue json_value(const QString &text)
{
    // The brackets make a bare value into a document that QJsonDocument reads. Text that does not
    // parse leaves an empty array, whose element 0 is undefined, and changed_record would take
    // that as a request to remove the field.
    return QJsonDocument::fromJson(u'[' + text.toUtf8() + u']').array().at(0);
}

// The record with the field at path ("name", "questions/0/chosen")
// replaced by value, or removed where value is undefined.
QString changed_record(const QString &record, const QString &path, const QJsonValue &value)
{
    QJsonObject object = QJsonDocument::fromJson(record.toUtf8()).object();
    // One step names a field of the record, three a field of a question, four an element of a
    // question's list: "questions/0/offered/1" is the second number offered in the first question.
    // Indices count from 0, while the server's messages count from 1.
    const QStringList steps = path.split(u'/');
    if (steps.size() == 1) {
        if (value.isUndefined())
            object.remove(path);
        else
            object.insert(path, value);
    } else {
        // Qt's JSON arrays and objects are values, so what is taken out here is a copy. The change
        // is made in the innermost copy and each level is then put back into the one above it;
        // without those steps the record would come out unchanged.
        QJsonArray questions = object.value(steps[0]).toArray();
        const int index = steps[1].toInt();
        QJsonObject question = questions.at(index).toObject();
        // An element of a list is replaced in place, so its index must exist already. Removal is
        // for whole fields only.
        if (steps.size() == 4) {
            QJsonArray list = question.value(steps[2]).toArray();
            list.replace(steps[3].toInt(), value);
            question.insert(steps[2], list);
        } else if (value.isUndefined()) {
            question.remove(steps[2]);
        } else {
            question.insert(steps[2], value);
        }
        questions.replace(index, question);
        object.insert(steps[0], questions);
    }
    // QJsonObject keeps its keys sorted, so the text may differ from that of record_text in the
    // order of its fields even where no value changed.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// The slots share one database and run in the order declared. initTestCase makes the schema, the
// logins and the grants; the slots add attempts and leave them there, so each compares counts or
// catalogues taken before and after its own step, not absolute numbers. A slot that changes grants
// or the version for good affects those after it.
class TestServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init_twice_changes_nothing();
    void newer_schema_is_refused();
    void older_schema_is_upgraded();
    void student_limits();
    void permissions_data();
    void permissions();
    void admin_commands_refuse_other_roles_data();
    void admin_commands_refuse_other_roles();
    void grant_refuses_unknown_login();
    void teacher_sees_granted_classes_data();
    void teacher_sees_granted_classes();
    void injection_is_stored_as_text();
    void replayed_record_data();
    void replayed_record();
    void bad_submission_data();
    void bad_submission();
    void program_data();
    void program();
    void queue_is_sent();
    void unsent_records_stay_queued_data();
    void unsent_records_stay_queued();
    void send_queue_command();

private:
    // The superuser passes over the schema's permissions and row policies, so what is read through
    // this connection is the whole of the tables, whatever a pupil or a teacher may see.
    std::vector<ConnectionKeyword> admin() const { return server_connection(server_superuser(), database_); }
    std::vector<ConnectionKeyword> as(const QString &login) const { return server_connection(login, database_); }
    // Logins belong to the whole cluster and not to one database, so they carry the suffix too:
    // login("pupil") in process 1234 is pupil_1234.
    QString login(const char *role) const { return QString::fromLatin1(role) + suffix_; }
    // Submits as the pupil, the only login here with the right to do so. Record and class go as
    // bound parameters, so quotation marks in them are not part of the statement.
    SqlRows submit(const QString &record, const QString &class_name) const
    {
        return run_sql(as(login("pupil")), u"SELECT kvizard.submit_attempt(?, ?)"_qs, {record, class_name});
    }
    int count_attempts() const
    {
        // Counted by the superuser, since the pupil may not read the table and a teacher sees the
        // granted classes only.
        return run_sql(admin(), u"SELECT count(*) FROM kvizard.attempts"_qs).rows.value(0).toInt();
    }
    QString catalogue() const { return catalogue_of(admin()); }
    // The state of the schema as text, for comparing before and after. Stored attempts are not
    // part of it, so submitting does not change it.
    QString catalogue_of(const std::vector<ConnectionKeyword> &where) const;

    QString suffix_;
    QString database_;
    // Gets no schema. It is there to show that a refused --server-init leaves nothing behind in a
    // new database.
    QString empty_database_;
    // Counted up for each record made and not set back between slots or data rows, so that an
    // identity is not used twice by accident.
    int next_id_ = 1;
};

void TestServer::initTestCase()
{
    // A skip in initTestCase skips the other slots as well, so without a server the run ends
    // without a failure.
    if (server_host().isEmpty())
        QSKIP("KVIZARD_TEST_PGHOST is not set: these tests need the server that ./test or scripts/test-server "
              "starts");
    // The process number keeps two runs on one cluster from meeting in the names of databases and
    // logins.
    suffix_ = QStringLiteral("_%1").arg(QCoreApplication::applicationPid());
    database_ = u"kvizard_test"_qs + suffix_;
    empty_database_ = u"kvizard_empty"_qs + suffix_;
    // A database cannot be created or dropped over a connection to itself, so both are done from
    // the postgres database.
    const auto postgres = server_connection(server_superuser(), u"postgres"_qs);
    // Names of databases and logins cannot be bound as parameters and are joined into the
    // statement. Lowercase letters, digits and underscores need no quotation marks there.
    for (const QString &database : {database_, empty_database_})
        QVERIFY(run_sql(postgres, u"CREATE DATABASE "_qs + database).ok);

    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    QCOMPARE(run_server_init(admin(), out, err), 0);
    // QTextStream holds its text back until flushed; read earlier, the strings could still be
    // empty.
    out.flush();
    err.flush();
    QCOMPARE(err_text, QString());
    QVERIFY2(out_text.startsWith(u"Схема kvizard создана (версия %1)"_qs.arg(server_schema_version)),
             qPrintable(out_text));
    // Compared with a list of one: the table holds a single row, the version in force.
    QCOMPARE(run_sql(admin(), u"SELECT version FROM kvizard.schema_version"_qs).rows,
             QStringList{QString::number(server_schema_version)});

    // The roles must wait until run_server_init is done, since kvizard_student and kvizard_teacher
    // are used just below. teacher_a and teacher_b get their role from run_server_grant.
    for (const char *teacher : {"teacher_a", "teacher_b", "teacher_none"})
        QVERIFY(run_sql(admin(), u"CREATE ROLE "_qs + login(teacher) + u" LOGIN"_qs).ok);
    QVERIFY(run_sql(admin(), u"CREATE ROLE "_qs + login("pupil") + u" LOGIN IN ROLE kvizard_student"_qs).ok);
    // A teacher by role but without a class, for the row "no class" of
    // teacher_sees_granted_classes_data.
    QVERIFY(run_sql(admin(), u"GRANT kvizard_teacher TO "_qs + login("teacher_none")).ok);
    // Only a class granted to some login is accepted with a record, so these grants also decide
    // what submit can store. 9Я must stay granted to nobody: bad_submission and queue_is_sent rely
    // on its refusal.
    QCOMPARE(run_server_grant(admin(), {login("teacher_a"), u"7А"_qs, u"7Б"_qs}, out, err), 0);
    QCOMPARE(run_server_grant(admin(), {login("teacher_b"), u"8В"_qs, u"7А'; DELETE FROM kvizard.attempts; --"_qs}, out,
                              err),
             0);
    // A function that the schema's owner makes later gets no EXECUTE for
    // PUBLIC either.
    QVERIFY(run_sql(admin(),
                    u"SET ROLE kvizard_owner; CREATE FUNCTION kvizard.made_later() RETURNS integer "
                    "LANGUAGE sql AS 'SELECT 1'; RESET ROLE"_qs)
                .ok);
}

void TestServer::cleanupTestCase()
{
    // Qt Test calls this slot after a skipped initTestCase too; then there is no server to clean.
    if (server_host().isEmpty())
        return;
    const auto postgres = server_connection(server_superuser(), u"postgres"_qs);
    // FORCE ends connections still open to the database, which would otherwise make the server
    // refuse the drop. The databases go before the logins, because PostgreSQL does not drop a role
    // that something in a database still depends on.
    for (const QString &database : {database_, empty_database_})
        QVERIFY(run_sql(postgres, u"DROP DATABASE IF EXISTS "_qs + database + u" WITH (FORCE)"_qs).ok);
    // IF EXISTS lets the cleaning go through when initTestCase stopped halfway and some of the
    // roles were not made.
    for (const char *role : {"teacher_a", "teacher_b", "teacher_none", "pupil"})
        QVERIFY(run_sql(postgres, u"DROP ROLE IF EXISTS "_qs + login(role)).ok);
}

QString TestServer::catalogue_of(const std::vector<ConnectionKeyword> &where) const
{
    // One line for each relation, function, policy, role, default privilege, grant and version. A
    // function's body enters as its MD5, so a changed body shows without printing it. The coalesce
    // calls matter: a null access list joined with || would make the whole line null. Sorting
    // makes two catalogues of the same state equal as text.
    const SqlRows rows = run_sql(where, uR"sql(
SELECT x FROM (
    SELECT 'relation ' || c.relname || ' ' || coalesce(c.relacl::text, '') || ' ' || c.relrowsecurity::text
        FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'kvizard'
    UNION ALL
    SELECT 'function ' || p.oid::regprocedure::text || ' ' || coalesce(p.proacl::text, '') || ' ' || md5(p.prosrc)
        FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'kvizard'
    UNION ALL
    SELECT 'policy ' || polname || ' ' || pg_get_expr(polqual, polrelid) FROM pg_policy
    UNION ALL
    SELECT 'role ' || rolname || ' ' || rolconnlimit || ' ' || coalesce(array_to_string(rolconfig, ','), '')
        FROM pg_roles WHERE rolname LIKE 'kvizard%'
    UNION ALL
    SELECT 'default ' || defaclacl::text FROM pg_default_acl
    UNION ALL
    SELECT 'grant ' || login || ' ' || class_name FROM kvizard.class_grants
    UNION ALL
    SELECT 'version ' || version FROM kvizard.schema_version
) catalogue(x) ORDER BY x)sql"_qs);
    return rows.rows.join(u'\n');
}

void TestServer::init_twice_changes_nothing()
{
    const QString before = catalogue();
    // Guards the comparison below: two empty catalogues, as from a query that failed, would be
    // equal as well.
    QVERIFY(before.contains(u"version "_qs + QString::number(server_schema_version)));
    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    QCOMPARE(run_server_init(admin(), out, err), 0);
    out.flush();
    QCOMPARE(out_text, already_current());
    // The catalogue holds the grants too, so a second run that set up the tables anew and lost
    // them would be noticed.
    QCOMPARE(catalogue(), before);
}

void TestServer::newer_schema_is_refused()
{
    // A version above any that this program knows stands for a server set up by a later one.
    QVERIFY(run_sql(admin(), u"UPDATE kvizard.schema_version SET version = 99"_qs).ok);
    const QString before = catalogue();
    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    const int status = run_server_init(admin(), out, err);
    err.flush();
    // Put back before anything is checked. A failed check returns from the slot, and a version of
    // 99 left in place would spoil the slots after it.
    QVERIFY(run_sql(admin(), u"UPDATE kvizard.schema_version SET version = %1"_qs.arg(server_schema_version)).ok);
    QCOMPARE(status, 1);
    QVERIFY2(err_text.contains(u"обновите программу"_qs), qPrintable(err_text));
    // Shows that the number was in place while run_server_init ran, so the refusal was about it.
    QVERIFY(before.contains(u"version 99"_qs));
}

// A schema of version 1, as the first release made it, upgraded in one
// transaction: afterwards the same as one made new, and scoring again.
void TestServer::older_schema_is_upgraded()
{
    // A database apart from database_, so that the older schema does not touch what the other
    // slots use. This slot drops it itself, as cleanupTestCase knows nothing of it.
    const QString old_database = u"kvizard_old"_qs + suffix_;
    const auto postgres = server_connection(server_superuser(), u"postgres"_qs);
    QVERIFY(run_sql(postgres, u"CREATE DATABASE "_qs + old_database).ok);
    const auto old_admin = server_connection(server_superuser(), old_database);
    {
        // The block limits the life of this connection to the making of the old schema; the steps
        // after it open their own.
        ServerConnection server;
        QCOMPARE(server.open(old_admin), std::nullopt);
        QSqlDatabase db = server.database();
        QVERIFY(db.transaction());
        QSqlQuery query(db);
        // The statements that lead from no schema to version 1, and no further, run in their order
        // inside one transaction.
        for (const QString &sql : server_upgrade(0, 1))
            QVERIFY2(query.exec(sql), qPrintable(server_error_text(query.lastError())));
        QVERIFY(db.commit());
    }
    // Gives 7А an owner, so that a record for it can be taken. The row is written directly, and x
    // need not be a login of the server.
    QVERIFY(run_sql(old_admin, u"INSERT INTO kvizard.class_grants (login, class_name) VALUES ('x', '7А')"_qs).ok);
    Attempt attempt = server_sample_attempt(fresh_id(next_id_++));
    // The first question's chosen answer is worth 2, so earned = 0 contradicts the record itself.
    // Version 1 stores it, which the next check confirms; the current version refuses it.
    attempt.questions[0].earned = 0;
    const QString misscored = record_text(attempt);
    // The pupil's login and its membership in kvizard_student are the cluster's, so they hold in
    // this database without being made again.
    const auto pupil = server_connection(login("pupil"), old_database);
    const QString submit_sql = u"SELECT kvizard.submit_attempt(?, ?)"_qs;
    QCOMPARE(run_sql(pupil, submit_sql, {misscored, u"7А"_qs}).rows, QStringList{u"stored"_qs});

    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    // The same call that creates a schema upgrades an older one. It has to succeed with a stored
    // row that the newer rules would not accept.
    QCOMPARE(run_server_init(old_admin, out, err), 0);
    out.flush();
    QCOMPARE(out_text, u"Схема kvizard обновлена с версии 1 до версии %1.\n"_qs.arg(server_schema_version));
    // A new identity, so that the refusal is about the score. Under the old one the record would
    // be a second copy of one already received.
    attempt.id = fresh_id(next_id_++);
    const SqlRows refused = run_sql(pupil, submit_sql, {record_text(attempt), u"7А"_qs});
    QCOMPARE(refused.message, u"поле «questions[1].earned»: ответ 2 стоит 2, а не 0"_qs);

    // The same schema as a new one, but for what each holds and the
    // function that the tests add.
    const auto shape = [](QString text) {
        QStringList lines = text.split(u'\n');
        // Grants differ by what each database was given, and made_later exists only in database_.
        // All other lines must agree: permissions, bodies of functions, policies, version.
        lines.removeIf([](const QString &line) {
            return line.startsWith(u"grant "_qs) || line.startsWith(u"function kvizard.made_later()"_qs);
        });
        return lines;
    };
    // The catalogue is taken first, then the database dropped, and only then are the two compared,
    // since a mismatch leaves the slot at once.
    const QStringList upgraded = shape(catalogue_of(old_admin));
    QVERIFY(run_sql(postgres, u"DROP DATABASE "_qs + old_database + u" WITH (FORCE)"_qs).ok);
    QCOMPARE(upgraded, shape(catalogue()));
}

void TestServer::student_limits()
{
    // The role's limits as the server keeps them: 200 connections and ten seconds for a statement.
    QCOMPARE(run_sql(admin(),
                     u"SELECT rolconnlimit || ' ' || array_to_string(rolconfig, ',') FROM pg_roles "
                     "WHERE rolname = 'kvizard_student'"_qs)
                 .rows,
             QStringList{u"200 statement_timeout=10s"_qs});
    // The leading true is prosecdef: the function runs with its owner's rights, which is how a
    // pupil without any right to the table can store a record. With such rights the search path
    // has to be fixed, or names in the body could resolve to objects of the caller; pg_temp stands
    // last for the same reason.
    QCOMPARE(run_sql(admin(),
                     u"SELECT p.prosecdef || ' ' || array_to_string(p.proconfig, ',') FROM pg_proc p "
                     "WHERE p.oid = 'kvizard.submit_attempt(text, text)'::regprocedure"_qs)
                 .rows,
             QStringList{u"true search_path=pg_catalog, pg_temp,statement_timeout=10s"_qs});
}

void TestServer::permissions_data()
{
    // Each row is one statement, the login that runs it and whether the server lets it through.
    // The role is named without the suffix, which permissions() adds.
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");

    const QString record = u"'{}'"_qs;
    const QStringList tables{u"attempts"_qs, u"class_grants"_qs, u"published_banks"_qs, u"schema_version"_qs};
    // Five refusals for each of the four tables. A teacher's SELECT is not among them, since
    // reading is allowed to teachers and has rows of its own below.
    for (const QString &table : tables) {
        QTest::addRow("student selects %s", qPrintable(table))
            << u"pupil"_qs << u"SELECT count(*) FROM kvizard."_qs + table << false;
        QTest::addRow("student deletes %s", qPrintable(table))
            << u"pupil"_qs << u"DELETE FROM kvizard."_qs + table << false;
        QTest::addRow("student truncates %s", qPrintable(table))
            << u"pupil"_qs << u"TRUNCATE kvizard."_qs + table << false;
        QTest::addRow("teacher deletes %s", qPrintable(table))
            << u"teacher_a"_qs << u"DELETE FROM kvizard."_qs + table << false;
        QTest::addRow("teacher truncates %s", qPrintable(table))
            << u"teacher_a"_qs << u"TRUNCATE kvizard."_qs + table << false;
    }
    QTest::addRow("student updates attempts")
        << u"pupil"_qs << u"UPDATE kvizard.attempts SET points = maximum"_qs << false;
    // The row given is far from complete, but PostgreSQL checks the right to insert before it
    // looks at any value, so the refusal is still the one for a missing right.
    QTest::addRow("student inserts an attempt")
        << u"pupil"_qs << u"INSERT INTO kvizard.attempts (attempt_id) VALUES ('x')"_qs << false;
    QTest::addRow("student grants a class")
        << u"pupil"_qs << u"INSERT INTO kvizard.class_grants (login, class_name) VALUES ('x', 'y')"_qs << false;
    QTest::addRow("student creates a table") << u"pupil"_qs << u"CREATE TABLE kvizard.mine (x int)"_qs << false;
    // Functions beside submit_attempt in the same schema: a pupil may call the one and not the
    // others. If the call got through, the error would be another than 42501 and the row would
    // fail.
    QTest::addRow("student calls refuse") << u"pupil"_qs << u"SELECT kvizard.refuse('a', 'b')"_qs << false;
    QTest::addRow("student calls text_field")
        << u"pupil"_qs << u"SELECT kvizard.text_field('{}', 'a', 'a', 1)"_qs << false;
    QTest::addRow("student calls integer_field")
        << u"pupil"_qs << u"SELECT kvizard.integer_field('{}', 'a', 'a', 0, 1)"_qs << false;
    // Made in initTestCase after the schema was complete, so this refusal rests on the owner's
    // default privileges and not on a REVOKE naming the function.
    QTest::addRow("student calls a later function") << u"pupil"_qs << u"SELECT kvizard.made_later()"_qs << false;
    QTest::addRow("teacher updates attempts")
        << u"teacher_a"_qs << u"UPDATE kvizard.attempts SET points = maximum"_qs << false;
    // A teacher sees its own classes through class_grants, so a right to insert there would let it
    // widen its view by itself.
    QTest::addRow("teacher grants itself a class")
        << u"teacher_a"_qs << u"INSERT INTO kvizard.class_grants (login, class_name) VALUES (session_user, '9А')"_qs
        << false;
    // An empty object is enough: the refusal comes before the function's body runs, so it carries
    // 42501 and not the KV001 of a bad record.
    QTest::addRow("teacher submits") << u"teacher_a"_qs << u"SELECT kvizard.submit_attempt("_qs + record + u", '7А')"_qs
                                     << false;
    QTest::addRow("teacher calls a later function") << u"teacher_a"_qs << u"SELECT kvizard.made_later()"_qs << false;
    QTest::addRow("teacher reads attempts") << u"teacher_a"_qs << u"SELECT count(*) FROM kvizard.attempts"_qs << true;
    QTest::addRow("teacher reads the published banks")
        << u"teacher_a"_qs << u"SELECT count(*) FROM kvizard.published_banks"_qs << true;
    QTest::addRow("student reaches the submitting function")
        << u"pupil"_qs << u"SELECT has_function_privilege('kvizard.submit_attempt(text, text)', 'EXECUTE')"_qs << true;
}

void TestServer::permissions()
{
    QFETCH(QString, role);
    QFETCH(QString, sql);
    QFETCH(bool, allowed);

    // The count must be the same afterwards in each row, the allowed statements included, as these
    // only read.
    const int attempts = count_attempts();
    // The bytes made by toLatin1 live until the end of this statement, which is long enough, since
    // login builds a string of its own from them.
    const SqlRows outcome = run_sql(as(login(role.toLatin1().constData())), sql);
    QCOMPARE(count_attempts(), attempts);
    if (allowed) {
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        return;
    }
    QVERIFY(!outcome.ok);
    // insufficient_privilege
    QCOMPARE(outcome.state, u"42501"_qs);
}

void TestServer::admin_commands_refuse_other_roles_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("grant");
    QTest::addColumn<bool>("empty_database");

    // Three cases for each of the two roles: the database in use, one without a schema, and a
    // grant.
    for (const char *role : {"pupil", "teacher_a"}) {
        QTest::addRow("%s inits", role) << QString::fromLatin1(role) << false << false;
        QTest::addRow("%s inits an empty database", role) << QString::fromLatin1(role) << false << true;
        QTest::addRow("%s grants", role) << QString::fromLatin1(role) << true << false;
    }
}

void TestServer::admin_commands_refuse_other_roles()
{
    QFETCH(QString, role);
    QFETCH(bool, grant);
    QFETCH(bool, empty_database);

    const QString user = login(role.toLatin1().constData());
    // The empty database matters on its own: there init cannot stop at finding the current version
    // and has to be refused while creating things.
    const auto where = server_connection(user, empty_database ? empty_database_ : database_);
    const QString before = catalogue();
    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    // The login asks for a class for itself, 9А, which nobody has; a grant that got through would
    // appear in the catalogue compared below.
    const int status = grant ? run_server_grant(where, {user, u"9А"_qs}, out, err) : run_server_init(where, out, err);
    err.flush();
    QCOMPARE(status, 1);
    // Only the beginning is compared; what follows it is the server's own reason.
    QVERIFY2(err_text.startsWith(u"kvizard: сервер отказал: "_qs), qPrintable(err_text));
    QCOMPARE(out_text, QString());
    QCOMPARE(catalogue(), before);
    // Looked up in the empty database after every case, so a schema left half made by a refused
    // init would be found.
    QCOMPARE(run_sql(server_connection(server_superuser(), empty_database_),
                     u"SELECT count(*) FROM pg_namespace WHERE nspname = 'kvizard'"_qs)
                 .rows,
             QStringList{u"0"_qs});
}

void TestServer::grant_refuses_unknown_login()
{
    const QString before = catalogue();
    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    // The suffix makes the name one that no login of the cluster has. Roles are not created by a
    // grant: an unknown one ends with status 1 and a hint how to make it.
    QCOMPARE(run_server_grant(admin(), {u"nobody"_qs + suffix_, u"7А"_qs}, out, err), 1);
    err.flush();
    QCOMPARE(err_text,
             u"kvizard: на сервере нет входа «nobody"_qs + suffix_ + u"»: создайте его (CREATE ROLE … LOGIN)\n"_qs);
    // A login without any class is a mistake in the arguments, with status 2, even though this
    // login exists.
    QCOMPARE(run_server_grant(admin(), {login("teacher_a")}, out, err), 2);
    QCOMPARE(catalogue(), before);
}

void TestServer::teacher_sees_granted_classes_data()
{
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<QStringList>("classes");

    // The classes are listed in the order in which the server sorts them, as the queries end in
    // ORDER BY. The second row's list therefore starts with the long name and not with 8В, unlike
    // the grant in initTestCase.
    QTest::addRow("two classes") << u"teacher_a"_qs << QStringList{u"7А"_qs, u"7Б"_qs};
    QTest::addRow("one class and a strange name")
        << u"teacher_b"_qs << QStringList{u"7А'; DELETE FROM kvizard.attempts; --"_qs, u"8В"_qs};
    QTest::addRow("no class") << u"teacher_none"_qs << QStringList{};
}

void TestServer::teacher_sees_granted_classes()
{
    QFETCH(QString, teacher);
    QFETCH(QStringList, classes);

    // One attempt in each class before looking, so that every teacher has both something to see
    // and something that must stay hidden; without them an empty answer would prove nothing.
    for (const QString &class_name : {u"7А"_qs, u"7Б"_qs, u"8В"_qs, u"7А'; DELETE FROM kvizard.attempts; --"_qs}) {
        const SqlRows stored = submit(record_text(server_sample_attempt(fresh_id(next_id_++))), class_name);
        QVERIFY2(stored.ok, qPrintable(stored.message));
        QCOMPARE(stored.rows, QStringList{u"stored"_qs});
    }
    const auto where = as(login(teacher.toLatin1().constData()));
    // DISTINCT, because other slots and the earlier data rows leave more attempts in the same
    // classes. This slot has to come before program(), which grants 7Б to teacher_b as well.
    QCOMPARE(run_sql(where, u"SELECT DISTINCT class_name FROM kvizard.attempts ORDER BY 1"_qs).rows, classes);
    QCOMPARE(run_sql(where, u"SELECT class_name FROM kvizard.class_grants ORDER BY 1"_qs).rows, classes);
    // Other teachers' grants are hidden too: teacher_a finds its own login alone, and teacher_none
    // no row at all.
    QCOMPARE(run_sql(where, u"SELECT DISTINCT login FROM kvizard.class_grants"_qs).rows,
             classes.isEmpty() ? QStringList{} : QStringList{login(teacher.toLatin1().constData())});
}

void TestServer::injection_is_stored_as_text()
{
    Attempt attempt = server_sample_attempt(fresh_id(next_id_++));
    // Text that would end a quoted literal and start a statement of its own if it were ever pasted
    // into SQL. The name goes into a column, the grade stays inside the JSON record, the class is
    // a separate parameter: three ways through the function.
    attempt.name = u"Robert'); DROP TABLE kvizard.attempts; --"_qs;
    attempt.log_line = u"14.03.2025  10:15:30\t"_qs + attempt.name + u"\t83.3"_qs;
    attempt.grade = u"5\"); SELECT pg_sleep(10); --"_qs;
    // This class was granted to teacher_b in initTestCase under exactly this name; without the
    // grant the record would be refused as one of an unknown class.
    const QString class_name = u"7А'; DELETE FROM kvizard.attempts; --"_qs;
    const int attempts = count_attempts();
    const SqlRows stored = submit(record_text(attempt), class_name);
    QVERIFY2(stored.ok, qPrintable(stored.message));
    // Exactly one more: a DELETE or DROP that had run would show here, before the texts are
    // compared.
    QCOMPARE(count_attempts(), attempts + 1);
    const QVariantList key{QString::fromLatin1(attempt.id)};
    QCOMPARE(run_sql(admin(), u"SELECT name FROM kvizard.attempts WHERE attempt_id = ?"_qs, key).rows,
             QStringList{attempt.name});
    QCOMPARE(run_sql(admin(), u"SELECT record ->> 'grade' FROM kvizard.attempts WHERE attempt_id = ?"_qs, key).rows,
             QStringList{attempt.grade});
    QCOMPARE(run_sql(admin(), u"SELECT class_name FROM kvizard.attempts WHERE attempt_id = ?"_qs, key).rows,
             QStringList{class_name});
}

void TestServer::replayed_record_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("class_name");
    QTest::addColumn<QString>("answer");

    // In these rows an empty field means that the record is sent again unchanged, and an empty
    // answer that the second sending must be refused.
    QTest::addRow("the same again") << QString() << QString() << u"7А"_qs << u"already stored"_qs;
    QTest::addRow("another name") << u"name"_qs << u"\"Петров Иван\""_qs << u"7А"_qs << QString();
    QTest::addRow("more minutes") << u"minutes_used"_qs << u"9"_qs << u"7А"_qs << QString();
    // The class is not in the record itself, yet it counts: the same record for another class is
    // taken as different data.
    QTest::addRow("another class") << QString() << QString() << u"7Б"_qs << QString();
}

void TestServer::replayed_record()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, class_name);
    QFETCH(QString, answer);

    const Attempt attempt = server_sample_attempt(fresh_id(next_id_++));
    const QString record = record_text(attempt);
    // The first sending is part of each row, with an identity of its own, so the rows do not
    // depend on one another.
    QCOMPARE(submit(record, u"7А"_qs).rows, QStringList{u"stored"_qs});
    const int attempts = count_attempts();
    const QString again = field.isEmpty() ? record : changed_record(record, field, json_value(value));
    const SqlRows outcome = submit(again, class_name);
    // Neither outcome adds a row: a repeated record is recognised by its identity, a differing one
    // is turned away.
    QCOMPARE(count_attempts(), attempts);
    const QVariantList key{QString::fromLatin1(attempt.id)};
    // What is stored is still the first record. Compared as jsonb, by content, so spacing and the
    // order of keys play no part.
    QCOMPARE(run_sql(admin(), u"SELECT record = ?::jsonb FROM kvizard.attempts WHERE attempt_id = ?"_qs,
                     {record, QString::fromLatin1(attempt.id)})
                 .rows,
             QStringList{u"true"_qs});
    if (!answer.isEmpty()) {
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(outcome.rows, QStringList{answer});
        return;
    }
    QVERIFY(!outcome.ok);
    // KV002 tells a conflict with a record already received from a bad record, which has KV001.
    QCOMPARE(outcome.state, u"KV002"_qs);
    QCOMPARE(outcome.message, u"запись с этим номером уже получена с другими данными"_qs);
}

void TestServer::bad_submission_data()
{
    // A path for changed_record. "!" means that the value is the whole text submitted, and an
    // empty field that the record stays good and only the class is at fault.
    QTest::addColumn<QString>("field");
    // A JSON value; empty to remove the field.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("class_name");
    QTest::addColumn<QString>("reason");

    const QString cls = u"7А"_qs;
    // All 19 fields of a record, each required. The 11 texts and 7 numbers listed below, with
    // questions, make up the same 19, so a field added to the record belongs both here and in one
    // of those lists.
    const QStringList fields{u"format"_qs,       u"program"_qs, u"attempt"_qs,     u"state"_qs,
                             u"save"_qs,         u"saved"_qs,   u"log_line"_qs,    u"name"_qs,
                             u"default_name"_qs, u"bank"_qs,    u"bank_sha256"_qs, u"time_limit"_qs,
                             u"minutes_used"_qs, u"points"_qs,  u"maximum"_qs,     u"rating"_qs,
                             u"rating_text"_qs,  u"grade"_qs,   u"questions"_qs};
    for (const QString &field : fields)
        QTest::addRow("%s missing", qPrintable(field))
            << field << QString() << cls << u"поле «"_qs + field + u"»: нет поля"_qs;
    // The path counts questions from 0 and the message from 1: questions/1 is reported as
    // questions[2].
    for (const QString &field : {u"number"_qs, u"line"_qs, u"identity"_qs, u"offered"_qs, u"chosen"_qs, u"earned"_qs})
        QTest::addRow("question's %s missing", qPrintable(field))
            << u"questions/1/"_qs + field << QString() << cls << u"поле «questions[2]."_qs + field + u"»: нет поля"_qs;

    const QStringList texts{u"program"_qs,     u"attempt"_qs,     u"state"_qs,        u"saved"_qs,
                            u"log_line"_qs,    u"name"_qs,        u"default_name"_qs, u"bank"_qs,
                            u"bank_sha256"_qs, u"rating_text"_qs, u"grade"_qs};
    for (const QString &field : texts)
        QTest::addRow("%s a number", qPrintable(field))
            << field << u"5"_qs << cls << u"поле «"_qs + field + u"»: ожидался текст"_qs;
    const QStringList numbers{u"format"_qs, u"save"_qs,    u"time_limit"_qs, u"minutes_used"_qs,
                              u"points"_qs, u"maximum"_qs, u"rating"_qs};
    for (const QString &field : numbers)
        QTest::addRow("%s a text", qPrintable(field))
            << field << u"\"5\""_qs << cls << u"поле «"_qs + field + u"»: ожидалось число"_qs;
    QTest::addRow("questions an object") << u"questions"_qs << u"{}"_qs << cls
                                         << u"поле «questions»: ожидался список"_qs;
    QTest::addRow("question's offered a number")
        << u"questions/0/offered"_qs << u"2"_qs << cls << u"поле «questions[1].offered»: ожидался список"_qs;
    // A null is not the same as a missing field: it is reported as a value of the wrong type.
    QTest::addRow("question's chosen null")
        << u"questions/0/chosen"_qs << u"null"_qs << cls << u"поле «questions[1].chosen»: ожидалось число"_qs;
    QTest::addRow("question's offered points a text")
        << u"questions/0/offered/1"_qs << u"\"2\""_qs << cls << u"поле «questions[1].offered[2]»: ожидалось число"_qs;
    // 4.5 is a JSON number, so it passes the check of the type and is stopped by the one for whole
    // numbers.
    QTest::addRow("points a fraction") << u"points"_qs << u"4.5"_qs << cls
                                       << u"поле «points»: ожидалось целое число"_qs;

    // Lowest and highest accepted format are both 2 at present, which is why the message names a
    // range of one number.
    QTest::addRow("format later") << u"format"_qs << u"3"_qs << cls << u"поле «format»: ожидалось число от 2 до 2"_qs;
    QTest::addRow("save negative") << u"save"_qs << u"-1"_qs << cls
                                   << u"поле «save»: ожидалось число от 0 до 2147483647"_qs;
    QTest::addRow("time limit negative") << u"time_limit"_qs << u"-5"_qs << cls
                                         << u"поле «time_limit»: ожидалось число от 0 до 100000"_qs;
    QTest::addRow("minutes too many") << u"minutes_used"_qs << u"100001"_qs << cls
                                      << u"поле «minutes_used»: ожидалось число от 0 до 100000"_qs;
    // The upper bound is 2 to the power of 53, up to which a double holds every whole number
    // exactly.
    QTest::addRow("maximum negative") << u"maximum"_qs << u"-1"_qs << cls
                                      << u"поле «maximum»: ожидалось число от 0 до 9007199254740992"_qs;
    // The sample has 5 points of 6. With 7 the bound of the maximum is passed, and that is
    // reported ahead of the sum of the answers, which would not agree either.
    QTest::addRow("points above the maximum")
        << u"points"_qs << u"7"_qs << cls << u"поле «points»: больше наибольшего возможного (maximum)"_qs;
    QTest::addRow("rating above 100") << u"rating"_qs << u"100.5"_qs << cls
                                      << u"поле «rating»: ожидалось число не больше 100"_qs;
    // The first question offers three answers, so the bound depends on the record: 0 to 3 here,
    // and 4 is the first number past it.
    QTest::addRow("chosen past the answers")
        << u"questions/0/chosen"_qs << u"4"_qs << cls << u"поле «questions[1].chosen»: ожидалось число от 0 до 3"_qs;
    QTest::addRow("offered points too large")
        << u"questions/2/offered/0"_qs << u"40000"_qs << cls
        << u"поле «questions[3].offered[1]»: ожидалось число от -32768 до 32767"_qs;
    QTest::addRow("no answers offered") << u"questions/0/offered"_qs << u"[]"_qs << cls
                                        << u"поле «questions[1].offered»: ожидалось от 1 до 99 ответов"_qs;
    // The sample is a record of a save with a number above 0. Changing the state alone makes the
    // two fields contradict each other, and the message names save, not state.
    QTest::addRow("finished with a save number")
        << u"state"_qs << u"\"finished\""_qs << cls
        << u"поле «save»: 0 только в записи завершённого теста (state «finished»)"_qs;
    QTest::addRow("state unknown") << u"state"_qs << u"\"done\""_qs << cls
                                   << u"поле «state»: ожидалось «finished» или «saved»"_qs;

    // One character past the limit. The letter takes two bytes in UTF-8, while the limit is stated
    // in characters.
    QTest::addRow("name too long") << u"name"_qs << u'"' + QString(201, u'я') + u'"' << cls
                                   << u"поле «name»: длиннее 200 знаков"_qs;
    QTest::addRow("log line too long") << u"log_line"_qs << u'"' + QString(4001, u'x') + u'"' << cls
                                       << u"поле «log_line»: длиннее 4000 знаков"_qs;
    QTest::addRow("grade too long") << u"grade"_qs << u'"' + QString(101, u'x') + u'"' << cls
                                    << u"поле «grade»: длиннее 100 знаков"_qs;
    QTest::addRow("bank path too long") << u"bank"_qs << u'"' + QString(4097, u'x') + u'"' << cls
                                        << u"поле «bank»: длиннее 4096 знаков"_qs;
    QTest::addRow("program too long") << u"program"_qs << u'"' + QString(65, u'1') + u'"' << cls
                                      << u"поле «program»: длиннее 64 знаков"_qs;
    // 33 characters break both the length and the rule of 32 digits; the length is the one
    // reported.
    QTest::addRow("attempt too long") << u"attempt"_qs << u'"' + QString(33, u'a') + u'"' << cls
                                      << u"поле «attempt»: длиннее 32 знаков"_qs;

    // The right length but wrong characters, so it is the digits that are checked here.
    QTest::addRow("attempt not hex") << u"attempt"_qs << u'"' + QString(32, u'z') + u'"' << cls
                                     << u"поле «attempt»: ожидались 32 строчные шестнадцатеричные цифры"_qs;
    // These are hexadecimal digits, but only lowercase ones count; otherwise one identity could be
    // written in two ways.
    QTest::addRow("attempt in capitals") << u"attempt"_qs << u'"' + QString(32, u'A') + u'"' << cls
                                         << u"поле «attempt»: ожидались 32 строчные шестнадцатеричные цифры"_qs;
    QTest::addRow("bank digest short") << u"bank_sha256"_qs << u"\"abc\""_qs << cls
                                       << u"поле «bank_sha256»: ожидались 64 строчные шестнадцатеричные цифры"_qs;
    QTest::addRow("identity short")
        << u"questions/0/identity"_qs << u"\"abc\""_qs << cls
        << u"поле «questions[1].identity»: ожидались 64 строчные шестнадцатеричные цифры"_qs;
    QTest::addRow("saved not a time") << u"saved"_qs << u"\"вчера\""_qs << cls
                                      << u"поле «saved»: ожидалось время ISO 8601 со смещением"_qs;
    // Without an offset the text does not fix a moment, so it is refused although date and time
    // are complete.
    QTest::addRow("saved without its offset") << u"saved"_qs << u"\"2025-03-14T10:15:30\""_qs << cls
                                              << u"поле «saved»: ожидалось время ISO 8601 со смещением"_qs;
    // This has the right shape and still names no day: month 13, day 45. It gets a message of its
    // own, apart from that for a wrong shape.
    QTest::addRow("saved on no day") << u"saved"_qs << u"\"2025-13-45T10:15:30+03:00\""_qs << cls
                                     << u"поле «saved»: такого времени нет"_qs;
    QTest::addRow("empty log line of a save")
        << u"log_line"_qs << u"\"\""_qs << cls << u"поле «log_line»: пустая строка в записи сохранения"_qs;
    // A field that the server does not know is refused and not dropped in silence, both in the
    // record and in a question.
    QTest::addRow("unknown field") << u"extra"_qs << u"1"_qs << cls << u"поле «extra»: неизвестное поле"_qs;
    QTest::addRow("unknown field of a question")
        << u"questions/0/bonus"_qs << u"1"_qs << cls << u"поле «questions[1].bonus»: неизвестное поле"_qs;

    // The first question offers 0, 2 and 0 points and answer 2 was chosen, so it must have earned
    // 2.
    QTest::addRow("earned disagrees with the answer")
        << u"questions/0/earned"_qs << u"0"_qs << cls << u"поле «questions[1].earned»: ответ 2 стоит 2, а не 0"_qs;
    // In the sample the third question has answer 2 chosen, worth 0; an earned 1 contradicts that.
    QTest::addRow("points for an unanswered question")
        << u"questions/2/earned"_qs << u"1"_qs << cls << u"поле «questions[3].earned»: ответ 2 стоит 0, а не 1"_qs;
    // 6 is within the maximum of 6, so the earlier bound lets it pass; only adding up what the
    // answers earned, 5, finds it.
    QTest::addRow("points disagree with the answers")
        << u"points"_qs << u"6"_qs << cls << u"поле «points»: за ответы 5, а не 6"_qs;
    // 5 of 6 is about 83.3 percent, so a rating of 90 cannot belong to these points.
    QTest::addRow("rating disagrees with the points")
        << u"rating"_qs << u"90"_qs << cls << u"поле «rating»: 5 из 6 баллов не дают рейтинг 90"_qs;
    QTest::addRow("unknown class") << QString() << QString() << u"9Я"_qs
                                   << u"класс «9Я» не выдан ни одному учителю (kvizard --server-grant)"_qs;
    // The record is good in this row and the next; what is wrong is the class that goes beside it.
    QTest::addRow("no class") << QString() << QString() << QString() << u"класс не указан"_qs;
    QTest::addRow("class too long") << QString() << QString() << QString(101, u'к')
                                    << u"название класса длиннее 100 знаков"_qs;
    // Text that breaks off and does not parse; the row after it parses but is a list. The two have
    // separate messages.
    QTest::addRow("not JSON") << u"!"_qs << u"{"_qs << cls << u"запись не читается как JSON"_qs;
    QTest::addRow("not an object") << u"!"_qs << u"[1, 2]"_qs << cls << u"запись — не объект JSON"_qs;

    // What a whole record's query must not take for whole.
    const QString points_2 = u"поле «questions[1].offered[2]»: "_qs;
    QTest::addRow("question's offered points a list")
        << u"questions/0/offered/1"_qs << u"[2]"_qs << cls << points_2 + u"ожидалось число"_qs;
    QTest::addRow("question's offered points null")
        << u"questions/0/offered/1"_qs << u"null"_qs << cls << points_2 + u"ожидалось число"_qs;
    QTest::addRow("question's offered points a fraction")
        << u"questions/0/offered/1"_qs << u"2.5"_qs << cls << points_2 + u"ожидалось целое число"_qs;
    QTest::addRow("question's number a fraction")
        << u"questions/0/number"_qs << u"1.5"_qs << cls << u"поле «questions[1].number»: ожидалось целое число"_qs;
    QTest::addRow("question's line negative")
        << u"questions/0/line"_qs << u"-1"_qs << cls
        << u"поле «questions[1].line»: ожидалось число от 0 до 9007199254740992"_qs;
    const QString not_hex = u"поле «questions[1].identity»: ожидались 64 строчные шестнадцатеричные цифры"_qs;
    QTest::addRow("question's identity in capitals")
        << u"questions/0/identity"_qs << u'"' + QString(64, u'B') + u'"' << cls << not_hex;
    // The \n is an escape inside the JSON text and becomes one character, so the value has 64
    // characters and passes a check of the length alone. A pattern whose end also matches before a
    // final line break would take it too.
    QTest::addRow("question's identity with a line break")
        << u"questions/0/identity"_qs << u'"' + QString(63, u'b') + u"\\n\""_qs << cls << not_hex;
    QTest::addRow("attempt with a line break") << u"attempt"_qs << u'"' + QString(31, u'a') + u"\\n\""_qs << cls
                                               << u"поле «attempt»: ожидались 32 строчные шестнадцатеричные цифры"_qs;
    // A typed column takes a text of digits for a number, a number's digits
    // for a text and an array's literal for a list: here the first
    // question's own values, in quotation marks.
    const QList<std::pair<QString, QString>> as_texts{
        {u"number"_qs, u"1"_qs}, {u"line"_qs, u"15"_qs}, {u"chosen"_qs, u"2"_qs}, {u"earned"_qs, u"2"_qs}};
    // Only the quotation marks differ from the sample's own values, so a check that converts
    // before it looks at the type would find nothing wrong.
    for (const auto &[field, value] : as_texts)
        QTest::addRow("question's %s a text", qPrintable(field)) << u"questions/0/"_qs
                + field << u'"' + value + u'"' << cls << u"поле «questions[1]."_qs + field + u"»: ожидалось число"_qs;
    // Written out, 1.1111111111111111e+63 is 64 digits.
    QTest::addRow("question's identity a number of 64 digits")
        << u"questions/0/identity"_qs << u"1.1111111111111111e+63"_qs << cls
        << u"поле «questions[1].identity»: ожидался текст"_qs;
    QTest::addRow("question's offered an array's literal")
        << u"questions/0/offered"_qs << u"\"{0,2,0}\""_qs << cls << u"поле «questions[1].offered»: ожидался список"_qs;
    // The same three numbers, each in a list of its own. The message must name the first element
    // and not accept the flattened contents.
    QTest::addRow("question's offered points nested") << u"questions/0/offered"_qs << u"[[0], [2], [0]]"_qs << cls
                                                      << u"поле «questions[1].offered[1]»: ожидалось число"_qs;
    // A quotation mark inside the key, which ends like a known name. The key must be compared
    // whole, and the message gives it as it stands.
    QTest::addRow("question's key ending in identity") << u"questions/0/x\"identity"_qs << u"\"a\""_qs << cls
                                                       << u"поле «questions[1].x\"identity»: неизвестное поле"_qs;
}

void TestServer::bad_submission()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, class_name);
    QFETCH(QString, reason);

    const Attempt attempt = server_sample_attempt(fresh_id(next_id_++));
    const QString record = record_text(attempt);
    QString bad = record;
    // Three ways to the text submitted: the value itself for "!", the sample untouched for an
    // empty field, otherwise the sample with one field changed, or removed where the value is
    // empty.
    if (field == u"!")
        bad = value;
    else if (!field.isEmpty())
        bad = changed_record(record, field, value.isEmpty() ? QJsonValue(QJsonValue::Undefined) : json_value(value));
    const int attempts = count_attempts();
    const SqlRows outcome = submit(bad, class_name);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.message, reason);
    // One state for all bad records, whatever the reason, so a program can tell them from other
    // errors without reading the message.
    QCOMPARE(outcome.state, u"KV001"_qs);
    QCOMPARE(count_attempts(), attempts);
    // The record as written is taken.
    QCOMPARE(submit(record, u"7А"_qs).rows, QStringList{u"stored"_qs});
}

// The commands as a user runs them: the server found from the command
// line, a file beside the settings or none.
void TestServer::program_data()
{
    // HOST, DB, ADMIN and TEACHER in the arguments, the file and the expected texts stand for
    // values known only at run time; program() fills them in.
    QTest::addColumn<QStringList>("args");
    // The text of Kvizard-server.ini beside the settings; none when empty.
    QTest::addColumn<QString>("beside");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    const QString uri = u"postgresql:///DB?host=HOST&user=ADMIN"_qs;
    // The form of the file: comments after //, a line with the connection, then a line with the
    // class. The comment behind the connection must not become part of it.
    const QString file = u"// Сервер школы\nhost=HOST dbname=DB user=ADMIN   // сокет\n7А\n"_qs;
    QTest::addRow("init, an address") << QStringList{u"--server-init"_qs, u"--server-settings"_qs, uri} << QString()
                                      << 0 << already_current() << QString();
    QTest::addRow("init, the file beside the settings")
        << QStringList{u"--server-init"_qs} << file << 0 << already_current() << QString();
    // Leaves teacher_b with 7Б for good, which is why the slot on granted classes is declared
    // earlier.
    QTest::addRow("grant, an address") << QStringList{u"--server-grant"_qs, u"--server-settings"_qs, uri, u"TEACHER"_qs,
                                                      u"7Б"_qs}
                                       << QString() << 0
                                       << u"Входу TEACHER выданы роль kvizard_teacher и классы: 7Б.\n"_qs << QString();
    // The message goes on with the folder searched, which differs from run to run, so only its
    // beginning stands here.
    QTest::addRow("no server settings") << QStringList{u"--server-init"_qs} << QString() << 1 << QString()
                                        << u"kvizard: настройки сервера не найдены: файла Kvizard-server.ini нет в "_qs;
    QTest::addRow("a password in the address")
        << QStringList{u"--server-init"_qs, u"--server-settings"_qs, uri + u"&password=x"_qs} << QString() << 1
        << QString() << u"kvizard: пароль в строке подключения к серверу не указывают"_qs;
    // The same server address that --server-settings takes on the command line is not accepted as
    // the content of the file.
    QTest::addRow("an address in the file") << QStringList{u"--server-init"_qs} << u"postgresql://HOST/DB\n"_qs << 1
                                            << QString() << u"kvizard: Файл настроек сервера "_qs;
    QTest::addRow("a login that does not exist")
        << QStringList{u"--server-grant"_qs, u"--server-settings"_qs, uri, u"nobody_at_all"_qs, u"7Б"_qs} << QString()
        << 1 << QString() << u"kvizard: на сервере нет входа «nobody_at_all»"_qs;
    // The class in the settings file does not serve as the one to grant: it has to be named on the
    // command line. Mistakes in the arguments give 2, trouble with settings or the server gives 1.
    QTest::addRow("grant without a class") << QStringList{u"--server-grant"_qs, u"TEACHER"_qs} << file << 2 << QString()
                                           << u"kvizard: --server-grant: укажите вход учителя"_qs;
    QTest::addRow("init with an argument") << QStringList{u"--server-init"_qs, u"x"_qs} << file << 2 << QString()
                                           << u"kvizard: --server-init не принимает аргументов\n"_qs;
    QTest::addRow("init with --check")
        << QStringList{u"--server-init"_qs, u"--check"_qs} << file << 2 << QString()
        << u"kvizard: --server-init, --server-grant и --send-queue не указывают вместе с "
           "другими командами\n"_qs;
    QTest::addRow("init and grant")
        << QStringList{u"--server-init"_qs, u"--server-grant"_qs, u"a"_qs, u"b"_qs} << file << 2 << QString()
        << u"kvizard: --server-init, --server-grant и --send-queue не указывают вместе\n"_qs;
}

void TestServer::program()
{
    QFETCH(QStringList, args);
    QFETCH(QString, beside);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // A plain replacement that tells capitals from small letters, so host= and user= stay as they
    // are.
    const auto fill = [this](QString text) {
        text.replace(u"HOST"_qs, server_host());
        text.replace(u"DB"_qs, database_);
        text.replace(u"ADMIN"_qs, server_superuser());
        text.replace(u"TEACHER"_qs, login("teacher_b"));
        return text;
    };
    QTemporaryDir dir;
    const QString settings = dir.filePath(u"Kvizard.ini"_qs);
    // An empty settings file is enough: it is its folder that decides where Kvizard-server.ini is
    // looked for.
    QVERIFY(QFile(settings).open(QIODevice::WriteOnly));
    if (!beside.isEmpty()) {
        QFile file(dir.filePath(u"Kvizard-server.ini"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fill(beside).toUtf8());
    }
    for (QString &arg : args)
        arg = fill(arg);
    // Added to every run, so that the settings come from the temporary folder and not from those
    // of whoever runs the tests.
    args << u"--settings"_qs << settings;
    const QString before = catalogue();
    const testing::Run run = testing::run_program(QStringLiteral(KVIZARD_BINARY), args, dir.filePath(u"home"_qs));
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, fill(out));
    // The beginning only, since paths or the server's words may follow.
    QVERIFY2(run.err.startsWith(fill(err)), qPrintable(run.err));
    // Any text starts with an empty one, so a run expected to say nothing needs this comparison of
    // its own.
    if (err.isEmpty())
        QCOMPARE(run.err, QString());
    // A grant that succeeded is the one case that may change the catalogue.
    if (!args.contains(u"--server-grant"_qs) || status != 0)
        QCOMPARE(catalogue(), before);
}

void TestServer::queue_is_sent()
{
    QTemporaryDir dir;
    const QString queue = dir.filePath(u"server-queue.jsonl"_qs);
    std::vector<Attempt> attempts;
    for (int n = 0; n < 5; ++n)
        attempts.push_back(server_sample_attempt(fresh_id(next_id_++)));
    for (const Attempt &attempt : attempts)
        QCOMPARE(append_to_queue(queue, u"7А"_qs, record_line(attempt).trimmed()), std::nullopt);
    QCOMPARE(append_to_queue(queue, u"9Я"_qs, record_line(server_sample_attempt(fresh_id(next_id_++))).trimmed()),
             std::nullopt);
    // Sent once already, as after a kill between sending and dropping.
    QCOMPARE(submit(record_text(attempts[1]), u"7А"_qs).rows, QStringList{u"stored"_qs});
    QFile torn(queue);
    QVERIFY(torn.open(QIODevice::Append));
    // The first 40 bytes of a line, without its end, as after a program stopped while writing.
    torn.write(queue_line(u"7А"_qs, record_line(server_sample_attempt(fresh_id(next_id_++))).trimmed()).left(40));
    torn.close();

    const int before = count_attempts();
    SendOutcome outcome = send_queue(as(login("pupil")), queue);
    QCOMPARE(outcome.failure, std::nullopt);
    // Five, with the record that was already stored: an answer of "already stored" counts as sent,
    // which makes it harmless to send a line twice.
    QCOMPARE(outcome.sent, qint64(5));
    QCOMPARE(outcome.refused,
             (QStringList{u"строка 7 очереди: строка оборвана: запись в очередь прервалась"_qs,
                          u"строка 6 очереди отклонена сервером: класс «9Я» не выдан ни одному учителю "
                          "(kvizard --server-grant)"_qs}));
    // Four new rows: five good lines less the one stored beforehand. The loop below checks that
    // each is there exactly once.
    QCOMPARE(count_attempts(), before + 4);
    for (const Attempt &attempt : attempts)
        QCOMPARE(run_sql(admin(), u"SELECT count(*) FROM kvizard.attempts WHERE attempt_id = ?"_qs,
                         {QString::fromLatin1(attempt.id)})
                     .rows,
                 QStringList{u"1"_qs});
    // The refused lines are gone from the queue as well, so they do not hold up later sendings or
    // get reported again.
    QCOMPARE(testing::read_bytes(queue), QByteArray());

    outcome = send_queue(as(login("pupil")), queue);
    QCOMPARE(outcome.sent, qint64(0));
    QCOMPARE(outcome.refused, QStringList());
    QCOMPARE(outcome.failure, std::nullopt);
}

void TestServer::unsent_records_stay_queued_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("reason");

    // In this row the folder given as host holds no socket, so connecting fails at once.
    QTest::addRow("no server") << false << u"не удалось подключиться к серверу: "_qs;
    // The half second in the message is the 500 given in SendLimits below.
    QTest::addRow("a server that never answers")
        << true << u"не удалось подключиться к серверу: сервер не ответил за 0,5 с"_qs;
}

void TestServer::unsent_records_stay_queued()
{
    QFETCH(bool, listening);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString queue = dir.filePath(u"server-queue.jsonl"_qs);
    for (int n = 0; n < 3; ++n)
        QCOMPARE(append_to_queue(queue, u"7А"_qs, record_line(server_sample_attempt(fresh_id(next_id_++))).trimmed()),
                 std::nullopt);
    // Kept byte for byte, since a failed sending must leave the file exactly as it was, not merely
    // with the same records.
    const QByteArray queued = testing::read_bytes(queue);

    // A socket that takes connections into its backlog and never reads:
    // the server of a machine that hangs.
    const QByteArray socket_path = QFile::encodeName(dir.filePath(u".s.PGSQL.5432"_qs));
    // Made in both rows so that the closing below needs no condition; it has a name in the file
    // system only once it is bound.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(listener >= 0);
    if (listening) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a short array of fixed size and qstrcpy does not check the length, so a long
        // temporary path must stop the test here.
        QVERIFY(size_t(socket_path.size()) < sizeof address.sun_path);
        qstrcpy(address.sun_path, socket_path.constData());
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 8), 0);
    }
    // For a host that is a folder, PostgreSQL's client library looks there for the socket
    // .s.PGSQL.5432, 5432 being the default port. That is the name bound above.
    const SendOutcome outcome =
        send_queue({{u"host"_qs, dir.path()}, {u"dbname"_qs, database_}, {u"user"_qs, login("pupil")}}, queue,
                   SendLimits{500, 500});
    ::close(listener);
    // Checked before the next line reads the text out of the optional.
    QVERIFY(outcome.failure);
    QVERIFY2(outcome.failure->startsWith(reason), qPrintable(*outcome.failure));
    QCOMPARE(outcome.sent, qint64(0));
    QCOMPARE(testing::read_bytes(queue), queued);
}

void TestServer::send_queue_command()
{
    QTemporaryDir dir;
    // The queue lies where the program looks for it when its home is the folder handed to
    // run_program, so no argument has to name it.
    const QString queue = server_queue_path(dir.filePath(u"home/.local/share/kvizard"_qs));
    const Attempt attempt = server_sample_attempt(fresh_id(next_id_++));
    QCOMPARE(append_to_queue(queue, u"7Б"_qs, record_line(attempt).trimmed()), std::nullopt);
    const QString uri = u"postgresql:///"_qs + database_ + u"?host="_qs + server_host() + u"&user="_qs + login("pupil");
    testing::Run run = testing::run_program(
        QStringLiteral(KVIZARD_BINARY), {u"--send-queue"_qs, u"--server-settings"_qs, uri}, dir.filePath(u"home"_qs));
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, u"Отправлено записей: 1.\n"_qs);
    QCOMPARE(run.status, 0);
    QCOMPARE(testing::read_bytes(queue), QByteArray());
    // The class travels in the line of the queue: neither the command nor the address given names
    // 7Б.
    QCOMPARE(run_sql(admin(), u"SELECT class_name FROM kvizard.attempts WHERE attempt_id = ?"_qs,
                     {QString::fromLatin1(attempt.id)})
                 .rows,
             QStringList{u"7Б"_qs});

    QCOMPARE(append_to_queue(queue, u"7Б"_qs, record_line(server_sample_attempt(fresh_id(next_id_++))).trimmed()),
             std::nullopt);
    // The host is a folder that does not exist, so the sending fails before any record leaves.
    run = testing::run_program(
        QStringLiteral(KVIZARD_BINARY),
        {u"--send-queue"_qs, u"--server-settings"_qs, u"postgresql:///x?host="_qs + dir.filePath(u"nothing"_qs)},
        dir.filePath(u"home"_qs));
    QCOMPARE(run.status, 1);
    // The count is printed even when the sending failed; the reason goes to the error stream and
    // the status is 1.
    QCOMPARE(run.out, u"Отправлено записей: 0.\n"_qs);
    QVERIFY2(run.err.startsWith(u"kvizard: не удалось подключиться к серверу: "_qs), qPrintable(run.err));
    // The record is still in the queue and can be sent by a later run.
    QCOMPARE(read_queue(queue).records.size(), size_t(1));
}

// A QCoreApplication is enough for Qt's SQL classes and for starting the program, so no display is
// needed.
QTEST_GUILESS_MAIN(TestServer)
#include "test_server.moc"
