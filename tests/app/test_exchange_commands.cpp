// kvizard --import and --export, run as a teacher runs them: the built
// program in its own process, without a display. Exit statuses, messages
// as FILE:LINE, every written bank passing --check, --force, and nothing
// left behind by a command that fails.

#include "core/exchange/exchange_messages.h"
#include "core/exchange/exchange_text.h"
#include "core/records/identity.h"

#include "support/bank_files.h"
#include "support/exchange_files.h"
#include "support/program_runs.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// Both paths are fixed at build time. KVIZARD_BINARY and KVIZARD_DATA have to be defined as string
// literals, since QStringLiteral puts a prefix in front of them and "/sample-bank.txt" is joined
// on by the compiler as an adjacent literal.
const QString program = QStringLiteral(KVIZARD_BINARY);
const QString sample_bank = QStringLiteral(KVIZARD_DATA "/sample-bank.txt");

// Every run of the program in these tests goes through here, so they see only what a user would:
// exit status, standard output, standard error and the files left on disk. Nothing of the program
// is called in this process to do an import or an export.
Run run_kvizard(const QStringList &args)
{
    return run_program(program, args);
}

// The names in a folder, hidden ones too.
QStringList entries(const QString &folder)
{
    // Sorted by name, so that the result can be compared with a list written out in a test; such a
    // list has to be in the same order. QDir::System is not among the filters, so a pipe would not
    // be listed: a_pipe_is_never_replaced looks at its pipe with lstat instead.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A copy of an exchange fixture in the folder, under a name of its own.
QString copy_fixture(const QTemporaryDir &dir, const QString &fixture, const QString &name)
{
    const QString path = dir.filePath(name);
    // QVERIFY ends in a plain return and so cannot be used in a function that returns a string;
    // qFatal stops the whole test program instead. QFile::copy does not overwrite, so two copies
    // in one folder need different names.
    if (!QFile::copy(exchange_fixture_path(fixture), path))
        qFatal("cannot copy %s", qPrintable(fixture));
    return path;
}

mode_t umask_now()
{
    // The mask can be read only by setting another, hence the second call that puts it back. The
    // mask belongs to the whole process: a file created by another thread between the two calls
    // would be made with no mask at all.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

// Qt Test runs the private slots; one named like another with _data added fills that one's table,
// and the test then runs once for each row, taking its columns by name with QFETCH. Each test
// makes a QTemporaryDir of its own, removed when it returns, so tests and rows do not depend on
// one another or on their order. Paths in that folder are known only at run time, so the tables
// hold words such as BANK, INPUT or OUTPUT, which the test replaces before it runs the program or
// compares.
class TestExchangeCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_pipe_is_never_replaced_data();
    void a_pipe_is_never_replaced();
    void import_writes_a_bank_data();
    void import_writes_a_bank();
    void warnings_name_the_file_and_line();
    void failure_leaves_nothing_behind_data();
    void failure_leaves_nothing_behind();
    void unreadable_file();
    void output_in_a_missing_folder();
    void output_that_is_the_input();
    void existing_output_needs_force_data();
    void existing_output_needs_force();
    void usage_errors_data();
    void usage_errors();
    void export_and_import_again_data();
    void export_and_import_again();
    void answers_in_the_order_written_data();
    void answers_in_the_order_written();
    void import_is_reproducible_data();
    void import_is_reproducible();
    void small_files_data();
    void small_files();
    void large_files_data();
    void large_files();
};

void TestExchangeCommands::import_writes_a_bank_data()
{
    QTest::addColumn<QString>("fixture");
    // The name the copy gets: some are recognised by their content alone.
    QTest::addColumn<QString>("name");
    // Added after --import, the input, --output and the bank, so a row needs only what differs
    // from the plain command.
    QTest::addColumn<QStringList>("options");
    // The whole of standard output, not a part of it: a line too many or too few fails the row.
    QTest::addColumn<QString>("summary");

    // Without --length the test is as long as the bank, here 2 of 2 questions, and without --time
    // it lasts 5 minutes. The extension settles the format, so the summary has no line about
    // recognising it.
    QTest::addRow("GIFT by its extension")
        << u"gift/weights.gift"_qs << u"weights.gift"_qs << QStringList{}
        << u"Записан банк BANK: вопросов 2, групп 1; вопросов в тесте 2, минут на тест 5.\n"
           u"Ответы переставлены по их тексту (порядок файла сохраняет --keep-order).\n"_qs;
    // The extension .txt does not settle the format, so the content does, and the summary gains a
    // line that names the format found and the option that overrides it.
    QTest::addRow("Aiken by its ANSWER: lines")
        << u"aiken/both_forms.txt"_qs << u"questions.txt"_qs << QStringList{}
        << u"Записан банк BANK: вопросов 3, групп 1; вопросов в тесте 3, минут на тест 5.\n"
           u"Формат файла узнан по его содержимому: Aiken (другой формат задаёт --format).\n"
           u"Ответы переставлены по их тексту (порядок файла сохраняет --keep-order).\n"_qs;
    QTest::addRow("Moodle XML by its <quiz> root")
        << u"xml/categories.xml"_qs << u"export-from-moodle"_qs << QStringList{}
        << u"Записан банк BANK: вопросов 3, групп 3; вопросов в тесте 3, минут на тест 5.\n"
           u"Формат файла узнан по его содержимому: Moodle XML (другой формат задаёт --format).\n"
           u"Ответы переставлены по их тексту (порядок файла сохраняет --keep-order).\n"_qs;
    // The row that moves both numbers away from their defaults: 1 of the 2 questions goes into the
    // test, and the time is 2 minutes instead of 5.
    QTest::addRow("HTML in XML, Windows-1251, a shorter test")
        << u"xml/html.xml"_qs << u"html.xml"_qs
        << QStringList{u"--encoding"_qs, u"cp1251"_qs, u"--length"_qs, u"1"_qs, u"--time"_qs, u"2"_qs}
        << u"Записан банк BANK: вопросов 2, групп 1; вопросов в тесте 1, минут на тест 2.\n"
           u"Ответы переставлены по их тексту (порядок файла сохраняет --keep-order).\n"_qs;
    QTest::addRow("GIFT named .txt, as Moodle exports it")
        << u"gift/categories.gift"_qs << u"questions.txt"_qs << QStringList{}
        << u"Записан банк BANK: вопросов 4, групп 3; вопросов в тесте 4, минут на тест 5.\n"
           u"Формат файла узнан по его содержимому: GIFT (другой формат задаёт --format).\n"
           u"Ответы переставлены по их тексту (порядок файла сохраняет --keep-order).\n"_qs;
    // The same fixture as in the row above. With the format given there is nothing to recognise,
    // so the line about the content has to be gone while the counts stay the same.
    QTest::addRow("--format for a name that says nothing")
        << u"gift/categories.gift"_qs << u"questions.dat"_qs << QStringList{u"--format"_qs, u"gift"_qs}
        << u"Записан банк BANK: вопросов 4, групп 3; вопросов в тесте 4, минут на тест 5.\n"
           u"Ответы переставлены по их тексту (порядок файла сохраняет --keep-order).\n"_qs;
    // Questions that cannot be taken do not make the import fail: one is written, seven are
    // counted in the last line, and the status is still 0. Only a file with no usable question at
    // all is an error, which failure_leaves_nothing_behind covers.
    QTest::addRow("questions left out")
        << u"gift/skipped_types.gift"_qs << u"types.gift"_qs << QStringList{}
        << u"Записан банк BANK: вопросов 1, групп 1; вопросов в тесте 1, минут на тест 5.\n"
           u"Ответы переставлены по их тексту (порядок файла сохраняет --keep-order).\n"
           u"Пропущено вопросов файла: 7 (почему — в предупреждениях выше).\n"_qs;
    QTest::addRow("--keep-order") << u"gift/categories.gift"_qs << u"categories.gift"_qs
                                  << QStringList{u"--keep-order"_qs}
                                  << u"Записан банк BANK: вопросов 4, групп 3; вопросов в тесте 4, минут на тест 5.\n"
                                     u"Ответы в порядке файла (--keep-order).\n"_qs;
    // The encoding is reported on standard error, so this summary reads like that of any other
    // GIFT file; warnings_name_the_file_and_line checks the warning itself.
    QTest::addRow("a Windows-1251 GIFT file")
        << u"gift/cp1251.gift"_qs << u"cp1251.gift"_qs << QStringList{}
        << u"Записан банк BANK: вопросов 1, групп 1; вопросов в тесте 1, минут на тест 5.\n"
           u"Ответы переставлены по их тексту (порядок файла сохраняет --keep-order).\n"_qs;
}

void TestExchangeCommands::import_writes_a_bank()
{
    QFETCH(QString, fixture);
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QString, summary);

    QTemporaryDir dir;
    const QString input = copy_fixture(dir, fixture, name);
    const QString bank = dir.filePath(u"bank.txt"_qs);
    const Run run = run_kvizard(QStringList{u"--import"_qs, input, u"--output"_qs, bank} + options);
    QCOMPARE(run.status, 0);
    // BANK is replaced in a copy of the column, because replace changes the string it is called
    // on.
    QCOMPARE(run.out, QString(summary).replace(u"BANK"_qs, bank));
    // The input and the bank, nothing else.
    QCOMPARE(entries(dir.path()), (QStringList{u"bank.txt"_qs, name}));
    struct stat written {};
    QCOMPARE(::stat(QFile::encodeName(bank).constData(), &written), 0);
    // The program inherits this process's mask, so a new bank should have the permissions of any
    // newly made file: with a mask of 022, 0666 becomes 0644. A bank left with the 0600 usual for
    // temporary files would fail here.
    QCOMPARE(written.st_mode & 0777, 0666 & ~umask_now());

    // The written bank has to pass the program's own check, and whatever the fixture, it carries
    // the same four grades, from 1, 50, 70 and 85 per cent.
    const Run check = run_kvizard({u"--check"_qs, bank});
    QCOMPARE(check.status, 0);
    QVERIFY(check.out.contains(u"Оценок: 4\n  от 1%: неудовлетворительно\n  от 50%: удовлетворительно\n  от 70%: "
                               u"хорошо\n  от 85%: отлично\n"_qs));
}

