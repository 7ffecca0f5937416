// The teacher's files against a hostile student and a careless
// administrator: what stands at --output (the log itself, a link to it or
// to another of the teacher's files, a device, a pipe, a full disk), what a
// student may have put into the files the teacher reads (a line of 1 MiB
// and 30 bytes, a pipe in a file's place), and who may read what is written
// (the modes under umask 022 and 077, an export of the results window in
// the README's set-up of a class folder 0710 and files 0620).
//
// Root ignores modes, so each run of the program is a teacher's of its own
// numeric ids, through setpriv, on a copy of the program and of the
// results fixture (tests/fixtures/results) in a temporary folder the
// teacher owns. In every case nothing the teacher had changes: every file
// of the class folder is the same in bytes, mode, owner and group
// afterwards, but for the file written where the command succeeds, and
// every refusal says why in Russian.

#include "core/bank/settings_reader.h"
#include "core/records/answer_record.h"
#include "core/review/results_data.h"
#include "ui/results_window.h"

#include "support/fake_results_shell.h"
#include "support/files.h"
#include "support/program_runs.h"
#include "support/results_fixture.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

using namespace kvizard;
using namespace kvizard::testing;

namespace {

// The teacher, a student and the class's group, by number alone: no
// account is needed for them.
constexpr uid_t teacher = 4242;
constexpr uid_t student = 4343;
constexpr gid_t class_group = 4400;

// How long a run may take before it counts as hanging.
constexpr int hang_ms = 30000;

// A line of 1 MiB and 30 bytes: longer than any line a reader holds.
QByteArray long_line()
{
    return QByteArray((1 << 20) + 30, 'x');
}

QString mode_text(int mode)
{
    return QStringLiteral("0%1").arg(mode, 3, 8, QLatin1Char('0'));
}

// What stands at a path: its kind and mode, its owner and group, and its
// bytes' SHA-256 or a link's target. A pipe is never opened.
QString describe(const QString &path)
{
    struct stat at {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &at) != 0)
        return QStringLiteral("nothing");
    QString text = QStringLiteral("%1 %2:%3").arg(int(at.st_mode), 0, 8).arg(at.st_uid).arg(at.st_gid);
    if (S_ISLNK(at.st_mode))
        text += QStringLiteral(" -> ") + QFile::symLinkTarget(path);
    else if (S_ISREG(at.st_mode))
        text +=
            u' ' + QString::fromLatin1(QCryptographicHash::hash(read_bytes(path), QCryptographicHash::Sha256).toHex());
    else if (S_ISCHR(at.st_mode) || S_ISBLK(at.st_mode))
        text += QStringLiteral(" device %1").arg(quint64(at.st_rdev));
    return text;
}

// Everything under a folder and the folder itself, as describe() gives it,
// hidden files too (a temporary file left behind is one), links not
// followed.
QMap<QString, QString> snapshot(const QString &folder)
{
    QMap<QString, QString> entries;
    entries.insert(folder, describe(folder));
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries.insert(path, describe(path));
    }
    return entries;
}

bool own(const QString &path, uid_t user, gid_t group, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), user, group) == 0 && ::chmod(name.constData(), mode_t(mode)) == 0;
}

