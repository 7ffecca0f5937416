#include "core/stats/regrade.h"

#include "core/bank/records.h"
#include "core/records/identity.h"
#include "core/results/scoring.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace kvizard {

namespace {

qint32 earned_of(const OfferedPoints &offered, qint32 chosen)
{
    return chosen > 0 && size_t(chosen) <= offered.size() ? offered[size_t(chosen - 1)] : 0;
}

// The bank's number of each identity, or -1 where the bank has none. The
// reader gives all records one copy of each identity (one for each of its
// threads), so most positions are found by the address of their digits in
// a small table of their own, without hashing the digits: a QHash of the
// digits, or of the addresses, was a tenth of --report at a school's size.
class NumberOfIdentity {
public:
    explicit NumberOfIdentity(const BankIdentities &current) : current_(current), slots_(256) {}

    qint32 operator()(const QByteArray &identity)
    {
        const char *const address = identity.constData();
        size_t at = slot_of(address);
        for (; slots_[at].address; at = (at + 1) & (slots_.size() - 1))
            if (slots_[at].address == address)
                return slots_[at].number;
        const auto found = current_.constFind(identity);
        const qint32 number = found == current_.cend() ? -1 : *found;
        slots_[at] = {address, number};
        if (++used_ * 2 > slots_.size())
            grow();
        return number;
    }

private:
    struct Slot {
        const char *address = nullptr;
        qint32 number = -1;
    };

    size_t slot_of(const char *address) const
    {
        return size_t((quintptr(address) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & (slots_.size() - 1);
    }

    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot &slot : old) {
            if (!slot.address)
                continue;
            size_t at = slot_of(slot.address);
            while (slots_[at].address)
                at = (at + 1) & (slots_.size() - 1);
            slots_[at] = slot;
        }
    }

    const BankIdentities &current_;
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

} // namespace

BankIdentities bank_identities(const TestBank &bank)
{
    // Questions 1..total_questions; slot 0 holds records numbered 0, which
    // no test draws. Of two questions with one identity, the first counts.
    BankIdentities current;
    for (qint32 n = 1; n < static_cast<qint32>(bank.questions.size()); ++n)
        current.insert(question_identity(bank, n), n);
    return current;
}

Regrade regrade(std::vector<Attempt> attempts, const TestBank &bank)
{
    return regrade(std::move(attempts), bank, bank_identities(bank));
}

Regrade regrade(std::vector<Attempt> attempts, const TestBank &bank, const BankIdentities &current)
{
    // The attempts, and so every identity's address, live to the end.
    NumberOfIdentity number_of(current);

    Regrade result;
    result.attempts = std::move(attempts);
    result.rescored.assign(result.attempts.size(), false);
    QHash<qint32, size_t> change_of;
    // By change: the last attempt counted for it, so that an attempt that
    // holds a question twice counts once.
    std::vector<size_t> counted_for;
    for (size_t a = 0; a < result.attempts.size(); ++a) {
        Attempt &attempt = result.attempts[a];
        bool rescored = false;
        for (AnsweredQuestion &position : attempt.questions) {
            const qint32 number = number_of(position.identity);
            if (number < 0)
                continue;
            const Question &question = bank.questions[size_t(number)];
            const size_t answers = std::min<size_t>(position.offered.size(), Question::slots - 2);
            bool differs = false;
            for (size_t k = 0; k < answers; ++k)
                differs = differs || position.offered[k] != question.score[k + 1];
            if (!differs) {
                // The bank's points, whatever the record says it earned.
                if (const qint32 earned = earned_of(position.offered, position.chosen); earned != position.earned) {
                    position.earned = earned;
                    rescored = true;
                }
                continue;
            }
            for (size_t k = 0; k < answers; ++k)
                position.offered[k] = question.score[k + 1];
            position.earned = earned_of(position.offered, position.chosen);
            rescored = true;

            auto change = change_of.find(number);
            if (change == change_of.end()) {
                change = change_of.insert(number, result.changes.size());
                QuestionChange added;
                added.identity = position.identity;
                added.number = number;
                added.line = question.line;
                added.points.assign(question.score.begin() + 1, question.score.end() - 1);
                result.changes.push_back(std::move(added));
                counted_for.push_back(a);
                ++result.changes.back().attempts;
            } else if (counted_for[*change] != a) {
                counted_for[*change] = a;
                ++result.changes[*change].attempts;
            }
        }
        // A record whose totals are not those of its questions (one a
        // student wrote himself) is scored from its questions.
        qint64 points = 0;
        qint64 maximum = 0;
        for (const AnsweredQuestion &position : attempt.questions) {
            points += position.earned;
            maximum += best_points(position.offered);
        }
        const float rating = rating_of(points, maximum);
        rescored = rescored || points != attempt.points || maximum != attempt.maximum
            || attempt.rating_text != format_fixed(rating, 1);
        result.rescored[a] = rescored;
        if (!rescored)
            continue;
        attempt.points = points;
        attempt.maximum = maximum;
        attempt.rating = rating;
        attempt.rating_text = format_fixed(rating, 1);
        attempt.grade = grade_of(bank, rating);
    }
    std::sort(result.changes.begin(), result.changes.end(),
              [](const QuestionChange &a, const QuestionChange &b) { return a.number < b.number; });
    return result;
}

std::vector<QuestionChange> question_changes(const std::vector<const Attempt *> &attempts, const TestBank &bank)
{
    const BankIdentities current = bank_identities(bank);
    std::vector<QuestionChange> changes;
    QHash<qint32, size_t> change_of;
    // By change: the last attempt counted for it, so that an attempt that
    // holds a question twice counts once.
    std::vector<size_t> counted_for;
    NumberOfIdentity number_of(current);
    for (size_t a = 0; a < attempts.size(); ++a) {
        for (const AnsweredQuestion &position : attempts[a]->questions) {
            const qint32 number = number_of(position.identity);
            if (number < 0)
                continue;
            const Question &question = bank.questions[size_t(number)];
            const size_t answers = std::min<size_t>(position.offered.size(), Question::slots - 2);
            bool differs = false;
            for (size_t k = 0; k < answers && !differs; ++k)
                differs = position.offered[k] != question.score[k + 1];
            if (!differs)
                continue;
            auto change = change_of.find(number);
            if (change == change_of.end()) {
                change = change_of.insert(number, changes.size());
                QuestionChange added;
                added.identity = position.identity;
                added.number = number;
                added.line = question.line;
                added.points.assign(question.score.begin() + 1, question.score.end() - 1);
                changes.push_back(std::move(added));
                counted_for.push_back(a);
                ++changes.back().attempts;
            } else if (counted_for[*change] != a) {
                counted_for[*change] = a;
                ++changes[*change].attempts;
            }
        }
    }
    std::sort(changes.begin(), changes.end(),
              [](const QuestionChange &a, const QuestionChange &b) { return a.number < b.number; });
    return changes;
}

} // namespace kvizard
