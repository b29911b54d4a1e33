// A caller's successor index read where it lies (a CSR matrix's own arrays)
// into a builder ready for the record. An acyclic graph is renumbered
// straight from those rows, so that its arcs are written once, already in
// the new numbering, instead of copied as given and then moved again; a
// graph with a cycle has its rows copied as they are.
#pragma once

#include "index_list.h"
#include "successor_builder.h"
#include "topological_renumber.h"

#include <cstdint>

namespace quenlith {

// `rows` list each row's targets in increasing order, inside the node
// count, and stay unchanged during the call; `in_degrees` holds every
// node's count of arcs in.
SuccessorBuilder successors_from_rows(std::int32_t num_nodes, const SuccessorRows& rows, IndexList in_degrees);

}  // namespace quenlith
