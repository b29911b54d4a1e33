// A graph read from rows where they lie (a CSR matrix's arrays) must give
// the record, and the searches, that its rows give when copied in row by
// row: renumbered straight from those rows when acyclic, copied when not,
// and the rows themselves left as they were.
#include "builders/rows_in_place.h"
#include "arc_lists.h"
#include "test_support.h"

#include <cstddef>
#include <vector>

namespace quenlith::test {
namespace {

// Arcs from every one of `sources` nodes into one node: more predecessors
// than a byte counts.
std::vector<Arc> fan_in(std::int32_t sources) {
    std::vector<Arc> arcs;
    for (std::int32_t i = 1; i <= sources; ++i) arcs.push_back({i, 0, i % 9 + 1});
    return arcs;
}

struct InPlaceCase : NamedCase {
    std::int32_t n;
    std::vector<Arc> arcs;
};

class RowsInPlace : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(RowsInPlace, GiveTheRecordOfTheRowsCopiedIn) {
    const InPlaceCase& c = GetParam();
    const CsrRows csr(c.n, c.arcs);
    const CsrRows untouched = csr;
    const Graph graph(successors_from_rows(c.n, csr.rows(), csr.in_degrees));
    const Graph expected = by_rows(c.n, c.arcs);
    EXPECT_EQ(record_of(graph), record_of(expected));
    expect_invariants(graph);
    // The searches read whether rows were renumbered, which changes the
    // order in which a level's queue is rebuilt.
    for (std::int32_t start = 0; start < std::min(c.n, 3); ++start) EXPECT_EQ(graph.bfs(start), expected.bfs(start));
    EXPECT_EQ(csr.head, untouched.head);
    EXPECT_EQ(csr.targets, untouched.targets);
    EXPECT_EQ(csr.weights, untouched.weights);
}

// Above 2^20 arcs the predecessors are placed in bands, into arrays of their
// own: a renumbering from rows in place frees none to serve again.
INSTANTIATE_TEST_SUITE_P(Graphs, RowsInPlace,
                         ::testing::Values(InPlaceCase{{"NoNodes"}, 0, {}}, InPlaceCase{{"NoArcs"}, 4, {}},
                                           InPlaceCase{{"SmallCyclic"}, 60, random_arcs(60, 400, false, 3)},
                                           InPlaceCase{{"SmallAcyclic"}, 60, random_arcs(60, 400, true, 4)},
                                           InPlaceCase{{"CycleOfOne"}, 3, {{0, 1, 2}, {2, 2, 5}}},
                                           InPlaceCase{{"FanInPastAByte"}, 301, fan_in(300)},
                                           // Wide levels, which the search takes from the unreached side.
                                           InPlaceCase{{"DenseAcyclic"}, 3000, random_arcs(3000, 400000, true, 8)},
                                           InPlaceCase{{"LargeCyclic"}, 200000, random_arcs(200000, 1200000, false, 5)},
                                           InPlaceCase{
                                               {"LargeAcyclic"}, 200000, random_arcs(200000, 1300000, true, 6)}),
                         case_name<InPlaceCase>);

}  // namespace
}  // namespace quenlith::test