// A warning about one place in the file gives its line, as in "PATH:5:"; one about the file as a
// whole, such as its encoding, has the path alone. Standard error is compared in full, so a
// further warning would fail the test as well.
void TestExchangeCommands::warnings_name_the_file_and_line()
{
    QTemporaryDir dir;
    const QString input = copy_fixture(dir, u"gift/rounding.gift"_qs, u"rounding.gift"_qs);
    const QString cp1251 = copy_fixture(dir, u"gift/cp1251.gift"_qs, u"cp1251.gift"_qs);
    const Run rounded = run_kvizard({u"--import"_qs, input, u"--output"_qs, dir.filePath(u"a.txt"_qs)});
    QCOMPARE(rounded.status, 0);
    QCOMPARE(rounded.err,
             input + u":5: предупреждение: "_qs + exchange::messages::weight_rounded(0.0001, 0, 1000, 1000) + u'\n');
    const Run encoding = run_kvizard({u"--import"_qs, cp1251, u"--output"_qs, dir.filePath(u"b.txt"_qs)});
    QCOMPARE(encoding.status, 0);
    QCOMPARE(encoding.err, cp1251 + u": предупреждение: "_qs + exchange::messages::read_as_windows_1251() + u'\n');
}

void TestExchangeCommands::failure_leaves_nothing_behind_data()
{
    QTest::addColumn<QString>("fixture"); // copied into the folder; empty for none
    QTest::addColumn<QStringList>("args"); // INPUT and OUTPUT stand for the paths
    QTest::addColumn<QString>("message"); // the start of the message after "INPUT: "

    // The command most rows share. INPUT and OUTPUT are replaced as parts of a string, so a row
    // may also write OUTPUT.gift where the extension matters.
    const QStringList import{u"--import"_qs, u"INPUT"_qs, u"--output"_qs, u"OUTPUT"_qs};
    QTest::addRow("a missing file") << QString() << import << exchange::messages::input_missing();
    QTest::addRow("a folder") << u"FOLDER"_qs << import << exchange::messages::input_is_folder();
    QTest::addRow("a document") << u"gift/document.gift"_qs << import << u"файл похож не на текст"_qs;
    QTest::addRow("no usable question") << u"gift/nothing_usable.gift"_qs << import
                                        << exchange::messages::no_questions();
    QTest::addRow("broken XML") << u"xml/broken.xml"_qs << import << exchange::messages::xml_error(QString());
    QTest::addRow("XML that is no Moodle XML")
        << u"xml/not_quiz.xml"_qs << import << exchange::messages::not_moodle_xml(u"html");
    QTest::addRow("a format not recognised")
        << u"../banks/eight.txt"_qs << QStringList{u"--import"_qs, u"INPUT.txt"_qs, u"--output"_qs, u"OUTPUT"_qs}
        << exchange::messages::format_not_recognised();
    // weights.gift holds two questions, so a length of 3 is one too many. The number itself is a
    // valid option value, so this is status 1, found once the file has been read, and not a usage
    // error with status 2.
    QTest::addRow("a test longer than the bank")
        << u"gift/weights.gift"_qs << import + QStringList{u"--length"_qs, u"3"_qs}
        << exchange::messages::length_above_total(3, 2);
    QTest::addRow("a bank that fails --check, given to --export")
        << u"../banks/no_positive_answer.txt"_qs
        << QStringList{u"--export"_qs, u"INPUT"_qs, u"--output"_qs, u"OUTPUT.gift"_qs}
        << u"Ошика! На вопрос № 2 нет ответа"_qs;
    QTest::addRow("a missing bank given to --export: the message of --check")
        << QString() << QStringList{u"--export"_qs, u"INPUT"_qs, u"--output"_qs, u"OUTPUT.xml"_qs}
        << u"Ошибка! Файл базы данных необнаружен!"_qs;
}

