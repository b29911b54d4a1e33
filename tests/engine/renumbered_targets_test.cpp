// A renumbering gives its rows' targets their new numbers itself, or, from
// millions of nodes on, hands them over in the old numbers for the
// predecessor placement to renumber: in its banded first pass, or in a pass
// of their own before one sweep. Whichever path, from rows in place or rows
// copied in, the successor index must be the one a plain Kahn's order gives.
#include "arc_lists.h"
#include "builders/rows_in_place.h"
#include "predecessors/build_predecessors.h"
#include "topological_renumber.h"

#include <cstdint>
#include <vector>

namespace quenlith::test {
namespace {

// A side x side grid, nodes numbered row by row, arcs right and down: the
// renumbering takes it along its anti-diagonals, and every arc still ends
// near its source.
std::vector<Arc> grid_arcs(std::int32_t side) {
    std::vector<Arc> arcs;
    for (std::int32_t v = 0; v < side * side; ++v) {
        if (v % side + 1 < side) arcs.push_back({v, v + 1, v % 7 + 1});
        if (v + side < side * side) arcs.push_back({v, v + side, -(v % 5 + 1)});
    }
    return arcs;
}

constexpr auto kManyNodes = static_cast<std::int32_t>(kTargetsLeftOldFrom);

struct RenumberedCase : NamedCase {
    std::int32_t n;
    std::vector<Arc> arcs;
    PredecessorPlacement placement;  // the path the case is there to take
};

class RenumberedTargets : public ::testing::TestWithParam<RenumberedCase> {};

TEST_P(RenumberedTargets, AreThoseOfAPlainKahnOrder) {
    const RenumberedCase& c = GetParam();
    const CsrRows expected = renumbered_by_kahn(c.n, c.arcs);
    const CsrRows csr(c.n, c.arcs);
    const Graph in_place(successors_from_rows(c.n, csr.rows(), csr.in_degrees));
    EXPECT_EQ(last_predecessor_placement(), c.placement);
    const Graph copied = by_rows(c.n, c.arcs);
    EXPECT_EQ(last_predecessor_placement(), c.placement);
    for (const Graph* graph : {&in_place, &copied}) {
        EXPECT_EQ(graph->head_succ(), expected.head);
        EXPECT_EQ(graph->succ(), expected.targets);
        EXPECT_EQ(graph->weights_succ(), expected.weights);
        EXPECT_EQ(graph->demi_degre_int(), expected.in_degrees);
        expect_invariants(*graph);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, RenumberedTargets,
    ::testing::Values(
        RenumberedCase{{"SmallShuffled"}, 500, random_arcs(500, 4000, true, 11), PredecessorPlacement::one_sweep},
        // Over 2^20 arcs, all near: one sweep.
        RenumberedCase{{"Grid"}, 1024 * 1024, grid_arcs(1024), PredecessorPlacement::one_sweep},
        // Targets in no order: bands.
        RenumberedCase{{"LargeShuffled"}, 300000, random_arcs(300000, 1500000, true, 12), PredecessorPlacement::bands},
        // Numbers left to the placement: a pass of their own, then one sweep.
        RenumberedCase{{"ManyNodesFewArcs"},
                       kManyNodes,
                       random_arcs(kManyNodes, 400000, true, 14),
                       PredecessorPlacement::one_sweep},
        // Numbers left to the placement: given in the banded first pass.
        RenumberedCase{
            {"ManyNodes"}, kManyNodes, random_arcs(kManyNodes, 1100000, true, 13), PredecessorPlacement::bands}),
    case_name<RenumberedCase>);

}  // namespace
}  // namespace quenlith::test
