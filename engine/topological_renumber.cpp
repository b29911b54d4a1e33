// Renumbers an acyclic graph in Kahn's first-in-first-out order; a graph with
// any cycle is left exactly as it was. The tie-breaks are part of the
// observable numbering. The order is a chain of cache misses taken one at a
// time (a node's head, then its row, then its targets' counters), so the
// queue is read ahead and each of those is requested well before its turn.
#include "topological_renumber.h"

#include "page_prefault.h"
#include "prefetch.h"

#include <algorithm>
#include <cstddef>

namespace quenlith {

namespace {

// How far ahead of the queue's front each step of the chain is requested:
// the head first, then the row once its head has come in, then the counters
// of the row's first targets once the row has.
constexpr std::size_t kHeadAhead = 64;
constexpr std::size_t kRowAhead = 32;
constexpr std::size_t kCountersAhead = 8;
// Targets of a row whose counters are requested ahead; a longer row requests
// its own further counters as it is walked.
constexpr std::int32_t kTargetsAhead = 8;

}  // namespace

bool renumber_topologically(std::int32_t num_nodes, const SuccessorIndex& index, const SpareArcArrays& spare) {
    const auto n = static_cast<std::size_t>(num_nodes);
    const std::int32_t* const old_head = index.head.data();
    const std::int32_t* const old_targets = index.targets.data();
    const std::int32_t* const old_weights = index.weights.data();
    const std::int32_t* const old_in_degrees = index.in_degrees.data();

    // Each node's count of predecessors not yet taken; once it reaches zero
    // it is never read as a count again, and holds the node's new number.
    IndexList counters = huge_page_array(n);
    std::copy(index.in_degrees.begin(), index.in_degrees.end(), counters.begin());
    // Each node enters at most once, so an array read from its front is the
    // FIFO, and a node's place in it is its new number.
    IndexList queue = huge_page_array(n);
    std::size_t back = 0;
    for (std::size_t v = 0; v < n; ++v) {
        if (counters[v] == 0) {
            counters[v] = static_cast<std::int32_t>(back);
            queue[back++] = static_cast<std::int32_t>(v);
        }
    }
    // A graph with no node free of predecessors has a cycle: its record is
    // left alone before anything of the new one is allocated.
    if (back == 0 && n > 0) return false;

    // Each row is copied into the new record as it leaves the queue, while
    // its targets are in the cache for their counts; the targets keep their
    // old numbers until every node has its new one. Pages of rows never
    // reached (a cycle ends the queue early) are never written.
    const std::size_t arcs = index.targets.size();
    IndexList head = huge_page_array(n + 1);
    IndexList targets = huge_page_array(arcs);
    IndexList weights = huge_page_array(arcs);
    IndexList in_degrees = huge_page_array(n);
    std::int32_t* const count = counters.data();
    std::int32_t* const queued = queue.data();
    std::size_t out = 0;
    head[0] = 0;
    for (std::size_t front = 0; front < back; ++front) {
        if (front + kHeadAhead < back) prefetch(old_head + queued[front + kHeadAhead]);
        if (front + kRowAhead < back) {
            const auto later = static_cast<std::size_t>(queued[front + kRowAhead]);
            prefetch_row(old_targets + old_head[later], old_targets + old_head[later + 1]);
            prefetch_row(old_weights + old_head[later], old_weights + old_head[later + 1]);
            prefetch(old_in_degrees + later);
        }
        if (front + kCountersAhead < back) {
            const auto later = static_cast<std::size_t>(queued[front + kCountersAhead]);
            const std::int32_t last = std::min(old_head[later + 1], old_head[later] + kTargetsAhead);
            for (std::int32_t k = old_head[later]; k < last; ++k) prefetch(count + old_targets[k]);
        }
        const auto b = static_cast<std::size_t>(queued[front]);
        const std::int32_t begin = old_head[b];
        const std::int32_t end = old_head[b + 1];
        in_degrees[front] = old_in_degrees[b];
        for (std::int32_t k = begin; k < end; ++k) {
            // The first targets' counters were requested with the row.
            if (k + kTargetsAhead < end) prefetch(count + old_targets[k + kTargetsAhead]);
            const std::int32_t t = old_targets[k];
            weights[out] = old_weights[k];
            targets[out++] = t;
            if (--count[t] == 0) {
                count[t] = static_cast<std::int32_t>(back);
                queued[back++] = t;
            }
        }
        head[front + 1] = static_cast<std::int32_t>(out);
    }
    if (back != n) return false;

    // The targets in their new numbers, read ahead as the arcs go by.
    for (std::size_t k = 0; k < arcs; ++k) {
        if (k + kPrefetchArcs < arcs) prefetch(count + targets[k + kPrefetchArcs]);
        targets[k] = count[static_cast<std::size_t>(targets[k])];
    }

    index.head.swap(head);
    index.targets.swap(targets);
    index.weights.swap(weights);
    index.in_degrees.swap(in_degrees);
    spare.targets.swap(targets);
    spare.weights.swap(weights);
    return true;
}

}  // namespace quenlith
