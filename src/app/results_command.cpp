#include "app/results_command.h"

#include "app/qt_platform.h"
#include "app/server_reader.h"
#include "core/bank/settings_reader.h"
#include "core/review/results_data.h"
#include "ui/results/dark_palette.h"
#include "ui/results_window.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTextStream>

namespace kvizard {

namespace {

// For the developer's screenshots of a dark desktop theme, which a virtual
// display does not have: KVIZARD_RESULTS_PALETTE=dark starts the window in
// Fusion with a dark palette, as Breeze Dark and Adwaita dark colour it.
// Nothing else reads it, and the window is otherwise the desktop's.
void use_developer_palette()
{
    if (qEnvironmentVariable("KVIZARD_RESULTS_PALETTE") != QLatin1String("dark"))
        return;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(dark_palette());
}

// The window over a school's server, told of new attempts as they come.
int run_server_results(const TeachersServer &server, const QString &settings_path, QTextStream &err)
{
    if (!server.error.isEmpty()) {
        err << "kvizard: " << server.error << '\n';
        return 1;
    }
    QString default_name;
    if (const Outcome<Settings> settings = read_settings(settings_path))
        default_name = settings.value().default_name;
    QtResultsShell shell;
    ResultsWindow window(default_name, shell);
    ResultsSources sources;
    sources.default_name = default_name;
    sources.locale = QLocale();
    window.open_server(
        server_label(server.connection),
        [connection = server.connection, sources](const JournalFilter &filter, const ReadProgress &progress,
                                                  const CancelFlag *cancel) {
            return read_server_results(connection, filter, sources, progress, cancel);
        },
        [connection = server.connection](const std::vector<Exclusion> &left_out,
                                         const std::vector<Exclusion> &put_back) {
            return change_server_exclusions(connection, left_out, put_back);
        });
    ServerListener listener(server.connection);
    QObject::connect(&listener, &ServerListener::arrived, &window, &ResultsWindow::attempts_arrived);
    window.show();
    return QApplication::exec();
}

} // namespace

int run_results(const QStringList &logs, const QString &settings_path, QTextStream &err, const QString &server_settings)
{
    use_developer_palette();
    const TeachersServer server = teachers_server(
        logs, settings_path, QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation), server_settings);
    if (server.used)
        return run_server_results(server, settings_path, err);
    // A folder is the logs in it, one a class.
    const LogList named = logs_named(logs);
    if (!named.error.isEmpty()) {
        err << "kvizard: " << named.error << '\n';
        return 2;
    }
    // The settings give the name shown by default, which is no student's,
    // and the log when none is named.
    QString log = named.logs.value(0);
    QString default_name;
    QString problem;
    const Outcome<Settings> settings = read_settings(settings_path);
    if (settings) {
        default_name = settings.value().default_name;
        if (log.isEmpty())
            log = settings.value().log_path;
    } else if (log.isEmpty()) {
        QString message = settings.failure().message;
        message.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        problem = QStringLiteral("Не удалось прочитать настройки %1, в которых назван журнал: %2\nОткройте журнал "
                                 "через «Файл → Открыть журнал…» (Ctrl+O) или запустите kvizard --results ЖУРНАЛ.")
                      .arg(QDir::toNativeSeparators(settings_path), message);
    }

    QtResultsShell shell;
    ResultsWindow window(default_name, shell);
    window.show();
    if (log.isEmpty())
        window.show_problem(problem.isEmpty() ? QStringLiteral("В настройках не назван журнал результатов.") : problem);
    else if (named.logs.size() > 1)
        window.open_logs(named.logs);
    else
        window.open_log(log);
    return QApplication::exec();
}

} // namespace kvizard
