// Finding and reading Kvizard-server.ini, the optional settings of a
// school's PostgreSQL server.

#include "core/server/server_settings.h"

#include "support/bank_files.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

// Covers the way from a name to a connection: which file or address is chosen, what is read from
// the file, and what is refused with which message. Choosing is tested without touching the disk,
// and reading with real files in temporary folders.
class TestServerSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void refused_data();
    void refused();
    void missing_file_is_refused();
    void located_data();
    void located();
    void connection_uri_data();
    void connection_uri();
};

void TestServerSettings::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("class_name");

    // The class is optional, and left out it reads as an empty string, not as a failure.
    QTest::addRow("connection alone") << u"host=/var/run/postgresql dbname=kvizard\n"_qs
                                      << u"host=/var/run/postgresql dbname=kvizard"_qs << QString();
    // Values are known by their order alone: the first line with content is the connection and the
    // second the class.
    QTest::addRow("connection and class") << u"dbname=kvizard\n7Б\n"_qs << u"dbname=kvizard"_qs << u"7Б"_qs;
    // Lines with only a comment or spaces do not count as values. A comment after a value is cut
    // off with the spaces before it, leaving service=kvizard, and the spaces around 10А go too.
    QTest::addRow("comments and blank lines before and between")
        << u"// Сервер школы\n\n   \nservice=kvizard   // из ~/.pg_service.conf\n// класс:\n\n  10А  \n"_qs
        << u"service=kvizard"_qs << u"10А"_qs;
    QTest::addRow("no line end at the last value") << u"dbname=k\n11В"_qs << u"dbname=k"_qs << u"11В"_qs;
    // An address is refused as the first value, but here it is the third, so it does no harm.
    QTest::addRow("lines after the second are not read")
        << u"dbname=k\n5А\npostgresql://ignored\n"_qs << u"dbname=k"_qs << u"5А"_qs;
    // Quotes and the spaces inside them are passed on untouched, for the connection string has its
    // own quoting rules.
    QTest::addRow("quoted value with spaces")
        << u"host=/srv/pg dbname='школа номер 5'\n"_qs << u"host=/srv/pg dbname='школа номер 5'"_qs << QString();
}

void TestServerSettings::read()
{
    QFETCH(QString, text);
    QFETCH(QString, connection);
    QFETCH(QString, class_name);

    // Each text is written in every form listed in file_forms, with a new folder each time, so the
    // result must not depend on how the file was saved.
    for (const FileForm &form : file_forms) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kvizard-server.ini"_qs);
        QVERIFY(write_file(path, encode_text(text, form)));
        const auto settings = read_server_settings(path);
        // Must come before value(), and names the form of the file that failed.
        QVERIFY2(settings.ok(), form.name);
        QCOMPARE(settings.value().connection, connection);
        QCOMPARE(settings.value().class_name, class_name);
    }
}

void TestServerSettings::refused_data()
{
    QTest::addColumn<QString>("text");
    // The line the failure points to, counted from 1, or 0 when the trouble is something absent
    // from the whole file.
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("message_part");

    QTest::addRow("empty") << QString() << qint64(0) << u"нет строки подключения"_qs;
    QTest::addRow("comments only") << u"// host=/var/run/postgresql\n\n"_qs << qint64(0)
                                   << u"нет строки подключения"_qs;
    QTest::addRow("address cut by the comment rule")
        << u"// Сервер\npostgresql://teacher@school/kvizard\n"_qs << qint64(2) << u"«//» начинает комментарий"_qs;
    // The shorter scheme is refused in a file just the same, though located_data() and
    // connection_uri_data() show that addresses are accepted when named directly.
    QTest::addRow("short address form") << u"postgres://school/kvizard\n"_qs << qint64(1)
                                        << u"адрес postgresql:// в файле не читается"_qs;
}

