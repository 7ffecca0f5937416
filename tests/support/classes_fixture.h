#pragma once

// The fixture of two classes side by side, tests/fixtures/classes: the
// logs of 7А (Windows-1251) and 7Б (UTF-8), each with its answer record
// file, and the bank of tests/fixtures/results they name, copied into a
// fresh folder ("@DIR@" in the records becomes the folder). The bank's
// scale has three grades (50, 70, 85 %): marks 3, 4 and 5, below 50 a 2.
//
//   7А  Иванов Пётр   03.03.2025 09:10  6 of 6   100    mark 5
//       Петрова Анна  03.03.2025 09:12  5 of 6   83.3   mark 4
//       Сидоров Иван  03.03.2025 09:15  1 of 6   16.6   mark 2 (the log cuts, not rounds)
//       Иванов Пётр   10.03.2025 10:00  5 of 5   100    (a second attempt)
//   7Б  Орлова Ольга  04.03.2025 11:00  3 of 5   60     mark 3
//       Белов Борис   04.03.2025 11:05  6 of 6   100    mark 5
//
// By hand, over the first attempts: 7А mean 66.7, median 83.3,
// успеваемость 2/3 = 66.7 %, качество знаний 2/3 = 66.7 %, СОУ (100 + 64
// + 16) / 3 = 60.0 %; 7Б mean 80.0, median 80.0, 100.0 %, 50.0 %, (100 +
// 36) / 2 = 68.0 %; both: mean 72.0, median 83.3, 4/5 = 80.0 %, 3/5 =
// 60.0 %, 316 / 5 = 63.2 %.

#include "support/files.h"

#include <QDir>
#include <QTemporaryDir>

namespace kvizard::testing {

struct ClassesFixture {
    QTemporaryDir dir;

    ClassesFixture()
    {
        if (!dir.isValid())
            qFatal("cannot make a temporary folder");
        const QString from = QStringLiteral(KVIZARD_FIXTURES "/classes/");
        for (const QString &name : {u"7А.txt"_qs, u"7Б.txt"_qs, u"bank.txt"_qs})
            if (!write_file(dir.filePath(name), read_bytes(from + name)))
                qFatal("cannot copy %s", qPrintable(name));
        for (const QString &name : {u"7А.answers.jsonl"_qs, u"7Б.answers.jsonl"_qs}) {
            QByteArray records = read_bytes(from + name);
            records.replace("@DIR@", dir.path().toUtf8());
            if (!write_file(dir.filePath(name), records))
                qFatal("cannot copy %s", qPrintable(name));
        }
    }

    QString log_a() const { return dir.filePath(u"7А.txt"_qs); }
    QString log_b() const { return dir.filePath(u"7Б.txt"_qs); }
};

} // namespace kvizard::testing
