// Sizes of the banded predecessor placement, shared with the tests that must
// reach it: large graphs place their arcs one band of targets at a time.
#pragma once

#include <cstddef>

namespace quenlith {

// Below this many arcs the predecessor arrays stay in the cache, and one
// sweep that writes every arc straight to its slot is cheapest.
inline constexpr std::size_t kBandedFromArcs = std::size_t{1} << 20;
// Arcs of a band of several targets: the band's slots stay in the
// second-level cache while its arcs are placed.
inline constexpr std::size_t kBandArcs = std::size_t{1} << 16;
// Most bands the first pass writes to at once, one stream per band and array.
inline constexpr std::size_t kMaxBands = 1024;
// Rows whose arcs go to each band together when the rows list their targets
// in increasing order: few, so that reading them stays a handful of streams
// that the processor prefetches.
inline constexpr std::size_t kGroupRows = 8;

}  // namespace quenlith
