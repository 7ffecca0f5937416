#pragma once

// What a command has read, left to the operating system at its end.

#include <memory>
#include <utility>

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

} // namespace kvizard
