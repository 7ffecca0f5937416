#include "core/review/regraded_journal.h"

#include <QHash>

#include <algorithm>

namespace kvizard {

std::optional<RegradedJournal> regrade_journal(const Journal &journal, const BankFile &bank)
{
    if (!bank.bank)
        return std::nullopt;
    const size_t rows = journal.rows.size();
    RegradedJournal result;
    result.bank_path = bank.path;
    result.of_bank.assign(rows, false);
    result.changed.assign(rows, false);
    result.rescored_of.assign(rows, -1);

    // The attempts are rescored a batch at a time, so that no more than a
    // batch of them is ever copied.
    constexpr size_t batch = 4096;
    const BankIdentities identities = bank_identities(*bank.bank);
    QHash<qint32, size_t> change_of;
    std::vector<Attempt> taken;
    std::vector<size_t> row_of;
    const auto rescore = [&] {
        Regrade regraded = regrade(std::move(taken), *bank.bank, identities);
        for (size_t a = 0; a < regraded.attempts.size(); ++a) {
            if (!regraded.rescored[a])
                continue;
            const size_t k = row_of[a];
            result.changed[k] = true;
            ++result.changed_attempts;
            result.rescored_of[k] = qint32(result.rescored.size());
            result.rescored.push_back(std::move(regraded.attempts[a]));
        }
        // An attempt lies in one batch: the counts of a question's
        // attempts add up.
        for (QuestionChange &change : regraded.changes) {
            const auto found = change_of.constFind(change.number);
            if (found != change_of.constEnd()) {
                result.changes[*found].attempts += change.attempts;
            } else {
                change_of.insert(change.number, result.changes.size());
                result.changes.push_back(std::move(change));
            }
        }
        taken.clear();
        row_of.clear();
    };
    for (size_t k = 0; k < rows; ++k) {
        if (!journal.rows[k].has_record || journal.attempts[k].bank_path != bank.path)
            continue;
        result.of_bank[k] = true;
        taken.push_back(journal.attempts[k]);
        row_of.push_back(k);
        if (taken.size() == batch)
            rescore();
    }
    if (!taken.empty())
        rescore();
    std::sort(result.changes.begin(), result.changes.end(),
              [](const QuestionChange &a, const QuestionChange &b) { return a.number < b.number; });
    return result;
}

std::vector<QuestionChange> bank_changes(const Journal &journal, const BankFile &bank)
{
    if (!bank.bank)
        return {};
    std::vector<const Attempt *> taken;
    for (size_t k = 0; k < journal.rows.size(); ++k)
        if (journal.rows[k].has_record && journal.attempts[k].bank_path == bank.path)
            taken.push_back(&journal.attempts[k]);
    return question_changes(taken, *bank.bank);
}

} // namespace kvizard
