#pragma once

// Sending the queue (core/server/server_queue.h) to a school's server with
// libpq's asynchronous calls, each wait bounded: Qt SQL's driver blocks in
// PQexec, and libpq has no time-out of its own for a query. A request that
// outlives its time is cancelled (PQcancel) and the rest stays queued.

#include "app/server_connection.h"

#include <QStringList>

#include <optional>

namespace kvizard {

struct SendLimits {
    // How long connecting may take, and each request after it.
    int connect_ms = 5000;
    int request_ms = 10000;
};

struct SendOutcome {
    // Records the server has now: stored, or stored already.
    qint64 sent = 0;
    // The lines the server refused, and the torn lines, each reported in
    // Russian with its line, and dropped from the queue.
    QStringList refused;
    // Why sending stopped before the end: no connection, a time-out, a
    // fault of the server's. What was not sent stays queued.
    std::optional<QString> failure;
};

// Sends every record of the queue at queue_path, in order, and drops from
// it those the server has or refused.
SendOutcome send_queue(const std::vector<ConnectionKeyword> &connection, const QString &queue_path,
                       const SendLimits &limits = {});

} // namespace kvizard
