// Checker of the graph record's invariants, and a comparable copy of a whole
// record, for tests and fuzzers only (the Python module does not link them).
// The checker reads raw arrays so that its own rules can be exercised on
// records the public API cannot produce.
#pragma once

#include "graph.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quenlith {

// The record's fields, viewed without ownership.
struct RecordView {
    std::int32_t num_nodes = 0;
    std::span<const std::int32_t> head_succ;
    std::span<const std::int32_t> succ;
    std::span<const std::int32_t> weights_succ;
    std::span<const std::int32_t> head_pred;
    std::span<const std::int32_t> pred;
    std::span<const std::int32_t> weights_pred;
    std::span<const std::int32_t> demi_degre_int;
    std::span<const std::int32_t> demi_degre_ext;
    bool is_directed = false;
};

RecordView view_of(const Graph& graph);

// Every field of a record, by value, so that two records compare at once.
struct Record {
    std::int32_t num_nodes = 0;
    IndexList head_succ;
    IndexList succ;
    IndexList weights_succ;
    IndexList head_pred;
    IndexList pred;
    IndexList weights_pred;
    IndexList demi_degre_int;
    IndexList demi_degre_ext;
    bool is_directed = false;

    bool operator==(const Record&) const = default;
};

Record record_of(const Graph& graph);

// One readable line per violated invariant, empty when all hold. Never reads
// outside the arrays, however corrupt they are.
std::vector<std::string> invariant_violations(const RecordView& record);
std::vector<std::string> invariant_violations(const Graph& graph);

}  // namespace quenlith
