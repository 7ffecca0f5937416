#pragma once

// Where the student's records go besides the answer record file when a
// school's server is configured (Kvizard-server.ini): each is appended to
// the local queue (core/server/server_queue.h) at once, and a sender is
// started that sends the queue in the background. The window waits for no
// sender and shows nothing of what becomes of it. Production starts a
// detached `kvizard --send-queue` (app/sender_process.h); tests hand in a
// scripted sender.

#include <QString>

namespace kvizard {

class SenderStart {
public:
    virtual ~SenderStart() = default;
    // Starts sending the queue and returns at once; reports nothing.
    virtual void start() = 0;
};

struct ServerSubmission {
    // The queue (server_queue_path()); empty when no server is configured,
    // and then nothing goes to one.
    QString queue_path;
    // The class of the server's settings; empty when they name none, and
    // then it is the class of the log (class_of_log()).
    QString class_name;
    SenderStart *sender = nullptr;
};

} // namespace kvizard
