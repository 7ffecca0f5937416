// The attempts a teacher leaves out of the figures: the file of
// exclusions written and read back, its torn lines, the union of the file
// beside the log and the one in the teacher's data folder, where the
// window keeps them, and the figures without the attempts left out,
// worked out by hand over the results fixture.

#include "core/review/exclusions.h"
#include "core/review/results_data.h"
#include "core/review/results_query.h"
#include "core/tables/journal_table.h"
#include "core/tables/view_tables.h"

#include "support/results_fixture.h"

#include <QTest>
#include <QTimeZone>

#include <sys/stat.h>

using namespace kvizard;
using namespace kvizard::testing;

Q_DECLARE_METATYPE(std::vector<qint64>)

class TestExclusions final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void round_trip_data();
    void round_trip();
    void torn_lines_data();
    void torn_lines();
    void union_of_two_files();
    void kept_where_it_may_be_written();
    void figures_without_the_excluded_data();
    void figures_without_the_excluded();
    void journal_strikes_them_through();
};

namespace {

Exclusion entry(const QByteArray &attempt, const QString &log_line, const QString &reason, const QDateTime &when)
{
    Exclusion made;
    made.attempt = attempt;
    made.log_line = log_line;
    made.reason = reason;
    made.excluded = when;
    return made;
}

QDateTime moscow(int day, int hour)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, 0), QTimeZone(3 * 3600));
}

// The journal row of the log's line holding name, as saved.
size_t row_named(const ResultsData &data, const QString &name)
{
    for (size_t k = 0; k < data.journal.rows.size(); ++k)
        if (data.journal.attempts[k].name == name)
            return k;
    qFatal("no row of %s", qPrintable(name));
}

mode_t mode_of(const QString &path)
{
    struct stat at {};
    if (::stat(QFile::encodeName(path).constData(), &at) != 0)
        return 0;
    return at.st_mode & 07777;
}

} // namespace

void TestExclusions::round_trip_data()
{
    QTest::addColumn<Exclusion>("written");
    QTest::addColumn<QByteArray>("iso");

    QTest::addRow("by the attempt's id") << entry("0123456789abcdef0123456789abcdef", {}, u"писал за соседа"_qs,
                                                  moscow(3, 9))
                                         << QByteArray("2025-03-03T09:00:00+03:00");
    QTest::addRow("by the log's line, with its tab and quotes")
        << entry({}, u"03.03.2025  09:10:00\tИванов \"Пётр\"\t100"_qs, u"начат по ошибке"_qs, moscow(4, 23))
        << QByteArray("2025-03-04T23:00:00+03:00");
    QTest::addRow("without a reason") << entry("ffffffffffffffffffffffffffffffff", {}, QString(), moscow(5, 0))
                                      << QByteArray("2025-03-05T00:00:00+03:00");
    // Moved to UTC it would be in the year 10000, which ISO 8601 cannot
    // write.
    QTest::addRow("at the end of the years")
        << entry("eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee", {}, u"б"_qs,
                 QDateTime(QDate(9999, 12, 31), QTime(23, 0), QTimeZone(-5 * 3600)))
        << QByteArray("9999-12-31T23:00:00-05:00");
    QTest::addRow("without a time") << entry("00000000000000000000000000000000", {}, u"тест"_qs, QDateTime())
                                    << QByteArray();
}

void TestExclusions::round_trip()
{
    QFETCH(Exclusion, written);
    QFETCH(QByteArray, iso);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"results.excluded.jsonl"_qs);
    QVERIFY(!write_exclusions(path, {written}));
    // The file names students: the teacher's alone, whatever the umask.
    QCOMPARE(mode_of(path), mode_t(0600));
    const ExclusionFile read = read_exclusions(path);
    QVERIFY(read.error.isEmpty());
    QCOMPARE(read.unreadable.count, 0);
    QCOMPARE(read.entries.size(), size_t(1));
    const Exclusion &back = read.entries.front();
    QCOMPARE(back.attempt, written.attempt);
    QCOMPARE(back.log_line, written.log_line);
    QCOMPARE(back.reason, written.reason);
    QCOMPARE(back.excluded, written.excluded);
    // One object a line, its time with its offset.
    const QByteArray bytes = read_bytes(path);
    QCOMPARE(bytes.count('\n'), 1);
    QCOMPARE(bytes.contains(QByteArray("\"excluded\":\"") + iso), !iso.isEmpty());
}

