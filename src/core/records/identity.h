#pragma once

// Which question a record's position is, across edits of the bank.

#include "core/bank/records.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace kvizard {

// The number of answers a question has: the last slot, 1..9, with a text
// or with points; 0 for none.
int answer_count(const Question &question);

// SHA-256, as 64 lowercase hex digits, of the wording and then each
// answer's text in slot order, as UTF-8 joined by U+001F. An unchanged
// question keeps it when other questions are edited, moved or renumbered; a
// reworded one gets another.
QByteArray question_identity(QStringView wording, const std::vector<QString> &answers);
// A question of a bank: its wording as written (wording_as_written, without
// the number that numbering puts before it) and answers 1..answer_count().
QByteArray question_identity(const TestBank &bank, qint32 number);

} // namespace kvizard
