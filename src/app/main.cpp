#include "app/check_command.h"
#include "app/command_line.h"
#include "app/exchange_options.h"
#include "app/init_command.h"
#include "app/print_options.h"
#include "app/qt_platform.h"
#include "app/report_command.h"
#include "app/report_options.h"
#include "app/results_command.h"
#include "app/sender_process.h"
#include "app/server_commands.h"
#include "app/server_options.h"
#include "app/terminal_progress.h"
#include "core/bank/settings_reader.h"
#include "core/server/server_queue.h"
#include "core/server/server_settings.h"
#include "core/text/text_file.h"
#include "core/version.h"
#include "ui/kvizard_app.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>

#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Whether arg is option, alone or with its value after "=".
bool is_option(const char *arg, const char *option)
{
    // The character after the match has to end the name: for the option "--all", the arguments
    // "--all" and "--all=x" match but "--allow" does not. Reading arg[length] stays inside the
    // string, since an equal prefix means that arg has at least length characters.
    const size_t length = std::strlen(option);
    return std::strncmp(arg, option, length) == 0 && (arg[length] == '\0' || arg[length] == '=');
}

bool has_option(int argc, char **argv, const char *option)
{
    for (int i = 1; i < argc; ++i)
        if (is_option(argv[i], option))
            return true;
    return false;
}

// The commands that run without a window, and so without a display: every
// command but --results; their options given without them get their
// message there too.
bool runs_without_window(int argc, char **argv, const kvizard::Commands &commands)
{
    for (const char *option : {"--help", "-h", "--help-all", "--version", "-v", "-?"})
        if (has_option(argc, argv, option))
            return true;
    // An option that --results shares with other commands (--server-settings)
    // keeps the window's start where --results is given.
    const QStringList results_options =
        has_option(argc, argv, "--results") ? kvizard::option_names(commands.results) : QStringList();
    for (const kvizard::Command *command : commands.all())
        if (command != &commands.results)
            for (const QString &option : kvizard::option_names(*command))
                if (!results_options.contains(option) && has_option(argc, argv, option.toLatin1().constData()))
                    return true;
    return false;
}

// Whether the pages of a PDF are to be drawn, which needs Qt Gui: --print,
// or --report to a .pdf (the value of --output, looked at before Qt reads
// the command line).
bool draws_pages(int argc, char **argv)
{
    if (has_option(argc, argv, "--print"))
        return true;
    if (!has_option(argc, argv, "--report"))
        return false;
    // A later --output replaces an earlier one, as in the parser's value(), so that both see the
    // same name. The name is the next argument or follows the "=", 9 being the length of
    // "--output=": "--output=r.pdf" gives "r.pdf". A final --output with nothing after it is
    // passed over here, and the parser reports it later.
    QString output;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc)
            output = QString::fromLocal8Bit(argv[i + 1]);
        else if (std::strncmp(argv[i], "--output=", 9) == 0)
            output = QString::fromLocal8Bit(argv[i] + 9);
    }
    return kvizard::report_is_pdf(output);
}

QString config_folder()
{
    // Qt makes the application name part of this path and of the one in data_folder(), so both may
    // be called only after ProgramTexts has set the name.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString data_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString settings_path(const QCommandLineParser &parser)
{
    return kvizard::locate_settings(parser.value(kvizard::settings_option()), QCoreApplication::applicationDirPath(),
                                    config_folder(), kvizard::is_ordinary_file);
}

// The sample bank for --init: beside an installed program, or else in the
// system's data folders.
QString sample_bank_for_init()
{
    const QString beside =
        kvizard::installed_sample_bank(QCoreApplication::applicationDirPath(), kvizard::is_ordinary_file);
    if (!beside.isEmpty())
        return beside;
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("kvizard/sample-bank.txt"));
}

