// write_output() with its options, as --import and --export use them: who
// may read the file, whether a file at the name is replaced, and a check
// that reads the file written before it takes the name.

#include "core/text/output_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace kvizard;

namespace {

QByteArray bytes_of(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t mode_of(const QString &path)
{
    struct stat at {};
    return ::stat(QFile::encodeName(path).constData(), &at) == 0 ? at.st_mode & 07777 : 0;
}

} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void options_data();
    void options();
};

void TestOutputFile::options_data()
{
    QTest::addColumn<bool>("umask_readers");
    QTest::addColumn<bool>("replace");
    // What the check answers; no check where the column is empty.
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("existing");
    // What the name holds after the write; whether it failed, and on a
    // file that stood there.
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("exists");

    QTest::addRow("a report, new") << false << true << QString() << false << QByteArray("new") << false << false;
    QTest::addRow("a bank, new") << true << false << QString() << false << QByteArray("new") << false << false;
    QTest::addRow("a bank over a file, allowed")
        << true << true << QString() << true << QByteArray("new") << false << false;
    QTest::addRow("a bank over a file, not allowed")
        << true << false << QString() << true << QByteArray("old") << true << true;
    QTest::addRow("a check that takes it")
        << true << false << u"yes"_qs << false << QByteArray("new") << false << false;
    QTest::addRow("a check that refuses it, new")
        << true << false << u"no"_qs << false << QByteArray() << true << false;
    QTest::addRow("a check that refuses it, over a file")
        << true << true << u"no"_qs << true << QByteArray("old") << true << false;
}

void TestOutputFile::options()
{
    QFETCH(bool, umask_readers);
    QFETCH(bool, replace);
    QFETCH(QString, check);
    QFETCH(bool, existing);
    QFETCH(QByteArray, after);
    QFETCH(bool, fails);
    QFETCH(bool, exists);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"out.txt"_qs);
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    }
    OutputOptions options{umask_readers ? Readers::umask : Readers::owner, replace, {}};
    QByteArray checked;
    if (!check.isEmpty())
        options.check = [&](const QString &written) {
            // The whole file, under another name than the one it takes.
            checked = bytes_of(written);
            return written != path && check == u"yes";
        };
    const std::optional<OutputFailure> failed = write_output(path, "new", options);
    QCOMPARE(failed.has_value(), fails);
    if (failed) {
        QCOMPARE(failed->exists, exists);
        QCOMPARE(failed->reason.isEmpty(), !exists && !check.isEmpty());
    }
    if (!check.isEmpty())
        QCOMPARE(checked, QByteArray("new"));
    QCOMPARE(bytes_of(path), after);
    // Nothing is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), after.isEmpty() ? 0 : 1);
    if (existing) {
        QCOMPARE(mode_of(path), mode_t(0640));
    } else if (!after.isEmpty()) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(mode_of(path), umask_readers ? 0666 & ~mask : mode_t(0600));
    }
}

QTEST_GUILESS_MAIN(TestOutputFile)
#include "test_output_file.moc"
