#pragma once

// kvizard --server-init and --server-grant, the administrator's commands
// that set up a school's PostgreSQL server, each in one transaction, and
// --send-queue.

#include "app/server_connection.h"

#include <QStringList>

class QTextStream;

namespace kvizard {

class TerminalProgress;

// Creates the schema kvizard, its tables, roles and functions, or upgrades
// an older one to server_schema_version; a schema at that version is left
// as it is. 0 when the schema is at the version afterwards; 1 when the
// server refused (nothing is then changed).
int run_server_init(const std::vector<ConnectionKeyword> &connection, QTextStream &out, QTextStream &err);

// Grants login, an existing login of the server, the role kvizard_teacher
// and the attempts of each class of arguments[1…] (arguments[0] is the
// login). 0 when granted; 1 when the server refused (nothing is then
// granted); 2 without a login and a class.
int run_server_grant(const std::vector<ConnectionKeyword> &connection, const QStringList &arguments, QTextStream &out,
                     QTextStream &err);

// Sends the queue at queue_path (send_queue()): says how many records went
// and reports each line refused. 0 when the whole queue went; 1 when a line
// was refused or torn, or sending stopped (the rest stays queued).
int run_send_queue(const std::vector<ConnectionKeyword> &connection, const QString &queue_path, QTextStream &out,
                   QTextStream &err);

// The command of request: its settings found as find_server_settings()
// finds them, then the command run; the queue is in data_folder. progress,
// where given, shows how far --server-import has got.
int run_server_command(const struct ServerRequest &request, const QString &settings_path, const QString &config_folder,
                       const QString &data_folder, QTextStream &out, QTextStream &err,
                       TerminalProgress *progress = nullptr);

} // namespace kvizard
