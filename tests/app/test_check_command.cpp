// kvizard --check, run as a teacher runs it: the built program in its own
// process, without a display.

#include "core/bank/settings_reader.h"

#include "core/version.h"
#include "support/bank_files.h"
#include "support/program_runs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

const QString sample_bank = QStringLiteral(KVIZARD_DATA "/sample-bank.txt");

} // namespace

class TestCheckCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void named_bank_data();
    void named_bank();
    void settings_beside_the_program();
    void settings_search_order_data();
    void settings_search_order();
    void settings_named_on_the_command_line();
    void help_and_version();
    void first_run_on_an_installed_system();
};

void TestCheckCommand::named_bank_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // Whether the summary of the bank is printed; a bank that is refused
    // prints nothing on the standard output.
    QTest::addColumn<bool>("summary");

    QTest::addRow("sample bank") << sample_bank << 0 << QString() << true;
    const QString broken = fixture_path(u"answer_without_separator.txt"_qs);
    QTest::addRow("answer without separator")
        << broken << 1 << broken + u":11: Ошибка! Проверьте базу данных! В этом ответе нет знака-разделителя: 11)\n"_qs
        << false;
    const QString duplicate = fixture_path(u"duplicate.txt"_qs);
    QTest::addRow("duplicate is a warning")
        << duplicate << 0 << duplicate + u":17: Проверьте базу данных! Обнаружен еще один вопрос с номером №  1\n"_qs
        << true;
    const QString no_points = fixture_path(u"no_positive_answer.txt"_qs);
    QTest::addRow("final check names no line")
        << no_points << 1
        << no_points + u": Ошика! На вопрос № 2 нет ответа, ответив на который, тестируемый мог бы получить баллы! "
                       u"Не надо обманывать учащихся! +_+\n"_qs
        << false;
    const QString missing = fixture_path(u"no_such_bank.txt"_qs);
    QTest::addRow("missing bank")
        << missing << 1
        << missing + u": Ошибка! Файл базы данных необнаружен! Укажите полный путь к этому файлу в Kvizard.ini!\n"_qs
        << false;
}

void TestCheckCommand::named_bank()
{
    QFETCH(QString, bank);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(bool, summary);

    const Run run = run_program(QStringLiteral(KVIZARD_BINARY), {u"--check"_qs, bank});
    QCOMPARE(run.err, error);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out.contains(u"Вопросов в базе: "_qs), summary);
    QCOMPARE(run.out.isEmpty(), !summary);
}

void TestCheckCommand::settings_beside_the_program()
{
    // A copy of the program in a folder of its own, so that its settings
    // file is ours.
    QTemporaryDir dir;
    const QString program = dir.filePath(u"kvizard"_qs);
    QVERIFY(QFile::copy(QStringLiteral(KVIZARD_BINARY), program));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

    Run run = run_program(program, {u"--check"_qs});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, settings_path_in(dir.path())
                          + u": Ошибка! В директории с программой Kvizard.exe должен находиться файл Kvizard.ini! "
                            u"Также, в системной папке вашего компьютера должен быть файл scrrun.dll!\n"_qs);

    QVERIFY(write_file(settings_path_in(dir.path()),
                       QString(u"// настройки\n"_qs + sample_bank + u"\n/tmp/log.txt\nСтудент\n"_qs).toUtf8()));
    run = run_program(program, {u"--check"_qs});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(u"Вопросов в базе: 33\n"_qs));
    QVERIFY(run.out.contains(u"Групп: 3 (первые вопросы: 1, 12, 23)\n"_qs));
}

void TestCheckCommand::settings_search_order_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("in_config");
    QTest::addColumn<QString>("expected");
    QTest::addRow("named on the command line") << u"/x/mine.ini"_qs << true << true << u"/x/mine.ini"_qs;
    QTest::addRow("beside the program first") << QString() << true << true << u"/opt/kvizard/Kvizard.ini"_qs;
    QTest::addRow("then the configuration folder") << QString() << false << true << u"/home/u/.config/kvizard/Kvizard.ini"_qs;
    QTest::addRow("neither: the program's folder") << QString() << false << false << u"/opt/kvizard/Kvizard.ini"_qs;
}

