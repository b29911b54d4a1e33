// The predecessor index: the same arcs grouped by target, placed by counting.
// Filling each block from its end gives sources in decreasing order.
#include "graph.h"

#include <algorithm>

namespace quenlith {
namespace {

// Targets per pass of the tiled placement: their block ends stay in the
// first-level cache instead of every arc's store missing it.
constexpr std::int32_t kTargetsPerTile = 512;

bool blocks_sorted_by_target(const IndexList& head, const IndexList& targets) {
    for (std::size_t i = 0; i + 1 < head.size(); ++i) {
        for (std::int32_t k = head[i] + 1; k < head[i + 1]; ++k) {
            if (targets[static_cast<std::size_t>(k)] <= targets[static_cast<std::size_t>(k) - 1]) return false;
        }
    }
    return true;
}

}  // namespace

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
    const auto place = [&](std::int32_t source, std::int32_t k) {
        const std::int32_t slot = --slot_end[targets[k]];
        sources[slot] = source;
        weights[slot] = arc_weights[k];
    };

    // One sweep is cheapest while the graph is small; rows in column order (a
    // graph that was not renumbered) can instead be swept one band of targets
    // at a time. Both visit every target's arcs in increasing source order.
    const std::size_t tiles = std::min(n / kTargetsPerTile, Succ.size() / std::max<std::size_t>(n, 1));
    if (tiles < 2 || !blocks_sorted_by_target(HeadSucc, Succ)) {
        std::int32_t k = 0;
        for (std::size_t i = 0; i < n; ++i) {
            for (const std::int32_t block_end = HeadSucc[i + 1]; k < block_end; ++k) place(static_cast<std::int32_t>(i), k);
        }
        return;
    }
    IndexList next_arc(HeadSucc.begin(), HeadSucc.end() - 1);
    for (std::size_t tile = 1; tile <= tiles; ++tile) {
        const auto band_end = static_cast<std::int32_t>(tile * n / tiles);
        for (std::size_t i = 0; i < n; ++i) {
            std::int32_t k = next_arc[i];
            for (const std::int32_t block_end = HeadSucc[i + 1]; k < block_end && targets[k] < band_end; ++k) {
                place(static_cast<std::int32_t>(i), k);
            }
            next_arc[i] = k;
        }
    }
}

}  // namespace quenlith