void TestExchangeCommands::failure_leaves_nothing_behind()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // The copy keeps the fixture's extension, but for a name that says nothing.
    QString input = dir.filePath(u"input"_qs);
    // The name has to be settled before the copy is made. A missing file and the folder keep the
    // bare name "input", with no extension.
    if (args.contains(u"INPUT.txt"_qs))
        input += u".txt"_qs;
    else if (!fixture.isEmpty() && fixture != u"FOLDER")
        input += u'.' + QFileInfo(fixture).suffix();
    if (fixture == u"FOLDER")
        QVERIFY(QDir(dir.path()).mkdir(u"input"_qs));
    else if (!fixture.isEmpty())
        QVERIFY(QFile::copy(exchange_fixture_path(fixture), input));
    // Taken after the input is in place and before the run, so the comparison at the end shows
    // both a file left over and an input that was removed. For the missing file the list is empty
    // both times.
    const QStringList before = entries(dir.path());
    // The longer word goes first. If INPUT were replaced before it, "INPUT.txt" would turn into
    // ".../input.txt.txt", because the path put in already ends in .txt.
    args.replaceInStrings(u"INPUT.txt"_qs, input).replaceInStrings(u"INPUT"_qs, input);
    // Only the word itself is replaced, so "OUTPUT.gift" becomes ".../output.gift" and keeps the
    // extension from which --export takes its format.
    args.replaceInStrings(u"OUTPUT"_qs, dir.filePath(u"output"_qs));

    const Run run = run_kvizard(args);
    // Status 1 means the command was understood but could not be carried out; usage_errors expects
    // 2. Standard output stays empty, as the summary belongs to a run that succeeded.
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    // The message has to start a line but not the whole output, since warnings may come before it.
    // The line number is optional: a missing file has none to name. Path and message are escaped
    // because dots and brackets in them would otherwise act as part of the pattern.
    QVERIFY2(run.err.contains(QRegularExpression(u"^"_qs + QRegularExpression::escape(input) + u"(:\\d+)?: "_qs
                                                     + QRegularExpression::escape(message),
                                                 QRegularExpression::MultilineOption)),
             qPrintable(run.err));
    QCOMPARE(entries(dir.path()), before);
}

void TestExchangeCommands::unreadable_file()
{
    QTemporaryDir dir;
    // Root reads every file: the kernel's memory file of the process
    // itself cannot be read from its start.
    QString input = u"/proc/self/mem"_qs;
    // For an ordinary user the permissions are enough: a file its owner may only write to can
    // still be found, but opening it for reading fails.
    if (::geteuid() != 0) {
        input = copy_fixture(dir, u"gift/weights.gift"_qs, u"weights.gift"_qs);
        QVERIFY(QFile::setPermissions(input, QFileDevice::WriteOwner));
    }
    const QString output = dir.filePath(u"bank.txt"_qs);
    const QStringList before = entries(dir.path());
    // The format is given because /proc/self/mem has no extension that tells it and its content
    // cannot be read either. The run should therefore get as far as reading the file and fail
    // there.
    const Run run = run_kvizard({u"--import"_qs, input, u"--output"_qs, output, u"--format"_qs, u"gift"_qs});
    QCOMPARE(run.status, 1);
    // Only the start is compared, so the test does not depend on how the reason for the failed
    // read is worded.
    QVERIFY2(run.err.startsWith(input + u": "_qs + exchange::messages::cannot_read(QString())), qPrintable(run.err));
    QCOMPARE(entries(dir.path()), before);
}

void TestExchangeCommands::output_in_a_missing_folder()
{
    QTemporaryDir dir;
    const QString input = copy_fixture(dir, u"gift/weights.gift"_qs, u"weights.gift"_qs);
    const QString output = dir.filePath(u"no such folder/bank.txt"_qs);
    const Run run = run_kvizard({u"--import"_qs, input, u"--output"_qs, output});
    QCOMPARE(run.status, 1);
    // The error starts with the path of the output, not of the input, so that the user sees which
    // of the two is at fault. The missing folder is not created on the way, which the last
    // comparison shows.
    QVERIFY2(run.err.startsWith(output + u": "_qs + exchange::messages::cannot_write(QString())), qPrintable(run.err));
    QCOMPARE(entries(dir.path()), QStringList{u"weights.gift"_qs});
}

// Even with --force, the file read is never the file written: the import
// of a GIFT file onto itself, or the export of a bank onto itself, would
// lose it.
void TestExchangeCommands::output_that_is_the_input()
{
    QTemporaryDir dir;
    const QString input = copy_fixture(dir, u"gift/weights.gift"_qs, u"weights.gift"_qs);
    const QByteArray gift = file_bytes(input);
    const QString bank = dir.filePath(u"bank.txt"_qs);
    // A copy of the sample bank, so that a run which did overwrite its input would spoil this
    // folder only and not the data the other tests read.
    QVERIFY(write_file(bank, file_bytes(sample_bank)));
    const QByteArray bank_bytes = file_bytes(bank);
    // The same files by other names: through "..", and through a link.
    const QString input_again = dir.filePath(u"sub/../weights.gift"_qs);
    // The folder must exist for the path to lead anywhere: the system looks up "sub" before it
    // follows "..", so without it "sub/../weights.gift" would name no file.
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_qs));
    // A symbolic link to the bank. It is named .gift because --export takes the format from the
    // extension; another name could be refused for that reason before the two files were compared.
    QVERIFY(QFile::link(bank, dir.filePath(u"link.gift"_qs)));
    const struct {
        QStringList args;
        QString output;
    } runs[] = {
        {{u"--import"_qs, input, u"--output"_qs, input_again, u"--format"_qs, u"gift"_qs, u"--force"_qs}, input_again},
        {{u"--export"_qs, bank, u"--output"_qs, dir.filePath(u"link.gift"_qs), u"--force"_qs},
         dir.filePath(u"link.gift"_qs)},
    };
    for (const auto &run : runs) {
        const Run refused = run_kvizard(run.args);
        QCOMPARE(refused.status, 1);
        // The message gives the output as it was typed, with the ".." or the link's name, and not
        // the file it leads to.
        QCOMPARE(refused.err, run.output + u": "_qs + exchange::messages::output_is_input() + u'\n');
    }
    // Compared byte for byte with what was read before the runs: refusing is not enough if the
    // file was already truncated by then.
    QCOMPARE(file_bytes(input), gift);
    QCOMPARE(file_bytes(bank), bank_bytes);
}

