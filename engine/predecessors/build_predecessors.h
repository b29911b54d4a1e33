// The predecessor index built from the successor index: what the record's
// constructor calls once the successors are final, and the path it took,
// which the tests of large graphs check so that a changed threshold cannot
// reroute them unseen.
#pragma once

#include "index_list.h"

#include <cstddef>
#include <cstdint>

namespace quenlith {

// The successor index as the placement reads it.
struct SuccessorArrays {
    std::int32_t num_nodes;
    const IndexList& heads;       // HeadSucc
    IndexList& targets;           // Succ
    const IndexList& weights;     // WeightsSucc
    const IndexList& in_degrees;  // DemiDegreInt
    // Whether every row lists its targets in increasing order.
    bool targets_increase;
    // Each old node's new number when a renumbering left the targets in their
    // old numbers: the placement writes the new ones into Succ, in its banded
    // first pass or in a pass of their own before one sweep. Null when the
    // targets are final.
    const IndexList* new_numbers = nullptr;
};

// The predecessor index, filled to exactly its size. Pred and WeightsPred may
// come in holding spare arrays (their contents unused), whose memory is used
// again when they can hold predecessor_room(arcs) entries past the arcs
// (predecessor_bands.h).
struct PredecessorArrays {
    IndexList& heads;    // HeadPred
    IndexList& sources;  // Pred
    IndexList& weights;  // WeightsPred
};

// How the arcs were placed: in one sweep of writes straight to their slots,
// or in two passes over bands of targets whose first pass goes arc by arc or,
// where rows list their targets in increasing order, by groups of rows.
enum class PredecessorPlacement { one_sweep, bands, bands_by_row_groups };

PredecessorPlacement build_predecessors(const SuccessorArrays& successors, const PredecessorArrays& predecessors);

// The path of this thread's last build_predecessors: a test-only entry, for
// tests that build a record through its constructors.
PredecessorPlacement last_predecessor_placement();

}  // namespace quenlith