void TestCheckCommand::settings_search_order()
{
    QFETCH(QString, named);
    QFETCH(bool, beside);
    QFETCH(bool, in_config);
    QFETCH(QString, expected);
    const auto exists = [&](const QString &path) {
        return (beside && path == u"/opt/kvizard/Kvizard.ini") || (in_config && path == u"/home/u/.config/kvizard/Kvizard.ini");
    };
    QCOMPARE(locate_settings(named, u"/opt/kvizard"_qs, u"/home/u/.config/kvizard"_qs, exists), expected);
}

void TestCheckCommand::settings_named_on_the_command_line()
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(u"другие настройки.ini"_qs);
    QVERIFY(write_file(settings, QString(sample_bank + u"\nlog\nname\n"_qs).toUtf8()));
    const Run run = run_program(QStringLiteral(KVIZARD_BINARY), {u"--settings"_qs, settings, u"--check"_qs});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);

    const Run missing = run_program(QStringLiteral(KVIZARD_BINARY), {u"--check"_qs, u"--settings"_qs, dir.filePath(u"нет.ini"_qs)});
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.contains(u"должен находиться файл Kvizard.ini!"_qs));
}

void TestCheckCommand::help_and_version()
{
    const Run help = run_program(QStringLiteral(KVIZARD_BINARY), {u"--help"_qs});
    QCOMPARE(help.status, 0);
    for (const char *option : {"--check", "--settings <FILE>", "--init", "--help", "--version", "[DATABASE]"})
        QVERIFY2(help.out.contains(QString::fromLatin1(option)), option);
    const Run version = run_program(QStringLiteral(KVIZARD_BINARY), {u"--version"_qs});
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out, u"kvizard " KVIZARD_VERSION "\n"_qs);
    const Run wrong = run_program(QStringLiteral(KVIZARD_BINARY), {u"--check"_qs, u"--no-such-option"_qs});
    QVERIFY(wrong.status != 0);
    QVERIFY(!wrong.err.isEmpty());
}

void TestCheckCommand::first_run_on_an_installed_system()
{
    QTemporaryDir dir;
    const QString program = install_copy(dir);
    const QString home = dir.filePath(u"home"_qs);
    const QString settings = home + u"/.config/kvizard/Kvizard.ini"_qs;
    const QString log = home + u"/.local/share/kvizard/results.txt"_qs;

    // Before --init there are no settings anywhere.
    QCOMPARE(run_program(program, {u"--check"_qs}, home).status, 1);

    const Run init = run_program(program, {u"--init"_qs}, home);
    QCOMPARE(init.status, 0);
    QVERIFY(init.out.contains(settings));
    QVERIFY(QFileInfo(log).isFile());
    QCOMPARE(QFileInfo(log).size(), 0);
    QFile written(settings);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    QVERIFY(text.contains(QDir::cleanPath(dir.filePath(u"share/kvizard/sample-bank.txt"_qs))));
    QVERIFY(text.contains(log));

    // The installed program now finds them in the configuration folder.
    const Run check = run_program(program, {u"--check"_qs}, home);
    QCOMPARE(check.err, QString());
    QCOMPARE(check.status, 0);

    // A second --init leaves them alone.
    QVERIFY(write_file(log, "line\r\n"));
    const Run again = run_program(program, {u"--init"_qs}, home);
    QCOMPARE(again.status, 0);
    QVERIFY(again.out.contains(u"уже есть"_qs));
    QCOMPARE(QFileInfo(log).size(), 6);
}

QTEST_GUILESS_MAIN(TestCheckCommand)
#include "test_check_command.moc"
