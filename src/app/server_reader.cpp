/*
 * Reads a school's attempts from PostgreSQL through libpq's asynchronous calls, writes changes of
 * exclusions back, and watches a channel for notices of new attempts. The requests go through
 * run_within(), whose result has three meanings: nothing for success, an empty string for a
 * cancel, and text for a failure. Callers must keep these apart. read_server_results() asks for
 * everything in one transaction and parses rows on other threads, while ServerListener connects on
 * a worker thread and then hands the connection to its own.
 */
#include "app/server_reader.h"

#include "app/libpq_wait.h"

#include "core/review/published_points.h"
#include "core/server/published_schema.h"
#include "core/server/server_reading.h"
#include "core/server/server_settings.h"
#include "core/text/text_file.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QSocketNotifier>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>
#include <functional>

namespace kvizard {

namespace {

// A null flag means that the reading cannot be cancelled. Relaxed order is enough, since the flag
// guards no other data.
bool cancelled(const CancelFlag *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// How the reading names the waits.
using Wait = SocketWait;

// Runs one statement with its bound values, handing each row to row as it
// comes (libpq's single-row mode); the reason it failed, an empty reason
// when cancelled, or nothing. After a failure or a cancel the connection
// is to be closed: what the request still sends is not read.
std::optional<QString> run_within(PGconn *connection, const ServerStatement &statement, int limit_ms,
                                  const CancelFlag *cancel, const std::function<void(const PGresult *)> &row)
{
    const QByteArray sql = statement.sql.toUtf8();
    std::vector<QByteArray> texts;
    for (const QString &value : statement.values)
        texts.push_back(value.toUtf8());
    // The pointers are taken once texts is complete, and texts must outlive the sending.
    // constData() is not null even for a null string, so an empty value goes out as empty text and
    // not as SQL NULL.
    std::vector<const char *> values;
    for (const QByteArray &text : texts)
        values.push_back(text.constData());
    if (!PQsendQueryParams(connection, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr,
                           0))
        return connection_error(connection);
    // libpq accepts this mode only between the sending and the first PQgetResult(). Without it the
    // whole result would be gathered in memory before the first row is seen.
    if (row)
        PQsetSingleRowMode(connection);
    // A reading stopped is not cancelled with PQcancel, which opens a
    // connection of its own and may wait as long as the server is away:
    // the caller closes this one, which ends the request.
    const auto stopped = [&](Wait wait) -> std::optional<QString> {
        // Turns a wait into run_within()'s own result; nothing means go on.
        if (wait == Wait::ready)
            return std::nullopt;
        if (wait == Wait::cancelled)
            return QString();
        return wait == Wait::late ? late_text(limit_ms) : connection_error(connection);
    };
    QDeadlineTimer deadline(limit_ms);
    for (;;) {
        // PQflush() gives 1 while part of the request is still unsent, which happens when the
        // socket's buffer is full.
        const int flushed = PQflush(connection);
        if (flushed < 0)
            return connection_error(connection);
        if (flushed == 0)
            break;
        if (const auto failed = stopped(wait_for_socket(connection, true, deadline, cancel)))
            return failed;
    }
    // The first error is kept while the loop reads on: PQgetResult() must give null before the
    // connection can take another statement.
    std::optional<QString> failure;
    qint64 rows = 0;
    for (;;) {
        while (PQisBusy(connection)) {
            if (const auto failed = stopped(wait_for_socket(connection, false, deadline, cancel)))
                return failed;
            if (!PQconsumeInput(connection))
                return connection_error(connection);
            // The limit is on silence, not on the whole request. With 10000 ms, a reading that
            // gets data every 3 seconds may run for a minute, but 10 seconds without any ends it.
            deadline = QDeadlineTimer(limit_ms);
        }
        const PgResult result(PQgetResult(connection));
        if (!result)
            return failure;
        const ExecStatusType status = PQresultStatus(result.get());
        // In single-row mode the rows come as PGRES_SINGLE_TUPLE, and a PGRES_TUPLES_OK without
        // rows closes them. That last result matches neither branch, so it is neither handed to
        // row nor taken for an error.
        if (status == PGRES_SINGLE_TUPLE || (status == PGRES_TUPLES_OK && !row)) {
            if (row)
                row(result.get());
            // Rows that are already buffered need no wait, so the waits alone might not notice a
            // cancel. This looks at rows 4096, 8192 and so on.
            if (++rows % 4096 == 0 && cancelled(cancel))
                return QString();
        } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !failure) {
            const char *primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
            const char *state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
            failure =
                primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
            // A student's login, say, in the settings of a lab machine.
            if (state && qstrcmp(state, "42501") == 0)
                failure = QStringLiteral("вход %1 не может читать попытки: их читает вход учителя, которому "
                                         "выданы классы (kvizard --server-grant ВХОД КЛАСС…)")
                              .arg(QString::fromUtf8(PQuser(connection)));
            // An empty reason would tell the caller of a cancel, so a failure must have some text.
            if (failure->isEmpty())
                failure = QStringLiteral("сервер не дал ответа");
        }
    }
}

// The first column of each row of a statement.
std::optional<QString> column_within(PGconn *connection, const ServerStatement &statement, int limit_ms,
                                     const CancelFlag *cancel, QStringList &column)
{
    // The text is copied here because the result is cleared as soon as the callback returns. An
    // SQL NULL becomes an empty string.
    return run_within(connection, statement, limit_ms, cancel, [&column](const PGresult *result) {
        for (int k = 0; k < PQntuples(result); ++k)
            column << QString::fromUtf8(PQgetvalue(result, k, 0), PQgetlength(result, k, 0));
    });
}

// Each row of a statement, its columns as text.
std::optional<QString> rows_within(PGconn *connection, const ServerStatement &statement, int limit_ms,
                                   const CancelFlag *cancel, QList<QStringList> &rows)
{
    return run_within(connection, statement, limit_ms, cancel, [&rows](const PGresult *result) {
        for (int k = 0; k < PQntuples(result); ++k) {
            QStringList columns;
            for (int c = 0; c < PQnfields(result); ++c)
                columns << QString::fromUtf8(PQgetvalue(result, k, c), PQgetlength(result, k, c));
            rows << columns;
        }
    });
}

// A statement of Qt SQL's "?" placeholders with libpq's "$1", "$2"…: the
// statements of exclusions hold no "?" of their own.
ServerStatement numbered(const QString &sql, QStringList values)
{
    // For example, "a = ? AND b = ?" becomes "a = $1 AND b = $2", with values in the same order.
    // There must be as many values as question marks.
    QString text;
    int number = 0;
    for (const QChar c : sql)
        text += c == u'?' ? QStringLiteral("$%1").arg(++number) : QString(c);
    return {text, std::move(values)};
}

} // namespace

TeachersServer teachers_server(const QStringList &logs, const QString &settings_path, const QString &config_folder,
                               const QString &named_settings)
{
    TeachersServer server;
    QString named = named_settings;
    if (!named.isEmpty()) {
        if (!logs.isEmpty()) {
            server.used = true;
            server.error = QStringLiteral("с --server-settings попытки читаются с сервера: журнал LOG не указывают");
            return server;
        }
    } else if (logs.size() == 1 && is_connection_uri(logs.first())) {
        // An address given as the only log goes the same way as one given in --server-settings.
        named = logs.first();
    } else if (!logs.isEmpty()
               || locate_server_settings({}, settings_path, config_folder, is_ordinary_file).isEmpty()) {
        // used stays false here, which tells the caller to read files.
        return server;
    }
    // From here on a server is meant, so a failure is reported in error and does not fall back to
    // files.
    server.used = true;
    const Outcome<ServerSettings> settings = find_server_settings(named, settings_path, config_folder);
    if (!settings) {
        server.error = settings.failure().message;
        return server;
    }
    Outcome<std::vector<ConnectionKeyword>> keywords = connection_keywords(settings.value().connection);
    if (!keywords)
        server.error = keywords.failure().message;
    else
        server.connection = std::move(keywords.value());
    return server;
}

QString server_label(const std::vector<ConnectionKeyword> &connection)
{
    QString database, host;
    // host wins over hostaddr in either order: a later host overwrites the address, and a later
    // hostaddr is passed over once host is set.
    for (const ConnectionKeyword &pair : connection) {
        if (pair.keyword == u"dbname")
            database = pair.value;
        else if (pair.keyword == u"host" || (pair.keyword == u"hostaddr" && host.isEmpty()))
            host = pair.value;
    }
    QString label = QStringLiteral("сервер");
    if (!database.isEmpty())
        label += u' ' + database;
    if (!host.isEmpty())
        label += QStringLiteral(" на ") + host;
    return label;
}

// The steps depend on their order: the encoding decides what may be asked, the count comes before
// the rows for the sake of progress, and the marks come last in the same transaction. An early
// return lets go of the connection, which ends the request.
ResultsData read_server_results(const std::vector<ConnectionKeyword> &connection, const JournalFilter &filter,
                                const ResultsSources &sources, const ReadProgress &progress, const CancelFlag *cancel,
                                const ReadLimits &limits)
{
    const QString label = server_label(connection);
    // An empty reason becomes data marked as cancelled; any other becomes a failure, which the
    // window can show.
    const auto stopped = [&](const QString &reason) {
        if (reason.isEmpty()) {
            ResultsData data;
            data.server = label;
            data.log_path = label;
            data.cancelled = true;
            return data;
        }
        return server_failure(label, reason);
    };
    PgConnection server;
    // The prefix is added only to a real reason. Added to an empty one, it would turn a cancel
    // into a failure.
    if (const auto failed = connect_within(connection, limits.connect_ms, cancel, server))
        return stopped(failed->isEmpty() ? QString()
                                         : QStringLiteral("не удалось подключиться к серверу: %1").arg(*failed));
    // One snapshot: the count, the choices and the rows agree.
    const int limit = limits.request_ms;
    // Nothing commits this transaction: it only reads, and closing the connection ends it.
    if (const auto failed = run_within(
            server.get(), {QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), {}}, limit, cancel, {}))
        return stopped(*failed);
    // Only a database of UTF-8 compares letters rather than bytes: in
    // another, the name part is left to the window's own filter.
    JournalFilter asked = filter;
    QStringList encoding;
    if (const auto failed =
            column_within(server.get(), {QStringLiteral("SHOW server_encoding"), {}}, limit, cancel, encoding))
        return stopped(*failed);
    // value(0) is empty when no row came, so a missing answer counts as another encoding. Only the
    // copy in asked is changed.
    if (encoding.value(0) != u"UTF8")
        asked.name_part.clear();
    QStringList count;
    if (const auto failed = column_within(server.get(), server_count_statement(asked), limit, cancel, count))
        return stopped(*failed);
    // Used for progress alone, so a count that cannot be read, which gives 0, loses no rows.
    const qint64 total = count.value(0).toLongLong();
    QStringList classes, banks;
    // Rows that the server has filtered need not show every class and bank there is, so the
    // choices are asked for separately. Otherwise both lists reach finish() empty.
    if (filters_on_server(asked)) {
        if (const auto failed = column_within(server.get(), {server_classes_query(), {}}, limit, cancel, classes))
            return stopped(*failed);
        if (const auto failed = column_within(server.get(), {server_banks_query(), {}}, limit, cancel, banks))
            return stopped(*failed);
    }
    if (progress)
        progress(0, total);
    ServerResults results(label, sources.locale);
    // The rows are read in batches on other threads while the next ones
    // come, and added in their order; a few batches wait at most.
    struct Batch {
        // The two vectors run in parallel: classes[k] belongs to records[k], so both must grow
        // together. The record stays as bytes, to be parsed on the worker thread.
        std::vector<QString> classes;
        std::vector<QByteArray> records;
    };
    constexpr size_t batch_rows = 2048;
    // Limits the memory used: a ninth batch makes the reader wait for the oldest, so at most 8 ×
    // 2048 = 16384 sent rows are pending between batches. While it waits, no more is read from the
    // socket.
    constexpr size_t batches_waiting = 8;
    std::deque<QFuture<std::vector<ServerRow>>> reading;
    Batch batch;
    qint64 received = 0;
    const QLocale locale = sources.locale;
    // Takes the oldest batch, waiting for it if need be. Later batches may be ready sooner, but
    // taking them first would break the server's order of rows.
    const auto add_first = [&] {
        for (ServerRow &row : reading.front().takeResult())
            results.add(std::move(row));
        reading.pop_front();
    };
    const auto send_batch = [&] {
        // Happens at the end when no rows came or their number is a multiple of 2048.
        if (batch.records.empty())
            return;
        // The task owns its rows and its locale, and shares nothing with this function; the
        // exchange leaves an empty batch for the next rows.
        reading.push_back(QtConcurrent::run([batch = std::exchange(batch, Batch()), locale] {
            std::vector<ServerRow> rows;
            rows.reserve(batch.records.size());
            for (size_t k = 0; k < batch.records.size(); ++k)
                rows.push_back(parse_server_row(batch.classes[k], batch.records[k], locale));
            return rows;
        }));
        while (reading.size() > batches_waiting)
            add_first();
    };
    const auto failed =
        run_within(server.get(), server_read_statement(asked), limit, cancel, [&](const PGresult *result) {
            // The statement must give the class as column 0 and the record as column 1.
            for (int k = 0; k < PQntuples(result); ++k) {
                batch.classes.push_back(QString::fromUtf8(PQgetvalue(result, k, 0), PQgetlength(result, k, 0)));
                batch.records.emplace_back(PQgetvalue(result, k, 1), PQgetlength(result, k, 1));
                if (batch.records.size() == batch_rows)
                    send_batch();
                if (progress && ++received % 4096 == 0)
                    progress(received, total);
            }
        });
    // Sends the remainder: of 5000 rows, two batches of 2048 have gone and 904 are left.
    send_batch();
    // A failed reading's batches are waited for, and let go.
    while (!reading.empty()) {
        if (failed) {
            reading.front().waitForFinished();
            reading.pop_front();
        } else {
            add_first();
        }
    }
    if (failed)
        return stopped(*failed);
    // A reading of fewer than 4096 rows may end without having looked at the flag, so it is looked
    // at once more before the remaining queries.
    if (cancelled(cancel))
        return stopped(QString());
    // What the server keeps of these attempts, in the same snapshot.
    ServerMarks marks;
    QList<QStringList> mismatches;
    if (const auto failed_marks =
            rows_within(server.get(), {server_points_mismatches_query(), {}}, limit, cancel, mismatches))
        return stopped(*failed_marks);
    // A row that points_mismatch_of() cannot make out is passed over and does not fail the
    // reading.
    for (const QStringList &row : mismatches)
        if (const std::optional<PointsMismatch> mismatch = points_mismatch_of(row))
            marks.mismatches.push_back(*mismatch);
    if (const auto failed_exclusions =
            rows_within(server.get(), {server_exclusions_query(), {}}, limit, cancel, marks.exclusion_rows))
        return stopped(*failed_exclusions);
    ResultsData data = results.finish(sources, classes, banks, marks);
    // The row callback reports only at multiples of 4096, so this brings progress to its end.
    if (progress)
        progress(total, total);
    return data;
}

