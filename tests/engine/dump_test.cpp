// The structure dump: the exact text written to std::cout for small records.
#include "test_support.h"

namespace quenlith::test {
namespace {

struct DumpCase : NamedCase {
    GraphFactory make;
    std::string text;
};

class Dump : public ::testing::TestWithParam<DumpCase> {};

TEST_P(Dump, WritesTheEightArraysUnderTheirHeaders) {
    const Graph graph = GetParam().make();
    EXPECT_EQ(captured_cout([&] { graph.print(); }), GetParam().text);
    expect_invariants(graph);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Dump,
    ::testing::Values(
        DumpCase{{"DefaultRecord"},
                 [] { return Graph(); },
                 "HeadSucc :\n\nSucc :\n\nWeightsSucc :\n\nHeadPred :\n\nPred :\n\nWeightsPred :\n\n"
                 "Demi degre Int :\n\nDemi degre Ext :\n\n"},
        DumpCase{{"EmptyMatrix"},
                 from_matrix({}),
                 "HeadSucc :\n0 \nSucc :\n\nWeightsSucc :\n\nHeadPred :\n0 \nPred :\n\nWeightsPred :\n\n"
                 "Demi degre Int :\n\nDemi degre Ext :\n\n"},
        DumpCase{{"TwoCycle"},
                 from_matrix({{0, 1}, {1, 0}}),
                 "HeadSucc :\n0 1 2 \nSucc :\n1 0 \nWeightsSucc :\n1 1 \nHeadPred :\n0 1 2 \nPred :\n1 0 \n"
                 "WeightsPred :\n1 1 \nDemi degre Int :\n1 1 \nDemi degre Ext :\n1 1 \n"},
        DumpCase{{"Renumbered"},
                 from_matrix({{0, 0}, {5, 0}}),
                 "HeadSucc :\n0 1 1 \nSucc :\n1 \nWeightsSucc :\n5 \nHeadPred :\n0 0 1 \nPred :\n0 \n"
                 "WeightsPred :\n5 \nDemi degre Int :\n0 1 \nDemi degre Ext :\n1 0 \n"},
        DumpCase{{"NegativeAndExtremeWeights"},
                 from_matrix({{0, -2147483647 - 1}, {-3, 0}}),
                 "HeadSucc :\n0 1 2 \nSucc :\n1 0 \nWeightsSucc :\n-2147483648 -3 \nHeadPred :\n0 1 2 \n"
                 "Pred :\n1 0 \nWeightsPred :\n-3 -2147483648 \nDemi degre Int :\n1 1 \nDemi degre Ext :\n1 1 \n"}),
    case_name<DumpCase>);

TEST(DumpTwice, WritesTheSameTextTwiceAndChangesNothing) {
    const Graph graph({{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}});
    const Record before = record_of(graph);
    const std::string once = captured_cout([&] { graph.print(); });
    EXPECT_EQ(captured_cout([&] {
                  graph.print();
                  graph.print();
              }),
              once + once);
    EXPECT_EQ(record_of(graph), before);
}

}  // namespace
}  // namespace quenlith::test
