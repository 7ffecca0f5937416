#pragma once

// Темы: one row per student (the attempt the figures take), one column per
// topic of the bank named as the bank names it, the student's rating on
// the topic in each cell; the screen adds the number of the topic's
// questions drawn in brackets, files write it in a column of its own.
// The footer gives each topic's mean rating and the share of students
// below 50 % on it.

#include "core/tables/column_table.h"

#include <memory>

namespace kvizard {

struct TopicResults;

namespace topic_column {
// The columns before those of the topics; each topic then has its rating
// (screen and files), its number of questions (files: the screen gives it
// in the rating's cell) and, for print, the two in one cell.
enum : size_t { student, date, rating, lead_count };
} // namespace topic_column

// The table holds the results.
std::shared_ptr<const TableSource> topic_table(std::shared_ptr<const TopicResults> results);

namespace topic_summary_column {
enum : size_t { topic, questions, students, mean, below_half, count };
} // namespace topic_summary_column

// The class on each topic, a row per topic: its questions in the bank,
// the students with a rating on it, their mean rating and the share below
// 50 %.
std::shared_ptr<const TableSource> topic_summary_table(std::shared_ptr<const TopicResults> results);

} // namespace kvizard
