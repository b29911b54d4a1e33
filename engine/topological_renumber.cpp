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

// An array of `size` entries left unset, advised onto huge pages before its
// first write: fewer faults, and fewer translation misses for the working
// arrays, which are written and read in no order.
IndexList huge_page_array(std::size_t size) {
    IndexList array(size);
    advise_huge_pages(array.data(), size * sizeof(std::int32_t));
    return array;
}

// Kahn's order: the old numbers in the order they leave the queue. It holds
// every node exactly when the graph has no cycle.
IndexList kahn_order(std::size_t n, const SuccessorIndex& index) {
    const std::int32_t* const head = index.head.data();
    const std::int32_t* const targets = index.targets.data();
    IndexList remaining = huge_page_array(n);
    std::copy(index.in_degrees.begin(), index.in_degrees.end(), remaining.begin());
    // Each node enters at most once, so an array read from its front is the FIFO.
    IndexList queue = huge_page_array(n);
    std::size_t back = 0;
    for (std::size_t v = 0; v < n; ++v) {
        if (remaining[v] == 0) queue[back++] = static_cast<std::int32_t>(v);
    }
    std::int32_t* const counters = remaining.data();
    for (std::size_t front = 0; front < back; ++front) {
        if (front + kHeadAhead < back) prefetch(head + queue[front + kHeadAhead]);
        if (front + kRowAhead < back) prefetch(targets + head[queue[front + kRowAhead]]);
        if (front + kCountersAhead < back) {
            const auto later = static_cast<std::size_t>(queue[front + kCountersAhead]);
            const std::int32_t last = std::min(head[later + 1], head[later] + kTargetsAhead);
            for (std::int32_t k = head[later]; k < last; ++k) prefetch(counters + targets[k]);
        }
        const auto b = static_cast<std::size_t>(queue[front]);
        const std::int32_t end = head[b + 1];
        for (std::int32_t k = head[b]; k < end; ++k) {
            // The first targets' counters were requested with the row.
            if (k + kTargetsAhead < end) prefetch(counters + targets[k + kTargetsAhead]);
            const std::int32_t t = targets[k];
            if (--counters[t] == 0) queue[back++] = t;
        }
    }
    queue.resize(back);
    return queue;
}

}  // namespace

bool renumber_topologically(std::int32_t num_nodes, const SuccessorIndex& index) {
    const auto n = static_cast<std::size_t>(num_nodes);
    // Only the order is computed first: a graph with a cycle, known once the
    // queue runs dry early, never pays for the arrays of the new record.
    const IndexList order = kahn_order(n, index);
    if (order.size() != n) return false;

    IndexList position = huge_page_array(n);
    for (std::size_t p = 0; p < n; ++p) position[static_cast<std::size_t>(order[p])] = static_cast<std::int32_t>(p);

    // Every array is written whole into storage of its final size before any
    // of the record's is replaced, so a failed allocation changes nothing.
    const std::size_t arcs = index.targets.size();
    IndexList head = huge_page_array(n + 1);
    IndexList targets = huge_page_array(arcs);
    IndexList weights = huge_page_array(arcs);
    IndexList in_degrees = huge_page_array(n);
    const std::int32_t* const old_head = index.head.data();
    const std::int32_t* const old_targets = index.targets.data();
    const std::int32_t* const old_weights = index.weights.data();
    head[0] = 0;
    std::int32_t out = 0;
    for (std::size_t p = 0; p < n; ++p) {
        if (p + kRowAhead < n) prefetch(old_head + order[p + kRowAhead]);
        if (p + kCountersAhead < n) {
            const auto later = static_cast<std::size_t>(order[p + kCountersAhead]);
            prefetch(old_targets + old_head[later]);
            prefetch(old_weights + old_head[later]);
            prefetch(index.in_degrees.data() + later);
        }
        const auto b = static_cast<std::size_t>(order[p]);
        in_degrees[p] = index.in_degrees[b];
        for (std::int32_t k = old_head[b]; k < old_head[b + 1]; ++k) {
            targets[static_cast<std::size_t>(out)] = old_targets[k];
            weights[static_cast<std::size_t>(out)] = old_weights[k];
            ++out;
        }
        head[p + 1] = out;
    }
    // The targets in their new numbers, read ahead as the arcs go by.
    for (std::size_t k = 0; k < arcs; ++k) {
        if (k + kPrefetchArcs < arcs) prefetch(position.data() + targets[k + kPrefetchArcs]);
        targets[k] = position[static_cast<std::size_t>(targets[k])];
    }

    index.head.swap(head);
    index.targets.swap(targets);
    index.weights.swap(weights);
    index.in_degrees.swap(in_degrees);
    return true;
}

}  // namespace quenlith
