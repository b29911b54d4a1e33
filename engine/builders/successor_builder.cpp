// The successor builder's storage: arcs in blocks, the first one sized by the
// caller's count, and the record's exact-size arrays made from them when the
// last row is done.
#include "successor_builder.h"

#include "arc_arrays.h"
#include "huge_page_array.h"
#include "matrix_refusals.h"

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

void SuccessorBuilder::expect_arcs(std::size_t arcs, Columns columns) {
    const auto n = static_cast<std::size_t>(num_nodes);
    // The row starts become the record's head, read in no order by the
    // renumbering and the search: worth huge pages like the arcs.
    if (row_starts.capacity() < n + 1) {
        row_starts.reserve(n + 1);
        advise_huge_pages(row_starts.data() + row_starts.size(), (n + 1 - row_starts.size()) * sizeof(std::int32_t));
    }
    expected_arcs = std::min({arcs, n * n, static_cast<std::size_t>(kMaxCount)});
    if (!row_starts.empty() || column_mask != kSpareMask || tally) return;
    if (columns == Columns::scattered) {
        tally.emplace(n);
    } else {
        // Written whole before the first cell: huge pages fault in fewer and larger.
        in_degrees = huge_page_array(n, 0);
        column_mask = -1;
    }
}

void SuccessorBuilder::take_whole_rows(IndexList head, IndexList targets, IndexList weights, IndexList counted,
                                       Renumbering still_to_do, IndexList numbers) {
    if (!row_starts.empty() || head.size() != static_cast<std::size_t>(num_nodes) + 1) {
        throw std::logic_error("SuccessorBuilder: whole rows given to a builder with rows, or not one per node");
    }
    head.pop_back();  // take() puts the arc count back
    row_starts = std::move(head);
    expected_arcs = block_arcs = block_capacity = prefaulted_arcs = targets.size();
    blocks.push_back(Block{std::move(targets), std::move(weights)});
    target_data = blocks.back().targets.data();
    weight_data = blocks.back().weights.data();
    tally.reset();
    in_degrees = std::move(counted);
    column_mask = -1;
    renumbering = still_to_do;
    new_numbers = std::move(numbers);
}

void SuccessorBuilder::grow(std::int32_t column) {
    const std::size_t stored = arcs_before_block + block_arcs;
    if (stored == static_cast<std::size_t>(kMaxCount)) {
        throw too_many_arcs();
    }
    // The cells from this one on bound the arcs still to come.
    const std::int64_t n = num_nodes;
    const std::int64_t cells_before = (static_cast<std::int64_t>(row_starts.size()) - 1) * n + column;
    const auto cells_left = static_cast<std::size_t>(std::max<std::int64_t>(n * n - cells_before, 1));
    // What the caller's count still expects, else as much as is stored.
    const std::size_t wanted = expected_arcs > stored ? expected_arcs - stored : std::max(stored, kFirstArcs);
    const std::size_t capacity = std::min({wanted, cells_left, static_cast<std::size_t>(kMaxCount) - stored});
    // Left unwritten until the arcs arrive. A block sized by the caller's count
    // will fill: it keeps the room that the predecessor index needs past the
    // arcs, is worth huge pages, and is faulted in ahead. The room of one
    // sized by a guess may never be used, and must cost no memory.
    const bool sized = expected_arcs > stored;
    blocks.push_back(sized ? Block{arc_array_with_room(capacity), arc_array_with_room(capacity)}
                           : Block{IndexList(capacity), IndexList(capacity)});
    arcs_before_block = stored;
    block_arcs = 0;
    block_capacity = capacity;
    prefaulted_arcs = sized ? 0 : capacity;
    target_data = blocks.back().targets.data();
    weight_data = blocks.back().weights.data();
}

void SuccessorBuilder::prefault_ahead() {
    const std::size_t until = std::min(block_capacity, block_arcs + kPrefaultArcs);
    const std::size_t bytes = (until - prefaulted_arcs) * sizeof(std::int32_t);
    prefault_for_writing(target_data + prefaulted_arcs, bytes);
    prefault_for_writing(weight_data + prefaulted_arcs, bytes);
    prefaulted_arcs = until;
}

void SuccessorBuilder::refuse_extra_row() const {
    throw std::logic_error("SuccessorBuilder: more than " + std::to_string(num_nodes) + " rows begun");
}

void SuccessorBuilder::take(IndexList& head, IndexList& targets, IndexList& weights, IndexList& in) {
    if (row_starts.size() != static_cast<std::size_t>(num_nodes)) {
        throw std::logic_error("SuccessorBuilder: " + std::to_string(row_starts.size()) + " of " +
                               std::to_string(num_nodes) + " rows begun");
    }
    const std::size_t arcs = arcs_before_block + block_arcs;
    row_starts.push_back(static_cast<std::int32_t>(arcs));
    row_starts.shrink_to_fit();
    head = std::move(row_starts);
    if (blocks.size() == 1) {
        // Arrays of the expected size move as they are, with their room;
        // an overestimate gives its unused part back.
        Block& block = blocks.front();
        block.targets.resize(arcs);
        block.weights.resize(arcs);
        if (block.targets.capacity() > arcs + predecessor_room(arcs)) {
            block.targets.shrink_to_fit();
            block.weights.shrink_to_fit();
        }
        targets = std::move(block.targets);
        weights = std::move(block.weights);
    } else {
        targets.resize(arcs);
        weights.resize(arcs);
        std::size_t position = 0;
        for (Block& block : blocks) {
            const std::size_t count = std::min(block.targets.size(), arcs - position);
            std::copy_n(block.targets.begin(), count, targets.begin() + static_cast<std::ptrdiff_t>(position));
            std::copy_n(block.weights.begin(), count, weights.begin() + static_cast<std::ptrdiff_t>(position));
            position += count;
            block = Block{};  // keeps the peak at the final arrays plus the blocks not yet copied
        }
    }
    if (tally) {
        in = tally->in_degrees();
        tally.reset();
    } else if (column_mask != kSpareMask) {
        in = std::move(in_degrees);
    }
    in_degrees.assign(kSpareMask + 1, 0);
    column_mask = kSpareMask;
    row_starts.clear();
    blocks.clear();
    expected_arcs = arcs_before_block = block_arcs = block_capacity = prefaulted_arcs = 0;
    target_data = weight_data = nullptr;
    renumbering = Renumbering::to_try;
}

}  // namespace quenlith
