// The predecessor index: the same arcs grouped by target, placed by counting.
// Filling each block from its end gives sources in decreasing order.
#include "graph.h"

namespace quenlith {

void Graph::build_predecessors() {
    const auto n = static_cast<std::size_t>(num_nodes);
    HeadPred.assign(n + 1, 0);
    std::int32_t running = 0;
    for (std::size_t j = 0; j < n; ++j) {
        running += DemiDegreInt[j];
        HeadPred[j] = running;  // one past the end of block j, for now
    }
    HeadPred[n] = running;

    Pred.assign(Succ.size(), 0);
    WeightsPred.assign(Succ.size(), 0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::int32_t k = HeadSucc[i]; k < HeadSucc[i + 1]; ++k) {
            const auto slot = static_cast<std::size_t>(--HeadPred[static_cast<std::size_t>(Succ[static_cast<std::size_t>(k)])]);
            Pred[slot] = static_cast<std::int32_t>(i);
            WeightsPred[slot] = WeightsSucc[static_cast<std::size_t>(k)];
        }
    }
}

}  // namespace quenlith
