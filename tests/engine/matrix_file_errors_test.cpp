// Matrix files that cannot be loaded or saved: each failure has its exact
// exception and message, and a failed load leaves the record exactly as it was.
#include "matrix_file/matrix_file_reader.h"
#include "stream_inputs.h"
#include "test_support.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace quenlith::test {
namespace {

// Acyclic and renumbered, so a partial load would show in every array.
const AdjacencyMatrix kHeld = {{0, 4, 6, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 9, 0, 0}};

// Loads `file` into a graph that holds another one and returns the message of
// the `Exception` thrown; the record must be unchanged, and the file-name
// constructor must fail the same way.
template <typename Exception>
std::string failed_load_message(const std::string& file) {
    Graph graph(kHeld);
    const Record before = record_of(graph);
    const std::string message = thrown_message<Exception>([&] { graph.load_from_file(file); });
    EXPECT_EQ(record_of(graph), before);
    expect_invariants(graph);
    EXPECT_EQ(thrown_message<Exception>([&] { Graph fresh(file); }), message);
    return message;
}

struct InvalidCase : NamedCase {
    std::string bytes;
    std::string problem;  // what the message must name after its prefix
};

class InvalidMatrixFile : public TempDirTest, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidMatrixFile, IsRefusedWithWhatAndWhere) {
    const std::string file = write_file("graph.txt", GetParam().bytes);
    const std::string message = failed_load_message<std::invalid_argument>(file);
    const std::string prefix = "Invalid matrix file \"" + file + "\": ";
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    EXPECT_NE(message.find(GetParam().problem, prefix.size()), std::string::npos) << message;
}

// Where the chunks end must not change what is refused, nor the message.
TEST_P(InvalidMatrixFile, IsRefusedAlikeFromAStreamInChunksOfAnySize) {
    const std::string file = write_file("graph.txt", GetParam().bytes);
    const std::string message = thrown_message<std::invalid_argument>([&] { Graph graph(file); });
    for (const std::size_t chunk_bytes :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{8}, std::size_t{9}}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk_bytes) + " bytes");
        std::istringstream stream(GetParam().bytes);
        EXPECT_EQ(thrown_message<std::invalid_argument>(
                      [&] { read_matrix_text(stream, file, InputLength::reported, chunk_bytes); }),
                  message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Contents, InvalidMatrixFile,
    ::testing::Values(
        InvalidCase{{"Empty"}, "", "no node count"}, InvalidCase{{"OnlyWhitespace"}, " \n\t\r\n", "no node count"},
        InvalidCase{{"CountNotInteger"}, "two 0 1 1 0", "node count \"two\""},
        InvalidCase{{"CountFraction"}, "2.0 0 1 1 0", "node count \"2.0\""},
        InvalidCase{{"CountAboveRange"}, "2147483648 0", "node count 2147483648"},
        // Long enough for four cells, but holding three.
        InvalidCase{{"EndsBeforeTheLastCell"}, "2\n0 1\n1          ", "cell (row 1, column 1)"},
        InvalidCase{{"CellNotInteger"}, "2\n0 1\nx 0", "cell (row 1, column 0)"},
        InvalidCase{{"CellWithTrailingLetters"}, "2\n0 1x\n1 0", "cell (row 0, column 1)"},
        InvalidCase{
            {"FourCellWordEndingInALetter"}, "4\n1 2 3 4x 0 0 0 0 0 0 0 0 0 0 0 0", "cell (row 0, column 3) is \"4x\""},
        InvalidCase{{"CellFraction"}, "2\n0 1.5\n1 0", "cell (row 0, column 1)"},
        InvalidCase{{"LoneSign"}, "2\n0 -\n1 0", "cell (row 0, column 1)"},
        InvalidCase{{"NulByteInCell"}, std::string("2\n0 1\n\0 0", 9), "cell (row 1, column 0)"},
        InvalidCase{{"CellAboveRange"}, "2\n0 2147483648\n1 0", "cell (row 0, column 1)"},
        InvalidCase{{"CellBelowRange"}, "2\n0 1\n-2147483649 0", "cell (row 1, column 0)"},
        // Three nodes need 9 cells, at least 17 bytes after the count.
        InvalidCase{{"CountBeyondTheFileSize"}, "3\n0 0 0 0 0 0 0 0", "node count 3"},
        InvalidCase{
            {"BadTokenAcrossChunks"}, across_chunks("2\n0 1 ", "12x456 0", 3), "cell (row 1, column 0) is \"12x456\""},
        InvalidCase{{"LongTokenAcrossChunksIsShortened"},
                    across_chunks("1 ", std::string(100, '7') + "x", 50),
                    "is \"" + std::string(40, '7') + "...\""},
        // Refused from the file's size, before anything is sized by the count.
        InvalidCase{{"HugeCountInATinyFile"}, "2000000000 0 0 0 0 0", "node count 2000000000"}),
    case_name<InvalidCase>);

