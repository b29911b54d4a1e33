// The engine's shared vocabulary: every array of the record is an index list
// of 32-bit signed integers, and a matrix is a list of such rows.
#pragma once

#include <cstdint>
#include <vector>

namespace quenlith {

using IndexList = std::vector<std::int32_t>;
using AdjacencyMatrix = std::vector<IndexList>;

// Largest value a 32-bit count (of rows, of arcs) can take.
inline constexpr std::int32_t kMaxCount = 2147483647;

}  // namespace quenlith
