// The topological renumbering pass, apart from the Graph class: it reads a
// successor index and the in-degrees alone, so it can be read and tuned on
// its own, and can read rows where a caller holds them.
#pragma once

#include "index_list.h"
#include "successor_rows.h"

#include <cstdint>
#include <optional>

namespace quenlith {

// The successor index in the new numbering, in arrays of its own.
struct RenumberedRows {
    IndexList head;
    IndexList targets;
    IndexList weights;
};

// Renumbers an acyclic graph in Kahn's first-in-first-out order, so that
// every arc leads from a smaller to a larger number: gives the rows in the
// new numbering, each keeping its arc order, and turns `in_degrees` into the
// new in-degrees. A graph with any cycle gives nothing and leaves
// `in_degrees` exactly as it was.
std::optional<RenumberedRows> renumber_topologically(std::int32_t num_nodes, const SuccessorRows& rows,
                                                     IndexList& in_degrees);

}  // namespace quenlith
