// The successor builder's storage: arc arrays sized by the caller's count or
// grown as arcs arrive, trimmed to their exact sizes when the last row is done.
#include "successor_builder.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace quenlith {
namespace {

// Room for the first arcs and row starts when nobody said how many to
// expect: a file's node count is only trusted as far as its cells arrive.
constexpr std::size_t kFirstArcs = std::size_t{1} << 18;

}  // namespace

SuccessorBuilder::SuccessorBuilder(std::int32_t nodes) : num_nodes(nodes) {
    row_starts.reserve(std::min<std::size_t>(static_cast<std::size_t>(nodes) + 1, kFirstArcs));
}

void SuccessorBuilder::expect_arcs(std::size_t arcs) {
    const auto n = static_cast<std::size_t>(num_nodes);
    row_starts.reserve(n + 1);
    resize_arcs(std::max(num_arcs, std::min({arcs, n * n, static_cast<std::size_t>(kMaxCount)})));
}

void SuccessorBuilder::grow(std::int32_t column) {
    if (num_arcs == static_cast<std::size_t>(kMaxCount)) {
        throw std::length_error("Graph has more than 2147483647 arcs: arc counts are 32-bit signed integers");
    }
    // The cells from this one on bound the arcs still to come.
    const std::int64_t n = num_nodes;
    const std::int64_t cells_before = (static_cast<std::int64_t>(row_starts.size()) - 1) * n + column;
    const auto cells_left = static_cast<std::size_t>(std::max<std::int64_t>(n * n - cells_before, 1));
    resize_arcs(std::min({std::max(2 * capacity, kFirstArcs), num_arcs + cells_left,
                          static_cast<std::size_t>(kMaxCount)}));
}

void SuccessorBuilder::resize_arcs(std::size_t arcs) {
    // Only the arcs already added are kept, and a larger size is reserved
    // exactly, so that a count given in advance allocates nothing more.
    for (IndexList* list : {&targets, &weights}) {
        list->resize(num_arcs);
        list->reserve(arcs);
        list->resize(arcs);
    }
    capacity = arcs;
    target_data = targets.data();
    weight_data = weights.data();
}

void SuccessorBuilder::refuse_extra_row() const {
    throw std::logic_error("SuccessorBuilder: more than " + std::to_string(num_nodes) + " rows begun");
}

void SuccessorBuilder::take(IndexList& head, IndexList& out_targets, IndexList& out_weights) {
    if (row_starts.size() != static_cast<std::size_t>(num_nodes)) {
        throw std::logic_error("SuccessorBuilder: " + std::to_string(row_starts.size()) + " of " +
                               std::to_string(num_nodes) + " rows begun");
    }
    row_starts.push_back(static_cast<std::int32_t>(num_arcs));
    row_starts.shrink_to_fit();
    // Copies only when fewer arcs came than expected.
    for (IndexList* list : {&targets, &weights}) {
        list->resize(num_arcs);
        list->shrink_to_fit();
    }
    head = std::move(row_starts);
    out_targets = std::move(targets);
    out_weights = std::move(weights);
    row_starts.clear();
    targets.clear();
    weights.clear();
    num_arcs = capacity = 0;
    target_data = weight_data = nullptr;
}

}  // namespace quenlith
