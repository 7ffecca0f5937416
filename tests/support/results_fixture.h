#pragma once

// The fixture of the results window, tests/fixtures/results: a class's log
// of ten lines, its answer record file and the bank the records name,
// copied into a fresh folder. The records name the bank as "@DIR@/...",
// which the copy replaces with the folder.
//
// The log, line by line:
//   1  a heading the teacher typed (no result)
//   2  Иванов Пётр   03.03.2025 09:10:00  100   record: q1 2, q2 2, q3 2
//   3  Петрова Анна  03.03.2025 09:12:30  71.4  record: q1 1, q3 2, q4 as
//                                                worded before, 1
//   4  Сидоров Иван  03.03.2025 09:15:00  0     record: q2 1, q3 none, q4 2
//   5  иванов пётр   10.03.2025 10:00:00  80    record: q1 2, q2 1, q4 1
//   6  Кузнецова Мария 10.03.2025 10:05:00 55.5 no record
//   7  a line cut short (no result)
//   8  Орлов Олег    "3 марта", no year     40  no record
//   9  Белова Ольга  3/11/25 9:20:00 AM     66.6 no record
//  10  Волков Денис  11.03.2025 12:00:00  100   record of "старый банк.txt",
//                                                a bank no longer there
// The record file holds the five records in that order, with a record cut
// short as its line 3. bank.txt: 1 Столица Франции? (Лион 0, Париж 2,
// Марсель 0), 2 Сколько будет 2 + 2? (Три 0, Четыре 1), 3 Какой газ
// преобладает в атмосфере Земли? (Кислород 0, Азот 3), 4 Самая длинная
// река Африки? (Нил 2, Конго 0).

#include "support/bank_files.h"

#include <QTemporaryDir>

namespace kvizard::testing {

inline QString results_fixture_path(const QString &name, const QString &folder = QStringLiteral("results"))
{
    return QStringLiteral(KVIZARD_FIXTURES "/") + folder + u'/' + name;
}

struct ResultsFixture {
    QTemporaryDir dir;

    // with_records false leaves the record file out; folder is another
    // fixture of the same three files under tests/fixtures.
    explicit ResultsFixture(bool with_records = true, const QString &fixture = QStringLiteral("results"))
        : folder(fixture)
    {
        if (!dir.isValid())
            qFatal("cannot make a temporary folder");
        copy(u"results.txt"_qs);
        copy(u"bank.txt"_qs);
        if (with_records) {
            QByteArray records = read_bytes(results_fixture_path(u"results.answers.jsonl"_qs, folder));
            records.replace("@DIR@", dir.path().toUtf8());
            if (!write_file(records_path(), records))
                qFatal("cannot copy the record file");
        }
    }

    QString log_path() const { return dir.filePath(u"results.txt"_qs); }
    QString records_path() const { return dir.filePath(u"results.answers.jsonl"_qs); }
    QString bank_path() const { return dir.filePath(u"bank.txt"_qs); }
    QString old_bank_path() const { return dir.filePath(u"старый банк.txt"_qs); }

private:
    QString folder;

    void copy(const QString &name)
    {
        if (!write_file(dir.filePath(name), read_bytes(results_fixture_path(name, folder))))
            qFatal("cannot copy %s", qPrintable(name));
    }
};

} // namespace kvizard::testing
