#pragma once

// The order in which --import writes each question's answers. Web quiz
// systems export the right answer first; written in that order, a student
// who always chooses answer 1 would score well without reading.

#include "core/bank/answer_slots.h"
#include "core/exchange/bank_writer.h"

#include <vector>

namespace kvizard::exchange {

// Orders the answers of every question by the SHA-256 of the question's
// wording, U+001F and the answer's text, as UTF-8 (ties, which only equal
// texts make: more points first, then the order they came in). The order
// depends on the texts alone, not on the file's order, so importing a file
// again, or a bank's own export, gives the same bank. A true/false question
// (two answers, «Верно» and «Неверно») keeps «Верно» first.
//
// Where slot_bias() still finds one slot holding the best answer of too
// many questions, the questions whose one best answer stands there are
// taken in the order of their SHA-256 (question_identity() of the wording
// and the answers so ordered), and each has its answers rotated by a step
// that this hash gives, one question after another until slot_bias() finds
// nothing. Returns how many questions were rotated.
qint32 order_answers(NewBank &bank);

struct OrderedBank {
    // What bank_bytes() gives of the bank after order_answers().
    QByteArray bytes;
    // What order_answers() returns.
    qint32 rotated = 0;
};

// order_answers() and bank_bytes() at once, as --import writes a bank:
// each question's answers are hashed and ordered just before the question
// is written, while its texts are in the cache, rather than all of them in
// a pass of their own. The bank is left as order_answers() leaves it.
OrderedBank ordered_bank_bytes(NewBank &bank, TextEncoding encoding);

// The points of the bank's questions in bank order, as slot_bias() takes
// them.
std::vector<SlotPoints> slot_points(const NewBank &bank);

} // namespace kvizard::exchange
