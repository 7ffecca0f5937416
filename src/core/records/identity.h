#pragma once

// Which question a record's position is, across edits of the bank.

#include "core/bank/records.h"

#include <QByteArray>
#include <QStringView>

namespace kvizard {

// The number of answers a question has: the last slot, 1..9, with a text
// or with points; 0 for none.
int answer_count(const Question &question);

// The wording as the bank file has it, without the number that numbering
// puts before it.
QStringView wording_as_written(const TestBank &bank, qint32 number);

// SHA-256, as 64 lowercase hex digits, of the wording as written and the
// texts of answers 1..answer_count(), as UTF-8 joined by U+001F. An
// unchanged question keeps it when other questions are edited; a reworded
// one gets another.
QByteArray question_identity(QStringView wording, const Question &question);
QByteArray question_identity(const TestBank &bank, qint32 number);

} // namespace kvizard
