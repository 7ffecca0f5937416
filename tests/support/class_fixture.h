#pragma once

// A class that wrote a test of one question worth 0 to 8 points (a rating
// of points × 12,5 %), for the class list and the school's figures: a bank
// with a four-grade or a three-grade scale, a log with the answer record of
// each attempt, and the class list beside the log (results.class.txt).
//
// Four grades (30, 50, 70, 85: неудовлетворительно, удовлетворительно,
// хорошо, отлично): below 30 is «не выявлена.», mark 2; then 2, 3, 4, 5.
// The list, in its order, and the first attempt of each:
//    1 Андреев Антон     8 points, 100 %   отлично            5
//                        (and a second attempt later, 2 points, 25 %: 2)
//    2 Борисова Вера     6, 75 %           хорошо             4
//    3 Васильев Глеб     4, 50 %           удовлетворительно  3
//    4 Григорьева Дарья  3, 37,5 %         неудовлетворительно 2
//    5 Дмитриев Егор     7, 87,5 %         отлично            5
//    6 Егорова Жанна     6, 75 %           хорошо             4
//    7 Жуков Захар       did not write
//    8 Зайцева Ирина     1, 12,5 %         не выявлена.       2
//    9 Ильин Кирилл      did not write
//   10 Ковалёва Лена     as «ковалева  лена», 6, 75 %, хорошо  4
// and outside the list «Иванов Пётр», 4, 50 %, удовлетворительно, 3,
// whom the figures leave out.
//
// Three grades (50, 70, 85: удовлетворительно, хорошо, отлично): the list
//    1 Орлов Олег 7 (87,5 %) 5;  2 Павлова Рита 6 (75 %) 4;  3 Романов
//    Сергей 4 (50 %) 3;  4 Соколова Таня 3 (37,5 %, не выявлена.) 2;
//    5 Титов Умар, who did not write.

#include "core/bank/bank_reader.h"
#include "core/records/answer_record.h"
#include "core/records/identity.h"
#include "core/results/scoring.h"

#include "support/files.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>

#include <vector>

namespace kvizard::testing {

struct ClassAttempt {
    QString name;
    qint16 points;
    // Minutes after 09:00 on 03.03.2025.
    int minute;
};

enum class ClassScale { four_grades, three_grades };

struct ClassFixture {
    QTemporaryDir dir;
    ClassScale scale;

    explicit ClassFixture(ClassScale of = ClassScale::four_grades, bool with_list = true) : scale(of)
    {
        if (!dir.isValid())
            qFatal("cannot make a temporary folder");
        const bool four = scale == ClassScale::four_grades;
        QString bank = QStringLiteral("// Один вопрос на 0–8 баллов\nВсего вопросов:\n1\nВопросов в тесте:\n1\n1\n-1\n"
                                      "Время теста (мин):\n10\n");
        bank += four ? QStringLiteral("30,50,70,85\nнеудовлетворительно,удовлетворительно,хорошо,отлично\n")
                     : QStringLiteral("50,70,85\nудовлетворительно,хорошо,отлично\n");
        bank += QStringLiteral("\n)\n[BEGIN KVIZARD_DB]\n10)Сколько баллов?\n");
        for (int k = 0; k <= 8; ++k)
            bank += QStringLiteral("%1)%2)Ответ %2\n").arg(11 + k).arg(k);
        QByteArray bank_bytes = bank.toUtf8();
        bank_bytes.replace("\n", "\r\n");
        if (!write_file(bank_path(), bank_bytes))
            qFatal("cannot write the bank");
        const std::vector<ClassAttempt> attempts = four ? std::vector<ClassAttempt>{
            {u"Андреев Антон"_qs, 8, 0},   {u"Борисова Вера"_qs, 6, 1},  {u"Васильев Глеб"_qs, 4, 2},
            {u"Григорьева Дарья"_qs, 3, 3}, {u"Дмитриев Егор"_qs, 7, 4},  {u"Егорова Жанна"_qs, 6, 5},
            {u"Зайцева Ирина"_qs, 1, 6},    {u"ковалева  лена"_qs, 6, 7}, {u"Иванов Пётр"_qs, 4, 8},
            {u"Андреев Антон"_qs, 2, 30},
        } : std::vector<ClassAttempt>{
            {u"Орлов Олег"_qs, 7, 0}, {u"Павлова Рита"_qs, 6, 1}, {u"Романов Сергей"_qs, 4, 2},
            {u"Соколова Таня"_qs, 3, 3},
        };
        write_attempts(attempts);
        if (with_list)
            write_list(four ? QStringLiteral("// 7 «Б» класс\n1. Андреев Антон\n2. Борисова Вера\n3. Васильев Глеб\n"
                                             "4. Григорьева Дарья\n5. Дмитриев Егор\n\n6. Егорова Жанна\n"
                                             "7. Жуков Захар\n8. Зайцева Ирина\n9. Ильин Кирилл\n10. Ковалёва Лена\n")
                            : QStringLiteral("1) Орлов Олег\n2) Павлова Рита\n3) Романов Сергей\n4) Соколова Таня\n"
                                             "5) Титов Умар\n"));
    }

    QString log_path() const { return dir.filePath(u"results.txt"_qs); }
    QString list_path() const { return dir.filePath(u"results.class.txt"_qs); }
    QString bank_path() const { return dir.filePath(u"bank.txt"_qs); }

    void write_list(const QString &text) const
    {
        if (!write_file(list_path(), text.toUtf8()))
            qFatal("cannot write the class list");
    }

private:
    void write_attempts(const std::vector<ClassAttempt> &attempts) const
    {
        const Outcome<TestBank> read = read_bank(bank_path(), {});
        if (!read)
            qFatal("the class bank was refused: %s", qPrintable(read.failure().message));
        const TestBank &bank = read.value();
        const QByteArray sha = *file_sha256(bank_path());
        QByteArray log;
        QByteArray records;
        for (const ClassAttempt &taken : attempts) {
            const QDateTime when(QDate(2025, 3, 3), QTime(9, 0).addSecs(60 * taken.minute), QTimeZone(3 * 3600));
            Attempt attempt;
            attempt.format = 1;
            attempt.program_version = u"0.1.0"_qs;
            attempt.saved = when;
            attempt.name = taken.name;
            attempt.bank_path = bank_path();
            attempt.bank_sha256 = sha;
            attempt.time_limit = 10;
            attempt.minutes_used = 3;
            attempt.points = taken.points;
            attempt.maximum = 8;
            attempt.rating = 100.0 * taken.points / 8;
            attempt.rating_text = format_fixed(float(attempt.rating), 1);
            attempt.grade = grade_of(bank, float(attempt.rating));
            AnsweredQuestion question;
            question.number = 1;
            question.line = 15;
            question.identity = question_identity(bank, 1);
            question.offered = {0, 1, 2, 3, 4, 5, 6, 7, 8};
            question.chosen = taken.points + 1;
            question.earned = taken.points;
            attempt.questions = {question};
            attempt.log_line = log_line(when.date().toString(u"dd.MM.yyyy"), when.time().toString(u"HH:mm:ss"),
                                        taken.name, attempt.rating_text);
            log += attempt.log_line.toUtf8() + "\r\n";
            records += record_line(attempt);
        }
        if (!write_file(log_path(), log) || !write_file(answer_record_path(log_path()), records))
            qFatal("cannot write the log");
    }
};

} // namespace kvizard::testing
