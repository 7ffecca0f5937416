// The command line as the commands declare it, run as a teacher runs it:
// an option given without the commands that take it is refused, with
// those commands named, before anything is read or written; --settings,
// the program's own, goes with every command.

#include "app/command_line.h"

#include "support/exchange_files.h"
#include "support/files.h"
#include "support/program_runs.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// Runs the built program as a separate process on tables of command lines and compares its
// standard error, exit status and files with what each row expects. One table holds options given
// without their command and feeds two tests: one runs each row, the other checks the table against
// the options that the program's own command declarations list. The other two tables cover
// --settings beside a command and --server-settings with --report and --results. Rows are built
// before a temporary folder exists, so they write OUT/ or DIR/ in paths, and the test puts the
// real folder in before it starts the program.
const QString sample_bank = QStringLiteral(KVIZARD_DATA "/sample-bank.txt");

// An option given without its command: the command line, and the one line
// of standard error that refuses it.
struct Refusal {
    // Names the row in the test output and in a failed check of the table itself; a string
    // literal, so the pointer stays valid after the list is gone.
    const char *tag;
    // The option refused, as the message names it.
    QString option;
    // OUT/ stands for the temporary folder of the run, also inside a joined argument such as
    // --output=OUT/x.pdf.
    QStringList args;
    // Without the leading "kvizard: ", which the test adds, but with the closing newline, since
    // standard error is compared whole.
    QString message;
};

