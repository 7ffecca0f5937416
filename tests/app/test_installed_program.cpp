// The program as a package installs it: its first start from the menu, the
// sample settings it carries, its manual page, and the desktop entry's
// action for the results window.

#include "app/command_line.h"
#include "core/bank/settings_reader.h"

#include "support/files.h"
#include "support/program_runs.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// Starts the program with its window, offscreen, for a user whose home is
// home, and gives what it writes on standard error until a line ends with
// last, or until it ends. running tells whether it was still running then;
// it is ended afterwards.
QString window_start_errors(const QString &program, const QString &home, const QString &last, bool &running)
{
    QProcess process;
    process.setProcessEnvironment(offscreen_environment(home));
    process.setReadChannel(QProcess::StandardError);
    process.start(program, {});
    QByteArray errors;
    const QByteArray until = last.toUtf8() + '\n';
    while (!errors.contains(until) && process.waitForReadyRead(60000))
        errors += process.readAllStandardError();
    running = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    return QString::fromUtf8(errors);
}

// The options of the usage text, in order, as a line for comparing: "-h"
// and "--help" of a line such as "  -h, --help   Вывод справки...",
// "--settings" of "  --settings <FILE>".
QString usage_options(const QString &usage)
{
    static const QRegularExpression option_line(u"^  (-\\S.*?)(?:\\s{2,}|$)"_qs, QRegularExpression::MultilineOption);
    QStringList options;
    for (const QRegularExpressionMatch &match : option_line.globalMatch(usage))
        for (const QString &name : match.captured(1).split(u", "_qs))
            options.append(name.section(u' ', 0, 0));
    options.sort();
    return options.join(u' ');
}

// The arguments of the usage text, such as "DATABASE", from the lines that
// begin with a capital after two spaces.
QStringList usage_arguments(const QString &usage)
{
    static const QRegularExpression argument_line(u"^  ([A-Z][A-Z_]*)\\s{2,}"_qs, QRegularExpression::MultilineOption);
    QStringList arguments;
    for (const QRegularExpressionMatch &match : argument_line.globalMatch(usage))
        arguments.append(match.captured(1));
    return arguments;
}

// A manual page's line as a reader sees it: without font changes, with
// plain hyphens.
QString without_roff_escapes(QString line)
{
    static const QRegularExpression font(u"\\\\f[BIRP]"_qs);
    line.remove(font);
    line.replace(u"\\-"_qs, u"-"_qs);
    line.remove(u"\\%"_qs);
    return line;
}

// The heads of the items of the manual page's OPTIONS section (the line
// after each ".TP"), as a reader sees them.
QStringList manual_option_heads(const QString &manual)
{
    QStringList heads;
    bool in_options = false;
    bool item_head = false;
    for (const QString &line : manual.split(u'\n')) {
        if (line.startsWith(u".SH")) {
            in_options = line == u".SH OPTIONS";
            continue;
        }
        if (in_options && item_head)
            heads.append(without_roff_escapes(line));
        item_head = line == u".TP";
    }
    return heads;
}

// The options in the heads, in order, as a line for comparing.
QString options_of(const QStringList &heads)
{
    static const QRegularExpression option(u"(?<![\\w-])(--?[A-Za-z?][\\w-]*)"_qs);
    QStringList options;
    for (const QString &head : heads)
        for (const QRegularExpressionMatch &match : option.globalMatch(head))
            options.append(match.captured(1));
    options.sort();
    return options.join(u' ');
}

// Every option the program takes, as a line for comparing: the commands'
// and --settings, and Qt's options for help and version.
QString declared_options()
{
    QStringList options = option_names(Commands());
    options << u"-h"_qs << u"--help"_qs << u"--help-all"_qs << u"-v"_qs << u"--version"_qs;
    options.sort();
    return options.join(u' ');
}

} // namespace

class TestInstalledProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void first_start_data();
    void first_start();
    void first_start_from_the_menu();
    void sample_settings_name_the_log_of_init();
    void manual_page_has_every_option_of_the_usage();
    void manual_page_has_every_option_of_the_commands();
    void usage_lists_every_option_of_the_commands();
    void desktop_entry_opens_the_results_window();
};

