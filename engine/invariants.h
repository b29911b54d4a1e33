// Checker of the graph record's invariants, for tests and fuzzers only (the
// Python module does not link it). It reads raw arrays so that the checker's
// own rules can be exercised on records the public API cannot produce.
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

// One readable line per violated invariant, empty when all hold. Never reads
// outside the arrays, however corrupt they are.
std::vector<std::string> invariant_violations(const RecordView& record);
std::vector<std::string> invariant_violations(const Graph& graph);

}  // namespace quenlith
