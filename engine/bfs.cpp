// Breadth-first search along the successor arcs: distances in arcs and the
// node each one was first reached from. Weights play no part.
#include "graph.h"

#include <stdexcept>

namespace quenlith {

std::pair<IndexList, IndexList> Graph::bfs(std::int32_t start) const {
    if (start < 0 || start >= num_nodes) {
        // Published text, kept word for word; the engine and Python tests pin it.
        throw std::out_of_range("Erreur dans bfs(): start doit être entre 0 et num_nodes - 1");
    }
    const auto n = static_cast<std::size_t>(num_nodes);
    IndexList distances(n, kUnreached);
    IndexList parents(n, -1);
    IndexList queue;  // every node enters at most once, so a vector is a FIFO
    queue.reserve(n);

    distances[static_cast<std::size_t>(start)] = 0;
    queue.push_back(start);
    // Once every node is reached no arc can change anything, so the dense
    // rest of the graph is not read.
    for (std::size_t front = 0; front < queue.size() && queue.size() < n; ++front) {
        const std::int32_t u = queue[front];
        const std::int32_t next_distance = distances[static_cast<std::size_t>(u)] + 1;
        const std::int32_t end = HeadSucc[static_cast<std::size_t>(u) + 1];
        for (std::int32_t k = HeadSucc[static_cast<std::size_t>(u)]; k < end; ++k) {
            const auto v = static_cast<std::size_t>(Succ[static_cast<std::size_t>(k)]);
            if (distances[v] != kUnreached) continue;
            distances[v] = next_distance;
            parents[v] = u;
            queue.push_back(static_cast<std::int32_t>(v));
        }
    }
    return {std::move(distances), std::move(parents)};
}

}  // namespace quenlith
