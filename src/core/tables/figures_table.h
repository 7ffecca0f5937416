#pragma once

// Показатели теста: the test's figures (test_statistics()), one a row, with
// what each means; then the attempts of each grade.

#include "core/tables/column_table.h"

#include <memory>
#include <vector>

namespace kvizard {

struct SelectionMean;
struct TestStatistics;

namespace figure_column {
enum : size_t { name, value, meaning, count };
} // namespace figure_column

std::shared_ptr<const TableSource> figures_table(const TestStatistics &test);

// What a report says beside alpha over positions, where the table's
// meaning column is not printed: why it is absent or what an alpha below 0
// means, and the attempts of another length it left out; empty where
// there is nothing to say.
QString position_note_text(const TestStatistics &test);

// Whether a printed page gives alpha over positions: where it tells what
// the alpha over questions does not, that one being absent.
bool position_printed(const TestStatistics &test);

// Попытки по выбору: the attempts and the mean rating of the first, the
// last, the best and all attempts, side by side.
namespace selection_column {
enum : size_t { selection, attempts, mean, count };
} // namespace selection_column
std::shared_ptr<const TableSource> selections_table(const std::vector<SelectionMean> &selections);

// Оценки: the attempts of each grade, in the scale's order from the
// lowest, as the window's chart of grades shows them.
std::shared_ptr<const TableSource> grades_table(const TestStatistics &test);

// The bars of the ratings' histogram as the window draws them: «< 0»
// first where some ratings are below 0 (answers with negative points),
// then «0–10» … «90–100».
struct RatingBar {
    QString label;
    qint64 attempts = 0;
};
std::vector<RatingBar> rating_bars(const TestStatistics &test);

// Рейтинги: those bars as a table.
std::shared_ptr<const TableSource> ratings_table(const TestStatistics &test);

} // namespace kvizard
