#pragma once

// A class's log, answer records and bank written into a fresh folder, each
// record as the program saves it and agreeing with its log line: for the
// tests of work on mistakes, which need classes of their own making.

#include "core/bank/records.h"
#include "core/records/answer_record.h"
#include "core/records/identity.h"
#include "core/results/scoring.h"
#include "core/review/bank_file.h"

#include "support/files.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <vector>

namespace kvizard::testing {

struct TakenTest {
    QString name;
    // The answer chosen at each position (0: none), position k asking the
    // bank's question k.
    std::vector<qint32> answers;
    // The questions whose identity the record gives as another wording's,
    // one the bank no longer has (as after an edit of the bank).
    std::vector<qint32> reworded = {};
};

struct ClassFiles {
    QTemporaryDir dir;

    // Test k is saved on 3 March 2025 at 9:10 + k minutes.
    ClassFiles(const QByteArray &bank_text, const std::vector<TakenTest> &tests)
    {
        if (!dir.isValid() || !write_file(bank_path(), bank_text))
            qFatal("cannot write the bank");
        const BankFile file = read_bank_file(bank_path());
        if (!file.bank)
            qFatal("the bank does not read: %s", qPrintable(file.error));
        const TestBank &bank = *file.bank;
        QByteArray log;
        QByteArray records;
        for (size_t k = 0; k < tests.size(); ++k) {
            const TakenTest &taken = tests[k];
            Attempt attempt;
            attempt.program_version = QStringLiteral("0.1.0");
            attempt.saved = QDateTime(QDate(2025, 3, 3), QTime(9, 10).addSecs(60 * qint64(k)), QTimeZone(3 * 3600));
            attempt.name = taken.name;
            attempt.bank_path = bank_path();
            attempt.bank_sha256 = file.sha256;
            attempt.time_limit = bank.time_limit;
            for (size_t p = 0; p < taken.answers.size(); ++p) {
                const qint32 n = qint32(p + 1);
                const Question &question = bank.questions[size_t(n)];
                AnsweredQuestion answered;
                answered.number = n;
                answered.line = question.line;
                answered.identity = question_identity(bank, n);
                if (std::find(taken.reworded.begin(), taken.reworded.end(), n) != taken.reworded.end()) {
                    std::vector<QString> answers;
                    for (int a = 1; a < Question::slots && !question.text[size_t(a)].isEmpty(); ++a)
                        answers.push_back(question.text[size_t(a)]);
                    answered.identity = question_identity(question.text[0] + QStringLiteral(" (прежде)"), answers);
                }
                for (int a = 1; a < Question::slots && !question.text[size_t(a)].isEmpty(); ++a)
                    answered.offered.push_back(question.score[size_t(a)]);
                answered.chosen = taken.answers[p];
                answered.earned = answered.chosen > 0 ? answered.offered[size_t(answered.chosen - 1)] : 0;
                attempt.points += answered.earned;
                attempt.maximum += best_points(answered.offered);
                attempt.questions.push_back(answered);
            }
            const float rating = rating_of(attempt.points, attempt.maximum);
            attempt.rating = rating;
            attempt.rating_text = format_fixed(rating, 1);
            attempt.grade = grade_of(bank, rating);
            attempt.log_line = log_line(attempt.saved.toString(u"dd.MM.yyyy"), attempt.saved.toString(u"HH:mm:ss"),
                                        attempt.name, attempt.rating_text);
            log += attempt.log_line.toUtf8() + "\r\n";
            records += record_line(attempt);
        }
        if (!write_file(log_path(), log) || !write_file(answer_record_path(log_path()), records))
            qFatal("cannot write the log");
    }

    QString log_path() const { return dir.filePath(QStringLiteral("results.txt")); }
    QString bank_path() const { return dir.filePath(QStringLiteral("bank.txt")); }
};

} // namespace kvizard::testing
