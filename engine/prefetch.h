// Hints to bring cache lines in ahead of their use: the arcs of a large
// sparse graph reach their targets' entries in no order, and a queue reaches
// its nodes' rows in no order; a request made a few steps early hides most
// of each miss.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quenlith {

// Arcs ahead of the current one whose targets' entries are requested.
inline constexpr std::size_t kPrefetchArcs = 16;

inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Lines of a row requested at once: a row of a few dozen arcs, or a short one
// that straddles a line, misses on each line it spans; a longer row is read
// in order, which the processor's own prefetcher follows.
inline constexpr std::uintptr_t kRowLines = 4;

// Every line of the row [begin, end), up to kRowLines of them.
inline void prefetch_row(const std::int32_t* begin, const std::int32_t* end) {
    constexpr std::uintptr_t kLine = 64;
    const auto first = reinterpret_cast<std::uintptr_t>(begin) & ~(kLine - 1);
    const auto last = std::min(reinterpret_cast<std::uintptr_t>(end), first + kRowLines * kLine);
    for (std::uintptr_t line = first; line < last; line += kLine) prefetch(reinterpret_cast<const void*>(line));
}

// The same for a line about to be written.
inline void prefetch_to_write(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 1);
#else
    prefetch(address);
#endif
}

}  // namespace quenlith