void TestExchangeCommands::existing_output_needs_force_data()
{
    QTest::addColumn<QStringList>("args"); // INPUT and OUTPUT stand for the paths
    QTest::addColumn<QString>("output");

    QTest::addRow("--import") << QStringList{u"--import"_qs, u"INPUT"_qs, u"--output"_qs, u"OUTPUT"_qs}
                              << u"bank.txt"_qs;
    QTest::addRow("--export") << QStringList{u"--export"_qs, u"SAMPLE"_qs, u"--output"_qs, u"OUTPUT"_qs}
                              << u"bank.gift"_qs;
}

void TestExchangeCommands::existing_output_needs_force()
{
    QFETCH(QStringList, args);
    QFETCH(QString, output);

    QTemporaryDir dir;
    const QString input = copy_fixture(dir, u"gift/weights.gift"_qs, u"weights.gift"_qs);
    const QString target = dir.filePath(output);
    QVERIFY(write_file(target, "keep me"));
    // 0640 is chosen to be telling: a new file under the common mask of 022 would have 0644 and a
    // private temporary file 0600, so neither could pass for the replaced file's own permissions.
    QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // A row holds either INPUT or SAMPLE, and replacing the other changes nothing. The sample bank
    // is used where it lies, because --export only reads it.
    args.replaceInStrings(u"INPUT"_qs, input).replaceInStrings(u"SAMPLE"_qs, sample_bank);
    args.replaceInStrings(u"OUTPUT"_qs, target);

    const Run refused = run_kvizard(args);
    QCOMPARE(refused.status, 1);
    QCOMPARE(refused.err, target + u": "_qs + exchange::messages::output_exists() + u'\n');
    QCOMPARE(file_bytes(target), QByteArray("keep me"));

    // The same arguments with --force added, so the option alone makes the difference between the
    // refusal above and the success here.
    const Run forced = run_kvizard(args + QStringList{u"--force"_qs});
    QCOMPARE(forced.status, 0);
    // Both a bank and an exported GIFT file open with a comment, so one test serves both rows and
    // also shows that "keep me" is gone.
    QVERIFY(file_bytes(target).startsWith("// "));
    // The replaced file's permissions stay; nothing else is left.
    struct stat replaced {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &replaced), 0);
    QCOMPARE(replaced.st_mode & 0777, mode_t(0640));
    QCOMPARE(entries(dir.path()), (QStringList{output, u"weights.gift"_qs}));
}

void TestExchangeCommands::usage_errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    // Used in place without a copy, since a run with a faulty command line should end before it
    // writes anything.
    const QString in = exchange_fixture_path(u"gift/weights.gift"_qs);
    QTest::addRow("--import and --export together")
        << QStringList{u"--import"_qs, in, u"--export"_qs, sample_bank, u"--output"_qs, u"OUT"_qs}
        << u"--import и --export не даются вместе"_qs;
    QTest::addRow("no --output") << QStringList{u"--import"_qs, in} << u"--import требует --output BANK"_qs;
    QTest::addRow("--output alone") << QStringList{u"--output"_qs, u"OUT"_qs}
                                    << u"--output указывают только с --print, --report, --import или --export"_qs;
    QTest::addRow("--force alone") << QStringList{u"--force"_qs}
                                   << u"--force указывают только с --print, --report, --import или --export"_qs;
    QTest::addRow("--import with --print")
        << QStringList{u"--import"_qs, in, u"--output"_qs, u"OUT"_qs, u"--print"_qs}
        << u"--import и --export не указывают вместе с --check, --init, --print или --report"_qs;
    QTest::addRow("an option of --print with --export")
        << QStringList{u"--export"_qs, sample_bank, u"--output"_qs, u"OUT.gift"_qs, u"--key"_qs}
        << u"--key указывают только с --print"_qs;
    QTest::addRow("an unknown format") << QStringList{u"--import"_qs, in,        u"--output"_qs, u"OUT"_qs,
                                                      u"--format"_qs, u"docx"_qs}
                                       << u"--format бывает gift, aiken или moodle-xml, а не «docx»"_qs;
    // Written with "=" here, while the row above gives the value as an argument of its own; both
    // forms have to reach the same kind of message.
    QTest::addRow("an unknown encoding") << QStringList{u"--import"_qs, in, u"--output"_qs, u"OUT"_qs,
                                                        u"--encoding=koi8-r"_qs}
                                         << u"--encoding бывает utf-8 или cp1251, а не «koi8-r»"_qs;
    QTest::addRow("a length of 0") << QStringList{u"--import"_qs, in,     u"--output"_qs, u"OUT"_qs,
                                                  u"--length"_qs, u"0"_qs}
                                   << u"--length — число вопросов в тесте"_qs;
    QTest::addRow("a time beyond 32767") << QStringList{u"--import"_qs, in,           u"--output"_qs,
                                                        u"OUT"_qs,      u"--time"_qs, u"40000"_qs}
                                         << u"--time — минуты на весь тест, от 1 до 32767"_qs;
    // --export takes the format from the extension of the output, so .txt leaves it with nothing
    // to write. An import, by contrast, writes its bank to a .txt name in the other tests.
    QTest::addRow("an export to another extension")
        << QStringList{u"--export"_qs, sample_bank, u"--output"_qs, u"OUT.txt"_qs}
        << u"--export пишет GIFT или Moodle XML"_qs;
    QTest::addRow("an import option with --export")
        << QStringList{u"--export"_qs, sample_bank, u"--output"_qs, u"OUT.gift"_qs, u"--length"_qs, u"3"_qs}
        << u"--format, --encoding, --length и --time даются с --import"_qs;
    QTest::addRow("--keep-order with --export")
        << QStringList{u"--export"_qs, sample_bank, u"--output"_qs, u"OUT.gift"_qs, u"--keep-order"_qs}
        << u"--keep-order даётся с --import; --export пишет ответы в порядке банка"_qs;
    QTest::addRow("a file too many") << QStringList{u"--import"_qs, in, u"--output"_qs, u"OUT"_qs, u"more.gift"_qs}
                                     << u"лишние аргументы: more.gift"_qs;
}

