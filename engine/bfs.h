// The breadth-first search, apart from the Graph class: it reads the two
// compressed-row forms of a record and nothing else.
#pragma once

#include "index_list.h"
#include "int32_limits.h"

#include <cstdint>
#include <utility>

namespace quenlith {

// The search's distance for a node that no path from the start reaches.
inline constexpr std::int32_t kUnreached = kMaxCount;

// What the search reads: the successor rows it follows, and the predecessor
// rows that a level searched from the unreached side looks back along.
struct SearchArcs {
    const IndexList& head_succ;
    const IndexList& succ;
    const IndexList& head_pred;
    const IndexList& pred;
    // Whether every successor row lists its targets in increasing order.
    bool rows_sorted;
};

// Distances in arcs from `start` and the node each one was first reached
// from, as a first-in-first-out search gives them; kUnreached and -1 for a
// node that no path reaches. Throws std::out_of_range when `start` is not a
// node.
std::pair<IndexList, IndexList> breadth_first_search(const SearchArcs& arcs, std::int32_t start);

// The same search with every level taken from the unreached side, whatever
// it costs: for the tests, which check it against a plain first-in-first-out
// search.
std::pair<IndexList, IndexList> breadth_first_search_bottom_up(const SearchArcs& arcs, std::int32_t start);

}  // namespace quenlith
