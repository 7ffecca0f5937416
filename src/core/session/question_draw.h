#pragma once

#include "core/bank/records.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace kvizard {

// Draws bank.test_length distinct question numbers, taking the groups in
// turn (1, 2, ..., group_count, 1, ...) with one random value per turn. A
// number already taken is thrown away and that group's turn is lost.
// The result has slots 0..test_length, slot 0 being 0. The bank must be one
// the reader accepted, so that its groups can yield test_length numbers.
//
// random gives the values, each in [0, 1): either one per call, as
// random() -> double, or a block at a time, as random(std::span<double>)
// filling the span; both take the same values in the same order.
// Why the loop is written as it is: bench/README.md.
template <typename Random>
std::vector<qint32> draw_questions(const TestBank &bank, Random &&random)
{
    const qint32 length = std::max(bank.test_length, 0);
    // One slot past the end takes the candidate of each draw, accepted or
    // not: the loop has no branch on whether the number was taken.
    std::vector<qint32> order(static_cast<size_t>(length) + 2, 0);
    // One flag per question number: whether it was taken already.
    std::vector<std::uint8_t> taken(static_cast<size_t>(bank.total_questions) + 2, 0);

    // Each group's numbers, start..last, as the doubles the turn computes
    // with.
    struct Group {
        double start;
        double span;
        double last;
    };
    std::vector<Group> groups;
    groups.reserve(static_cast<size_t>(std::max(bank.group_count, 0)));
    for (qint32 k = 1; k <= bank.group_count; ++k) {
        const qint32 start = bank.group_starts[static_cast<size_t>(k)];
        const qint32 next_start = bank.group_starts[static_cast<size_t>(k) + 1];
        groups.push_back({double(start), double(next_start - start), double(std::max(start, next_start - 1))});
    }

    // Locals, so that the stores into the flags do not make the loop reload them.
    const Group *const group_table = groups.data();
    const size_t group_count = groups.size();
    std::uint8_t *const flags = taken.data();
    qint32 *const slots = order.data();

    std::array<double, 256> block;
    qint32 count = 0;
    size_t group = 0;
    while (count < length) {
        const auto wanted = static_cast<size_t>(std::min<qint32>(length - count, qint32(block.size())));
        const std::span<double> values(block.data(), wanted);
        if constexpr (std::is_invocable_v<Random &, std::span<double>>) {
            random(values);
        } else {
            for (double &value : values)
                value = random();
        }
        for (const double r : values) {
            const Group &g = group_table[group];
            group = group + 1 == group_count ? 0 : group + 1;
            // floor_to_int32(r * span + start), kept within its group: a
            // value a hair below 1, or one outside [0, 1) (NaN included),
            // must not leave it.
            double x = r * g.span + g.start;
            x = x < g.last ? x : g.last;
            x = x > g.start ? x : g.start;
            const auto number = static_cast<size_t>(static_cast<qint32>(x));
            const std::uint8_t was_taken = flags[number];
            flags[number] = 1;
            slots[count + 1] = static_cast<qint32>(number);
            count += 1 - was_taken;
        }
    }
    order.resize(static_cast<size_t>(length) + 1);
    return order;
}

} // namespace kvizard
