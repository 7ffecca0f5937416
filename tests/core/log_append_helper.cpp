// Appends COUNT result lines tagged with ID to the log at PATH, as one
// program among many saving to a shared log at once; with RECORDS, after
// each line its answer record too, as "Сохранить" does.
//     log_append_helper PATH ID COUNT [RECORDS]

#include "core/records/answer_record.h"
#include "core/results/result_log.h"
#include "core/text/text_file.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4 && args.size() != 5)
        return 2;
    const QString records = args.size() == 5 ? args[4] : QString();
    const int count = args[3].toInt();
    // The others hold the log only for one line's write: wait for them as
    // long as it takes.
    const kvizard::LockWait wait = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    for (int i = 0; i < count; ++i) {
        // A long name makes a torn or interleaved line easy to see.
        const QString line = QStringLiteral("22.12.2026  10:00:00\tУченик %1 номер %2 %3\t%2")
                                 .arg(args[2])
                                 .arg(i)
                                 .arg(QString(200, QChar(u'ж')));
        if (const auto failure = kvizard::append_log_line(args[1], line, kvizard::TextEncoding::windows_1251, wait)) {
            std::fprintf(stderr, "%s\n",
                         failure->kind == kvizard::LogFailure::Kind::in_use ? "in use" : qPrintable(failure->reason));
            return 1;
        }
        if (records.isEmpty())
            continue;
        // A record of a test of 20 questions, some 3 KB: long enough that a
        // torn or interleaved write would show.
        kvizard::Attempt attempt;
        attempt.saved = QDateTime::currentDateTime();
        attempt.log_line = line;
        attempt.name = args[2];
        attempt.bank_path = QStringLiteral("/srv/bank.txt");
        attempt.bank_sha256 = QByteArray(64, 'b');
        for (int q = 1; q <= 20; ++q)
            attempt.questions.push_back({.number = q,
                                         .chosen = q % 5,
                                         .line = 10 + 4 * q,
                                         .identity = QByteArray(64, 'a' + char(q % 6)),
                                         .offered = {0, 1, 0, 2},
                                         .earned = q % 3});
        if (const auto failure = kvizard::append_record_line(records, kvizard::record_line(attempt), wait)) {
            std::fprintf(stderr, "records: %s\n", qPrintable(failure->reason));
            return 1;
        }
    }
    return 0;
}
