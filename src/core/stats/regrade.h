#pragma once

// Scoring saved attempts again under the current bank, for a teacher who
// has fixed a wrong key. The attempts as saved stay as they are: this gives
// copies, beside them.

#include "core/records/attempt.h"

#include <QByteArray>
#include <QHash>

#include <vector>

namespace kvizard {

struct TestBank;

// A question of the current bank whose points differ from those that some
// attempt saved.
struct QuestionChange {
    QByteArray identity;
    // Its number and its record's line in the current bank.
    qint32 number = 0;
    qint64 line = 0;
    // The points of its answers 1..9 in the current bank.
    std::vector<qint16> points;
    // The attempts rescored for it.
    qint64 attempts = 0;
};

struct Regrade {
    // The attempts in the order given. Where a question has the identity of
    // a current bank question with other points (in whatever bank the
    // attempt was taken), its offered points and the points earned are the
    // bank's; the attempt's points, maximum, rating, its text and the grade
    // (on the current bank's scale) follow from them. So do they where a
    // question of the current bank earned other points than its answer
    // gives, or the record's totals or rating are not those of its
    // questions (a record written by hand). Other attempts are copied
    // unchanged.
    std::vector<Attempt> attempts;
    // By attempt: whether any of its questions was rescored, or its
    // totals were scored from its questions.
    std::vector<bool> rescored;
    // The questions changed, by number in the current bank.
    std::vector<QuestionChange> changes;
};

// Takes the attempts by value: a caller that keeps no copy moves them in.
Regrade regrade(std::vector<Attempt> attempts, const TestBank &bank);

// The numbers of the bank's questions by their identities
// (question_identity()), which regrade() looks the attempts' questions up
// in: a caller that rescores a batch at a time computes them once.
using BankIdentities = QHash<QByteArray, qint32>;
BankIdentities bank_identities(const TestBank &bank);
Regrade regrade(std::vector<Attempt> attempts, const TestBank &bank, const BankIdentities &identities);

// The changes that regrade() of the same attempts would find, without
// copying or scoring them.
std::vector<QuestionChange> question_changes(const std::vector<const Attempt *> &attempts, const TestBank &bank);

} // namespace kvizard
