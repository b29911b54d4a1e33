// Topological renumbering at construction: the exact numbering of the queue
// order and its tie-breaks, the cycles that leave a graph as it was, and the
// identity renumbering of a graph saved and loaded again.
#include "test_support.h"

namespace quenlith::test {
namespace {

struct RenumberCase : NamedCase {
    AdjacencyMatrix matrix;
    IndexList head_succ;
    IndexList succ;
    IndexList weights_succ;
    IndexList demi_degre_ext;
    IndexList demi_degre_int;
};

class Renumbering : public ::testing::TestWithParam<RenumberCase> {};

TEST_P(Renumbering, GivesTheSuccessorIndexInTheNewNumbers) {
    const RenumberCase& row = GetParam();
    const Graph graph(row.matrix);
    EXPECT_EQ(graph.head_succ(), row.head_succ);
    EXPECT_EQ(graph.succ(), row.succ);
    EXPECT_EQ(graph.weights_succ(), row.weights_succ);
    EXPECT_EQ(graph.demi_degre_ext(), row.demi_degre_ext);
    EXPECT_EQ(graph.demi_degre_int(), row.demi_degre_int);
    expect_invariants(graph);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Renumbering,
    ::testing::Values(
        // The chain 2 -> 1 -> 0 is reversed.
        RenumberCase{
            {"ChainReversed"}, {{0, 0, 0}, {5, 0, 0}, {0, 7, 0}}, {0, 1, 2, 2}, {1, 2}, {7, 5}, {1, 1, 0}, {0, 1, 1}},
        RenumberCase{{"NegativeWeightsTravelWithTheirArcs"},
                     {{0, 0, 0}, {-5, 0, 0}, {0, -7, 0}},
                     {0, 1, 2, 2},
                     {1, 2},
                     {-7, -5},
                     {1, 1, 0},
                     {0, 1, 1}},
        // Sources 0 and 3 come first; node 0's block keeps its order, 3 before 2.
        RenumberCase{{"QueueOrderAndUnsortedBlock"},
                     {{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}},
                     {0, 2, 3, 3, 3},
                     {3, 2, 3},
                     {4, 6, 9},
                     {2, 1, 0, 0},
                     {0, 0, 1, 2}},
        // Without the cycle 0 <-> 1, the arc 3 -> 2 would be renumbered.
        RenumberCase{{"CycleElsewhereBlocksEverything"},
                     {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}},
                     {0, 1, 2, 2, 3},
                     {1, 0, 2},
                     {1, 1, 1},
                     {1, 1, 0, 1},
                     {1, 1, 1, 0}},
        // Without the self-loop on 1, nodes 0 and 1 would swap.
        RenumberCase{{"SelfLoopMakesCyclic"}, {{0, 0}, {2, 3}}, {0, 0, 2}, {0, 1}, {2, 3}, {0, 2}, {1, 1}}),
    case_name<RenumberCase>);

struct AcyclicCase : NamedCase {
    AdjacencyMatrix matrix;
};

class SavedAndLoaded : public TempDirTest, public ::testing::WithParamInterface<AcyclicCase> {};

// The loaded graph is already in topological order, so it keeps every number:
// saving it again writes the very same matrix.
TEST_P(SavedAndLoaded, IsRenumberedByTheIdentity) {
    const Graph graph(GetParam().matrix);
    graph.save_to_file(path("first.txt"));
    const Graph loaded(path("first.txt"));
    loaded.save_to_file(path("second.txt"));
    EXPECT_EQ(read_file(path("second.txt")), read_file(path("first.txt")));
    EXPECT_EQ(loaded.demi_degre_ext(), graph.demi_degre_ext());
    EXPECT_EQ(loaded.demi_degre_int(), graph.demi_degre_int());
    expect_invariants(graph);
    expect_invariants(loaded);
}

INSTANTIATE_TEST_SUITE_P(AcyclicGraphs, SavedAndLoaded,
                         ::testing::Values(AcyclicCase{{"Chain"}, {{0, 0, 0}, {5, 0, 0}, {0, 7, 0}}},
                                           AcyclicCase{{"UnsortedBlock"},
                                                       {{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}}},
                                           AcyclicCase{{"RandomSparse"}, random_matrix(40, 0.05, true, 1)},
                                           AcyclicCase{{"RandomDense"}, random_matrix(40, 0.5, true, 2)}),
                         case_name<AcyclicCase>);

}  // namespace
}  // namespace quenlith::test