// A run of a program as a user of the ids given, with only the groups
// given, under the umask, in the environment; a run that does not end
// within hang_ms is killed and has status -2.
Run run_as(uid_t user, gid_t group, const QStringList &groups, const QStringList &command,
           const QProcessEnvironment &environment, int mask = 022)
{
    QStringList args{u"--reuid"_qs, QString::number(user), u"--regid"_qs, QString::number(group)};
    if (groups.isEmpty())
        args << u"--clear-groups"_qs;
    else
        args << u"--groups"_qs << groups.join(u',');
    args << command;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([mask] { ::umask(mode_t(mask)); });
    process.start(u"setpriv"_qs, args);
    if (!process.waitForFinished(hang_ms)) {
        process.kill();
        process.waitForFinished();
        return Run{-2, QString::fromUtf8(process.readAllStandardOutput()),
                   QString::fromUtf8(process.readAllStandardError())};
    }
    return Run{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
               QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// A small file system that runs out of room: a tmpfs of 64 KiB, filled,
// and gone with the object.
class FullDisk {
public:
    explicit FullDisk(const QString &folder) : folder_(folder)
    {
        QDir().mkpath(folder);
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        if (!mounted_)
            error_ = errno;
    }
    ~FullDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return mounted_; }
    int error() const { return error_; }

    // Writes a file that takes every byte left.
    bool fill()
    {
        const QByteArray name = QFile::encodeName(folder_ + u"/filler"_qs);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        qint64 written = 0;
        for (;;) {
            const ssize_t wrote = ::write(fd, block.constData(), size_t(block.size()));
            if (wrote <= 0)
                break;
            written += wrote;
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full && written > 0;
    }

private:
    QString folder_;
    bool mounted_ = false;
    int error_ = 0;
};

// Opens a pipe's writing end after a while, to free a reader stuck in
// open(): a test then fails instead of hanging.
class PipeWatchdog {
public:
    explicit PipeWatchdog(QString pipe) : pipe_(std::move(pipe))
    {
        thread_ = std::thread([this] {
            for (int k = 0; k < hang_ms / 100 && !done_; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (done_)
                return;
            fired_ = true;
            const int fd = ::open(QFile::encodeName(pipe_).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~PipeWatchdog()
    {
        done_ = true;
        thread_.join();
    }
    PipeWatchdog(const PipeWatchdog &) = delete;
    PipeWatchdog &operator=(const PipeWatchdog &) = delete;

    bool fired() const { return fired_; }

private:
    QString pipe_;
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

// Inserts a line into a file after the line of that number.
bool insert_line(const QString &path, int after, const QByteArray &line, const QByteArray &line_end)
{
    const QByteArray bytes = read_bytes(path);
    qsizetype at = 0;
    for (int k = 0; k < after; ++k) {
        at = bytes.indexOf('\n', at);
        if (at < 0)
            return false;
        ++at;
    }
    return write_file(path, bytes.first(at) + line + line_end + bytes.sliced(at));
}

// The lines of a CSV's table, before its notes.
QStringList table_lines(const QByteArray &csv)
{
    const QString text = QString::fromUtf8(csv);
    return text.first(std::max<qsizetype>(text.indexOf(u"\r\n\r\n"_qs), 0)).split(u"\r\n"_qs);
}

} // namespace

class TestFilesUnderAttack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void commands_data();
    void commands();
    void window_reads_past_what_a_student_spoiled_data();
    void window_reads_past_what_a_student_spoiled();
    void window_export_unread_by_another_user();

private:
    // The class folder as the teacher keeps it: the fixture's log, records
    // and bank, the settings naming them, a file of the teacher's own and a
    // GIFT file to import, all the teacher's.
    void lay_out_class(const QString &log_name);
    QProcessEnvironment teacher_environment() const;
    QString in_class(const QString &name) const { return root_->filePath(u"class/"_qs + name); }

    QString program_;
    std::unique_ptr<QTemporaryDir> root_;
    // The journal's table as --report writes it of the fixture untouched.
    QStringList journal_lines_;
};

void TestFilesUnderAttack::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("the cases run as other users, which only root can start");
    if (QStandardPaths::findExecutable(u"setpriv"_qs).isEmpty())
        QSKIP("setpriv (util-linux) is not installed: the cases cannot run as another user");

    // The journal of the fixture read whole, to hold the spoiled ones to.
    ResultsFixture fixture;
    const QString csv = fixture.dir.filePath(u"журнал.csv"_qs);
    const Run run =
        run_with_gui(QStringLiteral(KVIZARD_BINARY), {u"--report"_qs, fixture.log_path(), u"--output"_qs, csv});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    journal_lines_ = table_lines(read_bytes(csv));
    QCOMPARE(journal_lines_.size(), 9);

    // The teacher must reach the temporary folder to run the copy at all.
    init();
    const Run version = run_as(teacher, teacher, {}, {program_, u"--version"_qs}, teacher_environment());
    QVERIFY2(version.status == 0,
             qPrintable(u"the teacher cannot run %1 (is the temporary folder %2 open to others?): %3"_qs.arg(
                 program_, QDir::tempPath(), version.err)));
    cleanup();
}

// A fresh root for each case: the program's copy in bin/, the teacher's
// home and runtime folder, the class folder.
void TestFilesUnderAttack::init()
{
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    QVERIFY(QFile::setPermissions(root_->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    QDir root(root_->path());
    QVERIFY(root.mkpath(u"bin"_qs) && root.mkpath(u"home"_qs) && root.mkpath(u"runtime"_qs)
            && root.mkpath(u"class"_qs));
    program_ = root.filePath(u"bin/kvizard"_qs);
    QVERIFY(QFile::copy(QStringLiteral(KVIZARD_BINARY), program_));
    QVERIFY(own(program_, 0, 0, 0755));
    QVERIFY(own(root.filePath(u"home"_qs), teacher, teacher, 0700));
    QVERIFY(own(root.filePath(u"runtime"_qs), teacher, teacher, 0700));
    QVERIFY(own(root.filePath(u"class"_qs), teacher, teacher, 0755));
}

void TestFilesUnderAttack::cleanup()
{
    root_.reset();
}

void TestFilesUnderAttack::lay_out_class(const QString &log_name)
{
    const QString log = in_class(log_name);
    const QString bank = in_class(u"bank.txt"_qs);
    QVERIFY(write_file(log, read_bytes(results_fixture_path(u"results.txt"_qs))));
    QVERIFY(write_file(bank, read_bytes(results_fixture_path(u"bank.txt"_qs))));
    QByteArray records = read_bytes(results_fixture_path(u"results.answers.jsonl"_qs));
    records.replace("@DIR@", QFile::encodeName(root_->filePath(u"class"_qs)));
    QVERIFY(write_file(answer_record_path(log), records));
    QVERIFY(write_file(in_class(u"Kvizard.ini"_qs), settings_text(bank, log).toUtf8()));
    QVERIFY(write_file(in_class(u"свой.txt"_qs), QByteArray("the teacher's own file\n")));
    QVERIFY(
        write_file(in_class(u"вопросы.gift"_qs), QString(u"Столица Франции? {=Париж ~Лион ~Марсель}\n"_qs).toUtf8()));
    for (const QString &name : QDir(root_->filePath(u"class"_qs)).entryList(QDir::Files))
        QVERIFY(own(in_class(name), teacher, teacher, 0644));
}

QProcessEnvironment TestFilesUnderAttack::teacher_environment() const
{
    QProcessEnvironment environment = program_environment(root_->filePath(u"home"_qs));
    environment.insert(u"XDG_RUNTIME_DIR"_qs, root_->filePath(u"runtime"_qs));
    return environment;
}

// command: csv, xlsx, pdf (--report), print, import or export; place: what
// stands at --output (below); spoiled: what a student did to the files read;
// status and error: the exit status and a Russian text of standard error;
// mode: the mode of the file written (0 where none is).
//
// Places: new (nothing), log (the file the command reads by its name: the
// log for --report, named as a report is; the log of the settings for
// --print), log link, records link, read (the bank for --print and
// --export, the GIFT file for --import) and read link, own link (a link to
// the teacher's own file), replaced 0640 (a file of the teacher's with mode
// 0640 and the class's group), device (a device of the teacher's folder,
// made as /dev/full is), /dev/null and /dev/full themselves, pipe, full (a
// new file on a full file system, beside an older report there).
void TestFilesUnderAttack::commands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("spoiled");
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("mode");

    const QString same = u"это тот же файл, который читается"_qs;
    const QString link = u"это символическая ссылка: вместо неё файл записывается только с --force"_qs;
    const QString special = u"это не обычный файл, а устройство или канал"_qs;
    const QString full = u"нет свободного места на диске"_qs;
    const QString of_print = u"это файл базы или настроек; укажите для PDF другой файл"_qs;
    const QString results_of_print = u"это файл учёта результатов или ответов из настроек"_qs;
    const QString pipe = u"это не обычный файл, а именованный канал (FIFO): читается только обычный файл"_qs;
    const QStringList reports{u"csv"_qs, u"xlsx"_qs, u"pdf"_qs};

    for (const QString &report : reports) {
        QTest::addRow("%s: the log by its name", qPrintable(report))
            << report << u"log"_qs << QString() << 022 << true << 2 << same << 0;
        QTest::addRow("%s: the log through a link", qPrintable(report))
            << report << u"log link"_qs << QString() << 022 << true << 2 << same << 0;
        QTest::addRow("%s: the records through a link", qPrintable(report))
            << report << u"records link"_qs << QString() << 022 << true << 2 << same << 0;
        QTest::addRow("%s: the bank through a link", qPrintable(report))
            << report << u"read link"_qs << QString() << 022 << true << 2 << same << 0;
        QTest::addRow("%s: a link to the teacher's file", qPrintable(report))
            << report << u"own link"_qs << QString() << 022 << false << 2 << link << 0;
        QTest::addRow("%s: a device", qPrintable(report))
            << report << u"device"_qs << QString() << 022 << true << 2 << special << 0;
        QTest::addRow("%s: a pipe", qPrintable(report))
            << report << u"pipe"_qs << QString() << 022 << true << 2 << special << 0;
        QTest::addRow("%s: a full disk", qPrintable(report))
            << report << u"full"_qs << QString() << 022 << false << 1 << full << 0;
        for (const int mask : {022, 077})
            QTest::addRow("%s: a new file, umask %s", qPrintable(report), qPrintable(mode_text(mask)))
                << report << u"new"_qs << QString() << mask << false << 0 << QString() << 0600;
    }
    QTest::addRow("csv: a link replaced with --force")
        << u"csv"_qs << u"own link"_qs << QString() << 022 << true << 0 << QString() << 0600;
    QTest::addRow("csv: a file replaced keeps its mode and group")
        << u"csv"_qs << u"replaced 0640"_qs << QString() << 077 << false << 0 << QString() << 0640;

    QTest::addRow("print: the log by its name")
        << u"print"_qs << u"log"_qs << QString() << 022 << true << 2 << results_of_print << 0;
    QTest::addRow("print: the log through a link")
        << u"print"_qs << u"log link"_qs << QString() << 022 << true << 2 << results_of_print << 0;
    QTest::addRow("print: the records through a link")
        << u"print"_qs << u"records link"_qs << QString() << 022 << true << 2 << results_of_print << 0;
    QTest::addRow("print: the bank by its name")
        << u"print"_qs << u"read"_qs << QString() << 022 << true << 2 << of_print << 0;
    QTest::addRow("print: the bank through a link")
        << u"print"_qs << u"read link"_qs << QString() << 022 << true << 2 << of_print << 0;
    QTest::addRow("print: a link to the teacher's file")
        << u"print"_qs << u"own link"_qs << QString() << 022 << false << 2 << link << 0;
    QTest::addRow("print: a device") << u"print"_qs << u"device"_qs << QString() << 022 << true << 2 << special << 0;
    QTest::addRow("print: a pipe") << u"print"_qs << u"pipe"_qs << QString() << 022 << true << 2 << special << 0;
    QTest::addRow("print: a full disk") << u"print"_qs << u"full"_qs << QString() << 022 << false << 1 << full << 0;
    for (const int mask : {022, 077})
        QTest::addRow("print: a new file, umask %s", qPrintable(mode_text(mask)))
            << u"print"_qs << u"new"_qs << QString() << mask << false << 0 << QString() << 0600;

    QTest::addRow("print: /dev/null") << u"print"_qs << u"/dev/null"_qs << QString() << 022 << true << 2 << special
                                      << 0;

    // --import and --export refuse any file that is there without --force,
    // and say so with 1. Banks are for students' machines to read: they
    // follow the umask.
    const QString exists = u"такой файл уже есть и не перезаписан"_qs;
    for (const QString &exchange : {u"import"_qs, u"export"_qs}) {
        QTest::addRow("%s: the file read through a link", qPrintable(exchange))
            << exchange << u"read link"_qs << QString() << 022 << true << 1 << same << 0;
        QTest::addRow("%s: a link to the teacher's file", qPrintable(exchange))
            << exchange << u"own link"_qs << QString() << 022 << false << 1 << exists << 0;
        QTest::addRow("%s: a link replaced with --force", qPrintable(exchange))
            << exchange << u"own link"_qs << QString() << 022 << true << 0 << QString() << 0644;
        QTest::addRow("%s: a device", qPrintable(exchange))
            << exchange << u"device"_qs << QString() << 022 << true << 1 << special << 0;
        QTest::addRow("%s: a pipe", qPrintable(exchange))
            << exchange << u"pipe"_qs << QString() << 022 << true << 1 << special << 0;
        QTest::addRow("%s: a full disk", qPrintable(exchange))
            << exchange << u"full"_qs << QString() << 022 << true << 1 << full << 0;
        QTest::addRow("%s: a new file, umask 022", qPrintable(exchange))
            << exchange << u"new"_qs << QString() << 022 << false << 0 << QString() << 0644;
        QTest::addRow("%s: a new file, umask 077", qPrintable(exchange))
            << exchange << u"new"_qs << QString() << 077 << false << 0 << QString() << 0600;
    }
    QTest::addRow("import: /dev/full") << u"import"_qs << u"/dev/full"_qs << QString() << 022 << true << 1 << special
                                       << 0;
    QTest::addRow("import: a file replaced keeps its mode and group")
        << u"import"_qs << u"replaced 0640"_qs << QString() << 077 << true << 0 << QString() << 0640;

    // What a student may do to the files the teacher reads.
    for (const QString &report : reports) {
        QTest::addRow("%s: a long line in the log", qPrintable(report))
            << report << u"new"_qs << u"long log line"_qs << 022 << false << 0
            << u"results.txt:4: предупреждение: строка длиннее 1 048 576 байт (1 МиБ): такой длинной строки "
               u"программа не пишет, строка пропущена"_qs
            << 0600;
        QTest::addRow("%s: a long line in the records", qPrintable(report))
            << report << u"new"_qs << u"long record line"_qs << 022 << false << 0
            << u"results.answers.jsonl:3: предупреждение: строка длиннее 1 048 576 байт (1 МиБ): такой длинной "
               u"записи программа не пишет, строка пропущена"_qs
            << 0600;
        QTest::addRow("%s: a pipe as the log", qPrintable(report))
            << report << u"new"_qs << u"pipe log"_qs << 022 << false << 1
            << u"не удалось прочитать файл учёта результатов %1: "_qs + pipe << 0;
    }
    QTest::addRow("csv: a pipe as the records")
        << u"csv"_qs << u"new"_qs << u"pipe records"_qs << 022 << false << 0 << QString() << 0600;
    QTest::addRow("csv: a pipe as the settings")
        << u"csv"_qs << u"new"_qs << u"pipe settings"_qs << 022 << false << 0 << QString() << 0600;
    QTest::addRow("csv: a pipe as the bank the records name")
        << u"csv"_qs << u"new"_qs << u"pipe bank"_qs << 022 << false << 0 << QString() << 0600;
    QTest::addRow("print: a pipe as the bank")
        << u"print"_qs << u"new"_qs << u"pipe bank"_qs << 022 << false << 1 << u"  подсказка: "_qs + pipe << 0;
    QTest::addRow("import: a pipe as the file read")
        << u"import"_qs << u"new"_qs << u"pipe gift"_qs << 022 << false << 1 << pipe << 0;
}

void TestFilesUnderAttack::commands()
{
    QFETCH(QString, command);
    QFETCH(QString, place);
    QFETCH(QString, spoiled);
    QFETCH(int, umask);
    QFETCH(bool, force);
    QFETCH(int, status);
    QFETCH(QString, error);
    QFETCH(int, mode);

    const bool report = command == u"csv" || command == u"xlsx" || command == u"pdf";
    const QString extension = report ? command
        : command == u"print"        ? u"pdf"_qs
        : command == u"import"       ? u"txt"_qs
                                     : u"gift"_qs;
    // The log by its name for --report: named as the report is.
    const QString log_name = report && place == u"log" ? u"журнал."_qs + extension : u"results.txt"_qs;
    lay_out_class(log_name);
    const QString log = in_class(log_name);
    const QString records = answer_record_path(log);
    const QString bank = in_class(u"bank.txt"_qs);
    const QString gift = in_class(u"вопросы.gift"_qs);
    const QString settings = in_class(u"Kvizard.ini"_qs);
    const QString read = command == u"import" ? gift : bank;

    QString output = in_class(u"out."_qs + extension);
    std::unique_ptr<FullDisk> disk;
    const auto fifo = [](const QString &path) {
        QFile::remove(path);
        return ::mkfifo(QFile::encodeName(path).constData(), 0620) == 0 && own(path, teacher, teacher, 0620);
    };
    if (place == u"log") {
        output = log;
    } else if (place == u"log link") {
        QVERIFY(QFile::link(log, output));
    } else if (place == u"records link") {
        QVERIFY(QFile::link(records, output));
    } else if (place == u"read") {
        output = read;
    } else if (place == u"read link") {
        QVERIFY(QFile::link(read, output));
    } else if (place == u"own link") {
        QVERIFY(QFile::link(in_class(u"свой.txt"_qs), output));
    } else if (place == u"replaced 0640") {
        QVERIFY(write_file(output, QByteArray("an older file\n")));
        QVERIFY(own(output, teacher, class_group, 0640));
    } else if (place == u"device") {
        // A device of the teacher's folder, as /dev/full is one: what
        // replaced it would be seen.
        if (::mknod(QFile::encodeName(output).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            QSKIP(qPrintable(u"no device can be made here (%1)"_qs.arg(qt_error_string(errno))));
        QVERIFY(own(output, teacher, teacher, 0666));
    } else if (place.startsWith(u"/dev/")) {
        output = place;
    } else if (place == u"pipe") {
        QVERIFY(fifo(output));
    } else if (place == u"full") {
        disk = std::make_unique<FullDisk>(root_->filePath(u"full"_qs));
        if (!disk->mounted())
            QSKIP(qPrintable(
                u"a tmpfs cannot be mounted here (%1): no full disk to try"_qs.arg(qt_error_string(disk->error()))));
        output = root_->filePath(u"full/out."_qs + extension);
        QVERIFY(write_file(output, QByteArray("an older report\n")));
        QVERIFY(own(output, teacher, teacher, 0600));
        QVERIFY(own(root_->filePath(u"full"_qs), teacher, teacher, 0755));
        QVERIFY(disk->fill());
        QVERIFY(own(root_->filePath(u"full/filler"_qs), teacher, teacher, 0600));
    }

    if (spoiled == u"long log line") {
        QVERIFY(insert_line(log, 3, long_line(), "\r\n"));
    } else if (spoiled == u"long record line") {
        QVERIFY(insert_line(records, 2, long_line(), "\n"));
    } else if (spoiled == u"pipe log") {
        QVERIFY(fifo(log));
        error = error.arg(QDir::toNativeSeparators(log));
    } else if (spoiled == u"pipe records") {
        QVERIFY(fifo(records));
    } else if (spoiled == u"pipe settings") {
        QVERIFY(fifo(settings));
    } else if (spoiled == u"pipe bank") {
        QVERIFY(fifo(bank));
    } else if (spoiled == u"pipe gift") {
        QVERIFY(fifo(gift));
    }

    QStringList args;
    if (report)
        args << u"--report"_qs << log << u"--settings"_qs << settings;
    else if (command == u"print")
        args << u"--print"_qs << bank << u"--settings"_qs << settings << u"--seed"_qs << u"1"_qs;
    else if (command == u"import")
        args << u"--import"_qs << gift;
    else
        args << u"--export"_qs << bank;
    args << u"--output"_qs << output;
    if (force)
        args << u"--force"_qs;

    const QString class_folder = root_->filePath(u"class"_qs);
    const QString full_folder = root_->filePath(u"full"_qs);
    const QMap<QString, QString> class_before = snapshot(class_folder);
    const QMap<QString, QString> full_before = disk ? snapshot(full_folder) : QMap<QString, QString>();
    const QString devices_before = describe(u"/dev/full"_qs) + describe(u"/dev/null"_qs);

    // The teacher is of the class's group, as the README's set-up has it.
    const Run run = run_as(teacher, teacher, {QString::number(class_group)}, QStringList{program_} + args,
                           teacher_environment(), umask);
    QVERIFY2(run.status != -2, "the program hung");
    QVERIFY2(run.status == status, qPrintable(u"status %1: %2"_qs.arg(run.status).arg(run.err)));
    if (!error.isEmpty())
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
    if (status != 0)
        QVERIFY2(run.err.contains(QRegularExpression(u"[а-яё]{4}"_qs)), qPrintable(run.err));

    // Nothing the teacher had is changed, but what was asked for.
    QMap<QString, QString> class_after = snapshot(class_folder);
    QMap<QString, QString> expected = class_before;
    if (status == 0) {
        const QFileInfo written(output);
        QVERIFY(written.isFile() && !written.isSymLink());
        struct stat at {};
        QCOMPARE(::stat(QFile::encodeName(output).constData(), &at), 0);
        QCOMPARE(mode_text(int(at.st_mode & 07777)), mode_text(mode));
        QCOMPARE(at.st_uid, teacher);
        QCOMPARE(at.st_gid, place == u"replaced 0640" ? class_group : teacher);
        class_after.remove(output);
        expected.remove(output);
        // What was spoiled is skipped, and the rest read as if it were not.
        if (report && extension == u"csv" && (spoiled.isEmpty() || spoiled.startsWith(u"long")))
            QCOMPARE(table_lines(read_bytes(output)), journal_lines_);
    }
    QCOMPARE(class_after, expected);
    if (disk)
        QCOMPARE(snapshot(full_folder), full_before);
    QCOMPARE(describe(u"/dev/full"_qs) + describe(u"/dev/null"_qs), devices_before);
}

// The results window reads through the core loader --report uses: a long
// line is skipped and listed, and a pipe is refused at once, in the loader
// and in the window.
void TestFilesUnderAttack::window_reads_past_what_a_student_spoiled_data()
{
    QTest::addColumn<QString>("spoiled");

    QTest::addRow("a long line in the log") << u"long log line"_qs;
    QTest::addRow("a long line in the records") << u"long record line"_qs;
    QTest::addRow("a pipe as the log") << u"pipe log"_qs;
}

void TestFilesUnderAttack::window_reads_past_what_a_student_spoiled()
{
    QFETCH(QString, spoiled);

    ResultsFixture pristine;
    ResultsSources sources;
    sources.log_path = pristine.log_path();
    const ResultsData whole = load_results(sources);

    ResultsFixture fixture;
    std::unique_ptr<PipeWatchdog> watchdog;
    if (spoiled == u"long log line") {
        QVERIFY(insert_line(fixture.log_path(), 3, long_line(), "\r\n"));
    } else if (spoiled == u"long record line") {
        QVERIFY(insert_line(fixture.records_path(), 2, long_line(), "\n"));
    } else {
        QVERIFY(QFile::remove(fixture.log_path()));
        QCOMPARE(::mkfifo(QFile::encodeName(fixture.log_path()).constData(), 0620), 0);
        watchdog = std::make_unique<PipeWatchdog>(fixture.log_path());
    }
    const QByteArray log_spoiled = spoiled == u"pipe log" ? QByteArray() : read_bytes(fixture.log_path());
    const QByteArray records_spoiled = read_bytes(fixture.records_path());

    sources.log_path = fixture.log_path();
    const ResultsData data = load_results(sources);
    const QString reason = u"строка длиннее 1 048 576 байт (1 МиБ): такой длинной "_qs;
    if (spoiled == u"pipe log") {
        QVERIFY2(!watchdog->fired(), "the loader waited on the pipe");
        QCOMPARE(data.log_error, u"это не обычный файл, а именованный канал (FIFO): читается только обычный файл"_qs);
        QCOMPARE(data.log_lines, qint64(0));
    } else {
        QCOMPARE(data.log_error, QString());
        QCOMPARE(data.records_error, QString());
        QCOMPARE(data.journal.rows.size(), whole.journal.rows.size());
        QCOMPARE(data.journal.joined, whole.journal.joined);
        const bool in_log = spoiled == u"long log line";
        const UnreadableLines &lines = in_log ? data.log_unreadable : data.records_unreadable;
        const UnreadableLines &before = in_log ? whole.log_unreadable : whole.records_unreadable;
        QCOMPARE(lines.count, before.count + 1);
        bool listed = false;
        for (const UnreadableLine &line : lines.listed)
            listed = listed || (line.line == (in_log ? 4 : 3) && line.reason.startsWith(reason));
        QVERIFY(listed);
    }

    // The window, on the same files, comes to the end of its reading and
    // says what it met.
    FakeResultsShell shell;
    {
        ResultsWindow window(u"Студент"_qs, shell);
        window.show();
        window.open_log(fixture.log_path());
        QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), hang_ms);
        QVERIFY(window.results());
        if (spoiled == u"pipe log") {
            QVERIFY2(!watchdog->fired(), "the window waited on the pipe");
            QVERIFY2(window.banner()->text().contains(u"именованный канал (FIFO)"_qs),
                     qPrintable(window.banner()->text()));
        } else {
            QCOMPARE(window.results()->journal.rows.size(), whole.journal.rows.size());
        }
    }
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    QCOMPARE(shell.messages, QStringList());

    if (spoiled != u"pipe log")
        QCOMPARE(read_bytes(fixture.log_path()), log_spoiled);
    QCOMPARE(read_bytes(fixture.records_path()), records_spoiled);
}

// The README's set-up where only the teacher reads the results: the class
// folder 0710 and the log and records 0620, of the class's group. An export
// of the window, proposed among the teacher's documents or saved beside the
// log, is the teacher's alone whatever the umask: a student of the class,
// who may reach the folder's files, cannot read it.
void TestFilesUnderAttack::window_export_unread_by_another_user()
{
    ResultsFixture fixture;
    const QString folder = fixture.dir.path();
    const QString documents = root_->filePath(u"home/Documents"_qs);
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(own(documents, teacher, teacher, 0755));
    // The fixture in the README's set-up; a control file the class may
    // read shows that a student reaches the folder's files at all.
    const QString control = fixture.dir.filePath(u"расписание.txt"_qs);
    QVERIFY(write_file(control, QByteArray("the timetable\n")));
    QVERIFY(own(control, teacher, teacher, 0644));
    QVERIFY(own(fixture.log_path(), teacher, class_group, 0620));
    QVERIFY(own(fixture.records_path(), teacher, class_group, 0620));
    QVERIFY(own(fixture.bank_path(), teacher, teacher, 0644));
    QVERIFY(own(folder, teacher, class_group, 0710));
    QVERIFY(own(root_->filePath(u"home"_qs), teacher, teacher, 0755));
    const QMap<QString, QString> before = snapshot(folder);

    FakeResultsShell shell;
    shell.documents = documents;
    const QString proposed = QDir(documents).filePath(u"results — журнал.xlsx"_qs);
    const QString beside = fixture.dir.filePath(u"results — журнал.csv"_qs);
    {
        ResultsWindow window(u"Студент"_qs, shell);
        window.show();
        window.open_log(fixture.log_path());
        QTRY_VERIFY_WITH_TIMEOUT(!window.loading(), hang_ms);
        QTRY_VERIFY_WITH_TIMEOUT(!window.figures_pending(), hang_ms);
        window.tabs()->setCurrentIndex(ResultsWindow::journal_tab);
        shell.save_paths = {proposed, beside};
        const mode_t mask = ::umask(022);
        window.export_action()->trigger();
        window.export_action()->trigger();
        ::umask(mask);
    }
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty());
    QCOMPARE(shell.messages, QStringList());
    QCOMPARE(shell.suggestions.value(0), proposed);

    QMap<QString, QString> after = snapshot(folder);
    QVERIFY(after.remove(beside) == 1);
    QCOMPARE(after, before);
    const QProcessEnvironment environment = program_environment(root_->filePath(u"runtime"_qs));
    for (const QString &exported : {proposed, beside}) {
        QCOMPARE(int(QFileInfo(exported).permissions()),
                 int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
        // As the teacher had written it.
        QVERIFY(own(exported, teacher, teacher, 0600));
        const Run teacher_reads = run_as(teacher, teacher, {}, {u"cat"_qs, exported}, environment);
        QCOMPARE(teacher_reads.status, 0);
        const Run student_reads =
            run_as(student, student, {QString::number(class_group)}, {u"cat"_qs, exported}, environment);
        QVERIFY2(student_reads.status != 0, qPrintable(exported));
        QCOMPARE(student_reads.out, QString());
    }
    // The set-up holds: the student reaches the folder's files, reads what
    // the class may, and neither lists the folder nor reads the log.
    const QStringList groups{QString::number(class_group)};
    QCOMPARE(run_as(student, student, groups, {u"cat"_qs, control}, environment).out, u"the timetable\n"_qs);
    QVERIFY(run_as(student, student, groups, {u"ls"_qs, folder}, environment).status != 0);
    QVERIFY(run_as(student, student, groups, {u"cat"_qs, fixture.log_path()}, environment).status != 0);
}

QTEST_MAIN(TestFilesUnderAttack)
#include "test_files_under_attack.moc"
