// save_to_file and the writer's stream entry: the exact bytes of the matrix
// text format, in the numbering left by the renumbering, whatever the order
// of the arcs inside a block, and their length known beforehand.
#include "matrix_file/matrix_file_writer.h"
#include "test_support.h"

#include <sstream>

namespace quenlith::test {
namespace {

struct WriteCase : NamedCase {
    GraphFactory make;
    std::string bytes;
};

class MatrixFileWriter : public TempDirTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(MatrixFileWriter, WritesTheExactBytes) {
    const Graph graph = GetParam().make();
    const Record before = record_of(graph);
    graph.save_to_file(path("graph.txt"));
    EXPECT_EQ(read_file(path("graph.txt")), GetParam().bytes);
    std::ostringstream text;
    write_matrix_text(graph.get_num_nodes(), graph.successor_rows(), text);
    EXPECT_EQ(text.str(), GetParam().bytes);
    EXPECT_EQ(matrix_text_size(graph.get_num_nodes(), graph.successor_rows()), GetParam().bytes.size());
    EXPECT_EQ(record_of(graph), before);
    expect_invariants(graph);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, MatrixFileWriter,
    ::testing::Values(
        WriteCase{{"DefaultRecord"}, [] { return Graph(); }, "0\n"}, WriteCase{{"EmptyMatrix"}, from_matrix({}), "0\n"},
        WriteCase{{"TwoCycle"}, from_matrix({{0, 1}, {1, 0}}), "2\n0 1 \n1 0 "},
        WriteCase{{"Path"}, from_matrix({{0, 1, 0}, {1, 0, 1}, {0, 1, 0}}), "3\n0 1 0 \n1 0 1 \n0 1 0 "},
        WriteCase{{"RenumberedArc"}, from_matrix({{0, 0}, {5, 0}}), "2\n0 5 \n0 0 "},
        WriteCase{{"RenumberedChain"}, from_matrix({{0, 0, 0}, {5, 0, 0}, {0, 7, 0}}), "3\n0 7 0 \n0 0 5 \n0 0 0 "},
        // Node 0's block lists target 3 before target 2.
        WriteCase{{"UnsortedBlock"},
                  from_matrix({{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}}),
                  "4\n0 0 6 4 \n0 0 0 9 \n0 0 0 0 \n0 0 0 0 "},
        WriteCase{{"NegativeSelfLoop"}, from_matrix({{-7}}), "1\n-7 "},
        WriteCase{{"Diagonal"}, from_matrix({{0, 0}, {2, 3}}), "2\n0 0 \n2 3 "},
        WriteCase{{"ExtremeWeights"},
                  from_matrix({{0, -2147483647 - 1}, {2147483647, 0}}),
                  "2\n0 -2147483648 \n2147483647 0 "}),
    case_name<WriteCase>);

// What a save written in place reserves must be the text's exact length.
TEST(SavedTextSize, IsTheLengthOfTheText) {
    for (const std::int32_t n : {1, 9, 10, 11, 101}) {
        for (const bool acyclic : {false, true}) {
            const Graph graph(random_matrix(n, 0.4, acyclic, static_cast<unsigned>(n)));
            std::ostringstream text;
            write_matrix_text(graph.get_num_nodes(), graph.successor_rows(), text);
            EXPECT_EQ(matrix_text_size(graph.get_num_nodes(), graph.successor_rows()), text.str().size())
                << n << (acyclic ? " acyclic" : "");
        }
    }
}

class MatrixFileOverwrite : public TempDirTest {};

TEST_F(MatrixFileOverwrite, ReplacesTheWholeContent) {
    const std::string file = write_file("graph.txt", std::string(1000, '7'));
    Graph({{0, 1}, {1, 0}}).save_to_file(file);
    EXPECT_EQ(read_file(file), "2\n0 1 \n1 0 ");
}

}  // namespace
}  // namespace quenlith::test
