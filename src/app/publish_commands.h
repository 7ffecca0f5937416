#pragma once

// kvizard --publish, which keeps a bank's questions and points on a
// school's server, and kvizard --server-import, which moves a school's
// logs and answer records in.

#include "app/server_connection.h"

#include <QStringList>

class QTextStream;

namespace kvizard {

class TerminalProgress;

// Publishes the bank arguments[0] under its file's SHA-256 (a teacher's
// login; the same bank again adds nothing). 0 when it is on the server
// afterwards; 1 when the bank cannot be read or the server refused; 2
// without exactly one bank.
int run_publish(const std::vector<ConnectionKeyword> &connection, const QStringList &arguments, QTextStream &out,
                QTextStream &err);

// Sends each log of arguments (a folder: its logs, as logs_named() finds
// them) with the records beside it, under the class class_of_log() gives:
// every record, one without an id under attempt_id_of_line(), and the
// log's lines without a record as journal lines. What the server has
// already adds nothing. Says on out what each log sent, on err each line
// that did not go and why; progress, where given, shows the reading and
// the sending. 0 when every line is on the server afterwards; 1 when a
// file or a line could not be read, the server refused a line, or the
// connection failed (what went stays; running again sends the rest); 2
// without a log.
int run_server_import(const std::vector<ConnectionKeyword> &connection, const QStringList &arguments, QTextStream &out,
                      QTextStream &err, TerminalProgress *progress = nullptr);

} // namespace kvizard
