#pragma once

// Ответы: the matrix of students and questions (answer_matrix()), one row
// per attempt, one column per question, the points in each cell.

#include "core/tables/column_table.h"

#include <QString>

#include <functional>
#include <memory>

namespace kvizard {

struct AnswerMatrix;
struct Attempt;

// The columns before those of the questions.
namespace matrix_column {
enum : size_t { student, date, time, points, right, wrong, unanswered, lead_count };
} // namespace matrix_column

// A cell shows the points the attempt earned on the question, with «×2»
// where the attempt drew it twice; the footer counts the attempts that
// answered each question right, wrong and not at all. The names stay in
// view: frozen_columns is 1. The matrix must outlive the table. class_of,
// where given, names each attempt's class in a «Класс» column after the
// questions (a journal of several classes).
std::shared_ptr<const TableSource> matrix_table(std::shared_ptr<const AnswerMatrix> matrix,
                                                std::function<QString(const Attempt *)> class_of = {});

} // namespace kvizard