struct NegativeCountCase : NamedCase {
    std::string bytes;
};

class NegativeNodeCount : public TempDirTest, public ::testing::WithParamInterface<NegativeCountCase> {};

TEST_P(NegativeNodeCount, IsAVectorTooLong) {
    const std::string file = write_file("graph.txt", GetParam().bytes);
    EXPECT_EQ(failed_load_message<std::length_error>(file), "vector too long");
}

INSTANTIATE_TEST_SUITE_P(Counts, NegativeNodeCount,
                         ::testing::Values(NegativeCountCase{{"MinusOne"}, "-1\n"},
                                           NegativeCountCase{{"Smallest"}, "-2147483648 0 0 0"}),
                         case_name<NegativeCountCase>);

std::string repeated(const std::string& text, std::size_t times) {
    std::string result;
    for (std::size_t k = 0; k < times; ++k) result += text;
    return result;
}

struct EndlessCase : NamedCase {
    std::string head;
    char fill;
    std::string problem;
};

class EndlessToken : public ::testing::TestWithParam<EndlessCase> {};

// Only the token's start shows in the message, so nothing after it is read:
// the first chunk settles it, however long the input.
TEST_P(EndlessToken, IsRefusedWithinTheFirstChunk) {
    UnsizedInput source(GetParam().head, true, GetParam().fill);
    std::istream input(&source);
    const std::string message =
        thrown_message<std::invalid_argument>([&] { read_matrix_text(input, "endless", InputLength::unknown); });
    EXPECT_NE(message.find(GetParam().problem), std::string::npos) << message;
    EXPECT_LE(source.served(), matrix_file::kChunkBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, EndlessToken,
    ::testing::Values(
        EndlessCase{{"NulBytesAsDevZero"}, "", '\0', "node count \"" + repeated("\\x00", 40) + "...\" is not"},
        EndlessCase{
            {"LettersInACell"}, "2\n0 1 ", 'x', "cell (row 1, column 0) is \"" + std::string(40, 'x') + "...\""},
        EndlessCase{{"DigitsThenLetters"},
                    "2\n0 1 12",
                    'x',
                    "cell (row 1, column 0) is \"12" + std::string(38, 'x') + "...\""}),
    case_name<EndlessCase>);

class MatrixFileAccess : public TempDirTest {};

TEST_F(MatrixFileAccess, MissingFileCannotBeOpened) {
    const std::string file = path("missing.txt");
    EXPECT_EQ(failed_load_message<std::runtime_error>(file), "Cannot open file: " + file);
}

TEST_F(MatrixFileAccess, DirectoryCannotBeRead) {
    EXPECT_EQ(failed_load_message<std::runtime_error>(directory.string()), "Cannot read file: " + directory.string());
}

// A name cut at its NUL would open a valid file; it must be refused instead.
TEST_F(MatrixFileAccess, NameWithNulIsRefusedBeforeOpening) {
    const std::string file = write_file("graph.txt", "1 5");
    const std::string name = file + std::string(1, '\0') + "other";
    EXPECT_EQ(failed_load_message<std::invalid_argument>(name), "File name contains a NUL character");
    EXPECT_EQ(thrown_message<std::invalid_argument>([&] { Graph(kHeld).save_to_file(name); }),
              "File name contains a NUL character");
    EXPECT_EQ(read_file(file), "1 5");
}

TEST_F(MatrixFileAccess, SaveIntoMissingFolderCannotOpen) {
    const std::string file = path("missing/graph.txt");
    EXPECT_EQ(thrown_message<std::runtime_error>([&] { Graph(kHeld).save_to_file(file); }),
              "Cannot open file: " + file);
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

TEST(MatrixFileWrite, FullDeviceIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    EXPECT_EQ(thrown_message<std::runtime_error>([] { Graph(kHeld).save_to_file("/dev/full"); }),
              "Cannot write file: /dev/full");
}

}  // namespace
}  // namespace quenlith::test
