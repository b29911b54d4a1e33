// A graph given by its columns (as a CSC matrix) must give the record its
// rows give, arc for arc and weight for weight, through each path of the
// predecessor placement that transposes the columns.
#include "builders/column_transpose.h"
#include "arc_lists.h"
#include "predecessors/build_predecessors.h"
#include "test_support.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

namespace quenlith::test {
namespace {

// The same arcs as columns, each column's sources rising.
ColumnIndex columns_of(std::int32_t n, std::vector<Arc> arcs) {
    std::sort(arcs.begin(), arcs.end(),
              [](const Arc& a, const Arc& b) { return std::tie(a.target, a.source) < std::tie(b.target, b.source); });
    ColumnIndex columns{
        n, IndexList(static_cast<std::size_t>(n) + 1, 0), {}, {}, IndexList(static_cast<std::size_t>(n), 0)};
    for (const Arc& arc : arcs) {
        ++columns.starts[static_cast<std::size_t>(arc.target) + 1];
        columns.sources.push_back(arc.source);
        columns.weights.push_back(arc.weight);
        ++columns.out_degrees[static_cast<std::size_t>(arc.source)];
    }
    std::partial_sum(columns.starts.begin(), columns.starts.end(), columns.starts.begin());
    return columns;
}

struct ColumnCase : NamedCase {
    std::int32_t n;
    std::size_t arcs;
    bool acyclic;
    PredecessorPlacement transpose;  // the path that turns the columns into rows
};

class ColumnTranspose : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnTranspose, GivesTheRecordOfTheRows) {
    const ColumnCase& c = GetParam();
    const std::vector<Arc> arcs = random_arcs(c.n, c.arcs, c.acyclic, 7);
    SuccessorBuilder successors = successors_from_columns(columns_of(c.n, arcs));
    EXPECT_EQ(last_predecessor_placement(), c.transpose);
    const Graph graph(std::move(successors));
    EXPECT_EQ(record_of(graph), record_of(by_rows(c.n, arcs)));
    expect_invariants(graph);
}

// The bands take 2^20 arcs or more; rows groups where an average row reaches
// every band (dense rows), arc by arc where it does not.
INSTANTIATE_TEST_SUITE_P(
    Graphs, ColumnTranspose,
    ::testing::Values(ColumnCase{{"NoNodes"}, 0, 0, false, PredecessorPlacement::one_sweep},
                      ColumnCase{{"NoArcs"}, 5, 0, false, PredecessorPlacement::one_sweep},
                      ColumnCase{{"SmallCyclic"}, 60, 400, false, PredecessorPlacement::one_sweep},
                      ColumnCase{{"SmallAcyclic"}, 60, 400, true, PredecessorPlacement::one_sweep},
                      ColumnCase{{"DenseRowsInBands"}, 2000, 1300000, false, PredecessorPlacement::bands_by_row_groups},
                      ColumnCase{{"SparseRowsInBands"}, 300000, 1200000, false, PredecessorPlacement::bands},
                      ColumnCase{{"SparseAcyclicInBands"}, 300000, 1300000, true, PredecessorPlacement::bands}),
    case_name<ColumnCase>);

TEST(ColumnTranspose, RefusesABuilderThatHasRows) {
    SuccessorBuilder successors(1);
    successors.begin_row();
    EXPECT_THROW(successors.take_whole_rows({0, 0}, {}, {}, {0}), std::logic_error);
}

}  // namespace
}  // namespace quenlith::test
