// Submissions per second to a school's server from sixteen clients at once,
// each with a connection of its own as a student's login, beside the floor
// of the same rows put in by plain INSERTs into a table of the same columns
// and indexes, in the same run; and the real sender (send_queue()) over
// queues of a hundred records, connecting, sending and dropping them.
// Against the throwaway server of scripts/test-server, whose socket's
// folder is in KVIZARD_TEST_PGHOST:
//   scripts/test-server build-bench/bench/kvizard_server_bench
// At the end it prints the disk that the attempts take per row, for the
// README's figures.

#include "app/server_commands.h"
#include "app/server_connection.h"
#include "app/server_sender.h"
#include "core/records/answer_record.h"
#include "core/server/server_queue.h"
#include "core/server/server_schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <atomic>
#include <cstdio>
#include <memory>

using namespace kvizard;

namespace {

constexpr int clients = 16;

QString host()
{
    return qEnvironmentVariable("KVIZARD_TEST_PGHOST");
}

QString superuser()
{
    const QString user = qEnvironmentVariable("KVIZARD_TEST_PGUSER");
    return user.isEmpty() ? QStringLiteral("postgres") : user;
}

QString database()
{
    return QStringLiteral("kvizard_bench_%1").arg(QCoreApplication::applicationPid());
}

QString pupil()
{
    return QStringLiteral("bench_pupil_%1").arg(QCoreApplication::applicationPid());
}

std::vector<ConnectionKeyword> keywords(const QString &user, const QString &db = database())
{
    return {{u"host"_qs, host()}, {u"dbname"_qs, db}, {u"user"_qs, user}};
}

struct ConnectionCloser {
    void operator()(PGconn *connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

Connection connect_as(const QString &user)
{
    const QByteArray info = QStringLiteral("host=%1 dbname=%2 user=%3").arg(host(), database(), user).toUtf8();
    Connection connection(PQconnectdb(info.constData()));
    if (PQstatus(connection.get()) != CONNECTION_OK)
        qFatal("cannot connect: %s", PQerrorMessage(connection.get()));
    return connection;
}

void run_admin(const QString &sql, const QString &db = database())
{
    ServerConnection server;
    if (const auto failed = server.open(keywords(superuser(), db)))
        qFatal("cannot connect: %s", qPrintable(*failed));
    QSqlQuery query(server.database());
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(server_error_text(query.lastError())));
}

// Every identity of the run differs: the process, then a counter that all
// threads share.
std::atomic<quint64> next_attempt{1};

QByteArray fresh_id()
{
    return QByteArray::number(quint64(QCoreApplication::applicationPid()), 16).rightJustified(8, '0')
        + QByteArray::number(next_attempt++, 16).rightJustified(24, '0');
}

// A saved record of 40 questions that the submitting function takes: its
// scores agree with its answers.
Attempt sample_attempt(const QByteArray &id)
{
    Attempt attempt;
    attempt.format = answer_record_format;
    attempt.program_version = u"0.1.0"_qs;
    attempt.id = id;
    attempt.state = AttemptState::saved;
    attempt.save = 1;
    attempt.saved = QDateTime(QDate(2026, 3, 14), QTime(10, 15, 30), Qt::OffsetFromUTC, 3 * 3600);
    attempt.log_line = u"14.03.2026  10:15:30\tИванов Пётр\t50"_qs;
    attempt.name = u"Иванов Пётр"_qs;
    attempt.default_name = u"Студент"_qs;
    attempt.bank_path = u"/srv/tests/bank.txt"_qs;
    attempt.bank_sha256 = QByteArray(64, 'a');
    attempt.time_limit = 45;
    attempt.minutes_used = 30;
    for (qint32 q = 1; q <= 40; ++q) {
        // Every other question right: 20 points of 40.
        const qint32 chosen = 1 + q % 2;
        attempt.questions.push_back({.number = q,
                                     .chosen = chosen,
                                     .line = 10 + 6 * q,
                                     .identity = QByteArray::number(q).rightJustified(64, 'b'),
                                     .offered = {1, 0, 0, 0},
                                     .earned = chosen == 1 ? 1 : 0});
    }
    attempt.points = 20;
    attempt.maximum = 40;
    attempt.rating = 50;
    attempt.rating_text = u"50"_qs;
    attempt.grade = u"удовлетворительно"_qs;
    return attempt;
}

void check(PGresult *result, PGconn *connection, benchmark::State &state)
{
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        state.SkipWithError(PQerrorMessage(connection));
    PQclear(result);
}

// The submitting function, one record a call, as the sender calls it.
void BM_submit(benchmark::State &state)
{
    const Connection connection = connect_as(pupil());
    const QByteArray statement = server_submit_call().toUtf8();
    const QByteArray class_name = QStringLiteral("7А").toUtf8();
    for (auto _ : state) {
        const QByteArray record = record_line(sample_attempt(fresh_id())).trimmed();
        const char *values[] = {record.constData(), class_name.constData()};
        check(PQexecParams(connection.get(), statement.constData(), 2, nullptr, values, nullptr, nullptr, 0),
              connection.get(), state);
    }
    state.SetItemsProcessed(state.iterations());
}

// The floor: the same row's columns, taken from the same record, put in by
// a plain INSERT into a table like kvizard.attempts (its key and index).
void insert_floor(benchmark::State &state, const char *table)
{
    const Connection connection = connect_as(superuser());
    const QByteArray statement = QByteArray("INSERT INTO ") + table
        + " (attempt_id, save, class_name, state, saved, name, points, maximum, rating, grade, bank_sha256, "
          "log_line, record) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)";
    const QByteArray class_name = QStringLiteral("7А").toUtf8();
    for (auto _ : state) {
        const Attempt attempt = sample_attempt(fresh_id());
        const QByteArray record = record_line(attempt).trimmed();
        const QByteArray texts[] = {attempt.id,
                                    QByteArray::number(attempt.save),
                                    class_name,
                                    "saved",
                                    attempt.saved.toString(Qt::ISODate).toUtf8(),
                                    attempt.name.toUtf8(),
                                    QByteArray::number(attempt.points),
                                    QByteArray::number(attempt.maximum),
                                    QByteArray::number(attempt.rating, 'g', 17),
                                    attempt.grade.toUtf8(),
                                    attempt.bank_sha256,
                                    attempt.log_line.toUtf8(),
                                    record};
        const char *values[13];
        for (int k = 0; k < 13; ++k)
            values[k] = texts[k].constData();
        check(PQexecParams(connection.get(), statement.constData(), 13, nullptr, values, nullptr, nullptr, 0),
              connection.get(), state);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_insert_floor(benchmark::State &state)
{
    insert_floor(state, "public.floor_attempts");
}

// The same with the notice that kvizard.attempts sends for the teacher's
// window: PostgreSQL commits one transaction that notifies at a time (a
// lock from before its commit to its end), a ceiling for the submitting
// function whatever it checks.
void BM_insert_notify_floor(benchmark::State &state)
{
    insert_floor(state, "public.floor_notified_attempts");
}

// The real sender: a queue of a hundred records on the machine's disk,
// sent by send_queue() (connecting, sending each, dropping them from the
// queue with its flushed rename), an iteration a queue.
void BM_send_queue(benchmark::State &state)
{
    constexpr int each = 100;
    QTemporaryDir dir;
    const QString queue = server_queue_path(dir.path());
    const auto connection = keywords(pupil());
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray bytes;
        for (int n = 0; n < each; ++n)
            bytes += queue_line(u"7А"_qs, record_line(sample_attempt(fresh_id())).trimmed());
        QFile file(queue);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the queue");
        file.close();
        state.ResumeTiming();
        const SendOutcome outcome = send_queue(connection, queue);
        if (outcome.failure || outcome.sent != each)
            state.SkipWithError(qPrintable(outcome.failure.value_or(u"not all sent"_qs)));
    }
    state.SetItemsProcessed(state.iterations() * each);
}

BENCHMARK(BM_submit)->Name("server/submit")->Threads(clients)->UseRealTime()->MinTime(3);
BENCHMARK(BM_insert_floor)->Name("server/insert_floor")->Threads(clients)->UseRealTime()->MinTime(3);
BENCHMARK(BM_insert_notify_floor)->Name("server/insert_notify_floor")->Threads(clients)->UseRealTime()->MinTime(3);
BENCHMARK(BM_send_queue)->Name("server/send_queue")->Threads(clients)->UseRealTime()->MinTime(3);

// What a row of kvizard.attempts takes on disk, table, TOAST and indexes.
void print_disk_per_row()
{
    ServerConnection server;
    if (server.open(keywords(superuser())))
        return;
    QSqlQuery query(server.database());
    if (!query.exec(u"SELECT pg_total_relation_size('kvizard.attempts'), pg_indexes_size('kvizard.attempts'), "
                    "count(*) FROM kvizard.attempts"_qs)
        || !query.next())
        return;
    const double rows = query.value(2).toDouble();
    if (rows > 0)
        std::printf("kvizard.attempts: %.0f rows, %.0f bytes a row on disk (%.0f of them indexes)\n", rows,
                    query.value(0).toDouble() / rows, query.value(1).toDouble() / rows);
}

// The time each call spent in the submitting function, on the server's
// side (track_functions, set for the bench's database).
void print_time_in_function()
{
    ServerConnection server;
    if (server.open(keywords(superuser())))
        return;
    QSqlQuery query(server.database());
    if (!query.exec(u"SELECT calls, total_time / calls * 1000 FROM pg_stat_user_functions "
                    "WHERE schemaname = 'kvizard' AND funcname = 'submit_attempt'"_qs)
        || !query.next())
        return;
    std::printf("kvizard.submit_attempt: %lld calls, %.0f us a call inside the function\n", query.value(0).toLongLong(),
                query.value(1).toDouble());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (host().isEmpty()) {
        std::fprintf(stderr,
                     "kvizard_server_bench needs a server: run it as\n"
                     "  scripts/test-server build-bench/bench/kvizard_server_bench\n");
        return 2;
    }
    run_admin(u"CREATE DATABASE "_qs + database(), u"postgres"_qs);
    {
        QString text;
        QTextStream out(&text), err(&text);
        if (run_server_init(keywords(superuser()), out, err) != 0)
            qFatal("--server-init: %s", qPrintable(text));
        run_admin(u"CREATE ROLE "_qs + pupil() + u" LOGIN IN ROLE kvizard_student"_qs);
        run_admin(u"CREATE ROLE bench_teacher_%1 LOGIN"_qs.arg(QCoreApplication::applicationPid()));
        if (run_server_grant(keywords(superuser()),
                             {u"bench_teacher_%1"_qs.arg(QCoreApplication::applicationPid()), u"7А"_qs}, out, err)
            != 0)
            qFatal("--server-grant: %s", qPrintable(text));
        run_admin(u"ALTER DATABASE "_qs + database() + u" SET track_functions = 'all'"_qs);
        run_admin(u"CREATE TABLE public.floor_attempts (LIKE kvizard.attempts INCLUDING ALL)"_qs);
        run_admin(u"CREATE TABLE public.floor_notified_attempts (LIKE kvizard.attempts INCLUDING ALL)"_qs);
        run_admin(u"CREATE TRIGGER floor_notify AFTER INSERT ON public.floor_notified_attempts "
                  "FOR EACH STATEMENT EXECUTE FUNCTION kvizard.notify_attempts()"_qs);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_disk_per_row();
    print_time_in_function();
    run_admin(u"DROP DATABASE "_qs + database() + u" WITH (FORCE)"_qs, u"postgres"_qs);
    run_admin(u"DROP ROLE "_qs + pupil(), u"postgres"_qs);
    run_admin(u"DROP ROLE bench_teacher_%1"_qs.arg(QCoreApplication::applicationPid()), u"postgres"_qs);
    return 0;
}
