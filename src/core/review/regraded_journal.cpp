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
    result.rescored_at.assign(rows, -1);

    std::vector<const Attempt *> taken;
    std::vector<size_t> row_of;
    for (size_t k = 0; k < rows; ++k) {
        if (!of_bank(journal, k, bank))
            continue;
        result.of_bank[k] = true;
        taken.push_back(&journal.attempts[k]);
        row_of.push_back(k);
    }
    RescoredAttempts rescored = rescore_changed(taken, *bank.bank);
    for (size_t r = 0; r < rescored.of.size(); ++r) {
        const size_t k = row_of[rescored.of[r]];
        result.changed[k] = true;
        result.rescored_at[k] = qint32(r);
        result.rows_rescored.push_back(k);
    }
    result.changed_attempts = qint64(rescored.attempts.size());
    result.attempts = std::move(rescored.attempts);
    result.changes = std::move(rescored.changes);
    return result;
}

const Attempt &RegradedJournal::attempt(const Journal &journal, size_t row) const
{
    return rescored_at[row] >= 0 ? attempts[size_t(rescored_at[row])] : journal.attempts[row];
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
