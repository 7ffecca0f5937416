#pragma once

// Work over many independent items, such as the questions of a large
// imported file, spread over a few of the machine's cores. Where a
// machine has one core, or the items are few, it all runs on the calling
// thread, in order.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace kvizard {

// The cores this process may run on: those the system lets it use (taskset,
// a container's share), not all the machine has.
inline size_t usable_cores()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Calls work(begin, end) for pieces that cover 0..count once each, on the
// calling thread and up to seven more, and returns when all are done.
// work must touch nothing that another piece touches; a piece holds at
// least `fewest` items, so that a small job starts no thread.
template <typename Work>
void for_each_piece(size_t count, size_t fewest, const Work &work)
{
    const size_t cores = usable_cores();
    const size_t threads = std::min({cores, size_t(8), count / std::max<size_t>(fewest, 1)});
    if (threads <= 1) {
        work(size_t(0), count);
        return;
    }
    // Several pieces a thread, taken in turn, so that a slow piece does not
    // keep the others waiting.
    const size_t pieces = std::min(threads * 8, std::max<size_t>(count / std::max<size_t>(fewest, 1), 1));
    std::atomic<size_t> next{0};
    const auto run = [&] {
        for (size_t piece; (piece = next.fetch_add(1)) < pieces;)
            work(count * piece / pieces, count * (piece + 1) / pieces);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t)
        helpers.emplace_back(run);
    run();
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace kvizard