void TestExchangeCommands::usage_errors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    QTemporaryDir dir;
    // The search minds upper and lower case, so "OUT.gift" becomes ".../out.gift" while the option
    // "--output" stays as it is.
    args.replaceInStrings(u"OUT"_qs, dir.filePath(u"out"_qs));
    const Run run = run_kvizard(args);
    // Status 2 is for a command line that makes no sense, found before any work is done. The
    // message starts with the program's name, as no file is to blame, and the folder has to stay
    // empty.
    QCOMPARE(run.status, 2);
    // With --print the program starts Qt's offscreen platform, which may say
    // something first.
    QVERIFY2(run.err.contains(QRegularExpression(u"^kvizard: "_qs + QRegularExpression::escape(message),
                                                 QRegularExpression::MultilineOption)),
             qPrintable(run.err));
    QCOMPARE(entries(dir.path()), QStringList{});
}

void TestExchangeCommands::export_and_import_again_data()
{
    // The extension in "file" chooses the format written; "format" is only the name the summary is
    // expected to give it.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");

    QTest::addRow("GIFT") << u"sample.gift"_qs << u"GIFT"_qs;
    QTest::addRow("Moodle XML") << u"sample.xml"_qs << u"Moodle XML"_qs;
}

void TestExchangeCommands::export_and_import_again()
{
    QFETCH(QString, file);
    QFETCH(QString, format);

    QTemporaryDir dir;
    const QString exported = dir.filePath(file);
    const Run run = run_kvizard({u"--export"_qs, sample_bank, u"--output"_qs, exported});
    // Standard error is compared before the status on purpose: the first failed comparison ends
    // the test, and this one prints the program's message where the status would print only a
    // number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // 33 questions in 3 groups is what the sample bank holds, so these counts change with it.
    QCOMPARE(run.out, u"Записан файл "_qs + exported + u" ("_qs + format + u"): вопросов 33, групп 3.\n"_qs);
    const QByteArray bytes = file_bytes(exported);
    // Decoding puts U+FFFD in place of bytes that are not valid UTF-8, so its absence shows that
    // the export is UTF-8 throughout.
    QVERIFY(!QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter));
    if (file.endsWith(u".xml")) {
        // Reading to the end checks that the XML is well formed, not that it is a valid quiz; the
        // import below does that. The loop also stops at an error, because atEnd is then true.
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    const QString bank = dir.filePath(u"again.txt"_qs);
    // An import of the program's own export must succeed without a single warning: nothing it
    // writes may be something it then has to leave out, round or guess.
    const Run again = run_kvizard({u"--import"_qs, exported, u"--output"_qs, bank});
    QCOMPARE(again.err, QString());
    QCOMPARE(again.status, 0);
    QCOMPARE(run_kvizard({u"--check"_qs, bank}).status, 0);
    QCOMPARE(entries(dir.path()), (QStringList{u"again.txt"_qs, file}));
}

namespace {

// Each question of a bank as its answers' texts in slot order, "a | b | c".
QStringList answers_of(const QString &bank_path)
{
    const TestBank bank = read_fixture_bank(bank_path);
    QStringList questions;
    // Questions and answers are both numbered from 1, so the last index is the count itself and
    // slot 0 is passed over.
    for (qint32 n = 1; n <= bank.total_questions; ++n) {
        const Question &question = bank.questions[size_t(n)];
        QStringList answers;
        for (int a = 1; a <= answer_count(question); ++a)
            answers << question.text[size_t(a)];
        questions << answers.join(u" | "_qs);
    }
    return questions;
}

// The lines of a bank without its comments, which name the file it came
// from.
QStringList records_of(const QString &bank_path)
{
    QStringList lines;
    // Two imports of the same questions from differently named files differ in their comments.
    // Without them, the bank made from the fixture and the one made from its export can be
    // compared line by line.
    for (const QString &line : read_fixture(bank_path).split(u'\n'))
        if (!line.startsWith(u"//"))
            lines << line;
    return lines;
}

// The default summary line, for rows where the answers are reordered and none has to be rotated as
// well.
const QString by_text = u"Ответы переставлены по их тексту (порядок файла сохраняет --keep-order).\n"_qs;

} // namespace

