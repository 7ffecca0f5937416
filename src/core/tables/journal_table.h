#pragma once

// The Журнал: every attempt of the log, with its answer record's figures
// where there is one, and beside them, while a regrade is shown, the
// attempts of its bank scored under the bank as it is now.

#include "core/tables/column_table.h"

#include <memory>

namespace kvizard {

class Exclusions;
struct RegradedJournal;
struct ResultsData;

// The columns in their order; those of a regrade come after the others,
// then «Класс» where the journal holds several classes.
namespace journal_column {
enum : size_t { date, time, name, rating, points, maximum, grade, bank, minutes, count };
enum : size_t { new_points = count, new_maximum, new_rating, new_grade, with_regrade };
} // namespace journal_column

// Over every row of data's journal, in its order; regraded, where given,
// adds its columns, and a printed report then takes them in place of the
// points, maximum, rating and grade saved. The attempts that exclusions
// (the data's where null) leave out are marked Mark::excluded, and a
// column gives the reason where any is. The table holds all three.
std::shared_ptr<const TableSource> journal_table(std::shared_ptr<const ResultsData> data,
                                                 std::shared_ptr<const RegradedJournal> regraded = {},
                                                 std::shared_ptr<const Exclusions> exclusions = {});

} // namespace kvizard
