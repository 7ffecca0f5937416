#pragma once

// A large bank is millions of strings, and freeing them one by one takes
// longer than the operating system takes to reclaim the whole process: a
// command that ends with a bank in hand leaves it to the system. Builds
// with the sanitizers free it, so that the leak check stays clean.

#include <memory>
#include <utility>

namespace kvizard {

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

// Moves the value out of reach, never to be freed, but in sanitized builds.
template <typename T>
void leave_to_the_system(T &value)
{
    if constexpr (!sanitized_build) {
        auto kept = std::make_unique<T>(std::move(value));
        (void)kept.release();
    }
}

} // namespace kvizard
