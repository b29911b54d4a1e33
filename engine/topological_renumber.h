// The topological renumbering pass, apart from the Graph class: it works on
// the successor index and the in-degrees alone, so it can be read and tuned
// on its own.
#pragma once

#include "index_list.h"

#include <cstdint>

namespace quenlith {

// The successor index that the renumbering rewrites in place.
struct SuccessorIndex {
    IndexList& head;
    IndexList& targets;
    IndexList& weights;
    IndexList& in_degrees;
};

// Where a renumbering leaves the old arc arrays, whose memory can serve again.
struct SpareArcArrays {
    IndexList& targets;
    IndexList& weights;
};

// Renumbers an acyclic graph in Kahn's first-in-first-out order, so that
// every arc leads from a smaller to a larger number, and says whether it did;
// a graph with any cycle is left exactly as it was. Rows keep their arc order.
bool renumber_topologically(std::int32_t num_nodes, const SuccessorIndex& index, const SpareArcArrays& spare);

}  // namespace quenlith
