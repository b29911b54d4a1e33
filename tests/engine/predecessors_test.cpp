// The predecessor index: every block lists its sources in decreasing order,
// each with its own arc's weight, in the numbering left by the renumbering.
#include "test_support.h"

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

INSTANTIATE_TEST_SUITE_P(
    Examples, PredecessorIndex,
    ::testing::Values(PredecessorCase{{"EveryNodeToEveryOther"},
                                      {{0, 2, 3}, {4, 0, 5}, {6, 7, 0}},
                                      {0, 2, 4, 6}, {2, 1, 2, 0, 1, 0}, {6, 4, 7, 2, 5, 3}},
                      // Renumbered into the arcs 0 -> 3, 0 -> 2 and 1 -> 3.
                      PredecessorCase{{"AfterRenumbering"},
                                      {{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}},
                                      {0, 0, 0, 1, 3}, {0, 1, 0}, {6, 9, 4}}),
    case_name<PredecessorCase>);

}  // namespace
}  // namespace quenlith::test
