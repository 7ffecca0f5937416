/*
 * Sends the records waiting in a queue file to the server one by one and removes from the file
 * those that are settled. send_queue() reads the queue, passes each record to submit_within() over
 * one connection, and gathers the bytes of settled lines for a single drop at the end. A record
 * that is taken or refused is settled; a failed one ends the sending and stays queued with those
 * after it.
 */
#include "app/server_sender.h"

#include "app/libpq_wait.h"

#include "core/server/server_queue.h"
#include "core/server/server_schema.h"

#include <QSet>

namespace kvizard {

namespace {

// What the server said of one record.
struct Answer {
    enum class Kind { taken, refused, failed } kind = Kind::failed;
    QString text;
};

// Asks the server to stop a late request. PQcancel() opens a connection of its own and blocks, and
// its outcome is not looked at.
void cancel(PGconn *connection)
{
    if (PGcancel *handle = PQgetCancel(connection)) {
        char error[256];
        PQcancel(handle, error, sizeof error);
        PQfreeCancel(handle);
    }
}

Answer submit_within(PGconn *connection, const QueuedRecord &record, int limit_ms)
{
    const QByteArray statement = server_submit_call().toUtf8();
    const QByteArray class_name = record.class_name.toUtf8();
    // In the order of the call's parameters. No lengths are passed, so libpq reads each value up
    // to its terminating zero, which QByteArray provides.
    const char *values[] = {record.record.constData(), class_name.constData()};
    if (!PQsendQueryParams(connection, statement.constData(), 2, nullptr, values, nullptr, nullptr, 0))
        return {Answer::Kind::failed, connection_error(connection)};
    // Never renewed, so the limit covers the whole submission, sending and answer together.
    const QDeadlineTimer deadline(limit_ms);
    const QString late = late_text(limit_ms);
    for (;;) {
        const int flushed = PQflush(connection);
        if (flushed < 0)
            return {Answer::Kind::failed, connection_error(connection)};
        if (flushed == 0)
            break;
        if (wait_for_socket(connection, true, deadline) != SocketWait::ready) {
            cancel(connection);
            return {Answer::Kind::failed, late};
        }
    }
    Answer answer{Answer::Kind::failed, QStringLiteral("сервер не дал ответа")};
    // Reads on until PQgetResult() gives null, since otherwise the connection could not take the
    // next record.
    for (;;) {
        while (PQisBusy(connection)) {
            if (wait_for_socket(connection, false, deadline) != SocketWait::ready) {
                cancel(connection);
                return {Answer::Kind::failed, late};
            }
            if (!PQconsumeInput(connection))
                return {Answer::Kind::failed, connection_error(connection)};
        }
        const PgResult result(PQgetResult(connection));
        if (!result)
            return answer;
        const ExecStatusType status = PQresultStatus(result.get());
        // Success is exactly one row; a result of any other shape is handled as an error below.
        if (status == PGRES_TUPLES_OK && PQntuples(result.get()) == 1) {
            answer = {Answer::Kind::taken, QString::fromUtf8(PQgetvalue(result.get(), 0, 0))};
        } else {
            // Both fields are null when the result carries no server error, and then the answer is
            // failed, not refused.
            const char *state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
            const char *primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY);
            const QString text =
                primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQresultErrorMessage(result.get())).trimmed();
            // KV001 and KV002 are the submitting function's refusals, which
            // sending again would not change; anything else may pass.
            const bool refusal = state && (qstrcmp(state, "KV001") == 0 || qstrcmp(state, "KV002") == 0);
            answer = {refusal ? Answer::Kind::refused : Answer::Kind::failed, text};
        }
    }
}

} // namespace

SendOutcome send_queue(const std::vector<ConnectionKeyword> &connection, const QString &queue_path,
                       const SendLimits &limits)
{
    SendOutcome outcome;
    const QueueReading queue = read_queue(queue_path);
    if (!queue.error.isEmpty()) {
        outcome.failure = queue.error;
        return outcome;
    }
    QSet<QByteArray> done;
    for (const UnreadableLine &line : queue.unreadable.listed)
        outcome.refused << QStringLiteral("строка %1 очереди: %2").arg(line.line).arg(line.reason);
    // Unreadable lines leave the queue too, even if the server cannot be reached.
    for (const QByteArray &bytes : queue.unreadable_bytes)
        done.insert(bytes);
    if (!queue.records.empty()) {
        PgConnection server;
        if (const auto failed = connect_within(connection, limits.connect_ms, nullptr, server)) {
            outcome.failure = QStringLiteral("не удалось подключиться к серверу: %1").arg(*failed);
        } else {
            for (const QueuedRecord &record : queue.records) {
                const Answer answer = submit_within(server.get(), record, limits.request_ms);
                if (answer.kind == Answer::Kind::failed) {
                    outcome.failure = QStringLiteral("сервер не принял запись: %1").arg(answer.text);
                    // If the third of five records fails, two are settled and three stay for the
                    // next sending.
                    break;
                }
                if (answer.kind == Answer::Kind::taken)
                    ++outcome.sent;
                else
                    outcome.refused
                        << QStringLiteral("строка %1 очереди отклонена сервером: %2").arg(record.line).arg(answer.text);
                done.insert(record.bytes);
            }
        }
    }
    // Done after a failure as well, or records already taken would be sent again. An error here
    // replaces the earlier one.
    if (!done.isEmpty())
        if (const auto failed = drop_from_queue(queue_path, done))
            outcome.failure = *failed;
    return outcome;
}

} // namespace kvizard