void TestExchangeCommands::answers_in_the_order_written_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QStringList>("options");
    // What the summary says after its first line.
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("answers");
    // The import's standard error, FILE standing for the file imported.
    QTest::addColumn<QString>("warning");

    // SHA-256 of the wording, U+001F and the answer: «Нил» comes before
    // «Амазонка» under «Самая полноводная река?», «Эльбрус» before
    // «Эверест» (worked out apart from the program).
    QTest::addRow("by their text") << u"gift/categories.gift"_qs << QStringList{} << by_text
                                   << QStringList{u"да | нет"_qs, u"Нил | Волга"_qs, u"Нил | Амазонка"_qs,
                                                  u"Эльбрус | Эверест"_qs}
                                   << QString();
    // The counterpart of the row above, from the same file. The first two questions come out alike
    // either way; only the rivers and the mountains of the last two show that the option has an
    // effect.
    QTest::addRow("the file's order") << u"gift/categories.gift"_qs << QStringList{u"--keep-order"_qs}
                                      << u"Ответы в порядке файла (--keep-order).\n"_qs
                                      << QStringList{u"да | нет"_qs, u"Нил | Волга"_qs, u"Амазонка | Нил"_qs,
                                                     u"Эверест | Эльбрус"_qs}
                                      << QString();
    // By their hashes three of the four would put «Неверно» first.
    QTest::addRow("true/false as it reads")
        << u"gift/true_false.gift"_qs << QStringList{} << by_text << QStringList(4, u"Верно | Неверно"_qs)
        << u"FILE:5: предупреждение: отзывы к ответам и к вопросу не переносятся: в Kvizard их нет\n"_qs;
    // The wordings put the key first by its hash too: five questions, the
    // fewest that bring answer 1 down to 7 of 12, are rotated.
    QTest::addRow("the key first everywhere")
        << u"gift/key_first.gift"_qs << QStringList{}
        << u"Ответы переставлены по их тексту; у 5 вопросов ещё и сдвинуты, чтобы лучший ответ не стоял слишком "
           u"часто на одном месте (порядок файла сохраняет --keep-order).\n"_qs
        << QStringList{u"Верный 1 | Неверный 1б | Неверный 1а"_qs,    u"Верный 2 | Неверный 2а | Неверный 2б"_qs,
                       u"Верный 3 | Неверный 3б | Неверный 3а"_qs,    u"Неверный 4б | Верный 4 | Неверный 4а"_qs,
                       u"Верный 5 | Неверный 5б | Неверный 5а"_qs,    u"Неверный 6а | Верный 6 | Неверный 6б"_qs,
                       u"Неверный 7а | Верный 7 | Неверный 7б"_qs,    u"Верный 8 | Неверный 8б | Неверный 8а"_qs,
                       u"Верный 9 | Неверный 9а | Неверный 9б"_qs,    u"Неверный 10б | Неверный 10а | Верный 10"_qs,
                       u"Верный 11 | Неверный 11б | Неверный 11а"_qs, u"Неверный 12б | Неверный 12а | Верный 12"_qs}
        << QString();
    // The order in the file itself: the right answer first in all twelve questions, then а and б.
    // With q = 1 the pattern gives "Верный 1 | Неверный 1а | Неверный 1б", as arg fills each %1 in
    // it.
    QStringList as_in_file;
    for (int q = 1; q <= 12; ++q)
        as_in_file << QStringLiteral("Верный %1 | Неверный %1а | Неверный %1б").arg(q);
    // With nothing moved, answer 1 is the best in 12 of 12 questions and the import has to warn.
    // In the row before, the same file ends with the key first in 7 questions, second in 3 and
    // third in 2, and there is no warning.
    QTest::addRow("the key first, kept")
        << u"gift/key_first.gift"_qs << QStringList{u"--keep-order"_qs}
        << u"Ответы в порядке файла (--keep-order).\n"_qs << as_in_file
        << u"FILE:5: предупреждение: ответ 1 — лучший в 12 из 12 вопросов с тремя ответами и больше (100 %): "
           u"ученик, который на каждый вопрос выбирает ответ 1, наберёт 100 % баллов; переставьте ответы так, чтобы "
           u"лучший стоял на разных местах\n"_qs;
}

// The order each question's answers are written in, what the summary says
// of it, and --check, which warns of a bank only where the order of the
// file was asked for.
void TestExchangeCommands::answers_in_the_order_written()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, options);
    QFETCH(QString, order);
    QFETCH(QStringList, answers);
    QFETCH(QString, warning);

    QTemporaryDir dir;
    // The copy keeps the fixture's own name, so its extension settles the format and no line about
    // recognising it slips into the part of the summary compared below.
    const QString input = copy_fixture(dir, fixture, QFileInfo(fixture).fileName());
    const QString bank = dir.filePath(u"bank.txt"_qs);
    const Run run = run_kvizard(QStringList{u"--import"_qs, input, u"--output"_qs, bank} + options);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString(warning).replace(u"FILE"_qs, input));
    // Everything after the first line break. The first line, with the path and the counts, is left
    // to import_writes_a_bank.
    QCOMPARE(run.out.section(u'\n', 1), order);
    QCOMPARE(answers_of(bank), answers);

    const Run check = run_kvizard({u"--check"_qs, bank});
    QCOMPARE(check.status, 0);
    // Only this phrase is looked for, so the row with the warning about feedback expects nothing
    // from --check. The bank alone, without the file it came from, has to be enough for --check to
    // notice that one slot holds the best answer too often.
    QCOMPARE(check.err.contains(u"лучший в"_qs), warning.contains(u"лучший в"_qs));
}

void TestExchangeCommands::import_is_reproducible_data()
{
    QTest::addColumn<QString>("fixture");

    QTest::addRow("GIFT") << u"gift/categories.gift"_qs;
    // Here the rotation has to repeat as well, and has to come out the same when the import starts
    // from answers that are already rotated in the export.
    QTest::addRow("GIFT, answers rotated") << u"gift/key_first.gift"_qs;
    QTest::addRow("GIFT, true/false") << u"gift/true_false.gift"_qs;
    QTest::addRow("Aiken") << u"aiken/both_forms.txt"_qs;
    QTest::addRow("Moodle XML, marks of its own") << u"xml/categories.xml"_qs;
}

// The same file imported twice gives the same bytes; the bank exported as
// Moodle XML and imported again gives the same bank, whatever order the
// export wrote the answers in.
void TestExchangeCommands::import_is_reproducible()
{
    QFETCH(QString, fixture);

    QTemporaryDir dir;
    const QString input = copy_fixture(dir, fixture, QFileInfo(fixture).fileName());
    const QString first = dir.filePath(u"first.txt"_qs);
    const QString second = dir.filePath(u"second.txt"_qs);
    QCOMPARE(run_kvizard({u"--import"_qs, input, u"--output"_qs, first}).status, 0);
    // A second process, not a second call: Qt seeds its hashes anew in each process, so an order
    // taken from a hash table would be likely to show as a difference.
    QCOMPARE(run_kvizard({u"--import"_qs, input, u"--output"_qs, second}).status, 0);
    // Whole files can be compared here, comments included, because both banks came from the same
    // input. The bank made from the export below names another file, so only its records are
    // compared.
    QCOMPARE(file_bytes(second), file_bytes(first));

    const QString exported = dir.filePath(u"exported.xml"_qs);
    const QString again = dir.filePath(u"again.txt"_qs);
    QCOMPARE(run_kvizard({u"--export"_qs, first, u"--output"_qs, exported}).status, 0);
    QCOMPARE(run_kvizard({u"--import"_qs, exported, u"--output"_qs, again}).status, 0);
    QCOMPARE(records_of(again), records_of(first));
    const QStringList kept = answers_of(first);
    QCOMPARE(answers_of(again), kept);
}

