#include "app/libpq_wait.h"

#include <poll.h>

#include <cerrno>

namespace kvizard {

QString late_text(int limit_ms)
{
    return QStringLiteral("сервер не ответил за %1 с").arg(QString::number(limit_ms / 1000.0).replace(u'.', u','));
}

QString connection_error(PGconn *connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

SocketWait wait_for_socket(PGconn *connection, bool for_writing, const QDeadlineTimer &deadline,
                           const CancelFlag *cancel)
{
    pollfd watched{PQsocket(connection), short(for_writing ? POLLOUT : POLLIN), 0};
    if (watched.fd < 0)
        return SocketWait::failed;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return SocketWait::cancelled;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return SocketWait::late;
        const int ready = ::poll(&watched, 1, int(qMin<qint64>(left, cancel ? 100 : 1000)));
        if (ready > 0)
            return SocketWait::ready;
        if (ready < 0 && errno != EINTR)
            return SocketWait::failed;
    }
}

std::optional<QString> connect_within(const std::vector<ConnectionKeyword> &keywords, int limit_ms,
                                      const CancelFlag *cancel, PgConnection &connection)
{
    std::vector<QByteArray> texts;
    for (const ConnectionKeyword &pair : keywords) {
        texts.push_back(pair.keyword.toUtf8());
        texts.push_back(pair.value.toUtf8());
    }
    std::vector<const char *> names, values;
    for (size_t i = 0; i < texts.size(); i += 2) {
        names.push_back(texts[i].constData());
        values.push_back(texts[i + 1].constData());
    }
    names.push_back(nullptr);
    values.push_back(nullptr);
    connection.reset(PQconnectStartParams(names.data(), values.data(), 0));
    if (!connection)
        return QStringLiteral("не хватает памяти для подключения");
    if (PQstatus(connection.get()) == CONNECTION_BAD)
        return connection_error(connection.get());
    const QDeadlineTimer deadline(limit_ms);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED)
            return connection_error(connection.get());
        switch (wait_for_socket(connection.get(), state == PGRES_POLLING_WRITING, deadline, cancel)) {
        case SocketWait::ready:
            break;
        case SocketWait::late:
            return late_text(limit_ms);
        case SocketWait::cancelled:
            return QString();
        case SocketWait::failed:
            return connection_error(connection.get());
        }
        state = PQconnectPoll(connection.get());
    }
    // The server's notices are not for the person at the machine.
    PQsetNoticeProcessor(
        connection.get(), [](void *, const char *) {}, nullptr);
    if (PQsetnonblocking(connection.get(), 1) != 0)
        return connection_error(connection.get());
    return std::nullopt;
}

} // namespace kvizard
