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
    // Plain pointers: the compiler cannot tell that the stores into Pred never
    // touch HeadSucc, and would reload the loop bounds after every arc.
    std::int32_t* const slot_end = HeadPred.data();
    std::int32_t* const sources = Pred.data();
    std::int32_t* const weights = WeightsPred.data();
    const std::int32_t* const targets = Succ.data();
    const std::int32_t* const arc_weights = WeightsSucc.data();
    std::int32_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t block_end = HeadSucc[i + 1];
        for (; k < block_end; ++k) {
            const std::int32_t slot = --slot_end[targets[k]];
            sources[slot] = static_cast<std::int32_t>(i);
            weights[slot] = arc_weights[k];
        }
    }
}

}  // namespace quenlith
