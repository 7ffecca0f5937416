#pragma once

// The commands that talk to a school's server: --server-init and
// --server-grant, which set it up, --send-queue, which sends what is
// queued for it, --publish and --server-import, which bring a teacher's
// bank and a school's files to it, and --server-settings, which names the
// server for them.

#include "app/command.h"

#include <QStringList>

class QCommandLineParser;

namespace kvizard {

// Kvizard-server.ini to read, or a postgresql:// address in its place.
QCommandLineOption server_settings_option();

Command server_options();

struct ServerRequest {
    enum class Action { init, grant, send, publish, import };
    Action action = Action::init;
    // The value of --server-settings, empty without it.
    QString settings;
    // --server-grant's LOGIN and CLASS…, --publish's BANK or
    // --server-import's LOG…: the command line's positional arguments.
    QStringList arguments;
};

// The request of parser's command line, where server_options() named a
// command.
ServerRequest server_request(const QCommandLineParser &parser);

} // namespace kvizard
