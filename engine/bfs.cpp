// Breadth-first search along the successor arcs: distances in arcs and the
// node each one was first reached from, exactly as a first-in-first-out
// queue gives them. Level by level, either from the frontier (each node's
// row, the queue read ahead so that its misses overlap) or, where the
// frontier's arcs outweigh the unreached nodes', from the unreached side:
// each unreached node takes the frontier predecessor that leaves the queue
// first, and the level's queue order is then rebuilt as the queue would
// have made it. Weights play no part.
#include "bfs.h"

#include "huge_page_array.h"
#include "prefetch.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace quenlith {

namespace {

// Queue places ahead of the front at which a node's head, then its row,
// then its first target's distance entry are requested.
constexpr std::size_t kHeadAhead = 64;
constexpr std::size_t kRowAhead = 32;
constexpr std::size_t kTargetsAhead = 8;
// A level is searched from the unreached side when the frontier's arcs are
// more than this many times the unreached nodes' incoming arcs: that side
// reads its rows in order, but all of them, with no early exit, and looks up
// ranks in no order. Measured on uniform and Kronecker graphs of 10^6 nodes,
// it pays at their last large level only; at 0.5 to 1 it took levels that it
// slowed.
constexpr double kBottomUpArcRatio = 4.0;

using Bits = std::vector<std::uint64_t>;

bool has(const Bits& bits, std::size_t v) { return (bits[v >> 6] >> (v & 63)) & 1; }
void set(Bits& bits, std::size_t v) { bits[v >> 6] |= std::uint64_t{1} << (v & 63); }

class LevelSearch {
public:
    LevelSearch(const SearchArcs& arcs, std::int32_t start)
        // On huge pages: the search writes them in no order.
        : arcs(arcs), n(arcs.head_succ.size() - 1), distances(huge_page_array(n, kUnreached)),
          parents(huge_page_array(n, -1)), queue(huge_page_array(n)), reached((n + 63) / 64, 0) {
        reach(static_cast<std::size_t>(start), 0);
    }

    std::pair<IndexList, IndexList> run(bool always_bottom_up) {
        // Once every node is reached no arc can change anything, so the
        // dense rest of the graph is not read.
        for (std::int32_t level = 0; front < back && back < n; ++level) {
            const std::size_t level_end = back;
            if (always_bottom_up || pays_bottom_up(level_end)) {
                bottom_up(level_end, level + 1);
            } else {
                top_down(level_end, level + 1);
            }
            front = level_end;
        }
        return {std::move(distances), std::move(parents)};
    }

private:
    void reach(std::size_t v, std::int32_t distance) {
        set(reached, v);
        distances[v] = distance;
        queue[back++] = static_cast<std::int32_t>(v);
    }

    // Whether the frontier's arcs outweigh the unreached nodes' incoming
    // ones, with the bitmap's scan counted as a few arcs a word.
    bool pays_bottom_up(std::size_t level_end) {
        const auto mean_degree = static_cast<double>(arcs.succ.size()) / static_cast<double>(n);
        const double scan = static_cast<double>(n) / 16;
        // Counting either side's arcs reads a head a node: not done while the
        // frontier is too small even were every unreached in-degree zero, nor
        // while it holds under a sixteenth of the unreached nodes.
        const double frontier = static_cast<double>(level_end - front);
        if (frontier * mean_degree < kBottomUpArcRatio * scan) return false;
        if (frontier * 16 < static_cast<double>(n - back)) return false;
        std::size_t frontier_arcs = 0;
        for (std::size_t i = front; i < level_end; ++i) {
            const auto u = static_cast<std::size_t>(queue[i]);
            frontier_arcs += static_cast<std::size_t>(arcs.head_succ[u + 1] - arcs.head_succ[u]);
        }
        const std::int32_t* const head = arcs.head_pred.data();
        for (; counted < back; ++counted) {
            if (counted + kPrefetchArcs < back) prefetch(head + queue[counted + kPrefetchArcs]);
            const std::int32_t v = queue[counted];
            arcs_into_reached += static_cast<std::size_t>(head[v + 1] - head[v]);
        }
        const double unreached_arcs = static_cast<double>(arcs.pred.size() - arcs_into_reached);
        return static_cast<double>(frontier_arcs) > kBottomUpArcRatio * (unreached_arcs + scan);
    }

    // The frontier's rows in queue order, each new target joining the queue.
    void top_down(std::size_t level_end, std::int32_t distance) {
        const std::int32_t* const head = arcs.head_succ.data();
        const std::int32_t* const succ = arcs.succ.data();
        for (std::size_t i = front; i < level_end; ++i) {
            if (i + kHeadAhead < back) prefetch(head + queue[i + kHeadAhead]);
            if (i + kRowAhead < back) {
                const auto later = static_cast<std::size_t>(queue[i + kRowAhead]);
                prefetch_row(succ + head[later], succ + head[later + 1]);
            }
            if (i + kTargetsAhead < back) {
                // The first target's entry, which a new node's distance is written to.
                const auto later = static_cast<std::size_t>(queue[i + kTargetsAhead]);
                if (head[later] < head[later + 1]) prefetch(distances.data() + succ[head[later]]);
            }
            const std::int32_t u = queue[i];
            for (std::int32_t k = head[u]; k < head[u + 1]; ++k) {
                const auto v = static_cast<std::size_t>(succ[k]);
                if (has(reached, v)) continue;
                parents[v] = u;
                reach(v, distance);
            }
            if (back == n) return;
        }
    }

