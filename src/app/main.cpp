#include "app/check_command.h"
#include "app/init_command.h"
#include "app/qt_platform.h"
#include "app/report_command.h"
#include "core/bank/settings_reader.h"
#include "core/text/text_file.h"
#include "core/version.h"
#include "ui/kvizard_app.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTextStream>
#include <QTranslator>

#include <cstring>
#include <memory>
#include <vector>

namespace {

bool starts_with(const char *text, const char *start)
{
    return std::strncmp(text, start, std::strlen(start)) == 0;
}

// The commands that run without a window, and so without a display; the
// options of --report too, so that one given without it is a usage error
// rather than a window.
bool runs_without_window(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"--check", "--init", "--help", "-h", "--help-all", "--version", "-v", "-?",
                                   "--report", "--output", "--items", "--matrix", "--bank", "--first", "--last",
                                   "--best", "--all"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
        if (starts_with(argv[i], "--output=") || starts_with(argv[i], "--bank="))
            return true;
    }
    return false;
}

// Whether the command is --report to a PDF, which draws its pages with Qt
// Gui: the value of --output, looked at before Qt reads the command line.
bool reports_to_pdf(int argc, char **argv)
{
    bool report = false;
    QString output;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0)
            report = true;
        else if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc)
            output = QString::fromLocal8Bit(argv[i + 1]);
        else if (starts_with(argv[i], "--output="))
            output = QString::fromLocal8Bit(argv[i] + std::strlen("--output="));
    }
    return report && kvizard::report_is_pdf(output);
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
    QCommandLineOption init{QStringLiteral("init"),
                            QStringLiteral("Записать начальный Kvizard.ini в папку настроек пользователя: "
                                           "установленная база-образец и пустой файл учёта результатов.")};
    QCommandLineOption report{QStringLiteral("report"),
                              QStringLiteral("Без окна записать в FILE из --output журнал результатов, статистику "
                                             "вопросов или таблицу ответов (.csv, .xlsx) либо отчёт по тесту (.pdf) "
                                             "по файлу учёта LOG и файлу ответов рядом с ним; формат — по "
                                             "расширению FILE. Без LOG читается файл учёта, указанный в настройках.")};
    QCommandLineOption output{QStringLiteral("output"),
                              QStringLiteral("С --report: файл, который записывается (.csv, .xlsx или .pdf)."),
                              QStringLiteral("FILE")};
    QCommandLineOption items{QStringLiteral("items"),
                             QStringLiteral("С --report: статистика вопросов вместо журнала.")};
    QCommandLineOption matrix{QStringLiteral("matrix"),
                              QStringLiteral("С --report: таблица ответов (ученики и вопросы) вместо журнала.")};
    QCommandLineOption bank{QStringLiteral("bank"),
                            QStringLiteral("С --report: банк (путь или имя файла) для статистики вопросов, таблицы "
                                           "ответов и отчёта; без него — банк последней записи."),
                            QStringLiteral("BANK")};
    QCommandLineOption first{QStringLiteral("first"),
                             QStringLiteral("С --report: первая попытка каждого ученика (так статистика считается "
                                            "и без этого ключа).")};
    QCommandLineOption last{QStringLiteral("last"), QStringLiteral("С --report: последняя попытка каждого ученика.")};
    QCommandLineOption best{QStringLiteral("best"), QStringLiteral("С --report: лучшая попытка каждого ученика.")};
    QCommandLineOption all{QStringLiteral("all"),
                           QStringLiteral("С --report: все попытки (так журнал выводится и без этого ключа).")};
    QCommandLineParser parser;

    CommandLine()
    {
        parser.setApplicationDescription(QStringLiteral("Kvizard: тестирование по базе вопросов учителя."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(check);
        parser.addOption(settings);
        parser.addOption(init);
        for (const QCommandLineOption *option : {&report, &output, &items, &matrix, &bank, &first, &last, &best, &all})
            parser.addOption(*option);
        parser.addPositionalArgument(QStringLiteral("DATABASE"), QStringLiteral("С --check: база вопросов для проверки."),
                                     QStringLiteral("[DATABASE]"));
        // One place on the command line, read by the command given.
        parser.addPositionalArgument(QStringLiteral("LOG"),
                                     QStringLiteral("С --report: файл учёта результатов; без него читается файл, "
                                                    "указанный в настройках."),
                                     QStringLiteral("| [LOG]"));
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

kvizard::ReportRequest report_request(const CommandLine &command)
{
    const QCommandLineParser &parser = command.parser;
    kvizard::ReportRequest request;
    request.logs = parser.positionalArguments();
    request.output = parser.value(command.output);
    request.items = parser.isSet(command.items);
    request.matrix = parser.isSet(command.matrix);
    request.bank = parser.value(command.bank);
    const std::pair<const QCommandLineOption *, kvizard::Selection> switches[] = {
        {&command.first, kvizard::Selection::first},
        {&command.last, kvizard::Selection::last},
        {&command.best, kvizard::Selection::best},
        {&command.all, kvizard::Selection::all},
    };
    for (const auto &[option, selection] : switches)
        if (parser.isSet(*option))
            request.selections.append(selection);
    return request;
}

// The options that only --report takes, given without it.
bool has_report_options(const CommandLine &command)
{
    for (const QCommandLineOption *option : {&command.output, &command.items, &command.matrix, &command.bank,
                                             &command.first, &command.last, &command.best, &command.all})
        if (command.parser.isSet(*option))
            return true;
    return false;
}

int run_headless(const CommandLine &command)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QCommandLineParser &parser = command.parser;
    const bool report = parser.isSet(command.report);
    if (report && (parser.isSet(command.check) || parser.isSet(command.init))) {
        err << "kvizard: --report не задаётся вместе с --check или --init\n";
        return 2;
    }
    if (!report && has_report_options(command)) {
        err << "kvizard: --output, --items, --matrix, --bank, --first, --last, --best и --all задаются только с "
               "--report\n";
        return 2;
    }
    if (report)
        return kvizard::run_report(report_request(command), settings_path(command), out, err);
    if (parser.isSet(command.init))
        return kvizard::run_init(config_folder(), data_folder(), sample_bank_for_init(), out, err);
    return kvizard::run_check(parser.positionalArguments(), settings_path(command), out, err);
}

int run_command(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Start start(app);
    return run_headless(start.command);
}

// --report to a PDF: Qt Gui for the fonts and the pages, on the offscreen
// platform, whatever display there is or is not.
int run_pdf_report(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    char platform_option[] = "-platform";
    char offscreen[] = "offscreen";
    args.push_back(platform_option);
    args.push_back(offscreen);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    QGuiApplication app(count, args.data());
    const Start start(app);
    return run_headless(start.command);
}

} // namespace

int main(int argc, char **argv)
{
    if (reports_to_pdf(argc, argv))
        return run_pdf_report(argc, argv);
    if (runs_without_window(argc, argv))
        return run_command(argc, argv);

    QApplication app(argc, argv);
    Start start(app);
    CommandLine &command = start.command;
    if (!command.parser.positionalArguments().isEmpty())
        command.parser.showHelp(2);
    QApplication::setStyle(QStringLiteral("Fusion"));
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