// Built anew on each call, for both the test that runs the rows and the one that checks that no
// option lacks a row.
QList<Refusal> refusals()
{
    // A real question file, so that the --import rows are complete command lines with nothing
    // wrong but the extra option.
    const QString gift = exchange_fixture_path(u"gift/weights.gift"_qs);
    // These endings start with a space and follow the option directly: "--seed" and with_print
    // give "--seed указывают только с --print" and a newline. Options that several commands take
    // have their message written out in the row, with the commands in the order the program prints
    // them.
    const QString with_print = u" указывают только с --print\n"_qs;
    const QString with_report = u" указывают только с --report\n"_qs;
    const QString with_import = u" указывают только с --import\n"_qs;
    // Rows give an option either with no command at all or beside a command that does not take it,
    // since the program must refuse both. Values come in both spellings, as a separate argument
    // and after an equals sign.
    return {
        {"--output alone",
         u"--output"_qs,
         {u"--output"_qs, u"OUT/x.csv"_qs},
         u"--output указывают только с --print, --report, --import или --export\n"_qs},
        {"--output with --init",
         u"--output"_qs,
         {u"--init"_qs, u"--output=OUT/x.pdf"_qs},
         u"--output указывают только с --print, --report, --import или --export\n"_qs},
        {"--all alone", u"--all"_qs, {u"--all"_qs}, u"--all указывают только с --print или --report\n"_qs},
        {"--all with --import",
         u"--all"_qs,
         {u"--import"_qs, gift, u"--output"_qs, u"OUT/bank.txt"_qs, u"--all"_qs},
         u"--all указывают только с --print или --report\n"_qs},
        {"--force alone",
         u"--force"_qs,
         {u"--force"_qs},
         u"--force указывают только с --print, --report, --import или --export\n"_qs},
        {"--force with --check",
         u"--force"_qs,
         {u"--check"_qs, u"--force"_qs},
         u"--force указывают только с --print, --report, --import или --export\n"_qs},
        {"--variants with --report",
         u"--variants"_qs,
         {u"--report"_qs, u"--output"_qs, u"OUT/x.csv"_qs, u"--variants"_qs, u"2"_qs},
         u"--variants"_qs + with_print},
        {"--seed with --check", u"--seed"_qs, {u"--check"_qs, sample_bank, u"--seed=7"_qs}, u"--seed"_qs + with_print},
        {"--answer-sheet alone", u"--answer-sheet"_qs, {u"--answer-sheet"_qs}, u"--answer-sheet"_qs + with_print},
        {"--key with --export",
         u"--key"_qs,
         {u"--export"_qs, sample_bank, u"--output"_qs, u"OUT/x.gift"_qs, u"--key"_qs},
         u"--key"_qs + with_print},
        {"--shuffle-answers with --import",
         u"--shuffle-answers"_qs,
         {u"--import"_qs, gift, u"--output"_qs, u"OUT/bank.txt"_qs, u"--shuffle-answers"_qs},
         u"--shuffle-answers"_qs + with_print},
        {"--items with --results", u"--items"_qs, {u"--results"_qs, u"--items"_qs}, u"--items"_qs + with_report},
        {"--matrix with --print",
         u"--matrix"_qs,
         {u"--print"_qs, u"--output"_qs, u"OUT/x.pdf"_qs, u"--matrix"_qs},
         u"--matrix"_qs + with_report},
        {"--classes with --results",
         u"--classes"_qs,
         {u"--results"_qs, u"--classes"_qs},
         u"--classes"_qs + with_report},
        {"--mistakes with --print",
         u"--mistakes"_qs,
         {u"--print"_qs, u"--output"_qs, u"OUT/x.pdf"_qs, u"--mistakes"_qs},
         u"--mistakes"_qs + with_report},
        {"--topics with --check", u"--topics"_qs, {u"--check"_qs, u"--topics"_qs}, u"--topics"_qs + with_report},
        {"--bank alone", u"--bank"_qs, {u"--bank"_qs, sample_bank}, u"--bank"_qs + with_report},
        {"--first with --check", u"--first"_qs, {u"--check"_qs, u"--first"_qs}, u"--first"_qs + with_report},
        {"--last with --import",
         u"--last"_qs,
         {u"--import"_qs, gift, u"--output"_qs, u"OUT/bank.txt"_qs, u"--last"_qs},
         u"--last"_qs + with_report},
        {"--best with --init", u"--best"_qs, {u"--init"_qs, u"--best"_qs}, u"--best"_qs + with_report},
        {"--regrade alone", u"--regrade"_qs, {u"--regrade"_qs}, u"--regrade"_qs + with_report},
        {"--summary with --check", u"--summary"_qs, {u"--check"_qs, u"--summary"_qs}, u"--summary"_qs + with_report},
        {"--class-list alone",
         u"--class-list"_qs,
         {u"--class-list"_qs, u"список.txt"_qs},
         u"--class-list"_qs + with_report},
        {"--server-settings alone",
         u"--server-settings"_qs,
         {u"--server-settings"_qs, u"OUT/Kvizard-server.ini"_qs},
         u"--server-settings указывают только с --results, --report, --server-init, --server-grant, --send-queue, "
         "--publish или --server-import\n"_qs},
        {"--server-settings with --check",
         u"--server-settings"_qs,
         {u"--check"_qs, sample_bank, u"--server-settings"_qs, u"OUT/Kvizard-server.ini"_qs},
         u"--server-settings указывают только с --results, --report, --server-init, --server-grant, --send-queue, "
         "--publish или --server-import\n"_qs},
        {"--include-inconsistent with --check",
         u"--include-inconsistent"_qs,
         {u"--check"_qs, u"--include-inconsistent"_qs},
         u"--include-inconsistent"_qs + with_report},
        {"--include-unlogged alone",
         u"--include-unlogged"_qs,
         {u"--include-unlogged"_qs},
         u"--include-unlogged"_qs + with_report},
        {"--exclusions with --check",
         u"--exclusions"_qs,
         {u"--check"_qs, u"--exclusions"_qs, u"x.excluded.jsonl"_qs},
         u"--exclusions"_qs + with_report},
        {"--format alone", u"--format"_qs, {u"--format"_qs, u"gift"_qs}, u"--format"_qs + with_import},
        {"--encoding with --report",
         u"--encoding"_qs,
         {u"--report"_qs, u"--output"_qs, u"OUT/x.csv"_qs, u"--encoding"_qs, u"cp1251"_qs},
         u"--encoding"_qs + with_import},
        {"--input-encoding with --check",
         u"--input-encoding"_qs,
         {u"--check"_qs, u"--input-encoding"_qs, u"cp1252"_qs},
         u"--input-encoding"_qs + with_import},
        {"--length with --print",
         u"--length"_qs,
         {u"--print"_qs, u"--output"_qs, u"OUT/x.pdf"_qs, u"--length=3"_qs},
         u"--length"_qs + with_import},
        {"--time with --check", u"--time"_qs, {u"--check"_qs, u"--time"_qs, u"20"_qs}, u"--time"_qs + with_import},
        {"--keep-order with --print",
         u"--keep-order"_qs,
         {u"--print"_qs, u"--output"_qs, u"OUT/x.pdf"_qs, u"--keep-order"_qs},
         u"--keep-order"_qs + with_import},
        // Of several, the first on the command line.
        {"--key before --output",
         u"--key"_qs,
         {u"--key"_qs, u"--output"_qs, u"OUT/x.pdf"_qs},
         u"--key"_qs + with_print},
        {"--output before --key",
         u"--output"_qs,
         {u"--output"_qs, u"OUT/x.pdf"_qs, u"--key"_qs},
         u"--output указывают только с --print, --report, --import или --export\n"_qs},
    };
}