void TestInstalledProgram::first_start_data()
{
    QTest::addColumn<QString>("program_folder");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QString>("installed_bank");
    QTest::addColumn<bool>("first_start");

    const QString bank = u"/usr/share/kvizard/sample-bank.txt"_qs;
    QTest::addRow("installed, no settings anywhere")
        << u"/usr/bin"_qs << QStringList{bank} << QString() << bank << true;
    QTest::addRow("installed under /usr/local")
        << u"/usr/local/bin"_qs << QStringList{u"/usr/local/share/kvizard/sample-bank.txt"_qs} << QString()
        << u"/usr/local/share/kvizard/sample-bank.txt"_qs << true;
    QTest::addRow("a build folder, the package installed too")
        << u"/home/u/kvizard/build"_qs << QStringList{bank} << QString() << QString() << false;
    QTest::addRow("settings beside the program, usable or not")
        << u"/usr/bin"_qs << QStringList{bank, u"/usr/bin/Kvizard.ini"_qs} << QString() << bank << false;
    QTest::addRow("settings in the configuration folder")
        << u"/usr/bin"_qs << QStringList{bank, u"/home/u/.config/kvizard/Kvizard.ini"_qs} << QString() << bank << false;
    QTest::addRow("a missing file named with --settings")
        << u"/usr/bin"_qs << QStringList{bank} << u"/home/u/mine.ini"_qs << bank << false;
}

void TestInstalledProgram::first_start()
{
    QFETCH(QString, program_folder);
    QFETCH(QStringList, files);
    QFETCH(QString, named);
    QFETCH(QString, installed_bank);
    QFETCH(bool, first_start);

    const auto exists = [&files](const QString &path) { return files.contains(path); };
    const QString located = locate_settings(named, program_folder, u"/home/u/.config/kvizard"_qs, exists);
    const QString bank = installed_sample_bank(program_folder, exists);
    QCOMPARE(bank, installed_bank);
    QCOMPARE(is_first_start(named, located, bank, exists), first_start);
}

void TestInstalledProgram::first_start_from_the_menu()
{
    QTemporaryDir dir;
    const QString program = install_copy(dir);
    const QString home = dir.filePath(u"home"_qs);
    const QString settings = home + u"/.config/kvizard/Kvizard.ini"_qs;
    const QString log = home + u"/.local/share/kvizard/results.txt"_qs;
    const QString bank = dir.filePath(u"share/kvizard/sample-bank.txt"_qs);

    bool running = false;
    const QString last = u"  файл учёта результатов: "_qs + log + u" (создан пустым)"_qs;
    const QString errors = window_start_errors(program, home, last, running);
    QVERIFY2(errors.contains(u"kvizard: файла настроек ещё нет, первый запуск записывает его, как kvizard --init:\n"
                             u"Записан файл настроек: "_qs
                             + settings + u"\n  база вопросов: "_qs + bank + u"\n"_qs + last + u"\n"_qs),
             qPrintable(errors));
    // It went on to its window rather than ending on a message.
    QVERIFY(running);
    QCOMPARE(QFileInfo(log).size(), 0);
    const auto written = read_settings(settings);
    QVERIFY(written.ok());
    QCOMPARE(written.value().bank_path, bank);
    QCOMPARE(written.value().log_path, log);

    // What it started on: the sample bank, read without a message.
    const Run check = run_program(program, {u"--check"_qs}, home);
    QCOMPARE(check.err, QString());
    QCOMPARE(check.status, 0);
    QVERIFY(check.out.startsWith(u"База: "_qs + bank + u"\nВопросов в базе: 33\n"_qs));
}

