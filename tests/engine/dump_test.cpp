// The structure dump: the exact text written to std::cout for small records.
#include "test_support.h"

#include <iostream>
#include <streambuf>

namespace quenlith::test {
namespace {

// Compares what graph.print() sends to std::cout, byte for byte, with expected text for a table of
// small graphs. Each case holds a factory rather than a graph, so the record is built inside the
// test body. Two further tests work on single graphs: one prints repeatedly and compares the
// record before and after, the other puts its own stream buffer under std::cout, makes a print
// fail and then prints again. That last test depends on the order in which the buffer is broken,
// mended and replaced.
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

// An empty array still gives its header and an empty line, while a filled one has a space after
// each entry, the last included. DefaultRecord and EmptyMatrix differ only in the two head arrays:
// the first has none, the second the single 0 of zero nodes. In Renumbered the cell at row 1,
// column 0 comes out as the arc 0 -> 1, hence HeadSucc 0 1 1.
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
                 "Pred :\n1 0 \nWeightsPred :\n-3 -2147483648 \nDemi degre Int :\n1 1 \nDemi degre Ext :\n1 1 \n"},
        // Predecessor blocks list their sources in decreasing order.
        DumpCase{{"Complete"},
                 from_matrix({{0, 2, 3}, {4, 0, 5}, {6, 7, 0}}),
                 "HeadSucc :\n0 2 4 6 \nSucc :\n1 2 0 2 0 1 \nWeightsSucc :\n2 3 4 5 6 7 \n"
                 "HeadPred :\n0 2 4 6 \nPred :\n2 1 2 0 1 0 \nWeightsPred :\n6 4 7 2 5 3 \nDemi degre Int :\n2 2 2 "
                 "\nDemi degre Ext :\n2 2 2 \n"},
        // After renumbering, the block of node 0 lists target 3 before target 2.
        DumpCase{{"UnsortedBlock"},
                 from_matrix({{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}}),
                 "HeadSucc :\n0 2 3 3 3 \nSucc :\n3 2 3 \nWeightsSucc :\n4 6 9 \n"
                 "HeadPred :\n0 0 0 1 3 \nPred :\n0 1 0 \nWeightsPred :\n6 9 4 \nDemi degre Int :\n0 0 1 2 \nDemi "
                 "degre Ext :\n2 1 0 0 \n"}),
    case_name<DumpCase>);

TEST(DumpTwice, WritesTheSameTextTwiceAndChangesNothing) {
    const Graph graph({{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}});
    const Record before = record_of(graph);
    const std::string once = captured_cout([&] { graph.print(); });
    // Both prints go into one capture, so anything the first left behind in the stream or the
    // graph would show in the second half.
    EXPECT_EQ(captured_cout([&] {
                  graph.print();
                  graph.print();
              }),
              once + once);
    EXPECT_EQ(record_of(graph), before);
}

// Standard output that refuses every byte while `broken` is set, as a full
// disk or a closed pipe does, and keeps what it is given otherwise.
class BreakableOutput : public std::streambuf {
public:
    bool broken = false;
    std::string text;

protected:
    // A count short of `size` is how a stream buffer reports failure, and it makes the inserting
    // stream set its error state.
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        if (broken) return 0;
        text.append(data, static_cast<std::size_t>(size));
        return size;
    }
    // No put area is ever set, so single characters arrive here one by one and nothing from a
    // broken spell can wait in a buffer and surface later.
    int_type overflow(int_type c) override {
        if (broken || traits_type::eq_int_type(c, traits_type::eof())) return traits_type::eof();
        text += traits_type::to_char_type(c);
        return c;
    }
};

// Swapping the buffer would itself clear the stream's state, so the same
// buffer breaks and mends under std::cout.
TEST(DumpAfterAFailedOne, IsWrittenWhole) {
    const Graph graph({{0, 1}, {1, 0}});
    const std::string expected = captured_cout([&] { graph.print(); });
    BreakableOutput output;
    std::streambuf* const saved = std::cout.rdbuf(&output);
    output.broken = true;
    graph.print();
    // Read before the buffer is restored, because rdbuf(saved) clears the stream's state.
    const bool failed = std::cout.fail();
    output.broken = false;
    // Nothing here clears the error state between the two prints, so the text can be whole only if
    // print() copes with it by itself.
    graph.print();
    std::cout.rdbuf(saved);
    EXPECT_TRUE(failed);
    EXPECT_EQ(output.text, expected);
}

}  // namespace
}  // namespace quenlith::test