void TestExclusions::torn_lines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("read");
    QTest::addColumn<std::vector<qint64>>("unreadable");

    const QByteArray good =
        R"({"attempt":"0123456789abcdef0123456789abcdef","reason":"а","excluded":"2025-03-03T06:00:00Z"})";
    QTest::addRow("whole") << good + '\n' << qsizetype(1) << std::vector<qint64>{};
    QTest::addRow("the last line torn") << good + "\n" + good.left(30) << qsizetype(1) << std::vector<qint64>{2};
    QTest::addRow("blank lines and CR LF") << "\r\n" + good + "\r\n\r\n" + good + "\r\n"
                                           << qsizetype(2) << std::vector<qint64>{};
    QTest::addRow("not an object") << "[1,2]\n" + good + "\n\"строка\"\n" << qsizetype(1) << std::vector<qint64>{1, 3};
    QTest::addRow("no attempt named") << QByteArray(R"({"reason":"а"})"
                                                    "\n"
                                                    R"({"attempt":5,"reason":"б"})")
                                      << qsizetype(0) << std::vector<qint64>{1, 2};
    QTest::addRow("a reason that is not a text")
        << QByteArray(R"({"log_line":"x","reason":7})") << qsizetype(0) << std::vector<qint64>{1};
    QTest::addRow("garbage") << QByteArray("\xff\xfe{{{\n\0\n", 8) << qsizetype(0) << std::vector<qint64>{1, 2};
}

void TestExclusions::torn_lines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, read);
    QFETCH(std::vector<qint64>, unreadable);
    UnreadableLines lines;
    const std::vector<Exclusion> entries = parse_exclusions(bytes, lines);
    QCOMPARE(qsizetype(entries.size()), read);
    std::vector<qint64> numbers;
    for (const UnreadableLine &line : lines.listed) {
        numbers.push_back(line.line);
        QVERIFY(!line.reason.isEmpty());
    }
    QCOMPARE(numbers, unreadable);
    QCOMPARE(lines.count, qint64(unreadable.size()));
}

// The window keeps them beside the log, or in the data folder; whichever
// files there are, their union is left out, each attempt once.
void TestExclusions::union_of_two_files()
{
    const ResultsFixture fixture;
    const QTemporaryDir data_folder;
    const QString ivanov = u"03.03.2025  09:10:00\tИванов Пётр\t100"_qs;
    const QString sidorov = u"03.03.2025  09:15:00\tСидоров Иван\t0"_qs;
    QVERIFY(!write_exclusions(exclusions_path(fixture.log_path()),
                              {entry({}, ivanov, u"писал за соседа"_qs, moscow(3, 10))}));
    QVERIFY(!write_exclusions(
        exclusions_path_in(data_folder.path(), fixture.log_path()),
        {entry({}, sidorov, u"начат по ошибке"_qs, moscow(3, 11)), entry({}, ivanov, u"повтор"_qs, moscow(3, 12))}));
    QCOMPARE(exclusions_path(fixture.log_path()), fixture.dir.filePath(u"results.excluded.jsonl"_qs));

    ResultsSources sources{fixture.log_path(), {}, QLocale::c()};
    sources.data_folder = data_folder.path();
    const ResultsData data = load_results(sources);
    QCOMPARE(data.exclusion_files.size(), size_t(2));
    const Exclusions &in_force = *data.exclusions;
    QCOMPARE(in_force.entries().size(), size_t(2));
    const Exclusion *first = in_force.find(data.journal.attempts[row_named(data, u"Иванов Пётр"_qs)]);
    QVERIFY(first);
    // The file beside the log comes first.
    QCOMPARE(first->reason, u"писал за соседа"_qs);
    QVERIFY(in_force.find(data.journal.attempts[row_named(data, u"Сидоров Иван"_qs)]));
    QVERIFY(!in_force.find(data.journal.attempts[row_named(data, u"Петрова Анна"_qs)]));

    // Without the data folder, the file beside the log alone.
    const ResultsData beside = load_results({fixture.log_path(), {}, QLocale::c()});
    QCOMPARE(beside.exclusions->entries().size(), size_t(1));
    // Two logs of one name in two folders keep two files there.
    QVERIFY(exclusions_path_in(data_folder.path(), fixture.log_path())
            != exclusions_path_in(data_folder.path(), u"/elsewhere/results.txt"_qs));
}

