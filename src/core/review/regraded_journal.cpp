#include "core/review/regraded_journal.h"

namespace kvizard {

namespace {

// The rows whose attempts the regrade of a bank takes: those with a record
// taken from it.
bool of_bank(const Journal &journal, size_t k, const BankFile &bank)
{
    return journal.rows[k].has_record && journal.attempts[k].bank_path == bank.path;
}

} // namespace

std::optional<RegradedJournal> regrade_journal(const Journal &journal, const BankFile &bank)
{
    if (!bank.bank)
        return std::nullopt;
    const size_t rows = journal.rows.size();
    RegradedJournal result;
    result.bank_path = bank.path;
    result.of_bank.assign(rows, false);
    result.changed.assign(rows, false);
    result.attempts.resize(rows);

    std::vector<Attempt> taken;
    std::vector<size_t> row_of;
    for (size_t k = 0; k < rows; ++k) {
        if (!of_bank(journal, k, bank))
            continue;
        result.of_bank[k] = true;
        taken.push_back(journal.attempts[k]);
        row_of.push_back(k);
    }
    Regrade regraded = regrade(std::move(taken), *bank.bank);
    for (size_t a = 0; a < regraded.attempts.size(); ++a) {
        const size_t k = row_of[a];
        result.changed[k] = regraded.rescored[a];
        result.changed_attempts += regraded.rescored[a] ? 1 : 0;
        result.attempts[k] = std::move(regraded.attempts[a]);
    }
    result.changes = std::move(regraded.changes);
    return result;
}

std::vector<QuestionChange> bank_changes(const Journal &journal, const BankFile &bank)
{
    if (!bank.bank)
        return {};
    std::vector<const Attempt *> taken;
    for (size_t k = 0; k < journal.rows.size(); ++k)
        if (of_bank(journal, k, bank))
            taken.push_back(&journal.attempts[k]);
    return question_changes(taken, *bank.bank);
}

} // namespace kvizard
