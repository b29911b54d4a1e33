// load_from_file and the file-name constructor on valid files: every layout
// of the same cells gives the record the matrix constructor gives, and a load
// replaces whatever graph the record held.
#include "matrix_file/matrix_file_reader.h"
#include "stream_inputs.h"
#include "test_support.h"

#include <sstream>
#include <utility>

namespace quenlith::test {
namespace {

// Cyclic, so no renumbering: negative weights, a self-loop and zero cells.
const AdjacencyMatrix kMatrix = {{0, -7, 0}, {2, 0, 3}, {0, 4, 5}};

struct ReadCase : NamedCase {
    std::string bytes;
    AdjacencyMatrix matrix = kMatrix;
};

class MatrixFileReader : public TempDirTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(MatrixFileReader, LoadsTheMatrixRecord) {
    const Graph expected(GetParam().matrix);
    const Graph loaded(write_file("graph.txt", GetParam().bytes));
    EXPECT_EQ(record_of(loaded), record_of(expected));
    expect_invariants(loaded);
}

// Chunks this small put a boundary inside or right after every token.
TEST_P(MatrixFileReader, ReadsTheSameFromAStreamInChunksOfAnySize) {
    const Record expected = record_of(Graph(GetParam().matrix));
    for (const std::size_t chunk_bytes : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                          std::size_t{8}, std::size_t{9}, matrix_file::kChunkBytes}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk_bytes) + " bytes");
        std::istringstream stream(GetParam().bytes);
        EXPECT_EQ(record_of(Graph(read_matrix_text(stream, "graph.txt", InputLength::reported, chunk_bytes))),
                  expected);
    }
}