// Runs program with a runtime folder of its own, as a desktop session has,
// for the commands that start Qt Gui; with a home, for that user.
Run run_kvizard(const QString &program, const QStringList &args, const QString &home = QString())
{
    // Must outlive the run: the folder is deleted when this object goes out of scope, which is
    // after run_in has returned its result.
    QTemporaryDir runtime;
    // Qt expects the runtime folder to be open to its owner alone and prints a warning otherwise;
    // the tests compare standard error exactly, so such a warning would fail them.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = program_environment(home);
    // Set after program_environment, so that this value replaces one already there.
    environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
    return run_in(program, args, environment);
}

} // namespace

// Qt Test runs each private slot as a test, and before it the slot of the same name ending in
// _data, whose rows it then takes one at a time.
class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void option_without_its_command_data();
    void option_without_its_command();
    void every_option_is_refused_without_its_command();
    void settings_with_every_command_data();
    void settings_with_every_command();
    void server_settings_for_teachers_data();
    void server_settings_for_teachers();
};

void TestCommandLine::option_without_its_command_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    // The tag goes through "%s" because addRow takes a printf format, and a percent sign in a tag
    // would otherwise be read as a conversion.
    for (const Refusal &refusal : refusals())
        QTest::addRow("%s", refusal.tag) << refusal.args << refusal.message;
}

// Checks that a refusal is one exact line, exit status 2, nothing on standard output and no file
// made.
void TestCommandLine::option_without_its_command()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    QTemporaryDir out;
    // The folder is new for each row. With /tmp/a as the folder, OUT/x.csv becomes /tmp/a/x.csv;
    // arguments without OUT/ stay as they are.
    args.replaceInStrings(u"OUT/"_qs, out.path() + u'/');
    const Run run = run_kvizard(QStringLiteral(KVIZARD_BINARY), args);
    QCOMPARE(run.err, u"kvizard: "_qs + message);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    // An empty folder shows that the refusal came before the command opened its output, even in
    // rows where the rest of the command line could have been carried out.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A new option of a command needs a row above, given without that command.
void TestCommandLine::every_option_is_refused_without_its_command()
{
    QSet<QString> refused;
    for (const Refusal &refusal : refusals()) {
        // Ties the option field to the message, so that a row cannot count for one option while
        // testing another. The space after it keeps a shorter name from matching a longer one that
        // begins the same way.
        QVERIFY2(refusal.message.startsWith(refusal.option + u' '), refusal.tag);
        // A set, since an option may have several rows, as --output does, and one is enough.
        refused.insert(refusal.option);
    }
    // The same declarations the program is built from, so an option added there reaches this test
    // without a change here.
    const Commands commands;
    QStringList options;
    for (const Command *command : commands.all())
        for (const CommandName &name : command->names)
            for (const QCommandLineOption &option : name.options)
                options.append(u"--"_qs + option.names().constFirst());
    // Guards against an empty list, with which the loop below would pass without checking
    // anything.
    QVERIFY(options.contains(u"--regrade"_qs));
    for (const QString &option : options)
        QVERIFY2(refused.contains(option), qPrintable(option));
}

void TestCommandLine::settings_with_every_command_data()
{
    QTest::addColumn<QStringList>("args");
    // The file the command must leave, relative to the temporary folder; empty for a command that
    // is not expected to write one.
    QTest::addColumn<QString>("written");

    QTest::addRow("--check") << QStringList{u"--check"_qs, sample_bank} << QString();
    // With --settings given, --init is still expected to write the settings under the user's home,
    // not at the path that --settings names.
    QTest::addRow("--init") << QStringList{u"--init"_qs} << u"home/.config/kvizard/Kvizard.ini"_qs;
    QTest::addRow("--import") << QStringList{u"--import"_qs, exchange_fixture_path(u"gift/weights.gift"_qs),
                                             u"--output"_qs, u"DIR/bank.txt"_qs}
                              << u"bank.txt"_qs;
    QTest::addRow("--export") << QStringList{u"--export"_qs, sample_bank, u"--output"_qs, u"DIR/bank.gift"_qs}
                              << u"bank.gift"_qs;
}

