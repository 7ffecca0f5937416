/*
 * Places each answered question in a group of the bank and sums points by student and by topic. A
 * question's identity gives its number in the bank as it is now, topic_of() turns the number into
 * a group, and the group's index is shared by topic_names(), TopicResults::topics and each
 * student's scores. The view's overload takes the attempts its statistics chose and explains a
 * missing bank.
 */
#include "core/review/topic_results.h"

#include "core/review/bank_file.h"
#include "core/review/results_query.h"

#include <algorithm>

namespace kvizard {

std::vector<QString> topic_names(const TestBank &bank)
{
    std::vector<QString> names;
    names.reserve(size_t(std::max(bank.group_count, 0)));
    for (qint32 k = 1; k <= bank.group_count; ++k) {
        const size_t at = size_t(k - 1);
        // The list of names may be shorter than the number of groups; a group beyond its end gets
        // the numbered name, just as a blank one does.
        const QString name = at < bank.group_names.size() ? bank.group_names[at].trimmed() : QString();
        names.push_back(name.isEmpty() ? QStringLiteral("Группа %1").arg(k) : name);
    }
    return names;
}

std::optional<size_t> topic_of(const TestBank &bank, qint32 number)
{
    // Slot 0 belongs to no group, and one slot closes the last group, so 3 groups need 5 slots.
    if (bank.group_count < 1 || bank.group_starts.size() < size_t(bank.group_count) + 2)
        return std::nullopt;
    // group_starts[k] is the first question of group k, and the slot after
    // the last group is total_questions + 1.
    const auto begin = bank.group_starts.begin() + 1;
    const auto end = bank.group_starts.begin() + bank.group_count + 2;
    if (number < *begin || number >= *(end - 1))
        return std::nullopt;
    // The first start above the number belongs to the next group. With starts 1, 11 and 21,
    // question 11 stops at 21, index 2, which gives topic 1, the second group.
    const auto after = std::upper_bound(begin, end, number);
    return size_t(after - begin) - 1;
}

std::optional<double> TopicScore::rating() const
{
    // Keeps the division from a zero total. 7 points of 10 give 70.
    if (possible <= 0)
        return std::nullopt;
    return 100.0 * double(earned) / double(possible);
}

TopicResults topic_results(const AttemptSet &attempts, const BankFile &file)
{
    TopicResults results;
    if (!file.bank) {
        results.missing = QStringLiteral("банк %1 не читается: %2").arg(file.path, file.error);
        return results;
    }
    const TestBank &bank = *file.bank;
    const std::vector<QString> names = topic_names(bank);
    for (size_t k = 0; k < names.size(); ++k) {
        TopicSummary topic;
        topic.name = names[k];
        // Topic k, from 0, is group k + 1, and it ends just before the next group starts: with
        // starts 1, 11 and 21 the first topic covers 1 to 10. The closing slot serves the last
        // topic.
        topic.first = bank.group_starts[k + 1];
        topic.last = bank.group_starts[k + 2] - 1;
        results.topics.push_back(std::move(topic));
    }

    for (const Attempt *attempt : attempts) {
        if (attempt->questions.empty())
            continue;
        StudentTopics student{attempt, std::vector<TopicScore>(names.size())};
        for (const AnsweredQuestion &question : attempt->questions) {
            const auto number = file.numbers.constFind(question.identity);
            // A question counts as unplaced either when its identity is not in the bank or when
            // its number falls outside the groups.
            const std::optional<size_t> topic =
                number == file.numbers.constEnd() ? std::nullopt : topic_of(bank, *number);
            if (!topic) {
                ++results.unplaced;
                continue;
            }
            TopicScore &score = student.topics[*topic];
            score.earned += question.earned;
            score.possible += best_points(question.offered);
            ++score.questions;
        }
        results.students.push_back(std::move(student));
    }

    for (size_t k = 0; k < results.topics.size(); ++k) {
        TopicSummary &topic = results.topics[k];
        // The mean is taken over students' ratings, not over points: 50 from two questions and 100
        // from ten give 75. Students without a rating are not in the divisor.
        double sum = 0;
        for (const StudentTopics &student : results.students)
            if (const std::optional<double> rating = student.topics[k].rating()) {
                ++topic.students;
                sum += *rating;
                // Strictly below: a rating of exactly 50 is not counted.
                topic.below_half += *rating < topic_low_rating ? 1 : 0;
            }
        if (topic.students > 0) {
            topic.mean = sum / double(topic.students);
            topic.share_below_half = double(topic.below_half) / double(topic.students);
        }
    }
    return results;
}

TopicResults topic_results(const ResultsView &view)
{
    if (!view.bank) {
        TopicResults results;
        results.missing = view.data && view.data->banks.size() > 1
            ? QStringLiteral("в журнале попытки разных банков: темы — по одному тесту, выберите банк")
            : QStringLiteral("нет записей ответов: темы вопросов не известны");
        return results;
    }
    return topic_results(view.set.attempts, *view.bank);
}

std::vector<QString> topic_notes(const TopicResults &results)
{
    if (!results.missing.isEmpty())
        return {QStringLiteral("Тем нет: %1.").arg(results.missing)};
    std::vector<QString> notes{
        QStringLiteral("Темы — группы вопросов банка. Рейтинг по теме — баллы за выпавшие ученику вопросы темы из "
                       "возможных за них, %; таких вопросов в попытке немного, их число стоит рядом.")};
    if (results.unplaced > 0)
        notes.push_back(QStringLiteral("Вопросов, которых в банке теперь нет (изменены или удалены), не учтено: %1; "
                                       "их тема не известна.")
                            .arg(results.unplaced));
    return notes;
}

std::shared_ptr<const TopicResults> topics_of(const ResultsView &view)
{
    // A result computed here is not kept in the view, so a caller that needs it again should hold
    // on to the pointer.
    return view.topics ? view.topics : std::make_shared<const TopicResults>(topic_results(view));
}

} // namespace kvizard
