// Renumbers an acyclic graph in Kahn's first-in-first-out order; a graph with
// any cycle is left exactly as it was. The tie-breaks are part of the
// observable numbering. The order is a chain of cache misses taken one at a
// time (a node's head, then its row), so the queue is read ahead and each of
// those is requested well before its turn; the targets' counters, a byte a
// node, come from the cache without being asked for.
#include "topological_renumber.h"

#include "huge_page_array.h"
#include "prefetch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenlith {

namespace {

// How far ahead of the queue's front each step of the chain is requested:
// the head first, then the row once its head has come in. Requesting the
// counters of a row's targets too stopped paying once the loop lost its
// branch on whether an arc frees its target (the random DAG's renumbering
// 49-51 -> 45-47 ms without them, the grid's 17 -> 15 ms).
constexpr std::size_t kHeadAhead = 64;
constexpr std::size_t kRowAhead = 32;

// Each node's count of predecessors not yet taken. A byte each, so that the
// counters the rows reach in no order (ten or so a node) mostly come from the
// cache; a node with 255 or more predecessors keeps 255 there and counts in a
// full-width array, made only if some node needs it.
class PendingPredecessors {
public:
    explicit PendingPredecessors(const IndexList& in_degrees)
        : narrow_(huge_page_array<std::uint8_t>(in_degrees.size())) {
        bool any_wide = false;
        for (std::size_t v = 0; v < in_degrees.size(); ++v) {
            any_wide |= in_degrees[v] >= kWide;
            narrow_[v] = static_cast<std::uint8_t>(std::min(in_degrees[v], kWide));
        }
        if (any_wide) wide_ = in_degrees;
    }

    // One more predecessor of `node` taken; says whether it was the last.
    bool take_one(std::int32_t node) {
        std::uint8_t& count = narrow_[static_cast<std::size_t>(node)];
        if (count != kWide) [[likely]]
            return --count == 0;
        return --wide_[static_cast<std::size_t>(node)] == 0;
    }

private:
    static constexpr std::int32_t kWide = 255;
    ByteList narrow_;
    IndexList wide_;
};

}  // namespace

std::optional<RenumberedRows> renumber_topologically(std::int32_t num_nodes, const SuccessorRows& rows,
                                                     IndexList& in_degrees) {
    const auto n = static_cast<std::size_t>(num_nodes);
    const std::int32_t* const old_head = rows.head;
    const std::int32_t* const old_targets = rows.targets;
    const std::int32_t* const old_weights = rows.weights;

    PendingPredecessors pending(in_degrees);
    // Each node enters at most once, so an array read from its front is the
    // FIFO, and a node's place in it is its new number. One entry more than
    // the nodes: each arc writes its target at the back, whether or not it
    // frees it, so that the loop has no branch to mispredict.
    IndexList queue = huge_page_array(n + 1);
    std::int32_t* const queued = queue.data();
    std::size_t back = 0;
    for (std::size_t v = 0; v < n; ++v) {
        if (in_degrees[v] == 0) queued[back++] = static_cast<std::int32_t>(v);
    }
    // A graph with no node free of predecessors has a cycle: it is given
    // up before anything of the new rows is allocated.
    if (back == 0 && n > 0) return std::nullopt;

    // Each row is copied into the new rows as it leaves the queue, while
    // its targets are in the cache for their counts; the targets keep their
    // old numbers until every node has its new one. Pages of rows never
    // reached (a cycle ends the queue early) are never written.
    const auto arcs = static_cast<std::size_t>(old_head[n]);
    RenumberedRows renumbered{huge_page_array(n + 1), huge_page_array(arcs), huge_page_array(arcs), {}};
    std::int32_t* const head = renumbered.head.data();
    std::int32_t* const targets = renumbered.targets.data();
    std::int32_t* const weights = renumbered.weights.data();
    std::size_t out = 0;
    head[0] = 0;
    for (std::size_t front = 0; front < back; ++front) {
        if (front + kHeadAhead < back) prefetch(old_head + queued[front + kHeadAhead]);
        if (front + kRowAhead < back) {
            const auto later = static_cast<std::size_t>(queued[front + kRowAhead]);
            prefetch_row(old_targets + old_head[later], old_targets + old_head[later + 1]);
            prefetch_row(old_weights + old_head[later], old_weights + old_head[later + 1]);
        }
        const auto b = static_cast<std::size_t>(queued[front]);
        const std::int32_t begin = old_head[b];
        const std::int32_t end = old_head[b + 1];
        for (std::int32_t k = begin; k < end; ++k) {
            const std::int32_t t = old_targets[k];
            weights[out] = old_weights[k];
            targets[out++] = t;
            // Stays at the back unless this arc was its last.
            queued[back] = t;
            back += pending.take_one(t);
        }
        head[front + 1] = static_cast<std::int32_t>(out);
    }
    if (back != n) return std::nullopt;

    // The old in-degrees become the new numbers and the queue the new
    // in-degrees: each pair of entries is read and written together, so a
    // node's line comes in once, and neither takes a fresh array.
    std::int32_t* const number = in_degrees.data();
    for (std::size_t rank = 0; rank < n; ++rank) {
        if (rank + kPrefetchArcs < n) prefetch_to_write(number + queued[rank + kPrefetchArcs]);
        const auto v = static_cast<std::size_t>(queued[rank]);
        queued[rank] = number[v];
        number[v] = static_cast<std::int32_t>(rank);
    }
    if (n < kTargetsLeftOldFrom) give_new_numbers(targets, arcs, number);
    queue.pop_back();
    in_degrees.swap(queue);
    if (n >= kTargetsLeftOldFrom) renumbered.new_numbers = std::move(queue);
    return renumbered;
}

}  // namespace quenlith