void TestServerSettings::refused()
{
    QFETCH(QString, text);
    QFETCH(qint64, line);
    QFETCH(QString, message_part);

    for (const FileForm &form : file_forms) {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"Kvizard-server.ini"_qs);
        QVERIFY(write_file(path, encode_text(text, form)));
        const auto settings = read_server_settings(path);
        QVERIFY2(!settings.ok(), form.name);
        QCOMPARE(settings.failure().file, path);
        // Line and file are kept as fields besides the text, so a caller can point to the place
        // without taking the message apart.
        QCOMPARE(settings.failure().line, line);
        QVERIFY2(settings.failure().message.contains(message_part), qPrintable(settings.failure().message));
        // The message also names the file, with the separators of the platform.
        QVERIFY(settings.failure().message.contains(QDir::toNativeSeparators(path)));
    }
}

void TestServerSettings::missing_file_is_refused()
{
    QTemporaryDir dir;
    // A folder exists but cannot be read as a file, so it must give the same kind of failure as an
    // absent path.
    for (const QString &path : {dir.filePath(u"absent.ini"_qs), dir.path()}) {
        const auto settings = read_server_settings(path);
        QVERIFY(!settings.ok());
        QVERIFY2(settings.failure().message.startsWith(u"Не удалось прочитать настройки сервера"_qs),
                 qPrintable(settings.failure().message));
    }
}

void TestServerSettings::located_data()
{
    QTest::addColumn<QString>("named");
    // The files that are taken to exist, standing in for the disk.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");

    // The three places in the order they are tried: beside the program's settings, the user's
    // configuration folder, the system's.
    const QString beside = u"/opt/kvizard/Kvizard-server.ini"_qs;
    const QString config = u"/home/u/.config/kvizard/Kvizard-server.ini"_qs;
    const QString system = u"/etc/kvizard/Kvizard-server.ini"_qs;
    // With nothing found the answer is an empty string, as the settings are optional.
    QTest::addRow("none anywhere") << QString() << QStringList{} << QString();
    QTest::addRow("beside the settings first") << QString() << QStringList{beside, config, system} << beside;
    QTest::addRow("then the user's folder") << QString() << QStringList{config, system} << config;
    QTest::addRow("then the system's") << QString() << QStringList{system} << system;
    // A named file is returned without asking whether it exists, so a mistyped name leads to a
    // reading error and not to some other server's settings.
    QTest::addRow("named wins, existing or not") << u"/tmp/other.ini"_qs << QStringList{beside} << u"/tmp/other.ini"_qs;
    // An address comes back as it is, not taken for a path to look up.
    QTest::addRow("named address") << u"postgresql:///kvizard"_qs << QStringList{beside} << u"postgresql:///kvizard"_qs;
}

void TestServerSettings::located()
{
    QFETCH(QString, named);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);

    const QSet<QString> files(existing.cbegin(), existing.cend());
    // The lookup is passed in as a function, so the test needs no files in /etc or /opt. It refers
    // to the set above, which outlives the call.
    const FileExists exists = [&](const QString &path) { return files.contains(path); };
    // The first place is worked out from the path of Kvizard.ini, whose folder is searched; the
    // user's and the system's folders are given outright.
    QCOMPARE(locate_server_settings(named, u"/opt/kvizard/Kvizard.ini"_qs, u"/home/u/.config/kvizard"_qs, exists,
                                    u"/etc/kvizard"_qs),
             expected);
}

void TestServerSettings::connection_uri_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("uri");

    QTest::addRow("full") << u"postgresql://teacher@school:5432/kvizard"_qs << true;
    QTest::addRow("short") << u"postgres:///kvizard"_qs << true;
    // The scheme is compared without regard to case.
    QTest::addRow("capitals") << u"PostgreSQL://school/kvizard"_qs << true;
    QTest::addRow("keywords") << u"host=school dbname=kvizard"_qs << false;
    QTest::addRow("file") << u"/etc/kvizard/Kvizard-server.ini"_qs << false;
    // The two slashes are required. This is also what is left of an address once the comment rule
    // has cut it.
    QTest::addRow("scheme without slashes") << u"postgresql:"_qs << false;
}

void TestServerSettings::connection_uri()
{
    QFETCH(QString, text);
    QFETCH(bool, uri);
    QCOMPARE(is_connection_uri(text), uri);
}

// No display is needed, as only a QCoreApplication is made. The moc file is included since the
// class is defined here.
QTEST_GUILESS_MAIN(TestServerSettings)
#include "test_server_settings.moc"
