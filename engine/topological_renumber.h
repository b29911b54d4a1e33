// The topological renumbering pass, apart from the Graph class: it reads a
// successor index and the in-degrees alone, so it can be read and tuned on
// its own, and can read rows where a caller holds them.
#pragma once

#include "index_list.h"
#include "prefetch.h"
#include "successor_rows.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quenlith {

// Nodes from which a renumbering leaves its rows' targets in their old
// numbers, for the predecessor placement to renumber in the first pass that
// reads them (build_predecessors): there each number's read is a miss, which
// that pass's own work hides (a random DAG of 10^7 nodes and 10 arcs a node
// built 10% faster). Below, the numbers stay in the cache, and a pass of
// their own right after they are made costs less than the placement's pass
// slowed by their reads (5% of a build at 10^6 nodes, 8% at 3 * 10^6).
inline constexpr std::size_t kTargetsLeftOldFrom = std::size_t{1} << 22;

// The successor index in the new numbering, in arrays of its own; from
// kTargetsLeftOldFrom nodes on its targets keep their old numbers, and
// new_numbers gives each old node's new one (else it is empty).
struct RenumberedRows {
    IndexList head;
    IndexList targets;
    IndexList weights;
    IndexList new_numbers;
};

// Renumbers an acyclic graph in Kahn's first-in-first-out order, so that
// every arc leads from a smaller to a larger number: gives the rows in the
// new numbering, each keeping its arc order, and turns `in_degrees` into the
// new in-degrees. A graph with any cycle gives nothing and leaves
// `in_degrees` exactly as it was.
std::optional<RenumberedRows> renumber_topologically(std::int32_t num_nodes, const SuccessorRows& rows,
                                                     IndexList& in_degrees);

// Gives each of the `arcs` targets its new number, `new_number` holding each
// old node's, read ahead as the arcs go by: the renumbering's own pass below
// kTargetsLeftOldFrom nodes, and the placement's pass when its first pass
// does not give them.
inline void give_new_numbers(std::int32_t* targets, std::size_t arcs, const std::int32_t* new_number) {
    for (std::size_t k = 0; k < arcs; ++k) {
        if (k + kPrefetchArcs < arcs) prefetch(new_number + targets[k + kPrefetchArcs]);
        targets[k] = new_number[static_cast<std::size_t>(targets[k])];
    }
}

}  // namespace quenlith