// The settings a start with the window reads; an installed program that
// finds none anywhere writes them first, as --init does.
QString window_settings_path(const QCommandLineParser &parser)
{
    const QString located = settings_path(parser);
    const QString bank =
        kvizard::installed_sample_bank(QCoreApplication::applicationDirPath(), kvizard::is_ordinary_file);
    if (!kvizard::is_first_start(parser.value(kvizard::settings_option()), located, bank, kvizard::is_ordinary_file))
        return located;
    QTextStream err(stderr);
    kvizard::run_first_start(config_folder(), data_folder(), bank, err);
    return settings_path(parser);
}

// Kvizard-server.ini beside the settings in use, in the user's
// configuration folder or in /etc/kvizard; empty without one, and then
// nothing goes to a server.
QString window_server_settings(const QString &settings)
{
    return kvizard::locate_server_settings({}, settings, config_folder(), kvizard::is_ordinary_file);
}

// Where the window's records go besides the record file, with the server
// found: the queue, and the class the file names. A file that cannot be
// read names no class; its records are queued all the same, for the
// sender, which reports why it cannot send them, to no one at the window.
kvizard::ServerSubmission window_server(const QString &server_settings, kvizard::SenderStart &sender)
{
    if (server_settings.isEmpty())
        return {};
    const auto settings = kvizard::read_server_settings(server_settings);
    return {kvizard::server_queue_path(data_folder()), settings ? settings.value().class_name : QString(), &sender};
}

// The program's name and version, and Qt's own texts (the help's standard
// options, the boxes' buttons) in Russian: in place before the command line
// is made, whose standard options take their texts when they are added.
class ProgramTexts {
public:
    // Needs the application object to exist already, because installTranslator() registers the
    // translator with it.
    ProgramTexts()
    {
        QCoreApplication::setApplicationName(QStringLiteral("kvizard"));
        QCoreApplication::setApplicationVersion(QStringLiteral(KVIZARD_VERSION));
        // load() tries the full name qtbase_ru_RU before shorter ones such as qtbase_ru. When none
        // is found, no translator is installed and Qt's own texts stay in English.
        if (qt_texts_.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qt_texts_);
    }

private:
    // installTranslator() does not take ownership, and a destroyed translator no longer
    // translates, so the object is kept for as long as its Start lives.
    QTranslator qt_texts_;
};

// What every start shares, with a window or without: the texts, then the
// command line processed (--help and --version end there).
class Start {
    ProgramTexts texts_; // first, for the command line's texts

public:
    Start(QCoreApplication &app, const kvizard::Commands &commands)
    {
        kvizard::add_options(parser, commands);
        parser.process(app);
    }

    QCommandLineParser parser;
};

// A seed of six digits, easy to read off a key and type again.
quint64 fresh_seed()
{
    // The upper bound is exclusive, so the seeds run from 100000 to 999999 and have six digits
    // without leading zeros.
    return QRandomGenerator::system()->bounded(100000, 1000000);
}

