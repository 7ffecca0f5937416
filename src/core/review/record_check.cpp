#include "core/review/record_check.h"

#include "core/records/log_reader.h"
#include "core/results/scoring.h"
#include "core/review/journal.h"
#include "core/text/text_file.h"

#include <QStringDecoder>

#include <cmath>

namespace kvizard {

namespace {

// Whether a log line's name is the record's: as typed, or as a log in
// Windows-1251 holds it, with "?" for what that has no place for.
bool same_name(const QString &logged, const QString &recorded)
{
    return logged == recorded
        || logged == QStringDecoder("windows-1251").decode(encode_windows_1251(recorded)).operator QString();
}

QString when_text(const QDate &date, const QTime &time)
{
    return date.toString(u"dd.MM.yyyy") + u' ' + time.toString(u"HH:mm:ss");
}

// The checks of a record by itself: its points, its maximum and its
// rating against its questions.
void own_disagreements(const Attempt &attempt, QStringList &reasons)
{
    qint64 earned = 0;
    qint64 best = 0;
    for (size_t k = 0; k < attempt.questions.size(); ++k) {
        const AnsweredQuestion &question = attempt.questions[k];
        earned += question.earned;
        best += best_points(question.offered);
        const qint32 chosen = question.chosen;
        const qint32 gives =
            chosen > 0 && size_t(chosen) <= question.offered.size() ? question.offered[size_t(chosen - 1)] : 0;
        if (question.earned != gives)
            reasons << QStringLiteral("на месте %1 получено баллов: %2, а выбранный ответ даёт %3")
                           .arg(k + 1)
                           .arg(question.earned)
                           .arg(gives);
    }
    if (attempt.points != earned)
        reasons << QStringLiteral("баллов %1, а сумма баллов вопросов %2").arg(attempt.points).arg(earned);
    if (attempt.maximum != best)
        reasons << QStringLiteral("максимум %1, а сумма лучших баллов вопросов %2").arg(attempt.maximum).arg(best);
    const float rating = rating_of(attempt.points, attempt.maximum);
    const QString rating_text = format_fixed(rating, 1);
    if (attempt.rating_text != rating_text || !(std::abs(attempt.rating - double(rating)) < 0.05))
        reasons << QStringLiteral("рейтинг %1 %, а %2 из %3 баллов — это %4 %")
                       .arg(attempt.rating_text)
                       .arg(attempt.points)
                       .arg(attempt.maximum)
                       .arg(rating_text);
}

// The checks of a record against its log line, read.
void line_disagreements(const Attempt &attempt, const LogLine &logged, const QDate &logged_date,
                        const QTime &logged_time, QStringList &reasons)
{
    if (!same_name(logged.name, attempt.name))
        reasons << QStringLiteral("в строке файла учёта имя «%1», в записи «%2»").arg(logged.name, attempt.name);
    if (logged.rating_text != attempt.rating_text)
        reasons << QStringLiteral("в строке файла учёта рейтинг %1, в записи %2")
                       .arg(logged.rating_text, attempt.rating_text);
    if (logged_date.isValid() && logged_time.isValid() && attempt.saved.isValid()) {
        // Both are the saving machine's clock: compared as written, zones
        // aside, as two times in UTC would be (whole seconds of the
        // milliseconds between them), without making them.
        const QDate saved_date = attempt.saved.date();
        const QTime saved_time = attempt.saved.time();
        const qint64 msecs = logged_date.daysTo(saved_date) * qint64(86'400'000) + logged_time.msecsTo(saved_time);
        if (std::abs(msecs / 1000) > logged_time_slack)
            reasons << QStringLiteral("в строке файла учёта время %1, в записи %2")
                           .arg(when_text(logged_date, logged_time), when_text(saved_date, saved_time));
    }
}

} // namespace

QStringList record_disagreements(const Attempt &attempt, const QDate &logged_date, const QTime &logged_time)
{
    QStringList reasons;
    if (attempt.state != AttemptState::saved || attempt.format == 0)
        return reasons;
    own_disagreements(attempt, reasons);
    const Outcome<LogLine> line = parse_log_line(attempt.log_line);
    if (!line) {
        reasons << QStringLiteral("строка файла учёта в записи не читается: %1").arg(line.failure().message);
        return reasons;
    }
    line_disagreements(attempt, line.value(), logged_date, logged_time, reasons);
    return reasons;
}

QStringList record_disagreements(const Attempt &attempt, const LogLine &line, const QDate &logged_date,
                                 const QTime &logged_time)
{
    QStringList reasons;
    if (attempt.state != AttemptState::saved || attempt.format == 0)
        return reasons;
    own_disagreements(attempt, reasons);
    line_disagreements(attempt, line, logged_date, logged_time, reasons);
    return reasons;
}

QStringList record_self_disagreements(const Attempt &attempt)
{
    QStringList reasons;
    if (attempt.state == AttemptState::saved && attempt.format != 0)
        own_disagreements(attempt, reasons);
    return reasons;
}

QStringList record_line_disagreements(const Attempt &attempt, const LogLine &line, const QDate &logged_date,
                                      const QTime &logged_time)
{
    QStringList reasons;
    if (attempt.state == AttemptState::saved && attempt.format != 0)
        line_disagreements(attempt, line, logged_date, logged_time, reasons);
    return reasons;
}

QTime logged_time(QStringView text, const QLocale &locale)
{
    // H:mm:ss or HH:mm:ss, digits alone.
    const auto digit = [&](qsizetype at) {
        return text[at] >= u'0' && text[at] <= u'9' ? text[at].unicode() - u'0' : -1;
    };
    const qsizetype n = text.size();
    if ((n == 7 || n == 8) && text[n - 3] == u':' && text[n - 6] == u':') {
        const qsizetype h = n - 6;
        const int h1 = h == 2 ? digit(0) : 0;
        const int h2 = digit(h - 1);
        const int m1 = digit(h + 1), m2 = digit(h + 2), s1 = digit(h + 4), s2 = digit(h + 5);
        if (h1 >= 0 && h2 >= 0 && m1 >= 0 && m2 >= 0 && s1 >= 0 && s2 >= 0) {
            const QTime time(h1 * 10 + h2, m1 * 10 + m2, s1 * 10 + s2);
            if (time.isValid())
                return time;
        }
    }
    return parse_log_time(text, locale);
}

} // namespace kvizard