std::optional<QString> change_server_exclusions(const std::vector<ConnectionKeyword> &connection,
                                                const std::vector<Exclusion> &left_out,
                                                const std::vector<Exclusion> &put_back, const ReadLimits &limits)
{
    PgConnection server;
    if (const auto failed = connect_within(connection, limits.connect_ms, nullptr, server))
        return QStringLiteral("не удалось подключиться к серверу: %1").arg(*failed);
    // All of them or none: a failure closes the connection, which rolls
    // the transaction back.
    std::vector<ServerStatement> statements{{QStringLiteral("BEGIN"), {}}};
    // An entry goes by its attempt's id. The log line is sent only when the id is empty, so the
    // server never gets both.
    for (const Exclusion &entry : left_out)
        statements.push_back(numbered(
            server_exclude_statement(),
            {QString::fromLatin1(entry.attempt), entry.attempt.isEmpty() ? entry.log_line : QString(), entry.reason}));
    for (const Exclusion &entry : put_back)
        statements.push_back(
            numbered(server_include_statement(),
                     {QString::fromLatin1(entry.attempt), entry.attempt.isEmpty() ? entry.log_line : QString()}));
    statements.push_back({QStringLiteral("COMMIT"), {}});
    // The first failure returns before COMMIT is reached. The time limit applies to each statement
    // and not to the whole list.
    for (const ServerStatement &statement : statements)
        if (const auto failed = run_within(server.get(), statement, limits.request_ms, nullptr, {}))
            return failed->isEmpty() ? QStringLiteral("сервер не дал ответа") : *failed;
    return std::nullopt;
}

