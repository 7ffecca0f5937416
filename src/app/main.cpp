#include "app/check_command.h"
#include "app/init_command.h"
#include "app/qt_platform.h"
#include "app/results_command.h"
#include "core/bank/settings_reader.h"
#include "core/text/text_file.h"
#include "core/version.h"
#include "ui/kvizard_app.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>

#include <cstring>
#include <memory>

namespace {

// The commands that run without a window, and so without a display.
bool runs_without_window(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char *option : {"--check", "--init", "--help", "-h", "--help-all", "--version", "-v", "-?"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

struct CommandLine {
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("Прочитать базу вопросов, как при запуске, вывести каждую ошибку с "
                                            "файлом и строкой и выйти: 0, если программа запустится, 1, если нет. "
                                            "Без DATABASE читается база, указанная в настройках.")};
    QCommandLineOption settings{QStringLiteral("settings"),
                                QStringLiteral("Читать настройки из FILE, а не из Kvizard.ini рядом с программой "
                                               "или в папке настроек пользователя."),
                                QStringLiteral("FILE")};
    QCommandLineOption results{QStringLiteral("results"),
                               QStringLiteral("Открыть окно результатов учителя: журнал LOG с записями ответов рядом "
                                              "с ним, распределение, вопросы, ответы учеников и каждую попытку. Без "
                                              "LOG открывается журнал, указанный в настройках.")};
    QCommandLineOption init{QStringLiteral("init"),
                            QStringLiteral("Записать начальный Kvizard.ini в папку настроек пользователя: "
                                           "установленная база-образец и пустой файл учёта результатов.")};
    QCommandLineParser parser;

    CommandLine()
    {
        parser.setApplicationDescription(QStringLiteral("Kvizard: тестирование по базе вопросов учителя."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(check);
        parser.addOption(settings);
        parser.addOption(init);
        parser.addOption(results);
        parser.addPositionalArgument(QStringLiteral("DATABASE"), QStringLiteral("С --check: база вопросов для проверки."),
                                     QStringLiteral("[DATABASE]"));
        parser.addPositionalArgument(QStringLiteral("LOG"), QStringLiteral("С --results: журнал результатов."),
                                     QStringLiteral("[LOG]"));
    }
};

QString config_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

QString data_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString settings_path(const CommandLine &command)
{
    return kvizard::locate_settings(command.parser.value(command.settings), QCoreApplication::applicationDirPath(),
                                    config_folder(), kvizard::is_ordinary_file);
}

// The sample bank for --init: beside an installed program, or else in the
// system's data folders.
QString sample_bank_for_init()
{
    const QString beside = kvizard::installed_sample_bank(QCoreApplication::applicationDirPath(),
                                                          kvizard::is_ordinary_file);
    if (!beside.isEmpty())
        return beside;
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("kvizard/sample-bank.txt"));
}

// The settings a start with the window reads; an installed program that
// finds none anywhere writes them first, as --init does.
QString window_settings_path(const CommandLine &command)
{
    const QString located = settings_path(command);
    const QString bank = kvizard::installed_sample_bank(QCoreApplication::applicationDirPath(),
                                                        kvizard::is_ordinary_file);
    if (!kvizard::is_first_start(command.parser.value(command.settings), located, bank, kvizard::is_ordinary_file))
        return located;
    QTextStream err(stderr);
    kvizard::run_first_start(config_folder(), data_folder(), bank, err);
    return settings_path(command);
}

// The program's name and version, and Qt's own texts (the help's standard
// options, the boxes' buttons) in Russian: in place before the command line
// is made, whose standard options take their texts when they are added.
class ProgramTexts {
public:
    ProgramTexts()
    {
        QCoreApplication::setApplicationName(QStringLiteral("kvizard"));
        QCoreApplication::setApplicationVersion(QStringLiteral(KVIZARD_VERSION));
        if (qt_texts_.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qt_texts_);
    }

private:
    QTranslator qt_texts_;
};

// What every start shares, with a window or without: the texts, then the
// command line processed (--help and --version end there).
class Start {
    ProgramTexts texts_; // first, for the command line's texts

public:
    explicit Start(QCoreApplication &app) { command.parser.process(app); }

    CommandLine command;
};

int run_command(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Start start(app);
    const CommandLine &command = start.command;
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (command.parser.isSet(command.init))
        return kvizard::run_init(config_folder(), data_folder(), sample_bank_for_init(), out, err);
    return kvizard::run_check(command.parser.positionalArguments(), settings_path(command), out, err);
}

} // namespace

int main(int argc, char **argv)
{
    if (runs_without_window(argc, argv))
        return run_command(argc, argv);

    QApplication app(argc, argv);
    Start start(app);
    CommandLine &command = start.command;
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (command.parser.isSet(command.results)) {
        QTextStream err(stderr);
        return kvizard::run_results(command.parser.positionalArguments(), settings_path(command), err);
    }
    if (!command.parser.positionalArguments().isEmpty())
        command.parser.showHelp(2);
    // The program ends by its own procedures only: hiding the main window
    // while the chart is shown must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    kvizard::QtMessageBoxes boxes;
    kvizard::SystemClock clock;
    kvizard::Mt19937Random random;
    kvizard::LocalFileSystem files;
    kvizard::QtProgramExit exit;
    kvizard::QtScreen screen;
    kvizard::KvizardApp kvizard({boxes, clock, random, files, exit, screen}, window_settings_path(command));
    boxes.set_parent(&kvizard.f1());
    if (!kvizard.start_up())
        return exit.requested().value_or(1);
    kvizard.f1().show();
    return app.exec();
}
