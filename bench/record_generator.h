#pragma once

// The record files the teacher's benchmarks read, made with the program's
// own functions: the records of a school's attempts at one test and the
// log lines that join them.

#include "core/bank/bank_reader.h"
#include "core/records/answer_record.h"
#include "core/results/scoring.h"
#include "core/session/question_draw.h"
#include "core/session/random_source.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kvizard::bench {

// The name a student leaves when typing none, as the settings template has
// it.
inline QString default_name()
{
    return QStringLiteral("Студент");
}

// A school's year of one test: students of abilities spread as a normal
// distribution answer questions of difficulties spread from easy to hard
// (a logistic model), and get a little better with each repeat. A wrong
// answer falls mostly on one attractive distractor; a few questions are
// keyed wrong, so that the strong students choose an answer without
// points; a few attempts carry no answer at some positions, or the default
// name.
class RecordGenerator {
public:
    // The attempts draw test_length questions of the bank, which their
    // records name by bank_path.
    RecordGenerator(TestBank bank, qint32 test_length, const QString &bank_path, quint64 seed)
        : bank_(std::move(bank)), ids_(seed)
    {
        random_.seed(seed);
        bank_.test_length = test_length;
        bank_.database_path = bank_path;
        for (qint32 n = 0; n <= bank_.total_questions; ++n) {
            difficulty_.push_back(uniform(-2.5, 2.0));
            miskeyed_.push_back(n > 0 && n % 41 == 0);
        }
        static const char16_t *const surnames[] = {
            u"Иванов",   u"Петрова",  u"Сидоров", u"Кузнецова", u"Смирнов",  u"Попова",    u"Васильев", u"Соколова",
            u"Михайлов", u"Новикова", u"Фёдоров", u"Морозова",  u"Волков",   u"Алексеева", u"Лебедев",  u"Семёнова",
            u"Егоров",   u"Павлова",  u"Козлов",  u"Степанова", u"Николаев", u"Орлова",    u"Андреев",  u"Макарова",
            u"Никитин",  u"Захарова", u"Зайцев",  u"Соловьёва", u"Борисов",  u"Яковлева"};
        const QString initials = QStringLiteral("АБВГДЕИКЛМ");
        for (const char16_t *surname : surnames)
            for (const QChar first : initials)
                for (const QChar second : initials) {
                    names_.push_back(QString::fromUtf16(surname) + u' ' + first + QStringLiteral(". ") + second + u'.');
                    ability_.push_back(normal());
                    repeats_.push_back(0);
                }
        time_ = QDateTime(QDate(2024, 9, 2), QTime(8, 30, 0), Qt::OffsetFromUTC, 3 * 3600);
    }

    Attempt next()
    {
        const qint32 student = qint32(random_.next() * double(names_.size()));
        const double ability = ability_[size_t(student)] + 0.15 * std::min(repeats_[size_t(student)]++, 6);
        QString name = names_[size_t(student)];
        if (random_.next() < 0.02)
            name = default_name();
        else if (random_.next() < 0.05)
            name = name.toLower();

        TestSession session;
        session.order = draw_questions(bank_, [this] { return random_.next(); });
        session.answers.assign(session.order.size(), 0);
        for (size_t p = 1; p < session.order.size(); ++p)
            session.answers[p] = answer(bank_.questions[size_t(session.order[p])], session.order[p], ability);
        session.minutes_left = qint16(random_.next() * 21);

        time_ = time_.addSecs(60 + qint64(random_.next() * 540));
        const TestScore score = score_test(bank_, session);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        const QString line = log_line(log_date_text(time_.date(), russian), log_time_text(time_.time(), russian), name,
                                      score.rating_text);
        return make_attempt(bank_, session, score, SavedResult{time_, line, name, bank_sha256_, next_id(), 1});
    }

    void set_bank_sha256(QByteArray sha256) { bank_sha256_ = std::move(sha256); }

private:
    // An attempt's identity from a sequence of its own, so that the file is
    // the same in each run and the attempts' draws stay as they were.
    QByteArray next_id()
    {
        QByteArray id;
        for (int k = 0; k < 4; ++k)
            id += QByteArray::number(quint32(ids_()), 16).rightJustified(8, '0');
        return id;
    }

    double uniform(double low, double high) { return low + (high - low) * random_.next(); }

    double normal()
    {
        const double u = 1 - random_.next();
        return std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * random_.next());
    }

    qint16 answer(const Question &question, qint32 number, double ability)
    {
        qint16 count = 0;
        qint16 key = 1;
        for (qint16 slot = 1; slot <= 9; ++slot) {
            if (!question.text[size_t(slot)].isEmpty())
                count = slot;
            if (question.score[size_t(slot)] > question.score[size_t(key)])
                key = slot;
        }
        if (random_.next() < 0.03)
            return 0;
        const qint16 attractive = key == count ? 1 : qint16(key + 1);
        const double knows = 1 / (1 + std::exp(-1.7 * (ability - difficulty_[size_t(number)])));
        if (random_.next() < knows)
            return miskeyed_[size_t(number)] ? attractive : key;
        if (random_.next() < 0.5)
            return miskeyed_[size_t(number)] ? key : attractive;
        qint16 other = qint16(1 + random_.next() * count);
        return std::min(other, count);
    }

    TestBank bank_;
    Mt19937Random random_;
    std::mt19937 ids_;
    std::vector<double> difficulty_;
    std::vector<bool> miskeyed_;
    std::vector<QString> names_;
    std::vector<double> ability_;
    std::vector<qint32> repeats_;
    QDateTime time_;
    QByteArray bank_sha256_;
};

} // namespace kvizard::bench
