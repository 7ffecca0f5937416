#pragma once

// Reading a school's server for the teacher: the attempts the login may
// read, made into the ResultsData of the results window and --report
// (core/server/server_reading.h), and the notices of new attempts while
// the window is open. libpq's asynchronous calls, each wait bounded and
// cancellable, since Qt SQL's driver blocks in PQexec.

#include "app/server_connection.h"
#include "core/base/progress.h"
#include "core/review/exclusions.h"
#include "core/review/journal.h"
#include "core/review/results_data.h"

#include <QObject>

#include <memory>
#include <vector>

namespace kvizard {

struct ReadLimits {
    // How long connecting may take, and the server's longest silence in a
    // request: a reading of a large school takes longer, but never waits
    // that long for its next rows.
    int connect_ms = 5000;
    int request_ms = 10000;
};

// How the window and the messages name the server: "сервер kvizard на
// /var/run/postgresql".
QString server_label(const std::vector<ConnectionKeyword> &connection);

// Whether the teacher's commands (--results, --report) read a server
// rather than files: where logs is one postgresql:// address, or where
// there are no logs and the server's settings are found beside the
// settings file, in config_folder or in /etc/kvizard. A log named is read
// as a file, so a teacher can still open one. named, --server-settings's
// value, names the settings (or the address) to read instead, and then no
// log may be named. error says why a server meant cannot be used.
struct TeachersServer {
    bool used = false;
    std::vector<ConnectionKeyword> connection;
    QString error;
};
TeachersServer teachers_server(const QStringList &logs, const QString &settings_path, const QString &config_folder,
                               const QString &named = {});

// Reads the attempts that pass what of filter the server judges, in one
// snapshot, into the data; sources gives the default name, the locale, the
// class list and the files of exclusions. progress gets the rows read and
// their number; cancel, looked at every few thousand rows and while
// waiting, stops the reading, and the connection closed ends the request. A failure is the data's log_error
// (server_failure()).
ResultsData read_server_results(const std::vector<ConnectionKeyword> &connection, const JournalFilter &filter,
                                const ResultsSources &sources, const ReadProgress &progress = {},
                                const CancelFlag *cancel = nullptr, const ReadLimits &limits = {});

// Changes the login's exclusions on the server, in one transaction: the
// entries of left_out are left out with their reasons, those of put_back
// put back, each by its attempt's id or, without one, its log line. The
// reason in Russian where the server refused or could not be reached
// (an attempt of a class not granted to the login, say), and then nothing
// changes.
std::optional<QString> change_server_exclusions(const std::vector<ConnectionKeyword> &connection,
                                                const std::vector<Exclusion> &left_out,
                                                const std::vector<Exclusion> &put_back, const ReadLimits &limits = {});

// Listens on the server's channel of new attempts, connected off the
// window's thread and then watched by the event loop, which never waits
// for it. A connection that fails or drops says nothing: the teacher still
// has «Обновить».
class ServerListener final : public QObject {
    Q_OBJECT
public:
    // After a notice it tells once more, this long after the last one.
    static constexpr int tail_ms = 1500;

    explicit ServerListener(std::vector<ConnectionKeyword> connection, QObject *parent = nullptr);
    ~ServerListener() override;

    // Whether it listens now.
    bool listening() const;

Q_SIGNALS:
    // Attempts may have arrived since the last signal; how many the
    // notice does not say.
    void arrived();
    // It listens from now on.
    void started();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kvizard
