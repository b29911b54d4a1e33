// Renumbers an acyclic graph in Kahn's first-in-first-out order so that every
// arc leads from a smaller to a larger number; a graph with any cycle is left
// exactly as it was. The tie-breaks are part of the observable numbering.
#include "graph.h"

namespace quenlith {

bool Graph::topological_renumber() {
    const auto n = static_cast<std::size_t>(num_nodes);

    // Phase 1: ordering, into working data only.
    IndexList position(n, -1);
    IndexList remaining = DemiDegreInt;
    IndexList queue;  // each node enters at most once, so a vector is a FIFO
    queue.reserve(n);
    for (std::size_t v = 0; v < n; ++v) {
        if (remaining[v] == 0) queue.push_back(static_cast<std::int32_t>(v));
    }
    IndexList new_head(n + 1, -1);
    new_head[0] = 0;
    IndexList new_targets;
    IndexList new_weights;
    new_targets.reserve(Succ.size());
    new_weights.reserve(WeightsSucc.size());

    std::int32_t next = 0;
    for (std::size_t front = 0; front < queue.size(); ++front) {
        const auto b = static_cast<std::size_t>(queue[front]);
        position[b] = next;
        new_head[static_cast<std::size_t>(next) + 1] =
            new_head[static_cast<std::size_t>(next)] + (HeadSucc[b + 1] - HeadSucc[b]);
        for (std::int32_t k = HeadSucc[b]; k < HeadSucc[b + 1]; ++k) {
            const std::int32_t t = Succ[static_cast<std::size_t>(k)];
            new_targets.push_back(t);
            new_weights.push_back(WeightsSucc[static_cast<std::size_t>(k)]);
            if (--remaining[static_cast<std::size_t>(t)] == 0) queue.push_back(t);
        }
        ++next;
    }

    // Phase 2: a node never numbered lies on or behind a cycle.
    if (static_cast<std::size_t>(next) != n) return false;

    // Phase 3: commit into storage the record already holds, so it cannot fail.
    for (std::int32_t& t : new_targets) t = position[static_cast<std::size_t>(t)];
    // Each node keeps its in-degree under its new number; `remaining`, no
    // longer needed, takes them, so the arcs need not be counted again.
    for (std::size_t v = 0; v < n; ++v) remaining[static_cast<std::size_t>(position[v])] = DemiDegreInt[v];
    DemiDegreInt.swap(remaining);
    HeadSucc = std::move(new_head);
    Succ = std::move(new_targets);
    WeightsSucc = std::move(new_weights);
    count_out_degrees();  // same size as before, so nothing is allocated
    return true;
}

}  // namespace quenlith