void TestExchangeCommands::small_files_data()
{
    // Raw bytes, because several rows are about text that is not UTF-8 and would be changed by a
    // trip through QString.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("options");
    // The import's warnings, "LINE: message" or ": message" for the file.
    QTest::addColumn<QStringList>("warnings");
    // What the summary says besides the usual.
    QTest::addColumn<QString>("summary");
    // The first question's wording in the bank.
    QTest::addColumn<QString>("wording");

    // In the bank, the blank after a number that opens the wording becomes a no-break space, and
    // later blanks stay as they are: "2 + 2 = ?" is expected with U+00A0 after the first 2 only,
    // and "1812 год?" in the next row likewise.
    const QString nbsp(QChar(0x00A0));
    QTest::addRow("a number and a blank first")
        << QByteArray("2 + 2 = ? {=4 ~5 ~22}\n") << u"sum.gift"_qs << QStringList{} << QStringList{} << QString()
        << u"2"_qs + nbsp + u"+ 2 = ?"_qs;
    // The warning shows that --encoding does not settle how the input is read: the program still
    // had to work that out from the bytes. Only --input-encoding, in the rows below, does away
    // with the warning.
    QTest::addRow("a number first, Windows-1251")
        << QByteArray("1812 \xE3\xEE\xE4? {=a ~b}\n") << u"year.gift"_qs << QStringList{u"--encoding"_qs, u"cp1251"_qs}
        << QStringList{u": "_qs + exchange::messages::read_as_windows_1251()} << QString()
        << u"1812"_qs + nbsp + u"год?"_qs;
    // The literal is split after \xBF because a hex escape takes in every hex digit that follows:
    // the C of "Cuál" would be read as a part of it.
    QTest::addRow("Spanish in Windows-1252")
        << QByteArray("\xBF"
                      "Cu\xE1l es la capital? {=Par\xEDs ~Le\xF3n}\n")
        << u"es.gift"_qs << QStringList{} << QStringList{u": "_qs + exchange::messages::read_as_windows_1252()}
        << QString() << u"¿Cuál es la capital?"_qs;
    QTest::addRow("Russian in Windows-1251")
        << QByteArray("\xD1\xF2\xEE\xEB\xE8\xF6\xE0? {=\xCC\xEE\xF1\xEA\xE2\xE0 ~\xCA\xE8\xE5\xE2}\n") << u"ru.gift"_qs
        << QStringList{} << QStringList{u": "_qs + exchange::messages::read_as_windows_1251()} << QString()
        << u"Столица?"_qs;
    // An encoding that is given is obeyed even where it makes poor sense: 0xE1 is á in
    // Windows-1252 but б in Windows-1251, hence "Cuбl?". Nothing was guessed, so there is no
    // warning.
    QTest::addRow("--input-encoding cp1251 for Latin words' bytes")
        << QByteArray("Cu\xE1l? {=a ~b}\n") << u"forced.gift"_qs << QStringList{u"--input-encoding"_qs, u"cp1251"_qs}
        << QStringList{} << QString() << u"Cuбl?"_qs;
    QTest::addRow("--input-encoding cp1252 for Russian letters' bytes")
        << QByteArray("\xD1\xF2\xEE? {=a ~b}\n") << u"forced.gift"_qs
        << QStringList{u"--input-encoding"_qs, u"cp1252"_qs} << QStringList{} << QString() << u"Ñòî?"_qs;
    const auto utf16 = [](const QString &text, QStringEncoder::Encoding order, bool mark) {
        QStringEncoder encoder(order, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        // encode returns a proxy that refers to the encoder, so it is turned into bytes here,
        // while the encoder still exists.
        return QByteArray(encoder.encode(text));
    };
    const QString russian = u"// Вопросы по географии России\nСтолица России? {=Москва ~Киев ~Минск}\n"_qs;
    // Two things have to be found from the content alone: first that the bytes are UTF-16 and in
    // which order, then, as the name ends in .txt, that the text is GIFT.
    QTest::addRow("Cyrillic UTF-16LE without a mark")
        << utf16(russian, QStringEncoder::Utf16LE, false) << u"ru16.txt"_qs << QStringList{} << QStringList{}
        << u"Формат файла узнан по его содержимому: GIFT"_qs << u"Столица России?"_qs;
    QTest::addRow("Cyrillic UTF-16BE without a mark")
        << utf16(russian, QStringEncoder::Utf16BE, false) << u"ru16.gift"_qs << QStringList{} << QStringList{}
        << QString() << u"Столица России?"_qs;
    QTest::addRow("Latin UTF-16LE with its mark")
        << utf16(u"Capital of France? {=Paris ~Lyon}\n"_qs, QStringEncoder::Utf16LE, true) << u"en16.gift"_qs
        << QStringList{} << QStringList{} << QString() << u"Capital of France?"_qs;
    // "utf-16" does not say which byte comes first and the file has no mark, so the program still
    // has to find the order, here little-endian, for itself.
    QTest::addRow("Aiken in UTF-16, --input-encoding utf-16")
        << utf16(u"Столица?\nA) Москва\nB) Киев\nANSWER: A\n"_qs, QStringEncoder::Utf16LE, false) << u"ru16.txt"_qs
        << QStringList{u"--input-encoding"_qs, u"utf-16"_qs} << QStringList{}
        << u"Формат файла узнан по его содержимому: Aiken"_qs << u"Столица?"_qs;
    // The declaration says UTF-16 but not the byte order. The two rows below encode this one text
    // both ways, once under a name that does not tell the format and once as .xml.
    const QString xml = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<quiz><question type=\"multichoice\">"
                        u"<questiontext format=\"plain_text\"><text>Столица?</text></questiontext>"
                        u"<single>true</single><answer fraction=\"100\"><text>Москва</text></answer>"
                        u"<answer fraction=\"0\"><text>Киев</text></answer></question></quiz>\n"_qs;
    QTest::addRow("Moodle XML in UTF-16BE without a mark")
        << utf16(xml, QStringEncoder::Utf16BE, false) << u"ru16.dat"_qs << QStringList{} << QStringList{}
        << u"Формат файла узнан по его содержимому: Moodle XML"_qs << u"Столица?"_qs;
    QTest::addRow("Moodle XML in UTF-16LE without a mark")
        << utf16(xml, QStringEncoder::Utf16LE, false) << u"ru16.xml"_qs << QStringList{} << QStringList{} << QString()
        << u"Столица?"_qs;
    // The option has to win over the file's own declaration: the bytes BF, E9 and ED as they stand
    // here are not valid UTF-8, but in Windows-1252 they are ¿, é and í.
    QTest::addRow("Moodle XML declared UTF-8, --input-encoding cp1252")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz><question type=\"multichoice\">"
                      "<questiontext format=\"plain_text\"><text>\xBFQu\xE9?</text></questiontext>"
                      "<single>true</single>"
                      "<answer fraction=\"100\"><text>s\xED</text></answer>"
                      "<answer fraction=\"0\"><text>no</text></answer></question></quiz>\n")
        << u"es.xml"_qs << QStringList{u"--input-encoding"_qs, u"cp1252"_qs} << QStringList{} << QString()
        << u"¿Qué?"_qs;
    QTest::addRow("half at best") << QByteArray("Q1 {=a ~b}\n\nQ2\n{=%50%a ~b}\n") << u"half.gift"_qs << QStringList{}
                                  << QStringList{u"3: "_qs + exchange::messages::best_below_full(50)} << QString()
                                  << u"Q1"_qs;
}

