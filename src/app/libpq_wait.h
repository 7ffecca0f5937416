#pragma once

// The few libpq calls that the sender and the teacher's reading share:
// connecting asynchronously within a time, and waiting on the socket with
// a deadline. libpq has no time-out for a query, and Qt SQL's driver
// blocks in PQexec, so every wait on the server goes through here.

#include "app/server_connection.h"
#include "core/base/progress.h"

#include <QDeadlineTimer>
#include <QString>

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <vector>

namespace kvizard {

struct ConnectionCloser {
    void operator()(PGconn *connection) const { PQfinish(connection); }
};
using PgConnection = std::unique_ptr<PGconn, ConnectionCloser>;

struct ResultClearer {
    void operator()(PGresult *result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, ResultClearer>;

// "сервер не ответил за 5 с", "за 0,5 с": seconds as Russian writes them.
QString late_text(int limit_ms);

// libpq's last message on the connection, on one line's ends trimmed.
QString connection_error(PGconn *connection);

enum class SocketWait { ready, late, cancelled, failed };

// Waits until the connection's socket is ready for reading or writing,
// the deadline passes or, looked at every tenth of a second, cancel is
// set.
SocketWait wait_for_socket(PGconn *connection, bool for_writing, const QDeadlineTimer &deadline,
                           const CancelFlag *cancel = nullptr);

// Connects within limit_ms, the connection then non-blocking and its
// notices not printed; the reason it cannot, an empty reason when
// cancelled, or nothing.
std::optional<QString> connect_within(const std::vector<ConnectionKeyword> &keywords, int limit_ms,
                                      const CancelFlag *cancel, PgConnection &connection);

} // namespace kvizard
