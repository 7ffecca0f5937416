#pragma once

// The Qt side of a school's PostgreSQL server: its connection string made
// into what Qt SQL's driver takes, and a connection of the driver's that
// closes with its owner.

#include "core/base/outcome.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace kvizard {

struct ServerSettings;

struct ConnectionKeyword {
    QString keyword;
    QString value;

    friend bool operator==(const ConnectionKeyword &, const ConnectionKeyword &) = default;
};

// The keywords that libpq reads from text, a keyword string
// ("host=/var/run/postgresql dbname=kvizard") or a postgresql:// address,
// in libpq's order; PQconninfoParse() reads them. Refused with a Russian
// message: what libpq cannot read, and a password, which belongs in
// libpq's password or service file and never in our settings.
Outcome<std::vector<ConnectionKeyword>> connection_keywords(const QString &text);

// The server's settings for a command: named is --server-settings (a file,
// or an address, which names no class), else Kvizard-server.ini found
// beside settings_path, in config_folder or in /etc/kvizard. Refused when
// there is none, or it cannot be read.
Outcome<ServerSettings> find_server_settings(const QString &named, const QString &settings_path,
                                             const QString &config_folder);

// A connection to the server through Qt SQL's PostgreSQL driver, of a name
// of its own, removed when the object goes.
class ServerConnection {
public:
    ServerConnection();
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    // Connects; the Russian reason when it cannot.
    std::optional<QString> open(const std::vector<ConnectionKeyword> &keywords);
    QSqlDatabase database() const;

private:
    QString name_;
};

// What the server said, for a message: its own text when it gave one.
QString server_error_text(const class QSqlError &error);

} // namespace kvizard
