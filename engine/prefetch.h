// A hint to bring one cache line in ahead of a read: the arcs of a large
// sparse graph reach their targets' entries in no order, and a request made
// a few arcs early hides most of each miss.
#pragma once

#include <cstddef>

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

// The same for a line about to be written.
inline void prefetch_to_write(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 1);
#else
    prefetch(address);
#endif
}

}  // namespace quenlith
