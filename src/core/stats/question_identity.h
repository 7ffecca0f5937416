#pragma once

// The identity of a question across edits of its bank: a hash of what the
// student read, so that an unchanged question keeps its history when other
// questions are edited, moved or renumbered, and a reworded one starts
// afresh.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace kvizard {

struct TestBank;

// SHA-256, as 64 lowercase hex digits, of the wording and then each
// answer's text in slot order, as UTF-8 joined by U+001F. The wording is
// the one written in the bank, without the number that numbering puts
// before it.
QByteArray question_identity(QStringView wording, const std::vector<QString> &answers);

// The identity of question `number` of the bank: its wording as written
// and the texts of answers 1 up to the last one that has a wording; an
// empty slot between them counts as an empty text, so that every answer
// keeps its slot.
QByteArray question_identity(const TestBank &bank, qint32 number);

} // namespace kvizard
