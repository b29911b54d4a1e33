// Random arc lists for the tests of the readers that make rows elsewhere
// (from columns, from coordinates, in place), the record those arcs give when
// built row by row, as the CSR reader builds it, their rows as a CSR
// matrix's arrays, and their rows renumbered by a plain Kahn's order.
#pragma once

#include "successor_rows.h"
#include "test_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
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

// The arcs, in row order, as a CSR matrix's three arrays and the in-degrees.
struct CsrRows {
    IndexList head{0}, targets, weights, in_degrees;

    CsrRows(std::int32_t n, const std::vector<Arc>& arcs) : in_degrees(static_cast<std::size_t>(n), 0) {
        auto arc = arcs.begin();
        for (std::int32_t i = 0; i < n; ++i) {
            for (; arc != arcs.end() && arc->source == i; ++arc) {
                targets.push_back(arc->target);
                weights.push_back(arc->weight);
                ++in_degrees[static_cast<std::size_t>(arc->target)];
            }
            head.push_back(static_cast<std::int32_t>(targets.size()));
        }
    }
    SuccessorRows rows() const { return {head.data(), targets.data(), weights.data()}; }
};

// The successor index of acyclic arcs renumbered in Kahn's first-in-first-out
// order, counted plainly with full-width counters, and its in-degrees.
inline CsrRows renumbered_by_kahn(std::int32_t n, const std::vector<Arc>& arcs) {
    const CsrRows old(n, arcs);
    IndexList remaining = old.in_degrees;
    std::deque<std::int32_t> queue;
    for (std::int32_t v = 0; v < n; ++v) {
        if (remaining[static_cast<std::size_t>(v)] == 0) queue.push_back(v);
    }
    CsrRows rows(n, {});
    rows.head.resize(1);
    IndexList number(static_cast<std::size_t>(n)), old_targets;
    std::int32_t next = 0;
    for (; !queue.empty(); queue.pop_front()) {
        const auto v = static_cast<std::size_t>(queue.front());
        number[v] = next++;
        for (std::int32_t k = old.head[v]; k < old.head[v + 1]; ++k) {
            const std::int32_t t = old.targets[static_cast<std::size_t>(k)];
            old_targets.push_back(t);
            rows.weights.push_back(old.weights[static_cast<std::size_t>(k)]);
            if (--remaining[static_cast<std::size_t>(t)] == 0) queue.push_back(t);
        }
        rows.head.push_back(static_cast<std::int32_t>(old_targets.size()));
    }
    for (const std::int32_t t : old_targets) {
        rows.targets.push_back(number[static_cast<std::size_t>(t)]);
        ++rows.in_degrees[static_cast<std::size_t>(rows.targets.back())];
    }
    return rows;
}

}  // namespace quenlith::test
