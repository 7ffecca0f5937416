// kvizard --check, run as a teacher runs it: the built program in its own
// process, without a display.

#include "bank/bank_reader.h"

#include "bank_files.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

const QString sample_bank = QStringLiteral(KVIZARD_DATA "/sample-bank.txt");

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run run_program(const QString &program, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(program, args);
    if (!process.waitForFinished(60000))
        qFatal("kvizard --check did not finish");
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestCheckCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void named_database_data();
    void named_database();
    void settings_beside_the_program();
};

void TestCheckCommand::named_database_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");

    QTest::addRow("sample bank") << sample_bank << 0 << QString();
    const QString broken = fixture_path(u"answer_without_separator.txt"_qs);
    QTest::addRow("answer without separator")
        << broken << 1 << broken + u":11: Ошибка! Проверьте базу данных! В этом ответе нет знака-разделителя: 11)\n"_qs;
    const QString duplicate = fixture_path(u"duplicate.txt"_qs);
    QTest::addRow("duplicate is a warning")
        << duplicate << 0 << duplicate + u":17: Проверьте базу данных! Обнаружен еще один вопрос с номером №  1\n"_qs;
    const QString no_points = fixture_path(u"no_positive_answer.txt"_qs);
    QTest::addRow("final check names no line")
        << no_points << 1
        << no_points + u": Ошика! На вопрос № 2 нет ответа, ответив на который, тестируемый мог бы получить баллы! "
                       u"Не надо обманывать учащихся! +_+\n"_qs;
    const QString missing = fixture_path(u"no_such_bank.txt"_qs);
    QTest::addRow("missing database")
        << missing << 1
        << missing + u": Ошибка! Файл базы данных необнаружен! Укажите полный путь к этому файлу в Kvizard.ini!\n"_qs;
}

void TestCheckCommand::named_database()
{
    QFETCH(QString, database);
    QFETCH(int, status);
    QFETCH(QString, error);

    const Run run = run_program(QStringLiteral(KVIZARD_BINARY), {u"--check"_qs, database});
    QCOMPARE(run.err, error);
    QCOMPARE(run.status, status);
    if (status == 0)
        QVERIFY(run.out.contains(u"Вопросов в базе: "_qs));
    else
        QCOMPARE(run.out, QString());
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

QTEST_GUILESS_MAIN(TestCheckCommand)
#include "test_check_command.moc"
