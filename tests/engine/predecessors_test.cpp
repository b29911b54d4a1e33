// The predecessor index: every block lists its sources in decreasing order,
// each with its own arc's weight, in the numbering left by the renumbering.
#include "predecessors/build_predecessors.h"
#include "predecessors/predecessor_bands.h"
#include "test_support.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>

namespace quenlith::test {
namespace {

struct PredecessorCase : NamedCase {
    AdjacencyMatrix matrix;
    IndexList head_pred;
    IndexList pred;
    IndexList weights_pred;
};

class PredecessorIndex : public ::testing::TestWithParam<PredecessorCase> {};

TEST_P(PredecessorIndex, GroupsTheArcsByTarget) {
    const PredecessorCase& row = GetParam();
    const Graph graph(row.matrix);
    EXPECT_EQ(graph.head_pred(), row.head_pred);
    EXPECT_EQ(graph.pred(), row.pred);
    EXPECT_EQ(graph.weights_pred(), row.weights_pred);
    expect_invariants(graph);
}

INSTANTIATE_TEST_SUITE_P(Examples, PredecessorIndex,
                         ::testing::Values(PredecessorCase{{"EveryNodeToEveryOther"},
                                                           {{0, 2, 3}, {4, 0, 5}, {6, 7, 0}},
                                                           {0, 2, 4, 6},
                                                           {2, 1, 2, 0, 1, 0},
                                                           {6, 4, 7, 2, 5, 3}},
                                           // Renumbered into the arcs 0 -> 3, 0 -> 2 and 1 -> 3.
                                           PredecessorCase{{"AfterRenumbering"},
                                                           {{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}},
                                                           {0, 0, 0, 1, 3},
                                                           {0, 1, 0},
                                                           {6, 9, 4}}),
                         case_name<PredecessorCase>);

// An entry keeps a source's low bits beside the offset; the epoch gives back the rest.
struct BandKeyCase : NamedCase {
    std::uint32_t offset_bits;
    std::uint32_t source;
    std::uint32_t offset;
    std::size_t epoch;  // the source's
    bool starts_epoch;
};

class BandKeyEntries : public ::testing::TestWithParam<BandKeyCase> {};

TEST_P(BandKeyEntries, GiveBackSourceAndOffset) {
    const BandKeyCase& row = GetParam();
    const BandKeys keys(row.offset_bits);
    const std::int32_t key = keys.key(row.source, row.offset);
    EXPECT_EQ(keys.source(key, row.epoch), static_cast<std::int32_t>(row.source));
    EXPECT_EQ(keys.offset(key), row.offset);
    EXPECT_EQ(keys.starts_epoch(row.source), row.starts_epoch);
    EXPECT_EQ(keys.epochs(std::size_t{row.source} + 1), row.epoch + 1);
}

INSTANTIATE_TEST_SUITE_P(Examples, BandKeyEntries,
                         ::testing::Values(BandKeyCase{{"WholeSource"}, 8, 0xFFFFFF, 0xFF, 0, false},
                                           BandKeyCase{{"FirstSource"}, 8, 0, 0, 0, true},
                                           // 2^17 sources an epoch.
                                           BandKeyCase{{"SecondEpochStart"}, 15, 1 << 17, 5, 1, true},
                                           BandKeyCase{{"LateEpoch"}, 15, 9999999, 0x7FFF, 76, false},
                                           // The widest offsets leave ten source bits.
                                           BandKeyCase{{"TopSource"}, 22, 0x7FFFFFFF, 0x3FFFFF, (1 << 21) - 1, false}),
                         case_name<BandKeyCase>);

// Graphs large enough to be placed one band of targets at a time. The checker
// compares the two indexes arc by arc and requires decreasing sources in every
// block, which fixes each predecessor block completely.
struct BandedCase : NamedCase {
    std::function<Graph()> build;
    PredecessorPlacement placement;  // the path the case is there to take
};

class BandedPlacement : public ::testing::TestWithParam<BandedCase> {};

TEST_P(BandedPlacement, GivesTheSameIndexAsOneSweep) {
    const Graph graph = GetParam().build();
    ASSERT_EQ(last_predecessor_placement(), GetParam().placement);
    expect_invariants(graph);
}

// Every row has an arc to each of the targets 5 to 20: each of them has more
// arcs than a band of several targets holds, so each is a band alone, after
// a band of targets that no arc enters.
Graph sixteen_heavy_targets() {
    constexpr std::int32_t n = 70000;
    static_assert(n > static_cast<std::int32_t>(kBandArcs));
    SuccessorBuilder successors(n);
    for (std::int32_t i = 0; i < n; ++i) {
        successors.begin_row();
        for (std::int32_t j = 5; j <= 20; ++j) successors.add_cell(j, i % 9 - 4 == 0 ? 7 : i % 9 - 4);
    }
    return Graph(std::move(successors));
}

// More nodes than a 32-bit entry holds beside a band's offsets: the sources
// go in two epochs. Every row has an arc to node 0, which is a band alone
// across both epochs, and up to two to nodes drawn at random.
Graph sources_in_epochs() {
    constexpr std::int32_t n = 3 << 19;
    SuccessorBuilder successors(n);
    std::uint32_t state = 12345;
    const auto draw = [&state] {
        state = state * 1664525U + 1013904223U;
        return static_cast<std::int32_t>((state >> 8) % (n - 1)) + 1;
    };
    for (std::int32_t i = 0; i < n; ++i) {
        successors.begin_row();
        const std::int32_t a = draw();
        const std::int32_t b = draw();
        successors.add_cell(0, i % 7 + 1);
        successors.add_cell(std::min(a, b), i % 5 + 2);
        if (a != b) successors.add_cell(std::max(a, b), i % 3 + 3);
    }
    return Graph(std::move(successors));
}

// The bench's random DAG made smaller: 2^17 nodes in an order drawn at
// random, each with up to ten arcs to nodes later in it. Renumbered, and
// with few arcs a target, its bands are thousands of targets wide and end
// anywhere within the buckets that look them up.
Graph shuffled_sparse_dag() {
    constexpr std::int32_t n = 1 << 17;
    std::mt19937 random(2024);
    IndexList node_at(n);  // the order the arcs follow
    std::iota(node_at.begin(), node_at.end(), 0);
    std::shuffle(node_at.begin(), node_at.end(), random);
    IndexList place(n);
    for (std::int32_t k = 0; k < n; ++k) place[node_at[k]] = k;
    SuccessorBuilder successors(n);
    IndexList row;
    for (std::int32_t v = 0; v < n; ++v) {
        successors.begin_row();
        row.clear();
        const std::int32_t later = n - 1 - place[v];
        for (int a = 0; a < 10 && later > 0; ++a) {
            row.push_back(node_at[place[v] + 1 + static_cast<std::int32_t>(random() % later)]);
        }
        std::sort(row.begin(), row.end());
        row.erase(std::unique(row.begin(), row.end()), row.end());
        for (const std::int32_t t : row) successors.add_cell(t, t % 9 + 1);
    }
    return Graph(std::move(successors));
}

INSTANTIATE_TEST_SUITE_P(
    LargeGraphs, BandedPlacement,
    // Rows with arcs in every band, taken in groups of rows; 1500 rows end in a
    // group cut short.
    ::testing::Values(BandedCase{{"DenseCyclic"},
                                 [] { return Graph(random_matrix(1500, 0.5, false, 21)); },
                                 PredecessorPlacement::bands_by_row_groups},
                      // Renumbered, so rows no longer list their targets in
                      // increasing order and are placed arc by arc.
                      BandedCase{{"DenseAcyclic"},
                                 [] { return Graph(random_matrix(1600, 0.9, true, 22)); },
                                 PredecessorPlacement::bands},
                      // Fewer arcs a row than bands: placed arc by arc.
                      BandedCase{{"HeavyTargets"}, sixteen_heavy_targets, PredecessorPlacement::bands},
                      BandedCase{{"ShuffledSparseDag"}, shuffled_sparse_dag, PredecessorPlacement::bands},
                      BandedCase{{"SourcesInEpochs"}, sources_in_epochs, PredecessorPlacement::bands}),
    case_name<BandedCase>);

// A large grid, arcs right and down, with one arc from every
// `far_from_every`th node of its top half to the node half the grid below
// (none for 0), and if asked one arc from the last node back to the first.
struct GridCase : NamedCase {
    std::int32_t far_from_every;
    bool cycle;
    PredecessorPlacement placement;
};

Graph grid(const GridCase& shape) {
    constexpr std::int32_t side = 1024;
    constexpr std::int32_t n = side * side;
    static_assert(std::size_t{2} * side * (side - 1) >= kBandedFromArcs);
    SuccessorBuilder successors(n);
    for (std::int32_t v = 0; v < n; ++v) {
        successors.begin_row();
        if (shape.cycle && v == n - 1) successors.add_cell(0, 3);
        if (v % side + 1 < side) successors.add_cell(v + 1, v % 7 + 1);
        if (v + side < n) successors.add_cell(v + side, v % 5 + 1);
        if (shape.far_from_every > 0 && v < n / 2 && v % shape.far_from_every == 0) successors.add_cell(v + n / 2, 9);
    }
    return Graph(std::move(successors));
}

class GridPlacement : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridPlacement, SweepsOnceUnlessManyArcsAreFar) {
    const Graph graph = grid(GetParam());
    ASSERT_EQ(last_predecessor_placement(), GetParam().placement);
    expect_invariants(graph);
}

INSTANTIATE_TEST_SUITE_P(LargeGrids, GridPlacement,
                         // Renumbered along its anti-diagonals, each arc still ends a diagonal on.
                         ::testing::Values(GridCase{{"Acyclic"}, 0, false, PredecessorPlacement::one_sweep},
                                           GridCase{{"WithACycle"}, 0, true, PredecessorPlacement::one_sweep},
                                           // Under one arc in a hundred far.
                                           GridCase{{"FewFarArcs"}, 32, false, PredecessorPlacement::one_sweep},
                                           // One arc in five far: bands.
                                           GridCase{{"ManyFarArcs"}, 1, false, PredecessorPlacement::bands}),
                         case_name<GridCase>);

}  // namespace
}  // namespace quenlith::test
