// A graph given as coordinates in any order (a COO matrix from an edge list)
// must give the record its rows give, arc for arc and weight for weight,
// whether it sorts in one band or in many, with short rows and long ones;
// a cell given twice is left to the matrix's own rule.
#include "builders/coordinate_rows.h"
#include "arc_lists.h"
#include "test_support.h"

#include <algorithm>
#include <cstddef>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quenlith::test {
namespace {

// The sorter of `arcs`, given them in a shuffled order.
CoordinateRows sorter_of(std::int32_t n, std::vector<Arc> arcs) {
    IndexList out_degrees(static_cast<std::size_t>(n), 0);
    IndexList in_degrees(static_cast<std::size_t>(n), 0);
    for (const Arc& arc : arcs) {
        ++out_degrees[static_cast<std::size_t>(arc.source)];
        ++in_degrees[static_cast<std::size_t>(arc.target)];
    }
    CoordinateRows sorter(n, std::move(out_degrees), std::move(in_degrees));
    std::shuffle(arcs.begin(), arcs.end(), std::mt19937(11));
    for (const Arc& arc : arcs) sorter.put(arc.source, arc.target, arc.weight);
    return sorter;
}

struct CoordinateCase : NamedCase {
    std::int32_t n;
    std::size_t arcs;
    bool acyclic;
};

class CoordinateRowsTest : public ::testing::TestWithParam<CoordinateCase> {};

TEST_P(CoordinateRowsTest, GivesTheRecordOfTheRows) {
    const CoordinateCase& c = GetParam();
    const std::vector<Arc> arcs = random_arcs(c.n, c.arcs, c.acyclic, 7);
    std::optional<SuccessorBuilder> successors = sorter_of(c.n, arcs).rows();
    ASSERT_TRUE(successors.has_value());
    const Graph graph(std::move(*successors));
    EXPECT_EQ(record_of(graph), record_of(by_rows(c.n, arcs)));
    expect_invariants(graph);
}

// A band holds 2^15 arcs on average; rows of more than 32 arcs sort apart.
INSTANTIATE_TEST_SUITE_P(Graphs, CoordinateRowsTest,
                         ::testing::Values(CoordinateCase{{"NoNodes"}, 0, 0, false},
                                           CoordinateCase{{"NoArcs"}, 5, 0, false},
                                           CoordinateCase{{"OneBand"}, 60, 400, false},
                                           CoordinateCase{{"OneBandAcyclic"}, 60, 400, true},
                                           CoordinateCase{{"ManyBands"}, 300000, 1200000, false},
                                           CoordinateCase{{"ManyBandsAcyclic"}, 300000, 1300000, true},
                                           CoordinateCase{{"LongRows"}, 2000, 300000, false}),
                         case_name<CoordinateCase>);

// Hubs among many nodes: long rows whose columns differ in three bytes, each
// of which the sort by column must take in turn.
TEST(CoordinateRows, SortsHubsOfWideColumns) {
    constexpr std::int32_t n = (1 << 17) + 5;
    std::vector<Arc> arcs = random_arcs(n, 3000, false, 5);
    std::mt19937 random(13);
    std::uniform_int_distribution<std::int32_t> node(0, n - 1);
    for (const std::int32_t hub : {0, 77777, n - 1}) {
        for (int k = 0; k < 700; ++k) arcs.push_back({hub, node(random), 1 + k % 9});
    }
    keep_one_arc_a_cell(arcs);
    std::optional<SuccessorBuilder> successors = sorter_of(n, arcs).rows();
    ASSERT_TRUE(successors.has_value());
    EXPECT_EQ(record_of(Graph(std::move(*successors))), record_of(by_rows(n, arcs)));
}

// In a short row and in a long one, sorted by a different method.
TEST(CoordinateRows, LeavesACellGivenTwiceToTheMatrix) {
    CoordinateRows sorter(3, {2, 0, 1}, {0, 2, 1});
    sorter.put(2, 1, 4);
    sorter.put(0, 1, 5);
    sorter.put(0, 1, -5);
    EXPECT_FALSE(std::move(sorter).rows().has_value());

    constexpr std::int32_t n = 1000;
    std::vector<Arc> hub;
    for (std::int32_t column = 0; column < 40; ++column) hub.push_back({0, column * 20, 1});
    hub.push_back({0, 400, 2});
    EXPECT_FALSE(sorter_of(n, hub).rows().has_value());
}

TEST(CoordinateRows, RefusesArcsBeyondTheCounts) {
    CoordinateRows extra(2, {1, 0}, {0, 1});
    extra.put(0, 1, 3);
    EXPECT_THROW(extra.put(0, 1, 3), std::logic_error);
    CoordinateRows missing(2, {1, 0}, {0, 1});
    EXPECT_THROW(std::move(missing).rows(), std::logic_error);
}

}  // namespace
}  // namespace quenlith::test
