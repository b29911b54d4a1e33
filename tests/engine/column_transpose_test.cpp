// A graph given by its columns (as a CSC matrix) must give the record its
// rows give, arc for arc and weight for weight, through each path of the
// predecessor placement that transposes the columns.
#include "column_transpose.h"
#include "predecessors/build_predecessors.h"
#include "test_support.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

namespace quenlith::test {
namespace {

struct Arc {
    std::int32_t source;
    std::int32_t target;
    std::int32_t weight;
};

// `count` distinct arcs drawn at random, weights in -9..9 but never 0; an
// acyclic graph's arcs follow a shuffled order of the nodes, so that its
// record is renumbered.
std::vector<Arc> random_arcs(std::int32_t n, std::size_t count, bool acyclic, unsigned seed) {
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
    const auto by_row = [](const Arc& a, const Arc& b) {
        return std::tie(a.source, a.target) < std::tie(b.source, b.target);
    };
    std::sort(arcs.begin(), arcs.end(), by_row);
    const auto same_cell = [](const Arc& a, const Arc& b) { return a.source == b.source && a.target == b.target; };
    arcs.erase(std::unique(arcs.begin(), arcs.end(), same_cell), arcs.end());
    return arcs;
}

// The record built row by row, as the CSR reader builds it.
Graph by_rows(std::int32_t n, const std::vector<Arc>& arcs) {
    SuccessorBuilder successors(n);
    successors.expect_arcs(arcs.size(), SuccessorBuilder::Columns::scattered);
    auto arc = arcs.begin();
    for (std::int32_t i = 0; i < n; ++i) {
        successors.begin_row();
        for (; arc != arcs.end() && arc->source == i; ++arc) successors.add_cell(arc->target, arc->weight);
    }
    return Graph(std::move(successors));
}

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
