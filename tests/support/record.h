// Snapshots of a whole graph record for tests and fuzzers: a view of its raw
// arrays, and a copy by value so that two records compare at once.
#pragma once

#include "graph.h"

#include <cstdint>
#include <ostream>
#include <span>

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
RecordView view_of(const Record& record);

// How GoogleTest shows a whole record in a failure.
void PrintTo(const Record& record, std::ostream* out);

}  // namespace quenlith