void TestExclusions::kept_where_it_may_be_written()
{
    const ResultsFixture fixture;
    const QTemporaryDir data_folder;
    const QString log = fixture.log_path();
    const Exclusion a = entry("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", {}, u"а"_qs, moscow(3, 9));
    const Exclusion b = entry("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", {}, u"б"_qs, moscow(3, 9));
    const QString kept = exclusions_path_in(data_folder.path(), log);

    // Beside the log where it may be written.
    QString written;
    QVERIFY(!save_exclusions(log, data_folder.path(), {a, b}, &written));
    QCOMPARE(written, exclusions_path(log));
    QCOMPARE(mode_of(written), mode_t(0600));
    QVERIFY(!QFileInfo::exists(kept));

    // A file of the data folder loses the attempt put back.
    QVERIFY(!write_exclusions(kept, {a, b}));
    QVERIFY(!save_exclusions(log, data_folder.path(), {b}, &written));
    QCOMPARE(read_exclusions(kept).entries.size(), size_t(1));
    QCOMPARE(read_exclusions(kept).entries.front().attempt, b.attempt);

    // Where nothing may be written beside the log (here a folder stands in
    // the way), in the data folder.
    QVERIFY(QFile::remove(exclusions_path(log)));
    QVERIFY(QDir().mkdir(exclusions_path(log)));
    QVERIFY(!save_exclusions(log, data_folder.path(), {a}, &written));
    QCOMPARE(written, kept);
    QCOMPARE(mode_of(kept), mode_t(0600));
    QCOMPARE(read_exclusions(kept).entries.front().attempt, a.attempt);
    // And without a data folder, the teacher is told.
    QVERIFY(save_exclusions(log, QString(), {a}));
}

// By hand, over the records (the log's lines without one are left beside
// them), the first of each student: Иванов Пётр 6 of 6, Петрова Анна 5 of
// 7, Сидоров Иван 0 of 6, Волков Денис 2 of 2; mean (200 + 500/7) / 4 =
// 67.857. Иванов Пётр's first left out, his next attempt (иванов пётр, 4
// of 5) is his first: (180 + 500/7) / 4 = 62.857, and his best is 80 too.
// Сидоров Иван left out: (200 + 500/7) / 3.
void TestExclusions::figures_without_the_excluded_data()
{
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<qint64>("attempts");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("best_mean");
    QTest::addColumn<QString>("note");

    const double petrova = 500.0 / 7;
    QTest::addRow("none") << QStringList() << QStringList() << qint64(4) << (200 + petrova) / 4 << (200 + petrova) / 4
                          << QString();
    QTest::addRow("a first attempt") << QStringList{u"Иванов Пётр"_qs} << QStringList{u"писал за соседа"_qs}
                                     << qint64(4) << (180 + petrova) / 4 << (180 + petrova) / 4
                                     << u"Исключено попыток: 1 (писал за соседа — 1); в показатели они не входят"_qs;
    QTest::addRow("the only attempt of a student")
        << QStringList{u"Сидоров Иван"_qs} << QStringList{u"начат по ошибке"_qs} << qint64(3) << (200 + petrova) / 3
        << (200 + petrova) / 3 << u"Исключено попыток: 1 (начат по ошибке — 1); в показатели они не входят"_qs;
    QTest::addRow("both attempts of a student, one reason counted")
        << QStringList{u"Иванов Пётр"_qs, u"иванов пётр"_qs, u"Сидоров Иван"_qs}
        << QStringList{u"чужой тест"_qs, u"чужой тест"_qs, QString()} << qint64(2) << (100 + petrova) / 2
        << (100 + petrova) / 2
        << u"Исключено попыток: 3 (чужой тест — 2, без причины — 1); в показатели они не входят"_qs;
}

