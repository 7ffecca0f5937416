#pragma once

// The journal's attempts at one bank scored again under the bank as its
// file is now (regrade()), for the results window to show beside the
// scores as saved. Nothing of the log or the records changes.

#include "core/review/bank_file.h"
#include "core/review/journal.h"
#include "core/stats/regrade.h"

#include <QString>

#include <optional>
#include <vector>

namespace kvizard {

struct RegradedJournal {
    // The bank's path as the records name it.
    QString bank_path;
    // By the journal's row: whether its attempt has a record taken from
    // the bank, and whether the bank's points changed any of its questions.
    std::vector<bool> of_bank;
    std::vector<bool> changed;
    // The attempts whose points the bank changed, rescored, in the
    // journal's order, and by the journal's row the place of its attempt
    // among them (-1 for none). An attempt the bank leaves as it was is
    // not copied: a school's journal would be held twice.
    std::vector<Attempt> rescored;
    std::vector<qint32> rescored_of;
    // The questions whose points the bank has changed, by number.
    std::vector<QuestionChange> changes;
    // The attempts that changed.
    qint64 changed_attempts = 0;

    // The attempt of a row of the bank (of_bank) as the bank scores it now:
    // the rescored one, or the journal's own where nothing changed.
    const Attempt &attempt(const Journal &journal, size_t row) const
    {
        return rescored_of[row] >= 0 ? rescored[size_t(rescored_of[row])] : journal.attempts[row];
    }
};

// None when the bank's file cannot be read now.
std::optional<RegradedJournal> regrade_journal(const Journal &journal, const BankFile &bank);

// RegradedJournal::changes alone, without copying an attempt: what the
// window says of a bank whose points have changed while the figures keep
// the scores as saved. Empty when the bank's file cannot be read now.
std::vector<QuestionChange> bank_changes(const Journal &journal, const BankFile &bank);

} // namespace kvizard
