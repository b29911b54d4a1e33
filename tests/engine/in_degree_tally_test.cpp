// The byte-wide in-degree tally must give every node's full count: arcs
// that are not arcs change nothing, and each 256th arc to a node carries.
#include "builders/in_degree_tally.h"
#include "test_support.h"

#include <algorithm>
#include <cstddef>

namespace quenlith::test {
namespace {

struct TallyCase : NamedCase {
    IndexList in_degrees;
};

class ByteTally : public ::testing::TestWithParam<TallyCase> {};

TEST_P(ByteTally, GivesEveryCountInFull) {
    const IndexList& expected = GetParam().in_degrees;
    InDegreeTally tally(expected.size());
    // The arcs reach their nodes in turn, as a sparse matrix's rows do, each
    // beside a cell that is no arc.
    IndexList left = expected;
    for (bool any = true; any;) {
        any = false;
        for (std::size_t node = 0; node < left.size(); ++node) {
            if (left[node] == 0) continue;
            tally.raise(static_cast<std::int32_t>(node), true);
            tally.raise(static_cast<std::int32_t>(node), false);
            any |= --left[node] > 0;
        }
    }
    EXPECT_EQ(tally.in_degrees(), expected);
}

INSTANTIATE_TEST_SUITE_P(Counts, ByteTally,
                         ::testing::Values(TallyCase{{"NoNodes"}, {}}, TallyCase{{"NoArcs"}, {0, 0, 0}},
                                           TallyCase{{"WithinAByte"}, {1, 0, 254, 255}},
                                           TallyCase{{"AtEachCarry"}, {256, 512, 768}},
                                           TallyCase{{"AroundCarries"}, {255, 257, 511, 513, 0}},
                                           TallyCase{{"ManyCarries"}, {100000, 3}}),
                         case_name<TallyCase>);

}  // namespace
}  // namespace quenlith::test
