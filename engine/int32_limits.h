// The record's 32-bit limits, in one place: every count (of nodes, of arcs),
// every position in its arrays and every weight is a 32-bit signed integer.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace quenlith {

// Largest value a 32-bit count (of rows, of arcs) can take.
inline constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();
// The range of a weight, as a matrix cell gives it.
inline constexpr std::int64_t kMinWeight = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t kMaxWeight = std::numeric_limits<std::int32_t>::max();

// kMaxCount as messages spell it.
inline std::string max_count_text() { return std::to_string(kMaxCount); }

}  // namespace quenlith
