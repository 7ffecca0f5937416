#pragma once

#include "bank/records.h"
#include "bank/text_conventions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kvizard {

// Draws bank.test_length distinct question numbers, taking the groups in
// turn (1, 2, ..., group_count, 1, ...) with one random value per turn. A
// number already taken is thrown away and that group's turn is lost.
// next_random gives values in [0, 1). The result has slots
// 0..test_length, slot 0 being 0. The bank must be one the reader accepted,
// so that its groups can yield test_length numbers.
// A template, so that the random source is called without an indirection
// in a loop that runs about ten times per question of a full-bank test.
template <typename NextRandom>
std::vector<qint32> draw_questions(const TestBank &bank, NextRandom &&next_random)
{
    const qint32 length = std::max(bank.test_length, 0);
    // One slot past the end takes the candidate of each draw, accepted or
    // not, so that the loop has no branch on whether the number was taken:
    // late in a full-bank draw that branch goes either way at random.
    std::vector<qint32> order(static_cast<size_t>(length) + 2, 0);
    // One flag per question number: whether it was taken already.
    std::vector<std::uint8_t> taken(static_cast<size_t>(bank.total_questions) + 2, 0);
    qint32 count = 0;
    qint32 group = 0;
    while (count < length) {
        group = group + 1;
        if (group > bank.group_count)
            group = 1;
        const double r = next_random();
        const qint32 start = bank.group_starts[static_cast<size_t>(group)];
        const qint32 next_start = bank.group_starts[static_cast<size_t>(group) + 1];
        const qint32 span = next_start - start;
        const auto drawn = floor_to_int32(r * span + start);
        // A value a hair below 1 can round the sum up to the next group's
        // start; the number stays inside its own group.
        const qint32 last = std::max(start, next_start - 1);
        const qint32 number = drawn ? std::clamp(*drawn, start, last) : last;
        const std::uint8_t was_taken = taken[static_cast<size_t>(number)];
        taken[static_cast<size_t>(number)] = 1;
        order[static_cast<size_t>(count) + 1] = number;
        count += 1 - was_taken;
    }
    order.resize(static_cast<size_t>(length) + 1);
    return order;
}


} // namespace kvizard