// A small file imported, its warnings, and the bank, which --check passes
// without a word.
void TestExchangeCommands::small_files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QStringList, warnings);
    QFETCH(QString, summary);
    QFETCH(QString, wording);

    QTemporaryDir dir;
    const QString input = dir.filePath(name);
    QVERIFY(write_file(input, bytes));
    const QString bank = dir.filePath(u"bank.txt"_qs);
    const Run run = run_kvizard(QStringList{u"--import"_qs, input, u"--output"_qs, bank} + options);
    QCOMPARE(run.status, 0);
    QString expected;
    // The part before the first ": " is the line number, and the rest is the message, which may
    // hold ": " itself. "3: text" becomes "PATH:3: предупреждение: text", while ": text" has no
    // number before it and becomes "PATH: предупреждение: text".
    for (const QString &warning : warnings)
        expected += input + (warning.startsWith(u':') ? QString() : u":"_qs) + warning.section(u": "_qs, 0, 0)
            + u": предупреждение: "_qs + warning.section(u": "_qs, 1) + u'\n';
    QCOMPARE(run.err, expected);
    // The column holds a part of the summary, and a row with nothing to say about it leaves the
    // check out.
    if (!summary.isEmpty())
        QVERIFY2(run.out.contains(summary), qPrintable(run.out));
    const TestBank read = read_fixture_bank(bank);
    QCOMPARE(wording_as_written(read, 1), wording);
    const Run check = run_kvizard({u"--check"_qs, bank});
    QCOMPARE(check.status, 0);
    QCOMPARE(check.err, QString());
}

// A pipe (or a device) at --output is refused even with --force: it stays
// as it was, and nothing is written.
void TestExchangeCommands::a_pipe_is_never_replaced_data()
{
    QTest::addColumn<QStringList>("args");
    // The test adds --output with the pipe, and --force, to either command.
    QTest::addRow("--import") << QStringList{u"--import"_qs, exchange_fixture_path(u"gift/weights.gift"_qs)};
    QTest::addRow("--export") << QStringList{u"--export"_qs, exchange_fixture_path(u"bank/export.txt"_qs)};
}

void TestExchangeCommands::a_pipe_is_never_replaced()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString pipe = dir.filePath(u"out.gift"_qs);
    // The pipe is named out.gift so that --export accepts its extension and is refused for the
    // pipe alone. No one reads from it: a program that opened it for writing in the ordinary way
    // would wait there instead of reporting an error.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const Run run = run_kvizard(args + QStringList{u"--output"_qs, pipe, u"--force"_qs});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"это не обычный файл, а устройство или канал"_qs), qPrintable(run.err));
    struct stat at {};
    // lstat looks at the name itself and follows no link. Had the program put a new file in the
    // pipe's place, as renaming a finished file over it would, this would find a regular file.
    QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &at), 0);
    QVERIFY(S_ISFIFO(at.st_mode));
}

void TestExchangeCommands::large_files_data()
{
    // The file's size; a file past the largest taken is sparse, so that
    // it costs no disk.
    QTest::addColumn<qint64>("size");
    // The status, and the start of what the run prints.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("printed");

    // 64 MiB is 67,108,864 bytes, so 70,000,000 is above it and still has to be imported. The cast
    // matters, because Qt Test wants the value's type to match the column's exactly.
    QTest::addRow("past the 64 MiB once taken at most")
        << qint64(70'000'000) << 0 << u"Записан банк BANK: вопросов 2, групп 1;"_qs;
    // Not a shift: + binds more tightly than <<, so the row gets the limit plus one byte as its
    // size, then 1 as its status. The size that equals the limit still counts as allowed in the
    // test below.
    QTest::addRow("past the largest question file") << exchange::largest_question_file
            + 1 << 1 << u"INPUT: "_qs + exchange::messages::file_too_large(exchange::largest_question_file) + u'\n';
}

void TestExchangeCommands::large_files()
{
    QFETCH(qint64, size);
    QFETCH(int, status);
    QFETCH(QString, printed);

    QTemporaryDir dir;
    const QString input = dir.filePath(u"large.gift"_qs);
    const QString bank = dir.filePath(u"bank.txt"_qs);
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray questions = "::1:: Сколько будет 2 + 2? {=четыре ~три}\n\n::2:: Столица Франции? {=Париж ~Лион}\n";
    // A file within the limit is really read, so it has to be valid GIFT to its last byte. One
    // past the limit should be refused for its size, so what follows its questions does not
    // matter.
    if (size <= exchange::largest_question_file) {
        // The questions, then comment lines up to the size.
        const QByteArray comment = QByteArray("// ") + QByteArray(96, 'x') + '\n';
        QByteArray bytes = questions;
        bytes.reserve(size);
        while (bytes.size() + comment.size() <= size)
            bytes += comment;
        // A last line of slashes, itself a comment, brings the file to the exact size. The
        // questions take 125 bytes and each comment 100, so for 70,000,000 there are 75 bytes left
        // after the loop: 74 slashes and the line break.
        bytes += QByteArray(size - bytes.size() - 1, '/') + '\n';
        QCOMPARE(file.write(bytes), size);
    } else {
        QCOMPARE(file.write(questions), questions.size());
        // Growing the file writes nothing: the added part reads as zero bytes and takes no room
        // where the file system supports sparse files.
        QVERIFY(file.resize(size));
    }
    // Closed before the program starts, since QFile buffers what is written and the other process
    // would otherwise find a file without its end.
    file.close();
    QCOMPARE(QFileInfo(input).size(), size);

    const Run run = run_kvizard({u"--import"_qs, input, u"--output"_qs, bank});
    QCOMPARE(run.status, status);
    // A summary goes to standard output and an error to standard error, so the row's status tells
    // which of the two its text should open. Both words are replaced because a row uses only one
    // of them.
    const QString &output = status == 0 ? run.out : run.err;
    QVERIFY2(output.startsWith(QString(printed).replace(u"BANK"_qs, bank).replace(u"INPUT"_qs, input)),
             qPrintable(output));
    // The bank exists exactly when the import succeeded: a refused file must not leave even an
    // empty one.
    QCOMPARE(QFileInfo::exists(bank), status == 0);
}

// Makes a main with a QCoreApplication and no GUI, so the test program itself needs no display
// either. The .moc file is included after it because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestExchangeCommands)
#include "test_exchange_commands.moc"
