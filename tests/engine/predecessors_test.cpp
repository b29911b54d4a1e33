// The predecessor index: every block lists its sources in decreasing order,
// each with its own arc's weight, in the numbering left by the renumbering.
#include "predecessor_bands.h"
#include "test_support.h"

#include <functional>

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

// Graphs large enough to be placed one band of targets at a time. The checker
// compares the two indexes arc by arc and requires decreasing sources in every
// block, which fixes each predecessor block completely.
struct BandedCase : NamedCase {
    std::function<Graph()> build;
};

class BandedPlacement : public ::testing::TestWithParam<BandedCase> {};

TEST_P(BandedPlacement, GivesTheSameIndexAsOneSweep) {
    const Graph graph = GetParam().build();
    ASSERT_GE(graph.succ().size(), kBandedFromArcs);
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

INSTANTIATE_TEST_SUITE_P(
    LargeGraphs, BandedPlacement,
    // Rows with arcs in every band, taken in groups of rows; 1500 rows end in a
    // group cut short.
    ::testing::Values(BandedCase{{"DenseCyclic"}, [] { return Graph(random_matrix(1500, 0.5, false, 21)); }},
                      // Renumbered, so rows no longer list their targets in
                      // increasing order and are placed arc by arc.
                      BandedCase{{"DenseAcyclic"}, [] { return Graph(random_matrix(1600, 0.9, true, 22)); }},
                      // Fewer arcs a row than bands: placed arc by arc.
                      BandedCase{{"HeavyTargets"}, sixteen_heavy_targets}),
    case_name<BandedCase>);

}  // namespace
}  // namespace quenlith::test