void TestInstalledProgram::sample_settings_name_the_log_of_init()
{
    QTemporaryDir dir;
    const QString program = install_copy(dir);
    const QString home = dir.filePath(u"home"_qs);
    QCOMPARE(run_program(program, {u"--init"_qs}, home).status, 0);
    const auto written = read_settings(home + u"/.config/kvizard/Kvizard.ini"_qs);
    QVERIFY(written.ok());
    QVERIFY(written.value().log_path.startsWith(home + u'/'));

    const auto sample = read_settings(QStringLiteral(KVIZARD_SAMPLE_SETTINGS));
    QVERIFY(sample.ok());
    QCOMPARE(sample.value().log_path, u'~' + written.value().log_path.mid(home.size()));
    QVERIFY(sample.value().bank_path.endsWith(u"/share/kvizard/sample-bank.txt"));
    QCOMPARE(sample.value().default_name, written.value().default_name);
}

void TestInstalledProgram::manual_page_has_every_option_of_the_usage()
{
    const Run help = run_program(QStringLiteral(KVIZARD_BINARY), {u"--help"_qs});
    QCOMPARE(help.status, 0);
    const QString listed = usage_options(help.out);
    // The reading of the usage text finds a short form and one with a value.
    QVERIFY(listed.split(u' ').contains(u"-h"_qs));
    QVERIFY(listed.split(u' ').contains(u"--settings"_qs));

    const QStringList heads = manual_option_heads(read_fixture(QStringLiteral(KVIZARD_MANUAL)));
    QCOMPARE(options_of(heads), listed);
    // The arguments are named where the options that take them are.
    const QStringList arguments = usage_arguments(help.out);
    QVERIFY(arguments.contains(u"DATABASE"_qs));
    for (const QString &argument : arguments)
        QVERIFY2(heads.join(u'\n').contains(QRegularExpression(u"\\b"_qs + argument + u"\\b"_qs)),
                 qPrintable(argument));
}

// A new option of a command must have its item on the manual page.
void TestInstalledProgram::manual_page_has_every_option_of_the_commands()
{
    const QString declared = declared_options();
    // The commands' names, their own options and the shared ones.
    for (const QString &option :
         {u"--report"_qs, u"--import"_qs, u"--export"_qs, u"--items"_qs, u"--output"_qs, u"--settings"_qs})
        QVERIFY2(declared.split(u' ').contains(option), qPrintable(option));
    QCOMPARE(options_of(manual_option_heads(read_fixture(QStringLiteral(KVIZARD_MANUAL)))), declared);
}

void TestInstalledProgram::usage_lists_every_option_of_the_commands()
{
    const Run help = run_program(QStringLiteral(KVIZARD_BINARY), {u"--help"_qs});
    QCOMPARE(help.status, 0);
    QCOMPARE(usage_options(help.out), declared_options());
}

void TestInstalledProgram::desktop_entry_opens_the_results_window()
{
    // The entry's groups, each a map of its keys.
    QMap<QString, QMap<QString, QString>> groups;
    QString group;
    for (const QString &line : read_fixture(QStringLiteral(KVIZARD_DATA "/kvizard.desktop")).split(u'\n')) {
        if (line.startsWith(u'[') && line.endsWith(u']'))
            group = line.mid(1, line.size() - 2);
        else if (line.contains(u'='))
            groups[group][line.section(u'=', 0, 0)] = line.section(u'=', 1);
    }
    QCOMPARE(groups[u"Desktop Entry"_qs][u"Exec"_qs], u"kvizard"_qs);
    QCOMPARE(groups[u"Desktop Entry"_qs][u"Actions"_qs], u"Results;"_qs);
    QCOMPARE(groups[u"Desktop Action Results"_qs][u"Name"_qs], u"Результаты"_qs);
    const QStringList exec = groups[u"Desktop Action Results"_qs][u"Exec"_qs].split(u' ');
    QCOMPARE(exec, (QStringList{u"kvizard"_qs, u"--results"_qs}));

    // The program takes the option, and logs or folders of them after it;
    // a folder without a log is refused before a window opens.
    const QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QProcess process;
    process.setProcessEnvironment(offscreen_environment());
    process.start(QStringLiteral(KVIZARD_BINARY), exec.mid(1) + QStringList{u"a.txt"_qs, empty.path()});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(u"нет файлов учёта результатов"));
}

QTEST_GUILESS_MAIN(TestInstalledProgram)
#include "test_installed_program.moc"
