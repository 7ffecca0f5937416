#pragma once

// The optional Kvizard-server.ini: where a school's PostgreSQL server is,
// and which class this machine's attempts belong to. Without the file,
// nothing goes to a server. Passwords are never in it: libpq takes them
// from its own password or service file.

#include "core/base/file_exists.h"
#include "core/base/outcome.h"

#include <QString>
#include <QStringView>

namespace kvizard {

inline constexpr QStringView server_settings_file_name = u"Kvizard-server.ini";

// The folder searched last, for the settings that an administrator lays
// out for every user of a machine.
inline constexpr QStringView system_server_settings_folder = u"/etc/kvizard";

struct ServerSettings {
    // libpq's keyword form: "host=/var/run/postgresql dbname=kvizard".
    QString connection;
    // Empty when the file names none: the class is then derived.
    QString class_name;
};

// The server settings to read: named when it is not empty (a file, or a
// postgresql:// address that connection_from_command_line takes); else
// Kvizard-server.ini beside settings_path (the Kvizard.ini in use), in
// config_folder, then in system_folder, the first that exists. Empty when
// none does: the program then uses no server.
QString locate_server_settings(const QString &named, const QString &settings_path, const QString &config_folder,
                               const FileExists &file_exists,
                               const QString &system_folder = system_server_settings_folder.toString());

// Whether text is a postgresql:// (or postgres://) address rather than a
// file: taken only on the command line, since "//" begins a comment in
// the file.
bool is_connection_uri(QStringView text);

// The two value lines of the file, read as Kvizard.ini's are (comments
// after "//", blank lines, windows-1251 or UTF-8): the connection, then the
// class if there is one; nothing after them is read. A file that cannot be
// read, that has no connection line, or whose connection is an address
// that the comment rule cut short, is refused with a Russian message and
// the line it concerns.
Outcome<ServerSettings> read_server_settings(const QString &path);

} // namespace kvizard
