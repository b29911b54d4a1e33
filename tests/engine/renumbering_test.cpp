// Topological renumbering at construction: the exact numbering of the queue
// order and its tie-breaks, the cycles that leave a graph as it was, nodes
// with more predecessors than a byte counts, and the identity renumbering of
// a graph saved and loaded again.
#include "test_support.h"

#include <deque>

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

// The successor index of an acyclic matrix renumbered in Kahn's FIFO order,
// counted plainly with full-width counters.
struct SuccessorIndexOf {
    IndexList head{0}, succ, weights, in_degrees;

    explicit SuccessorIndexOf(const AdjacencyMatrix& matrix) {
        const std::size_t n = matrix.size();
        IndexList remaining(n, 0);
        for (const IndexList& row : matrix) {
            for (std::size_t j = 0; j < n; ++j) remaining[j] += row[j] != 0;
        }
        std::deque<std::size_t> queue;
        for (std::size_t v = 0; v < n; ++v) {
            if (remaining[v] == 0) queue.push_back(v);
        }
        IndexList number(n), old_targets;
        std::int32_t next = 0;
        for (; !queue.empty(); queue.pop_front()) {
            const std::size_t v = queue.front();
            number[v] = next++;
            in_degrees.push_back(0);
            for (std::size_t j = 0; j < n; ++j) {
                if (matrix[v][j] == 0) continue;
                old_targets.push_back(static_cast<std::int32_t>(j));
                weights.push_back(matrix[v][j]);
                if (--remaining[j] == 0) queue.push_back(j);
            }
            head.push_back(static_cast<std::int32_t>(old_targets.size()));
        }
        for (const std::int32_t t : old_targets) succ.push_back(number[static_cast<std::size_t>(t)]);
        for (const std::int32_t t : succ) ++in_degrees[static_cast<std::size_t>(t)];
    }
};

// A node of `predecessors` predecessors: every source has an arc to it, and
// so has one more node, freed by source 1, so that it comes last in the queue
// only if all of its predecessors were counted.
AdjacencyMatrix fan_in(std::int32_t predecessors) {
    const auto n = static_cast<std::size_t>(predecessors) + 1;
    const std::size_t sink = n - 2;
    AdjacencyMatrix matrix(n, IndexList(n, 0));
    for (std::size_t source = 0; source < sink; ++source) {
        matrix[source][sink] = static_cast<std::int32_t>(source % 9) + 1;
    }
    matrix[1][n - 1] = 3;
    matrix[n - 1][sink] = 4;
    return matrix;
}

struct ManyPredecessorsCase : NamedCase {
    AdjacencyMatrix matrix;
};

class ManyPredecessors : public ::testing::TestWithParam<ManyPredecessorsCase> {};

TEST_P(ManyPredecessors, AreCountedInFull) {
    const AdjacencyMatrix& matrix = GetParam().matrix;
    const SuccessorIndexOf expected(matrix);
    const Graph graph(matrix);
    EXPECT_EQ(graph.head_succ(), expected.head);
    EXPECT_EQ(graph.succ(), expected.succ);
    EXPECT_EQ(graph.weights_succ(), expected.weights);
    EXPECT_EQ(graph.demi_degre_int(), expected.in_degrees);
    expect_invariants(graph);
}

// A byte holds counts below 255; the dense random graphs have many nodes of
// several hundred predecessors.
INSTANTIATE_TEST_SUITE_P(Counts, ManyPredecessors,
                         ::testing::Values(ManyPredecessorsCase{{"FanIn254"}, fan_in(254)},
                                           ManyPredecessorsCase{{"FanIn255"}, fan_in(255)},
                                           ManyPredecessorsCase{{"FanIn256"}, fan_in(256)},
                                           ManyPredecessorsCase{{"FanIn701"}, fan_in(701)},
                                           ManyPredecessorsCase{{"DenseRandom300"}, random_matrix(300, 0.95, true, 3)},
                                           ManyPredecessorsCase{{"DenseRandom600"}, random_matrix(600, 0.6, true, 4)}),
                         case_name<ManyPredecessorsCase>);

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
