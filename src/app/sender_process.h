#pragma once

// The sender the student's program starts after each record it queues for
// the server: `kvizard --send-queue` in a process of its own, in a session
// of its own, so that closing the program neither waits for it nor ends
// it, and its output goes nowhere (a student never sees a server's
// message). libpq's cancel request (PQcancel) has no time-out of its own,
// so the process is killed when its time is up, whatever it is doing:
// what it has not sent stays queued.

#include "ui/server_submission.h"

#include <QString>
#include <QStringList>

namespace kvizard {

// How long one sender may run, in seconds, before it is killed.
inline constexpr unsigned sender_time_limit_s = 60;

class SenderProcess final : public SenderStart {
public:
    // program is run with arguments; nothing is waited for.
    SenderProcess(QString program, QStringList arguments, unsigned time_limit_s = sender_time_limit_s);

    // `kvizard --send-queue --server-settings FILE` of the program running.
    static SenderProcess for_settings(const QString &server_settings);

    void start() override;

private:
    QString program_;
    QStringList arguments_;
    unsigned time_limit_s_;
};

} // namespace kvizard