// A pipe cannot tell its size, and procfs, sysfs and some FUSE files say 0:
// neither may refuse a file by its size.
TEST_P(MatrixFileReader, ReadsTheSameWhenTheSizeIsUnknownOrReadsAsZero) {
    const Record expected = record_of(Graph(GetParam().matrix));
    UnsizedInput unsized(GetParam().bytes);
    SizeZeroInput size_zero(GetParam().bytes);
    // A pipe comes with no length; procfs's files are regular files.
    const std::pair<std::streambuf*, InputLength> sources[] = {{&unsized, InputLength::unknown},
                                                               {&size_zero, InputLength::reported}};
    for (const auto& [source, length] : sources) {
        std::istream input(source);
        EXPECT_EQ(record_of(Graph(read_matrix_text(input, "graph.txt", length))), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MatrixFileReader,
    ::testing::Values(
        ReadCase{{"AsWritten"}, "3\n0 -7 0 \n2 0 3 \n0 4 5 "},
        ReadCase{{"OneLineNoTrailingSpace"}, "3 0 -7 0 2 0 3 0 4 5"},
        ReadCase{{"OnePerLine"}, "3\n0\n-7\n0\n2\n0\n3\n0\n4\n5\n"},
        ReadCase{{"Tabs"}, "3\t0\t-7\t0\t2\t0\t3\t0\t4\t5\t"},
        ReadCase{{"CarriageReturnLineFeed"}, "3\r\n0 -7 0\r\n2 0 3\r\n0 4 5\r\n"},
        // The reader seeks back to the cells after counting them: in Windows'
        // text mode the bytes it counted and the offsets it seeks differ by the CRs.
        ReadCase{{"CarriageReturnLineFeedBeforeTheCount"}, "\r\n\r\n3\r\n0 -7 0\r\n2 0 3\r\n\r\n0 4\r\n5\r\n"},
        ReadCase{{"BlankLinesAndIndent"}, "\n\n  3\n\n 0 -7 0\n\n\n  2 0 3\n0   4 5\n\n"},
        ReadCase{{"VerticalTabAndFormFeed"}, "3\v0\f-7 0\v2 0 3\f0 4 5"},
        ReadCase{{"SignsAndLeadingZeros"}, "+3 0 -07 -0 +2 000 3 0 +4 05"},
        ReadCase{{"ValuesAfterTheLastCell"}, "3 0 -7 0 2 0 3 0 4 5 6 junk 99999999999999"},
        ReadCase{{"ExtremeCells"}, "2 0 -2147483648 2147483647 0", {{0, -2147483647 - 1}, {2147483647, 0}}},
        ReadCase{{"CountZero"}, "0", {}}, ReadCase{{"CountZeroThenJunk"}, "0\nnot read", {}},
        // Zero cells are taken in runs: runs of every length, across row ends,
        // and a run ending in a token that merely starts with 0.
        ReadCase{{"ZeroRunsOfEveryLength"},
                 "6\n1 0 0 0 0 0 \n0 2 0 0 0 0 \n0 0 3 0 0 0 \n0 0 0 4 0 0 \n0 0 0 0 5 0 \n0 0 0 0 0 6 ",
                 {{1, 0, 0, 0, 0, 0},
                  {0, 2, 0, 0, 0, 0},
                  {0, 0, 3, 0, 0, 0},
                  {0, 0, 0, 4, 0, 0},
                  {0, 0, 0, 0, 5, 0},
                  {0, 0, 0, 0, 0, 6}}},
        ReadCase{{"ZeroRunThenLeadingZeroToken"}, "3 0 0 0 0 05 0 0 0 0", {{0, 0, 0}, {0, 5, 0}, {0, 0, 0}}},
        ReadCase{{"TokenAcrossChunks"}, across_chunks("2", "-2147483648 0 0 -5", 4), {{-2147483647 - 1, 0}, {0, -5}}},
        ReadCase{{"LeadingZerosAcrossChunks"}, across_chunks("1", std::string(3000, '0') + "9", 1500), {{9}}},
        // Single-digit cells are taken four at a time: rows longer than one such
        // word, words cut short by a row end, the file's end or a chunk's end,
        // and words spoiled by a sign, a long token or other whitespace.
        ReadCase{{"FourCellWords"},
                 "5\n1 0 2 0 3 \n0 0 0 0 4 \n5 6 7 8 9 \n0 0 0 0 0 \n9 8 7 6 5",
                 {{1, 0, 2, 0, 3}, {0, 0, 0, 0, 4}, {5, 6, 7, 8, 9}, {0, 0, 0, 0, 0}, {9, 8, 7, 6, 5}}},
        ReadCase{{"FourCellWordsSpoiled"},
                 "4\n1 2\t3 4 +5 6 7 8 9 10 1 2 -3 4  5 6 0 0 0 0",
                 {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 1, 2}, {-3, 4, 5, 6}}},
        ReadCase{{"FourCellWordAcrossChunks"},
                 across_chunks("4", "1 2 3 4 5 6 7 8 0 0 0 0 9 9 9 9", 3),
                 {{1, 2, 3, 4}, {5, 6, 7, 8}, {0, 0, 0, 0}, {9, 9, 9, 9}}},
        // The arc 1 -> 0 is renumbered as for the matrix.
        ReadCase{{"Renumbered"}, "2\n0 0\n7 0", {{0, 0}, {7, 0}}}),
    case_name<ReadCase>);

class LargeMatrixFile : public TempDirTest, public ::testing::WithParamInterface<double> {};

// Larger than a chunk: the reader samples the first chunk and then counts the
// arcs of a dense file before reading it again, but reads a sparse one once.
TEST_P(LargeMatrixFile, LoadsTheMatrixRecordWhetherCountedFirstOrNot) {
    const AdjacencyMatrix matrix = random_matrix(800, GetParam(), false, 11);
    const std::string text = matrix_text(matrix);
    ASSERT_GT(text.size(), matrix_file::kChunkBytes);
    const Record expected = record_of(Graph(matrix));
    EXPECT_EQ(record_of(Graph(write_file("graph.txt", text))), expected);
    UnsizedInput unsized(text);
    std::istream input(&unsized);
    EXPECT_EQ(record_of(Graph(read_matrix_text(input, "graph.txt", InputLength::unknown))), expected);
}

INSTANTIATE_TEST_SUITE_P(Densities, LargeMatrixFile, ::testing::Values(0.01, 0.5));

// A string that counts the bytes read from it.
class CountedInput : public std::stringbuf {
public:
    explicit CountedInput(const std::string& text) : std::stringbuf(text, std::ios::in) {}
    std::size_t taken = 0;

protected:
    std::streamsize xsgetn(char* into, std::streamsize count) override {
        const std::streamsize got = std::stringbuf::xsgetn(into, count);
        taken += static_cast<std::size_t>(got);
        return got;
    }
};

// Text after the last cell is never read, by the count of a dense file's
// arcs either: it stops with the chunk that holds the last cell.
TEST(DenseMatrixFile, IsReadNoFurtherThanTheChunkThatEndsItsCells) {
    std::string text = "4\n";
    for (int cell = 0; cell < 16; ++cell) text += "1 ";
    const std::size_t cells_end = text.size();
    for (std::size_t k = 0; k < 4 * matrix_file::kChunkBytes; k += 2) text += "5 ";
    CountedInput counted(text);
    std::istream input(&counted);
    const Graph loaded(read_matrix_text(input, "graph.txt", InputLength::reported));
    EXPECT_EQ(record_of(loaded), record_of(Graph(AdjacencyMatrix(4, IndexList(4, 1)))));
    // The node count's chunk, the count's and the cells' own.
    EXPECT_LE(counted.taken, 3 * (cells_end + matrix_file::kChunkBytes));
}

class LoadIntoHeldGraph : public TempDirTest {};

// The load must leave no trace of the earlier graph, whatever its size.
TEST_F(LoadIntoHeldGraph, GivesTheRecordOfAFreshLoad) {
    const std::string small = write_file("small.txt", "3\n0 -7 0 \n2 0 3 \n0 4 5 ");
    const std::string acyclic = write_file("acyclic.txt", "2\n0 0\n7 0");
    const Graph fresh(small);
    Graph held_loaded(acyclic);
    Graph held_larger(random_matrix(12, 0.4, false, 3));
    Graph held_default;
    for (Graph* graph : {&held_loaded, &held_larger, &held_default}) {
        graph->load_from_file(small);
        EXPECT_EQ(record_of(*graph), record_of(fresh));
        expect_invariants(*graph);
    }
}

}  // namespace
}  // namespace quenlith::test
