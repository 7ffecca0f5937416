// Reading the settings file beside the program, and the whole start-up
// reading that follows it to the bank it names.

#include "core/bank/messages.h"
#include "core/bank/settings_reader.h"
#include "core/text/text_file.h"

#include "support/bank_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kvizard;
using namespace kvizard::testing;

// The table-driven tests write their text in each entry of file_forms, and every test works in
// temporary folders that are deleted when their objects go out of scope.
class TestSettingsReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void settings_data();
    void settings();
    void settings_without_three_values_data();
    void settings_without_three_values();
    void settings_folder_is_refused();
    void start_up_reading();
    void relative_bank_path_follows_current_folder();
};

void TestSettingsReader::settings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("values");

    QTest::addRow("three lines") << u"/банк.txt\n/журнал.txt\nСтудент\n"_qs
                                 << QStringList{u"/банк.txt"_qs, u"/журнал.txt"_qs, u"Студент"_qs};
    // Lines that hold only a comment or blanks do not count towards the three values. A comment
    // after a value is dropped together with the blanks before it, and leading blanks go too.
    QTest::addRow("comments and blank lines before and between")
        << u"// Настройки\n\n   \n/b.txt   // база\n// журнал:\n/j.txt\n\n  Студент\n"_qs
        << QStringList{u"/b.txt"_qs, u"/j.txt"_qs, u"Студент"_qs};
    QTest::addRow("lines after the third are not read")
        << u"a\nb\nc\nd\ne\n"_qs << QStringList{u"a"_qs, u"b"_qs, u"c"_qs};
    // Blanks around a value are trimmed but a TAB is not, so trimming all white space would break
    // this row.
    QTest::addRow("tab stays in a value") << u"\ta\nb\nc"_qs << QStringList{u"\ta"_qs, u"b"_qs, u"c"_qs};
}

void TestSettingsReader::settings()
{
    QFETCH(QString, text);
    QFETCH(QStringList, values);

    for (const FileForm &form : file_forms) {
        // A new folder for each form keeps one form's file from being read in place of the next.
        QTemporaryDir dir;
        const QString path = settings_path_in(dir.path());
        QCOMPARE(path, dir.path() + u"/Kvizard.ini"_qs);
        QVERIFY(write_file(path, encode_text(text, form)));
        const auto settings = read_settings(path);
        QVERIFY2(settings.ok(), form.name);
        QCOMPARE(settings.value().bank_path, values[0]);
        QCOMPARE(settings.value().log_path, values[1]);
        QCOMPARE(settings.value().default_name, values[2]);
    }
}

void TestSettingsReader::settings_without_three_values_data()
{
    QTest::addColumn<QString>("text");

    // Three lines give only two values, because the comment in the middle is skipped.
    QTest::addRow("ends before the third value") << u"a\n// b\nc\n"_qs;
    QTest::addRow("empty file") << QString();
}

void TestSettingsReader::settings_without_three_values()
{
    QFETCH(QString, text);

    for (const FileForm &form : file_forms) {
        QTemporaryDir dir;
        const QString path = settings_path_in(dir.path());
        QCOMPARE(path, dir.path() + u"/Kvizard.ini"_qs);
        QVERIFY(write_file(path, encode_text(text, form)));
        const auto settings = read_settings(path);
        QVERIFY2(!settings.ok(), form.name);
        QCOMPARE(settings.failure(), (Diagnostic{path, 0, messages::settings_missing(), {}}));
    }
}

// The path exists here but is a folder, and the message must be the same as for a settings file
// that is absent.
void TestSettingsReader::settings_folder_is_refused()
{
    QTemporaryDir dir;
    const QString path = settings_path_in(dir.path());
    QVERIFY(QDir().mkdir(path));
    const auto settings = read_settings(path);
    QVERIFY(!settings.ok());
    QCOMPARE(settings.failure().message, messages::settings_missing());
}

// Goes through the start-up one step at a time: no settings file, then settings that name an
// absent bank, then both files present. The failure moves from the settings path to the bank path.
void TestSettingsReader::start_up_reading()
{
    QTemporaryDir dir;
    const QString settings = settings_path_in(dir.path());
    const QString bank = dir.filePath(QStringLiteral("bank.txt"));
    const FileExists exists = is_ordinary_file;
    QList<Diagnostic> warnings;
    // The sink holds a reference to the list, so the list must outlive every reading that uses it.
    const WarningSink warn = [&warnings](const Diagnostic &d) { warnings << d; };

    auto read = read_test_bank(settings, exists, warn);
    QVERIFY(!read.ok());
    QCOMPARE(read.failure(), (Diagnostic{settings, 0, messages::settings_missing(), {}}));

    QVERIFY(write_file(settings, QString(bank + u"\n/log.txt\n  Студент  // по умолчанию\n"_qs).toUtf8()));
    read = read_test_bank(settings, exists, warn);
    QVERIFY(!read.ok());
    QCOMPARE(read.failure(), (Diagnostic{bank, 0, messages::bank_missing(), {}}));

    QVERIFY(QFile::copy(fixture_path(QStringLiteral("duplicate.txt")), bank));
    read = read_test_bank(settings, exists, warn);
    QVERIFY(read.ok());
    QCOMPARE(read.value().database_path, bank);
    QCOMPARE(read.value().log_path, u"/log.txt"_qs);
    QCOMPARE(read.value().default_name, u"Студент"_qs);
    // The list is not cleared between the readings, so this is the total of all three.
    QCOMPARE(warnings.size(), 1);
}

void TestSettingsReader::relative_bank_path_follows_current_folder()
{
    QTemporaryDir program;
    QTemporaryDir current;
    const QString settings = settings_path_in(program.path());
    QVERIFY(write_file(settings, "bank.txt\nlog.txt\nname\n"));
    // A bank beside the settings file is the trap: the first reading must miss it, because the
    // relative name is looked up in the current folder, which is still empty.
    QVERIFY(QFile::copy(fixture_path(QStringLiteral("valid.txt")), program.filePath(QStringLiteral("bank.txt"))));
    const FileExists exists = is_ordinary_file;

    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    const auto missing = read_test_bank(settings, exists, {});
    QVERIFY(QFile::copy(fixture_path(QStringLiteral("valid.txt")), current.filePath(QStringLiteral("bank.txt"))));
    const auto found = read_test_bank(settings, exists, {});
    // The current folder belongs to the whole process. It is restored before the results are
    // checked, since a failing check leaves the function at once and later tests would start in a
    // deleted folder.
    QVERIFY(QDir::setCurrent(before));

    QVERIFY(!missing.ok());
    QCOMPARE(missing.failure().message, messages::bank_missing());
    QVERIFY(found.ok());
}

QTEST_GUILESS_MAIN(TestSettingsReader)
#include "test_settings_reader.moc"
