#pragma once

// Классы: the classes of the journal side by side (class_figures()), a row
// each, then all of them together.

#include "core/tables/column_table.h"

#include <memory>

namespace kvizard {

struct ClassesFigures;

namespace class_column {
enum : size_t { name, attempts, students, mean, median, success, quality, sou, count };
} // namespace class_column

std::shared_ptr<const TableSource> class_table(const ClassesFigures &figures);

} // namespace kvizard
