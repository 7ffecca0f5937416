// Reading a school's server into the results window's data, beside its
// floor in the same run: COPY of the same rows TO STDOUT through libpq,
// the bytes received and nothing kept. Both run as a teacher's login,
// under the same row-level security. Goal: the reading at most twice the
// floor. Then the window itself, offscreen, opened on the server until it
// shows every tab, with the longest its thread went without a 10 ms
// timer's beat.
//
//   scripts/test-server build-bench/bench/kvizard_server_bench [--attempts=N] [Google Benchmark flags]
//
// It needs the throwaway cluster of scripts/test-server
// (KVIZARD_TEST_PGHOST); it makes a database of its own, fills it with N
// attempts (100,000 unless told; --attempts=1000000 for a district's year)
// of 20 questions in 30 classes, and drops it at the end.

#include "app/server_commands.h"
#include "app/server_reader.h"
#include "core/records/answer_record.h"
#include "ui/results_shell.h"
#include "ui/results_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QTimer>

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kvizard {

namespace {

qint64 attempt_count = 100000;
constexpr int questions = 20;
constexpr int classes = 30;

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

QString teacher()
{
    return QStringLiteral("kvizard_bench_teacher_%1").arg(QCoreApplication::applicationPid());
}

std::vector<ConnectionKeyword> as(const QString &user, const QString &name = database())
{
    return {{QStringLiteral("host"), host()}, {QStringLiteral("dbname"), name}, {QStringLiteral("user"), user}};
}

bool run(const std::vector<ConnectionKeyword> &where, const QString &sql, const QVariantList &values = {})
{
    ServerConnection server;
    if (const auto failed = server.open(where)) {
        std::fprintf(stderr, "%s\n", qPrintable(*failed));
        return false;
    }
    QSqlQuery query(server.database());
    bool done = false;
    if (values.isEmpty()) {
        done = query.exec(sql);
    } else {
        done = query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        done = done && query.exec();
    }
    if (!done)
        std::fprintf(stderr, "%s\n", qPrintable(server_error_text(query.lastError())));
    return done;
}

// One record of 20 questions, of which the rows are copies under other
// identities and names.
QString model_record()
{
    Attempt attempt;
    attempt.format = answer_record_format;
    attempt.program_version = QStringLiteral("0.1.0");
    attempt.id = QByteArray(32, '0');
    attempt.saved = QDateTime(QDate(2025, 9, 1), QTime(8, 0), Qt::OffsetFromUTC, 3 * 3600);
    attempt.log_line = QStringLiteral("01.09.2025  08:00:00\tУченик\t50");
    attempt.name = QStringLiteral("Ученик");
    attempt.default_name = QStringLiteral("Студент");
    attempt.bank_path = QStringLiteral("/srv/tests/bank.txt");
    attempt.bank_sha256 = QByteArray(64, 'a');
    attempt.time_limit = 40;
    attempt.minutes_used = 30;
    for (int k = 0; k < questions; ++k) {
        AnsweredQuestion question;
        question.number = k + 1;
        question.chosen = k % 2 ? 1 : 2;
        question.line = 10 + 5 * k;
        question.identity = QByteArray::number(k, 16).rightJustified(64, '0');
        question.offered = {1, 0, 0};
        question.earned = question.chosen == 1 ? 1 : 0;
        attempt.points += question.earned;
        attempt.questions.push_back(question);
    }
    attempt.maximum = questions;
    attempt.rating = 50;
    attempt.rating_text = QStringLiteral("50");
    attempt.grade = QStringLiteral("удовлетворительно");
    return QString::fromUtf8(record_line(attempt)).trimmed();
}

bool fill()
{
    const auto postgres = as(superuser(), QStringLiteral("postgres"));
    if (!run(postgres, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(database())))
        return false;
    QString out_text, err_text;
    QTextStream out(&out_text), err(&err_text);
    if (run_server_init(as(superuser()), out, err) != 0)
        return false;
    if (!run(postgres, QStringLiteral("CREATE ROLE %1 LOGIN").arg(teacher())))
        return false;
    QStringList grant{teacher()};
    for (int k = 0; k < classes; ++k)
        grant << QStringLiteral("класс %1").arg(k);
    if (run_server_grant(as(superuser()), grant, out, err) != 0)
        return false;
    // Straight into the table, as the submitting function would leave the
    // rows, a few hundred thousand a statement.
    const QString record = model_record();
    for (qint64 from = 0; from < attempt_count; from += 200000) {
        const QString sql = QStringLiteral(R"sql(
INSERT INTO kvizard.attempts (attempt_id, save, class_name, state, saved, name, points, maximum, rating, grade,
                              bank_sha256, log_line, record)
SELECT md5(i::text), 1, 'класс ' || (i % %1), 'saved', r.saved + i * interval '1 second', 'Ученик ' || (i % 997),
       (r.rec ->> 'points')::bigint, (r.rec ->> 'maximum')::bigint, 50, r.rec ->> 'grade', r.rec ->> 'bank_sha256',
       to_char((r.saved + i * interval '1 second') AT TIME ZONE '+03', 'DD.MM.YYYY  HH24:MI:SS') || E'\t' ||
           'Ученик ' || (i % 997) || E'\t50',
       r.rec || jsonb_build_object(
           'attempt', md5(i::text), 'name', 'Ученик ' || (i % 997),
           'saved', to_char((r.saved + i * interval '1 second') AT TIME ZONE '+03', 'YYYY-MM-DD"T"HH24:MI:SS') || '+03:00',
           'log_line', to_char((r.saved + i * interval '1 second') AT TIME ZONE '+03', 'DD.MM.YYYY  HH24:MI:SS')
               || E'\t' || 'Ученик ' || (i % 997) || E'\t50')
FROM (SELECT ?::jsonb AS rec, timestamptz '2025-09-01 08:00:00+03' AS saved) r,
     generate_series(%2::bigint, %3::bigint) i)sql")
                                .arg(classes)
                                .arg(from)
                                .arg(std::min(from + 200000, attempt_count) - 1);
        if (!run(as(superuser()), sql, {record}))
            return false;
    }
    return run(as(superuser()), QStringLiteral("VACUUM ANALYZE kvizard.attempts"));
}

void drop()
{
    const auto postgres = as(superuser(), QStringLiteral("postgres"));
    run(postgres, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database()));
    run(postgres, QStringLiteral("DROP ROLE IF EXISTS %1").arg(teacher()));
}

// The floor: the rows the reading asks for, copied out as text.
void copy_floor(benchmark::State &state)
{
    const std::string info =
        QStringLiteral("host=%1 dbname=%2 user=%3").arg(host(), database(), teacher()).toStdString();
    for (auto _ : state) {
        PGconn *connection = PQconnectdb(info.c_str());
        if (PQstatus(connection) != CONNECTION_OK) {
            state.SkipWithError(PQerrorMessage(connection));
            PQfinish(connection);
            return;
        }
        PGresult *started = PQexec(connection,
                                   "COPY (SELECT a.class_name, a.record::text, a.save FROM kvizard.attempts a ORDER BY "
                                   "a.class_name, a.saved, a.attempt_id, a.save) TO STDOUT");
        PQclear(started);
        qint64 bytes = 0;
        char *buffer = nullptr;
        int got = 0;
        while ((got = PQgetCopyData(connection, &buffer, 0)) > 0) {
            bytes += got;
            PQfreemem(buffer);
        }
        while (PGresult *result = PQgetResult(connection))
            PQclear(result);
        PQfinish(connection);
        benchmark::DoNotOptimize(bytes);
        state.counters["MB"] = double(bytes) / 1e6;
    }
    state.counters["attempts"] = double(attempt_count);
}

// What the results window runs off its thread on the server: every
// attempt read into its data.
void read_into_window(benchmark::State &state)
{
    for (auto _ : state) {
        const ResultsData data = read_server_results(as(teacher()), {}, {});
        if (!data.log_error.isEmpty()) {
            state.SkipWithError(qPrintable(data.log_error));
            return;
        }
        if (qint64(data.journal.rows.size()) != attempt_count) {
            state.SkipWithError("not every attempt was read");
            return;
        }
        benchmark::DoNotOptimize(data.journal.rows.data());
    }
    state.counters["attempts"] = double(attempt_count);
}

class SilentShell final : public ResultsShell {
public:
    QString open_file_name(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString save_file_name(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return {};
    }
    bool print(QWidget *, const QString &, const std::function<void(QPagedPaintDevice &)> &, QString &) override
    {
        return false;
    }
    void tell(QWidget *, const QString &, bool) override {}
    QString documents_folder() const override { return {}; }
    bool ask_text(QWidget *, const QString &, const QString &, QString &) override { return false; }
    QString data_folder() const override { return {}; }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// The window opened on the server, until its tabs show the figures.
void window_shows(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        SilentShell shell;
        ResultsWindow window(QString(), shell);
        window.show();
        Clock::duration longest{};
        Clock::time_point last = Clock::now();
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            longest = std::max(longest, now - last);
            last = now;
        });
        beat.start(10);
        window.open_server(QStringLiteral("сервер"),
                           [keywords = as(teacher())](const JournalFilter &filter, const ReadProgress &progress,
                                                      const CancelFlag *cancel) {
                               return read_server_results(keywords, filter, {}, progress, cancel);
                           });
        QElapsedTimer waited;
        waited.start();
        while ((window.loading() || window.figures_pending()) && waited.elapsed() < 30 * 60 * 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        beat.stop();
        if (!window.results() || qint64(window.results()->journal.rows.size()) != attempt_count) {
            state.SkipWithError("the window did not show every attempt");
            return;
        }
        state.counters["longest_beat_ms"] = std::chrono::duration<double, std::milli>(longest).count();
        window.close();
    }
    state.counters["attempts"] = double(attempt_count);
}

} // namespace

} // namespace kvizard

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::vector<char *> rest;
    for (int k = 0; k < argc; ++k) {
        if (std::strncmp(argv[k], "--attempts=", 11) == 0)
            kvizard::attempt_count = std::atoll(argv[k] + 11);
        else
            rest.push_back(argv[k]);
    }
    if (kvizard::host().isEmpty()) {
        std::fprintf(stderr, "kvizard_server_reading_bench: run it under scripts/test-server (KVIZARD_TEST_PGHOST)\n");
        return 2;
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (!kvizard::fill()) {
        kvizard::drop();
        return 1;
    }
    benchmark::RegisterBenchmark("server/copy_floor", kvizard::copy_floor)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("server/read_into_window", kvizard::read_into_window)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("server/window_shows", kvizard::window_shows)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kvizard::drop();
    return 0;
}
