// Breadth-first search: distances and parents in the current numbering, the
// queue order deciding parents, and the range check on the start node.
#include "test_support.h"

#include <stdexcept>

namespace quenlith::test {
namespace {

// Both refusal tests compare this with the exception's whole text, so wording, punctuation and the
// encoding of the accented letters must all match what bfs() throws.
constexpr const char* kRangeError = "Erreur dans bfs(): start doit être entre 0 et num_nodes - 1";

// The start and both lists use the graph's numbering after construction, which can differ from the
// matrix's row numbers. A parent of -1 stands for the start itself as well as for an unreached
// node; only the distance, 0 or kUnreached, tells them apart.
struct SearchCase : NamedCase {
    AdjacencyMatrix matrix;
    std::int32_t start;
    IndexList distances;
    IndexList parents;
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, GivesDistancesAndParents) {
    const SearchCase& row = GetParam();
    const Graph graph(row.matrix);
    // Taken before the search and compared after it, so a search that altered the record would
    // fail even if its own result were right.
    const Record before = record_of(graph);
    const auto [distances, parents] = graph.bfs(row.start);
    EXPECT_EQ(distances, row.distances);
    EXPECT_EQ(parents, row.parents);
    EXPECT_EQ(record_of(graph), before);
    expect_invariants(graph);
}

// Two routes of equal length lead from 0 to 3, through 1 and through 2, so only the queue order
// settles 3's parent. Node 3 has no outgoing arc, which makes it the start for NothingReachable.
const AdjacencyMatrix kDiamond = {{0, 1, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}};

// In RenumberedSources the arcs are 0 -> 1, 0 -> 2 and 3 -> 1. Start 1 is the matrix's row 3,
// whose one arc leads to new node 3, so new nodes 0 and 2 stay unreached. SelfLoopAtStart checks
// that an arc back to the start does not replace its distance 0 or its parent -1.
INSTANTIATE_TEST_SUITE_P(
    Examples, Search,
    ::testing::Values(SearchCase{{"SingleNode"}, {{0}}, 0, {0}, {-1}},
                      SearchCase{{"TwoCycleFrom0"}, {{0, 1}, {1, 0}}, 0, {0, 1}, {-1, 0}},
                      SearchCase{{"TwoCycleFrom1"}, {{0, 1}, {1, 0}}, 1, {1, 0}, {1, -1}},
                      SearchCase{{"PathFromEnd"}, {{0, 1, 0}, {1, 0, 1}, {0, 1, 0}}, 0, {0, 1, 2}, {-1, 0, 1}},
                      SearchCase{{"PathFromMiddle"}, {{0, 1, 0}, {1, 0, 1}, {0, 1, 0}}, 1, {1, 0, 1}, {1, -1, 1}},
                      // Node 1 leaves the queue before node 2, so it becomes 3's parent.
                      SearchCase{{"FirstOutOfTheQueueIsParent"}, kDiamond, 0, {0, 1, 1, 2}, {-1, 0, 0, 1}},
                      SearchCase{{"WeightsDoNotMatter"},
                                 {{0, 100, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}},
                                 0,
                                 {0, 1, 1, 2},
                                 {-1, 0, 0, 1}},
                      SearchCase{
                          {"NothingReachable"}, kDiamond, 3, {kUnreached, kUnreached, kUnreached, 0}, {-1, -1, -1, -1}},
                      // Node 0 after renumbering is the matrix's row 2, the head of the chain.
                      SearchCase{{"RenumberedChain"}, {{0, 0, 0}, {5, 0, 0}, {0, 7, 0}}, 0, {0, 1, 2}, {-1, 0, 1}},
                      SearchCase{{"SelfLoopAtStart"}, {{3, 1}, {0, 0}}, 0, {0, 1}, {-1, 0}},
                      SearchCase{{"ArcToALowerRowRenumbered"}, {{0, 0}, {7, 0}}, 0, {0, 1}, {-1, 0}},
                      // Sources 0 and 3 become 0 and 1; old 1 becomes 3, reached from both.
                      SearchCase{{"RenumberedSources"},
                                 {{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}},
                                 1,
                                 {kUnreached, 0, kUnreached, 1},
                                 {-1, -1, -1, 1}}),
    case_name<SearchCase>);

struct OutOfRangeCase : NamedCase {
    AdjacencyMatrix matrix;
    std::int32_t start;
};

class SearchStartOutOfRange : public ::testing::TestWithParam<OutOfRangeCase> {};

TEST_P(SearchStartOutOfRange, IsRefused) {
    const Graph graph(GetParam().matrix);
    EXPECT_EQ(thrown_message<std::out_of_range>([&] { graph.bfs(GetParam().start); }), kRangeError);
}

// An empty matrix leaves no valid start, so even 0 is refused. For two nodes, -1 and 2 are the
// nearest values outside the range. The smallest value is written as a subtraction because
// 2147483648 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Starts, SearchStartOutOfRange,
                         ::testing::Values(OutOfRangeCase{{"EmptyMatrix"}, {}, 0},
                                           OutOfRangeCase{{"Negative"}, {{0, 1}, {1, 0}}, -1},
                                           OutOfRangeCase{{"NodeCount"}, {{0, 1}, {1, 0}}, 2},
                                           OutOfRangeCase{{"Smallest"}, {{0}}, -2147483647 - 1},
                                           OutOfRangeCase{{"Largest"}, {{0}}, kMaxCount}),
                         case_name<OutOfRangeCase>);

// This record has no nodes, like EmptyMatrix above, but its head arrays are empty instead of
// holding one 0. The start must therefore be refused before any head entry is read.
TEST(SearchOnDefaultRecord, IsRefused) {
    const Graph graph;
    EXPECT_EQ(thrown_message<std::out_of_range>([&] { graph.bfs(0); }), kRangeError);
}

}  // namespace
}  // namespace quenlith::test