struct ServerListener::State {
    std::vector<ConnectionKeyword> connection;
    PgConnection server;
    // A child of the listener, not owned by State. It stays set after the connection drops, and
    // the destructor relies on that.
    QSocketNotifier *notifier = nullptr;
    // Its result is a bare connection without an owner until the finished handler, or else the
    // destructor, takes it.
    QFutureWatcher<PGconn *> connecting;
    // Shared with the worker's task, which holds its own copy of the pointer.
    std::shared_ptr<CancelFlag> cancel = std::make_shared<CancelFlag>(false);
    // The server sends a notice at most once a second: what arrives within
    // the second after one comes without its own, and is read a little
    // after the last notice.
    QTimer tail;
};

ServerListener::ServerListener(std::vector<ConnectionKeyword> connection, QObject *parent)
    : QObject(parent), state_(std::make_unique<State>())
{
    state_->connection = std::move(connection);
    state_->tail.setSingleShot(true);
    state_->tail.setInterval(tail_ms);
    QObject::connect(&state_->tail, &QTimer::timeout, this, &ServerListener::arrived);
    QObject::connect(&state_->connecting, &QFutureWatcher<PGconn *>::finished, this, [this] {
        // Null when connecting or LISTEN failed or was cancelled; then started() is not emitted.
        PGconn *connected = state_->connecting.future().result();
        if (!connected)
            return;
        state_->server.reset(connected);
        state_->notifier = new QSocketNotifier(PQsocket(connected), QSocketNotifier::Read, this);
        QObject::connect(state_->notifier, &QSocketNotifier::activated, this, [this] {
            PGconn *server = state_->server.get();
            // PQnotifies() gives only what has already been read from the socket, so the input has
            // to be consumed first.
            if (!PQconsumeInput(server)) {
                // Dropped: no more notices.
                state_->notifier->setEnabled(false);
                // The notifier is switched off before this closes the socket, since it must not go
                // on watching a closed descriptor.
                state_->server.reset();
                return;
            }
            bool any = false;
            while (PGnotify *notice = PQnotifies(server)) {
                any = true;
                PQfreemem(notice);
            }
            // Several notices read together give one signal. Starting the timer again puts off its
            // end: after notices at 0 and 1 seconds, arrived() comes at both and once more at 2.5.
            if (any) {
                Q_EMIT arrived();
                state_->tail.start();
            }
        });
        Q_EMIT started();
    });
    // Started last, when the handler of finished is already connected.
    state_->connecting.setFuture(
        QtConcurrent::run([keywords = state_->connection, cancel = state_->cancel]() -> PGconn * {
            PgConnection server;
            if (connect_within(keywords, ReadLimits{}.connect_ms, cancel.get(), server))
                return nullptr;
            // LISTEN takes no bound parameters, so the channel's name is part of the text.
            const ServerStatement listen{QStringLiteral("LISTEN ") + server_attempts_channel.toString(), {}};
            if (run_within(server.get(), listen, ReadLimits{}.request_ms, cancel.get(), {}))
                return nullptr;
            // Gives up ownership so that the connection outlives this function; the failures above
            // leave it to be closed here.
            return server.release();
        }));
}

ServerListener::~ServerListener()
{
    state_->cancel->store(true);
    // The connecting gives up within a tenth of a second once told to.
    state_->connecting.waitForFinished();
    // The worker may have connected without the finished handler having run, and then nobody else
    // would close the connection. A notifier shows that the handler did run: if the connection
    // dropped later, server is null but the future still holds the old pointer, and finishing it
    // would free it twice.
    if (!state_->server && state_->connecting.future().isValid() && state_->connecting.future().resultCount() > 0)
        if (PGconn *connected = state_->connecting.future().result(); connected && !state_->notifier)
            PQfinish(connected);
}

bool ServerListener::listening() const
{
    // False while connecting, after a failure and after a drop.
    return state_->server != nullptr;
}

} // namespace kvizard
