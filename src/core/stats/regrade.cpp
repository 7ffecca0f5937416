#include "core/stats/regrade.h"

#include "core/bank/records.h"
#include "core/records/identity.h"
#include "core/results/scoring.h"

#include <QHash>

#include <algorithm>

namespace kvizard {

namespace {

qint32 earned_of(const std::vector<qint16> &offered, qint32 chosen)
{
    return chosen > 0 && size_t(chosen) <= offered.size() ? offered[size_t(chosen - 1)] : 0;
}

} // namespace

namespace {

// The current bank's questions by identity: 1..total_questions; slot 0
// holds records numbered 0, which no test draws. Of two questions with one
// identity, the first counts.
QHash<QByteArray, qint32> current_questions(const TestBank &bank)
{
    QHash<QByteArray, qint32> current;
    for (qint32 n = 1; n < static_cast<qint32>(bank.questions.size()); ++n)
        current.insert(question_identity(bank, n), n);
    return current;
}

// The changes, each the first time a question of the current bank is met
// with other points, and the attempts counted for each once.
class ChangeList {
public:
    explicit ChangeList(const TestBank &bank) : bank_(bank), current_(current_questions(bank)) {}

    // The number of the current bank's question whose points the
    // position's differ from; 0 where none does.
    qint32 differing(const AnsweredQuestion &position) const
    {
        const auto found = current_.constFind(position.identity);
        if (found == current_.constEnd())
            return 0;
        const Question &question = bank_.questions[size_t(*found)];
        const size_t answers = std::min<size_t>(position.offered.size(), Question::slots - 2);
        bool differs = false;
        for (size_t k = 0; k < answers && !differs; ++k)
            differs = position.offered[k] != question.score[k + 1];
        return differs ? *found : 0;
    }

    // Whether any of the attempt's positions differs.
    bool differs(const Attempt &attempt) const
    {
        return std::any_of(attempt.questions.begin(), attempt.questions.end(),
                           [this](const AnsweredQuestion &position) { return differing(position) > 0; });
    }

    // The question of the current bank whose points the position's
    // differ from, counted for attempt `a`; null where none does.
    const Question *changed(const AnsweredQuestion &position, size_t a)
    {
        const qint32 number = differing(position);
        if (number == 0)
            return nullptr;
        const Question &question = bank_.questions[size_t(number)];
        auto change = change_of_.find(number);
        if (change == change_of_.end()) {
            change = change_of_.insert(number, changes_.size());
            QuestionChange added;
            added.identity = position.identity;
            added.number = number;
            added.line = question.line;
            added.points.assign(question.score.begin() + 1, question.score.end() - 1);
            changes_.push_back(std::move(added));
            counted_for_.push_back(a);
            ++changes_.back().attempts;
        } else if (counted_for_[*change] != a) {
            counted_for_[*change] = a;
            ++changes_[*change].attempts;
        }
        return &question;
    }

    // By number in the current bank.
    std::vector<QuestionChange> take()
    {
        std::sort(changes_.begin(), changes_.end(),
                  [](const QuestionChange &a, const QuestionChange &b) { return a.number < b.number; });
        return std::move(changes_);
    }

private:
    const TestBank &bank_;
    const QHash<QByteArray, qint32> current_;
    QHash<qint32, size_t> change_of_;
    std::vector<QuestionChange> changes_;
    // By change: the last attempt counted for it, so that an attempt that
    // holds a question twice counts once.
    std::vector<size_t> counted_for_;
};

} // namespace

namespace {

// Scores attempt `a` again where its positions' points differ from the
// bank's, counting the changes; whether it did.
bool rescore(Attempt &attempt, size_t a, ChangeList &changes, const TestBank &bank)
{
    bool rescored = false;
    for (AnsweredQuestion &position : attempt.questions) {
        const Question *question = changes.changed(position, a);
        if (!question)
            continue;
        const size_t answers = std::min<size_t>(position.offered.size(), Question::slots - 2);
        for (size_t k = 0; k < answers; ++k)
            position.offered[k] = question->score[k + 1];
        position.earned = earned_of(position.offered, position.chosen);
        rescored = true;
    }
    if (!rescored)
        return false;
    attempt.points = 0;
    attempt.maximum = 0;
    for (const AnsweredQuestion &position : attempt.questions) {
        attempt.points += position.earned;
        attempt.maximum += best_points(position.offered);
    }
    const float rating = rating_of(attempt.points, attempt.maximum);
    attempt.rating = rating;
    attempt.rating_text = format_fixed(rating, 1);
    attempt.grade = grade_of(bank, rating);
    return true;
}

} // namespace

Regrade regrade(std::vector<Attempt> attempts, const TestBank &bank)
{
    ChangeList changes(bank);
    Regrade result;
    result.attempts = std::move(attempts);
    result.rescored.assign(result.attempts.size(), false);
    for (size_t a = 0; a < result.attempts.size(); ++a)
        result.rescored[a] = rescore(result.attempts[a], a, changes, bank);
    result.changes = changes.take();
    return result;
}

RescoredAttempts rescore_changed(const std::vector<const Attempt *> &attempts, const TestBank &bank)
{
    ChangeList changes(bank);
    RescoredAttempts result;
    for (size_t a = 0; a < attempts.size(); ++a) {
        if (!changes.differs(*attempts[a]))
            continue;
        Attempt copy = *attempts[a];
        rescore(copy, a, changes, bank);
        result.attempts.push_back(std::move(copy));
        result.of.push_back(a);
    }
    result.changes = changes.take();
    return result;
}

std::vector<QuestionChange> question_changes(const std::vector<const Attempt *> &attempts, const TestBank &bank)
{
    ChangeList changes(bank);
    for (size_t a = 0; a < attempts.size(); ++a)
        for (const AnsweredQuestion &position : attempts[a]->questions)
            changes.changed(position, a);
    return changes.take();
}

} // namespace kvizard
