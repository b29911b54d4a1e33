// The search's two ways of taking a level, checked against a plain
// first-in-first-out search from every start: the default choice, and every
// level taken from the unreached side, with the level's queue order rebuilt
// both by parent rank (rows in increasing order) and by re-reading the
// parents' rows (rows in any order, as after a renumbering).
#include "test_support.h"

#include <algorithm>
#include <deque>

namespace quenlith::test {
namespace {

// The search as a queue gives it, one node at a time.
std::pair<IndexList, IndexList> first_in_first_out(const Graph& graph, std::int32_t start) {
    const auto n = static_cast<std::size_t>(graph.get_num_nodes());
    IndexList distances(n, kUnreached);
    IndexList parents(n, -1);
    std::deque<std::int32_t> queue{start};
    distances[static_cast<std::size_t>(start)] = 0;
    while (!queue.empty()) {
        const std::int32_t u = queue.front();
        queue.pop_front();
        for (std::int32_t k = graph.head_succ()[static_cast<std::size_t>(u)];
             k < graph.head_succ()[static_cast<std::size_t>(u) + 1]; ++k) {
            const auto v = static_cast<std::size_t>(graph.succ()[static_cast<std::size_t>(k)]);
            if (distances[v] != kUnreached) continue;
            distances[v] = distances[static_cast<std::size_t>(u)] + 1;
            parents[v] = u;
            queue.push_back(static_cast<std::int32_t>(v));
        }
    }
    return {distances, parents};
}

bool rows_sorted_in(const Graph& graph) {
    for (std::size_t v = 0; v + 1 < graph.head_succ().size(); ++v) {
        const auto first = graph.succ().begin() + graph.head_succ()[v];
        const auto last = graph.succ().begin() + graph.head_succ()[v + 1];
        if (!std::is_sorted(first, last)) return false;
    }
    return true;
}

// Two graphs side by side with no arc between them.
AdjacencyMatrix side_by_side(const AdjacencyMatrix& left, const AdjacencyMatrix& right) {
    const std::size_t n = left.size() + right.size();
    AdjacencyMatrix matrix(n, IndexList(n, 0));
    for (std::size_t i = 0; i < left.size(); ++i) std::copy(left[i].begin(), left[i].end(), matrix[i].begin());
    for (std::size_t i = 0; i < right.size(); ++i) {
        std::copy(right[i].begin(), right[i].end(), matrix[left.size() + i].begin() + left.size());
    }
    return matrix;
}

AdjacencyMatrix with_self_loops(AdjacencyMatrix matrix) {
    for (std::size_t i = 0; i < matrix.size(); i += 3) matrix[i][i] = 5;
    return matrix;
}

struct DirectionCase : NamedCase {
    AdjacencyMatrix matrix;
    bool rows_sorted;  // false: renumbered, and some row is out of order
};

class SearchDirections : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(SearchDirections, GiveTheQueuesResultFromEveryStart) {
    const DirectionCase& row = GetParam();
    const Graph graph(row.matrix);
    ASSERT_EQ(rows_sorted_in(graph), row.rows_sorted);
    const SearchArcs any_order{graph.head_succ(), graph.succ(), graph.head_pred(), graph.pred(), false};
    const SearchArcs in_order{graph.head_succ(), graph.succ(), graph.head_pred(), graph.pred(), true};
    for (std::int32_t start = 0; start < graph.get_num_nodes(); ++start) {
        SCOPED_TRACE(start);
        const auto expected = first_in_first_out(graph, start);
        EXPECT_EQ(graph.bfs(start), expected);
        EXPECT_EQ(breadth_first_search_bottom_up(any_order, start), expected);
        if (row.rows_sorted) EXPECT_EQ(breadth_first_search_bottom_up(in_order, start), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Graphs, SearchDirections,
    ::testing::Values(DirectionCase{{"SparseCyclic"}, random_matrix(70, 0.04, false, 1), true},
                      DirectionCase{{"DenseCyclic"}, random_matrix(60, 0.3, false, 2), true},
                      // Over 64 nodes, so that the reached bits span words and end mid-word.
                      DirectionCase{{"SparseRenumbered"}, random_matrix(90, 0.05, true, 3), false},
                      DirectionCase{{"DenseRenumbered"}, random_matrix(50, 0.4, true, 4), false},
                      DirectionCase{{"DisconnectedCyclic"},
                                    side_by_side(random_matrix(40, 0.1, false, 5), random_matrix(30, 0.1, false, 6)),
                                    true},
                      DirectionCase{{"DisconnectedRenumbered"},
                                    side_by_side(random_matrix(40, 0.1, true, 7), random_matrix(30, 0.2, true, 8)),
                                    false},
                      DirectionCase{{"SelfLoops"}, with_self_loops(random_matrix(64, 0.08, false, 9)), true},
                      DirectionCase{{"NoArcs"}, AdjacencyMatrix(5, IndexList(5, 0)), true}),
    case_name<DirectionCase>);

}  // namespace
}  // namespace quenlith::test
