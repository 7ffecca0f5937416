#pragma once

// The fixture of the results by topic: tests/fixtures/topics/bank.txt,
// six questions in three groups, «Орфография» (1, 2), «Морфология» (3, 4)
// and a third without a name, «Группа 3» (5, 6), whose best points are
// 2, 1 | 3, 2 | 1, 4; and a log with its answer records written beside
// it in a fresh folder:
//
//   line  name          questions drawn: points / best     total   rating
//   1     Аникин Борис  q1 2/2, q3 0/3, q5 1/1, q6 0/4     3/10    30
//   2     Белова Вера   q2 1/1, q1 0/2, q4 2/2, q6 4/4     7/9     77.7 (cut)
//   3     Васин Глеб    q3 3/3, q4 0/2, q6 4/4, and a       8/10    80
//                       question the bank no longer has 1/1
//   4     Аникин Борис  q2 1/1, q4 2/2, q5 1/1, q6 4/4     8/8     100
//
// By topic, each student's first attempt (lines 1 to 3), points earned
// over points possible on the topic's questions drawn:
//
//   student  Орфография      Морфология      Группа 3
//   Аникин   2/2 = 100 (1)   0/3 = 0 (1)     1/5 = 20 (2)
//   Белова   1/3 = 33.3 (2)  2/2 = 100 (1)   4/4 = 100 (1)
//   Васин    — (0)           3/5 = 60 (2)    4/4 = 100 (1)
//
// The class: Орфография (100 + 33.33) / 2 = 66.67, below 50 % 1 of 2
// (0.5); Морфология (0 + 100 + 60) / 3 = 53.33, below 50 % 1 of 3;
// Группа 3 (20 + 100 + 100) / 3 = 73.33, below 50 % 1 of 3. Васин's
// question that the bank no longer has is left out: one unplaced.
// Аникин's second attempt (all attempts taken) is 100 (1), 100 (1),
// 100 (2).

#include "core/bank/bank_reader.h"
#include "core/records/answer_record.h"
#include "core/records/identity.h"
#include "core/results/scoring.h"
#include "support/files.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <utility>
#include <vector>

namespace kvizard::testing {

struct TopicsFixture {
    QTemporaryDir dir;

    TopicsFixture()
    {
        if (!dir.isValid())
            qFatal("cannot make a temporary folder");
        const QByteArray bank_bytes = read_bytes(QStringLiteral(KVIZARD_FIXTURES "/topics/bank.txt"));
        if (!write_file(bank_path(), bank_bytes))
            qFatal("cannot copy the bank");
        Outcome<TestBank> read = read_bank(bank_path(), [](const Diagnostic &) {});
        if (!read)
            qFatal("cannot read the bank: %s", qPrintable(read.failure().message));
        const TestBank &bank = read.value();
        // The answer chosen at each question drawn; 0 for none.
        using Drawn = std::vector<std::pair<qint32, qint32>>;
        const std::vector<std::pair<QString, Drawn>> attempts{
            {QStringLiteral("Аникин Борис"), {{1, 2}, {3, 2}, {5, 1}, {6, 0}}},
            {QStringLiteral("Белова Вера"), {{2, 2}, {1, 1}, {4, 2}, {6, 2}}},
            {QStringLiteral("Васин Глеб"), {{3, 1}, {4, 1}, {6, 2}, {-1, 2}}},
            {QStringLiteral("Аникин Борис"), {{2, 2}, {4, 2}, {5, 1}, {6, 2}}},
        };
        QByteArray log;
        QByteArray records;
        int minute = 0;
        for (const auto &[name, drawn] : attempts) {
            Attempt attempt;
            attempt.saved = QDateTime(QDate(2026, 12, 22), QTime(10, minute), QTimeZone(3 * 3600));
            attempt.name = name;
            attempt.bank_path = bank_path();
            attempt.time_limit = 10;
            for (const auto &[number, chosen] : drawn) {
                AnsweredQuestion question;
                if (number > 0) {
                    const Question &q = bank.questions[size_t(number)];
                    question.number = number;
                    question.line = q.line;
                    question.identity = question_identity(bank, number);
                    question.offered = {q.score[1], q.score[2]};
                } else {
                    // A question reworded since: the bank has it no more.
                    question.number = 6;
                    question.line = 40;
                    question.identity = question_identity(u"Вопрос, которого больше нет", {u"Нет"_qs, u"Да"_qs});
                    question.offered = {0, 1};
                }
                question.chosen = chosen;
                question.earned = chosen > 0 ? question.offered[size_t(chosen - 1)] : 0;
                attempt.points += question.earned;
                attempt.maximum += best_points(question.offered);
                attempt.questions.push_back(std::move(question));
            }
            const float rating = rating_of(attempt.points, attempt.maximum);
            attempt.rating = double(rating);
            attempt.rating_text = format_fixed(rating, 1);
            attempt.grade = grade_of(bank, rating);
            attempt.log_line = QStringLiteral("22.12.2026  10:%1:00\t").arg(minute, 2, 10, QChar(u'0')) + name + u'\t'
                + attempt.rating_text;
            log += attempt.log_line.toUtf8() + "\r\n";
            records += record_line(attempt);
            ++minute;
        }
        if (!write_file(log_path(), log) || !write_file(answer_record_path(log_path()), records))
            qFatal("cannot write the log");
    }

    QString log_path() const { return dir.filePath(u"7а.txt"_qs); }
    QString bank_path() const { return dir.filePath(u"русский.txt"_qs); }
};

} // namespace kvizard::testing