void TestCommandLine::settings_with_every_command()
{
    QFETCH(QStringList, args);
    QFETCH(QString, written);

    QTemporaryDir dir;
    // A copy inside the temporary folder, so the program runs from there and not from the build
    // folder.
    const QString program = install_copy(dir);
    args.replaceInStrings(u"DIR/"_qs, dir.path() + u'/');
    // Added to each row here, so the rows hold only the command itself.
    args << u"--settings"_qs << dir.filePath(u"Kvizard.ini"_qs);
    const Run run = run_kvizard(program, args, dir.filePath(u"home"_qs));
    // Nothing on standard error means that --settings was accepted without complaint. Standard
    // output is left unchecked.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    if (!written.isEmpty())
        QVERIFY2(QFileInfo::exists(dir.filePath(written)), qPrintable(written));
}

// --results and --report read the server that --server-settings names,
// and no log beside it: a file that is not there, a server that is not
// there, a log named too. Each fails before anything is written.
void TestCommandLine::server_settings_for_teachers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    const QStringList report{u"--report"_qs, u"--output"_qs, u"DIR/report.csv"_qs};
    // The expected messages that end in a colon and a space are only the start of the line: the
    // reason after them comes from the system or the database library and can differ between
    // machines.
    const QString missing = u"kvizard: Не удалось прочитать настройки сервера из файла DIR/none.ini: "_qs;
    const QString unreachable =
        u"kvizard: не удалось прочитать результаты с сервера: не удалось подключиться к серверу: "_qs;
    const QString with_log = u"kvizard: с --server-settings попытки читаются с сервера: журнал LOG не указывают\n"_qs;
    QTest::addRow("--report, settings not there")
        << report + QStringList{u"--server-settings"_qs, u"DIR/none.ini"_qs} << missing;
    QTest::addRow("--report, no server there")
        << report + QStringList{u"--server-settings"_qs, u"DIR/Kvizard-server.ini"_qs} << unreachable;
    // The option also takes a connection address in place of a file name, and that must fail in
    // the same way as the file naming the same folder.
    QTest::addRow("--report, an address of no server")
        << report + QStringList{u"--server-settings"_qs, u"postgresql:///kvizard?host=DIR/nowhere"_qs} << unreachable;
    // The log is never created, and the server cannot be reached either, so this message shows
    // that the two were refused together before either was tried.
    QTest::addRow("--report with a log") << report
            + QStringList{u"DIR/7А.txt"_qs, u"--server-settings"_qs, u"DIR/Kvizard-server.ini"_qs}
                                         << with_log;
    QTest::addRow("--results, settings not there")
        << QStringList{u"--results"_qs, u"--server-settings"_qs, u"DIR/none.ini"_qs} << missing;
    QTest::addRow("--results with a log")
        << QStringList{u"--results"_qs, u"DIR/7А.txt"_qs, u"--server-settings"_qs, u"DIR/Kvizard-server.ini"_qs}
        << with_log;
}

void TestCommandLine::server_settings_for_teachers()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // A server that is not there: no socket in that folder.
    QVERIFY(write_file(dir.filePath(u"Kvizard-server.ini"_qs),
                       u"host=%1/nowhere dbname=kvizard\r\n"_qs.arg(dir.path()).toUtf8()));
    args.replaceInStrings(u"DIR/"_qs, dir.path() + u'/');
    // The message about missing settings names the full path, so it needs the same replacement as
    // the arguments.
    message.replace(u"DIR/"_qs, dir.path() + u'/');
    QProcessEnvironment environment = program_environment(dir.filePath(u"home"_qs));
    // This platform needs no display, so a run that starts Qt Gui gets as far as the failure under
    // test. run_kvizard does not set it, which is why the environment is put together here.
    environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
    const Run run = run_in(QStringLiteral(KVIZARD_BINARY), args, environment);
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    // Status 1 here, against 2 for an option without its command; the rows that name a log as well
    // expect 1 too.
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    // Matters for the --report rows, which ask for this file; the --results rows never name it.
    QVERIFY(!QFileInfo::exists(dir.filePath(u"report.csv"_qs)));
}

// Without a GUI application the test itself needs no display; whatever the program needs is set in
// the environment of its own process.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