void TestExclusions::figures_without_the_excluded()
{
    QFETCH(QStringList, excluded);
    QFETCH(QStringList, reasons);
    QFETCH(qint64, attempts);
    QFETCH(double, mean);
    QFETCH(double, best_mean);
    QFETCH(QString, note);

    const ResultsFixture fixture;
    const ResultsData read = load_results({fixture.log_path(), {}, QLocale::c()});
    std::vector<Exclusion> entries;
    for (qsizetype k = 0; k < excluded.size(); ++k)
        entries.push_back(exclusion_of(read.journal.attempts[row_named(read, excluded[k])], reasons[k], moscow(12, 9)));
    QVERIFY(!write_exclusions(exclusions_path(fixture.log_path()), entries));
    const auto data = std::make_shared<const ResultsData>(load_results({fixture.log_path(), {}, QLocale::c()}));

    const ResultsView view = run_query(data, ResultsQuery());
    QCOMPARE(view.figures.test.attempts, attempts);
    QVERIFY(view.figures.test.mean);
    QVERIFY2(qAbs(*view.figures.test.mean - mean) < 1e-9,
             qPrintable(QString::number(*view.figures.test.mean, 'g', 17)));
    QCOMPARE(qint64(view.left_out.size()), qint64(excluded.size()));
    // The first, the last, the best and all attempts side by side.
    QCOMPARE(view.figures.selections[2].selection, Selection::best);
    QVERIFY(view.figures.selections[2].figures.mean);
    QVERIFY(qAbs(*view.figures.selections[2].figures.mean - best_mean) < 1e-9);
    // Whatever else the figures take.
    ResultsQuery all_records;
    all_records.inconsistent = true;
    all_records.unlogged = true;
    QCOMPARE(run_query(data, all_records).figures.test.attempts, attempts);

    // Every export says how many were left out and why.
    for (const ViewTable which : {ViewTable::journal, ViewTable::figures, ViewTable::questions}) {
        const Table table = view_file_table(view, which);
        const bool said = std::find(table.notes.begin(), table.notes.end(), note) != table.notes.end();
        QCOMPARE(said, !note.isEmpty());
    }

    // The window's own set, handed in, wins over the files.
    ResultsQuery none_left_out;
    none_left_out.exclusions = std::make_shared<const Exclusions>();
    QCOMPARE(run_query(data, none_left_out).figures.test.attempts, qint64(4));
}

void TestExclusions::journal_strikes_them_through()
{
    const ResultsFixture fixture;
    const auto read = std::make_shared<const ResultsData>(load_results({fixture.log_path(), {}, QLocale::c()}));
    const size_t ivanov = row_named(*read, u"Иванов Пётр"_qs);
    const size_t kuznetsova = row_named(*read, u"Кузнецова Мария"_qs);
    const auto exclusions = std::make_shared<const Exclusions>(
        std::vector<Exclusion>{exclusion_of(read->journal.attempts[ivanov], u"писал за соседа"_qs, moscow(12, 9)),
                               // A log line without a record, by its text.
                               exclusion_of(read->journal.attempts[kuznetsova], QString(), moscow(12, 9))});
    QVERIFY(read->journal.attempts[kuznetsova].id.isEmpty());

    const std::shared_ptr<const TableSource> plain = journal_table(read);
    const std::shared_ptr<const TableSource> struck = journal_table(read, nullptr, exclusions);
    QCOMPARE(struck->columns().size(), plain->columns().size() + 1);
    const size_t reason = struck->columns().size() - 1;
    QCOMPARE(struck->columns()[reason].header, u"Исключена"_qs);
    for (size_t column = 0; column < struck->columns().size(); ++column) {
        QCOMPARE(struck->value(ivanov, column).mark, Mark::excluded);
        QCOMPARE(struck->value(kuznetsova, column).mark, Mark::excluded);
        QVERIFY(struck->value(ivanov + 1, column).mark != Mark::excluded);
    }
    QCOMPARE(screen_text(struck->value(ivanov, reason)), u"писал за соседа"_qs);
    QCOMPARE(screen_text(struck->value(kuznetsova, reason)), u"без причины"_qs);
    QVERIFY(struck->tip(ivanov, 0).contains(u"исключена из показателей: «писал за соседа»"_qs));
}

QTEST_GUILESS_MAIN(TestExclusions)
#include "test_exclusions.moc"