int run_without_window(QCoreApplication &app, const kvizard::Commands &commands)
{
    const Start start(app, commands);
    const QCommandLineParser &parser = start.parser;
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto given = [&parser](const kvizard::Command &command) { return kvizard::is_given(parser, command); };
    const bool print = given(commands.print);
    const bool report = given(commands.report);
    const bool exchange = given(commands.exchange);
    const bool check_or_init = given(commands.check) || given(commands.init);
    const bool server = given(commands.server);
    if (print && report) {
        err << "kvizard: --print и --report не указывают вместе\n";
        return 2;
    }
    if (exchange && (print || report || check_or_init)) {
        err << "kvizard: --import и --export не указывают вместе с --check, --init, --print или --report\n";
        return 2;
    }
    // The server's commands: each alone. The messages name the three first
    // ones as they always have, and all five where a later one is given.
    int server_commands = 0;
    bool later_server_command = false;
    for (const char *name : {"server-init", "server-grant", "send-queue", "publish", "server-import"}) {
        const bool set = parser.isSet(QString::fromLatin1(name));
        server_commands += int(set);
        later_server_command =
            later_server_command || (set && (qstrcmp(name, "publish") == 0 || qstrcmp(name, "server-import") == 0));
    }
    const char *server_names = later_server_command
        ? "--server-init, --server-grant, --send-queue, --publish и --server-import"
        : "--server-init, --server-grant и --send-queue";
    if (server && (exchange || print || report || check_or_init)) {
        err << "kvizard: " << server_names << " не указывают вместе с другими командами\n";
        return 2;
    }
    if (server && server_commands > 1) {
        err << "kvizard: " << server_names << " не указывают вместе\n";
        return 2;
    }
    if (const std::optional<QString> stray = kvizard::stray_option(parser, commands)) {
        err << "kvizard: " << *stray << '\n';
        return 2;
    }
    if (server) {
        // How far moving a school's files in has got, on a terminal.
        const kvizard::SystemClock clock;
        kvizard::TerminalProgress progress(STDERR_FILENO, clock);
        return kvizard::run_server_command(kvizard::server_request(parser), settings_path(parser), config_folder(),
                                           data_folder(), out, err, &progress);
    }
    if (exchange)
        return kvizard::run_exchange(kvizard::exchange_arguments(parser), out, err);
    if (print) {
        if (check_or_init) {
            err << "kvizard: --print не указывают вместе с --check или --init\n";
            return 2;
        }
        return kvizard::run_print(kvizard::print_request(parser), settings_path(parser), fresh_seed, out, err);
    }
    if (report) {
        if (check_or_init) {
            err << "kvizard: --report не задаётся вместе с --check или --init\n";
            return 2;
        }
        // How far a long report has got, on a terminal.
        const kvizard::SystemClock clock;
        kvizard::TerminalProgress progress(STDERR_FILENO, clock);
        return kvizard::run_report(kvizard::report_request(parser), settings_path(parser), out, err, &progress);
    }
    if (given(commands.init))
        return kvizard::run_init(config_folder(), data_folder(), sample_bank_for_init(), out, err);
    return kvizard::run_check(parser.positionalArguments(), settings_path(parser), out, err);
}

int run_command(int argc, char **argv, const kvizard::Commands &commands)
{
    if (draws_pages(argc, argv)) {
        // The pages need Qt Gui's fonts and painting, and so a platform:
        // the offscreen one, which needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return run_without_window(app, commands);
    }
    QCoreApplication app(argc, argv);
    return run_without_window(app, commands);
}

} // namespace

int main(int argc, char **argv)
{
    const kvizard::Commands commands;
    if (runs_without_window(argc, argv, commands))
        return run_command(argc, argv, commands);

    QApplication app(argc, argv);
    Start start(app, commands);
    QCommandLineParser &parser = start.parser;
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (kvizard::is_given(parser, commands.results)) {
        QTextStream err(stderr);
        return kvizard::run_results(parser.positionalArguments(), settings_path(parser), err,
                                    parser.value(kvizard::server_settings_option()));
    }
    if (!parser.positionalArguments().isEmpty())
        parser.showHelp(2);
    // The program ends by its own procedures only: hiding the main window
    // while the chart is shown must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    kvizard::QtMessageBoxes boxes;
    kvizard::SystemClock clock;
    kvizard::Mt19937Random random;
    kvizard::LocalFileSystem files;
    kvizard::QtProgramExit exit;
    kvizard::QtScreen screen;
    const QString settings = window_settings_path(parser);
    const QString server_settings = window_server_settings(settings);
    kvizard::SenderProcess sender = kvizard::SenderProcess::for_settings(server_settings);
    kvizard::KvizardApp kvizard({boxes, clock, random, files, exit, screen}, settings,
                                window_server(server_settings, sender));
    boxes.set_parent(&kvizard.f1());
    if (!kvizard.start_up())
        return exit.requested().value_or(1);
    kvizard.f1().show();
    return app.exec();
}
