#pragma once

// What a command has read, left to the operating system at its end.

#include <memory>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kvizard {

// The sanitizers' leak check must see every allocation freed.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitized_build = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
inline constexpr bool sanitized_build = true;
#else
inline constexpr bool sanitized_build = false;
#endif
#else
inline constexpr bool sanitized_build = false;
#endif

// A large bank or record file is millions of strings, and freeing them one
// by one takes longer than the operating system takes to reclaim the whole
// process: what a command has read is left to it, once the command has
// no more use for it and the program is about to end. Sanitized builds
// free it.
template <typename T>
void leave_to_the_system(T &value)
{
    if constexpr (!sanitized_build) {
        auto kept = std::make_unique<T>(std::move(value));
        (void)kept.release();
    }
}

// The memory freed so far given back to the system, before a command
// makes its output: the reading's threads leave free room in their heaps
// (glibc keeps it for them), some 7 MB at 100,000 attempts, which the
// output's text would otherwise add to the peak.
inline void give_back_free_memory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace kvizard
