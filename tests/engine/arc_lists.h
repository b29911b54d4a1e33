// Random arc lists for the tests of the readers that make rows elsewhere
// (from columns, from coordinates), and the record those arcs give when
// built row by row, as the CSR reader builds it.
#pragma once

#include "test_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace quenlith::test {

struct Arc {
    std::int32_t source;
    std::int32_t target;
    std::int32_t weight;
};

// Puts arcs in row order, columns rising, and keeps the first arc of each cell.
inline void keep_one_arc_a_cell(std::vector<Arc>& arcs) {
    const auto by_row = [](const Arc& a, const Arc& b) {
        return std::tie(a.source, a.target) < std::tie(b.source, b.target);
    };
    std::sort(arcs.begin(), arcs.end(), by_row);
    const auto same_cell = [](const Arc& a, const Arc& b) { return a.source == b.source && a.target == b.target; };
    arcs.erase(std::unique(arcs.begin(), arcs.end(), same_cell), arcs.end());
}

// `count` distinct arcs drawn at random, weights in -9..9 but never 0; an
// acyclic graph's arcs follow a shuffled order of the nodes, so that its
// record is renumbered.
inline std::vector<Arc> random_arcs(std::int32_t n, std::size_t count, bool acyclic, unsigned seed) {
    if (n == 0) return {};
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> node(0, n - 1);
    std::uniform_int_distribution<std::int32_t> weight(1, 9);
    std::vector<std::int32_t> label(static_cast<std::size_t>(n));
    std::iota(label.begin(), label.end(), 0);
    std::shuffle(label.begin(), label.end(), random);
    std::vector<Arc> arcs;
    for (std::size_t k = 0; k < count; ++k) {
        std::int32_t source = node(random);
        std::int32_t target = node(random);
        if (acyclic) {
            if (source == target) continue;
            const std::int32_t earlier = std::min(source, target);
            const std::int32_t later = std::max(source, target);
            source = label[static_cast<std::size_t>(earlier)];
            target = label[static_cast<std::size_t>(later)];
        }
        arcs.push_back({source, target, weight(random) * (k % 2 == 0 ? 1 : -1)});
    }
    keep_one_arc_a_cell(arcs);
    return arcs;
}

// The record built row by row.
inline Graph by_rows(std::int32_t n, const std::vector<Arc>& arcs) {
    SuccessorBuilder successors(n);
    successors.expect_arcs(arcs.size(), SuccessorBuilder::Columns::scattered);
    auto arc = arcs.begin();
    for (std::int32_t i = 0; i < n; ++i) {
        successors.begin_row();
        for (; arc != arcs.end() && arc->source == i; ++arc) successors.add_cell(arc->target, arc->weight);
    }
    return Graph(std::move(successors));
}

}  // namespace quenlith::test