    // Every unreached node, in increasing number, takes the frontier
    // predecessor of least queue rank; all its predecessors are read, as the
    // least rank may come last.
    void bottom_up(std::size_t level_end, std::int32_t distance) {
        const auto frontier_size = static_cast<std::int32_t>(level_end - front);
        if (rank.empty()) {
            rank.resize(n);
            in_frontier.assign(reached.size(), 0);
        } else {
            std::fill(in_frontier.begin(), in_frontier.end(), 0);
        }
        for (std::size_t i = front; i < level_end; ++i) {
            const auto u = static_cast<std::size_t>(queue[i]);
            set(in_frontier, u);
            rank[u] = static_cast<std::int32_t>(i - front);
        }
        const std::int32_t* const head = arcs.head_pred.data();
        const std::int32_t* const pred = arcs.pred.data();
        // The children found, in increasing number, wait past the queue's back.
        std::size_t found = back;
        for (std::size_t word = 0; word < reached.size(); ++word) {
            std::uint64_t unreached = ~reached[word];
            if (word == reached.size() - 1 && n % 64 != 0) unreached &= (std::uint64_t{1} << (n % 64)) - 1;
            while (unreached != 0) {
                const std::size_t v = word * 64 + static_cast<std::size_t>(std::countr_zero(unreached));
                unreached &= unreached - 1;
                std::int32_t best = frontier_size;
                for (std::int32_t k = head[v]; k < head[v + 1]; ++k) {
                    const auto p = static_cast<std::size_t>(pred[k]);
                    if (has(in_frontier, p)) best = std::min(best, rank[p]);
                }
                if (best == frontier_size) continue;
                parents[v] = queue[front + static_cast<std::size_t>(best)];
                queue[found++] = static_cast<std::int32_t>(v);
            }
        }
        if (arcs.rows_sorted) {
            order_by_parent_rank(found, distance);
        } else {
            order_by_parent_rows(level_end, found, distance);
        }
    }

    // Rows in increasing order: the queue would take each parent's children
    // in increasing number, so a stable sort by parent rank gives its order.
    void order_by_parent_rank(std::size_t found, std::int32_t distance) {
        const std::size_t level_end = back;
        const std::size_t frontier_size = level_end - front;
        // The frontier's ranks, still in `rank`, key the count.
        IndexList starts(frontier_size + 1, 0);  // a level holds under 2^31 nodes
        const auto rank_of = [&](std::size_t child) {
            return static_cast<std::size_t>(rank[static_cast<std::size_t>(parents[static_cast<std::size_t>(child)])]);
        };
        for (std::size_t i = level_end; i < found; ++i) ++starts[rank_of(static_cast<std::size_t>(queue[i])) + 1];
        for (std::size_t r = 0; r < frontier_size; ++r) starts[r + 1] += starts[r];
        const IndexList children(queue.begin() + static_cast<std::ptrdiff_t>(level_end),
                                 queue.begin() + static_cast<std::ptrdiff_t>(found));
        for (const std::int32_t child : children) {
            const auto v = static_cast<std::size_t>(child);
            queue[level_end + static_cast<std::size_t>(starts[rank_of(v)]++)] = child;
            set(reached, v);
            distances[v] = distance;
        }
        back = found;
    }

    // Rows in any order: the frontier's parents, in queue order, read their
    // rows again and hand out their children in row order.
    void order_by_parent_rows(std::size_t level_end, std::size_t found, std::int32_t distance) {
        Bits has_child(reached.size(), 0);
        for (std::size_t i = level_end; i < found; ++i) {
            set(has_child, static_cast<std::size_t>(parents[static_cast<std::size_t>(queue[i])]));
        }
        const std::int32_t* const head = arcs.head_succ.data();
        const std::int32_t* const succ = arcs.succ.data();
        for (std::size_t i = front; i < level_end; ++i) {
            const std::int32_t u = queue[i];
            if (!has(has_child, static_cast<std::size_t>(u))) continue;
            for (std::int32_t k = head[u]; k < head[u + 1]; ++k) {
                const auto v = static_cast<std::size_t>(succ[k]);
                if (parents[v] == u && !has(reached, v)) reach(v, distance);
            }
        }
    }

    const SearchArcs& arcs;
    const std::size_t n;
    IndexList distances;
    IndexList parents;
    // Every node enters at most once, so an array read from its front is the FIFO.
    IndexList queue;
    std::size_t front = 0;
    std::size_t back = 0;
    // The in-degrees of queue[0, counted) add up to arcs_into_reached.
    std::size_t counted = 0;
    std::size_t arcs_into_reached = 0;
    Bits reached;
    // Made on the first level searched from the unreached side.
    IndexList rank;
    Bits in_frontier;
};

std::pair<IndexList, IndexList> search(const SearchArcs& arcs, std::int32_t start, bool always_bottom_up) {
    if (start < 0 || static_cast<std::size_t>(start) + 1 >= arcs.head_succ.size()) {
        // Published text, kept word for word; the engine and Python tests pin it.
        throw std::out_of_range("Erreur dans bfs(): start doit être entre 0 et num_nodes - 1");
    }
    return LevelSearch(arcs, start).run(always_bottom_up);
}

}  // namespace

std::pair<IndexList, IndexList> breadth_first_search(const SearchArcs& arcs, std::int32_t start) {
    return search(arcs, start, false);
}

std::pair<IndexList, IndexList> breadth_first_search_bottom_up(const SearchArcs& arcs, std::int32_t start) {
    return search(arcs, start, true);
}

}  // namespace quenlith
