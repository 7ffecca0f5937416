#pragma once

// Вопросы: the figures of each question (question_statistics()), worst
// first; and Ответы на вопрос: the answers of one question with the shares
// of the attempts that chose each.

#include "core/tables/column_table.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <vector>

namespace kvizard {

struct QuestionStatistics;

namespace question_column {
enum : size_t {
    number,
    line,
    attempts,
    facility,
    sd,
    discrimination,
    efficiency,
    guess_score,
    unanswered,
    flags,
    bank,
    // After the others shown, so that a spreadsheet made over the columns
    // before them still finds them where they were.
    intended_weight,
    effective_weight,
    // Files only: the screen gives the reasons in a cell's tooltip.
    reasons,
    count
};
} // namespace question_column

// changed: the identities of the questions whose points the bank now has
// changed, which the table marks.
std::shared_ptr<const TableSource> question_table(std::vector<QuestionStatistics> questions,
                                                  std::vector<QByteArray> changed = {});

namespace answer_column {
enum : size_t { answer, text, points, share, top_share, bottom_share, count };
} // namespace answer_column

// The answers of one question; texts are the answers' texts in the bank
// now, where it still has the question.
std::shared_ptr<const TableSource> answer_table(const QuestionStatistics &question, std::vector<QString> texts);

} // namespace kvizard
