#pragma once

#include "bank/records.h"

#include <functional>
#include <vector>

namespace kvizard {

// Draws bank.test_length distinct question numbers, taking the groups in
// turn (1, 2, ..., group_count, 1, ...) with one random value per turn. A
// number already taken is thrown away and that group's turn is lost.
// next_random gives values in [0, 1). The result has slots
// 0..test_length, slot 0 being 0. The bank must be one the reader accepted,
// so that its groups can yield test_length numbers.
std::vector<qint32> draw_questions(const TestBank &bank, const std::function<double()> &next_random);

} // namespace kvizard
