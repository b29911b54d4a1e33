// The matrix file tokenizer's eight-byte steps: the word predicates must take
// exactly the words that cell-by-cell reading would take as four one-digit
// cells or as "0 " cells, and a step must never take more cells than asked
// nor hand over other values than the cells hold.
#include "matrix_file/matrix_file_scanner.h"
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace quenlith::test {
namespace {

using namespace matrix_file;

TEST(FourDigitCells, AreExactlyDigitsEachFollowedByOneSpace) {
    const std::string word = "1 2 3 4 ";
    for (std::size_t position = 0; position < word.size(); ++position) {
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(position));
            std::string cells = word;
            cells[position] = static_cast<char>(byte);
            const bool is_digit = byte >= '0' && byte <= '9';
            const std::uint64_t loaded = load_word(cells.data());
            ASSERT_EQ(is_four_digit_cells(loaded), position % 2 == 0 ? is_digit : byte == ' ');
            if (!is_four_digit_cells(loaded)) continue;
            std::int32_t values[4] = {-1, -1, -1, -1};
            four_digit_values(loaded, values);
            for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(values[k], cells[2 * k] - '0');
        }
    }
}

TEST(ZeroCells, AreCountedUpToTheFirstOtherByte) {
    for (const auto& [text, cells] : {std::pair{"0 0 0 0 ", 4},
                                      {"0 0 0 00", 3},
                                      {"0 0 5 0 ", 2},
                                      {"0\t0 0 0 ", 0},
                                      {"00 0 0 0", 0},
                                      {"0 -0 0 0", 1}}) {
        EXPECT_EQ(leading_zero_cells(load_word(text)), cells) << text;
    }
}

// What a step handed over, in order: each cell as "column=value". Blocks of
// eight cells hand over only their arcs, so the cases give them no zeros.
struct CellRecorder {
    std::string cells;
    void add_cell(std::int32_t column, std::int32_t value) {
        cells += std::to_string(column) + "=" + std::to_string(value) + " ";
    }
    struct DigitCellRun {
        CellRecorder& recorder;
        std::size_t room() const { return SIZE_MAX; }
        void add(std::int32_t column, std::uint64_t word) {
            std::int32_t values[4];
            four_digit_values(word, values);
            for (int k = 0; k < 4; ++k) recorder.add_cell(column + k, values[k]);
        }
        std::size_t add_blocks(std::int32_t column, const char* text, std::size_t blocks) {
            std::vector<std::int32_t> targets(8 * blocks);
            std::vector<std::int32_t> weights(8 * blocks);
            const kernels::TakenBlocks taken =
                kernels::take_digit_cell_blocks(text, blocks, column, targets.data(), weights.data(), nullptr);
            for (std::size_t k = 0; k < taken.arcs; ++k) recorder.add_cell(targets[k], weights[k]);
            return taken.blocks;
        }
    };
    DigitCellRun digit_cell_run() { return {*this}; }
};

struct StepCase {
    std::string text;  // a count, then the cells from column 10 on
    std::int32_t max_cells;
    std::int32_t cells;
    std::string handed;
    std::int32_t cells_by_blocks = -1;  // where blocks of eight cells take more (AVX2)
};

bool blocks_are_taken() {
    std::int32_t targets[8];
    std::int32_t weights[8];
    return kernels::take_digit_cell_blocks("1 2 3 4 5 6 7 8 ", 1, 0, targets, weights, nullptr).blocks == 1;
}

TEST(ScannerStep, TakesWhatItMayAndNoMore) {
    for (const StepCase& row : {
             StepCase{"9 1 2 3 4 5", 4, 4, "10=1 11=2 12=3 13=4 "},
             StepCase{"9 1 2 3 4 5", 3, 1, "10=1 "},  // fewer cells left in the row
             StepCase{"9 1 2 3 4", 4, 1, "10=1 "},    // fewer than eight bytes left
             StepCase{"9 1 2 3 4 5 6 7 8 9", 9, 8, "10=1 11=2 12=3 13=4 14=5 15=6 16=7 17=8 "},
             // A zero word ends a run of words, a block of zeros a run of blocks.
             StepCase{"9 1 2 3 4 0 0 0 0 9 1 2", 9, 4, "10=1 11=2 12=3 13=4 ", 8},
             StepCase{"9 0 0 0 0 0 0 0 0 0 7 1 2 3", 10, 9, ""},
             StepCase{"9 0 0 0 0 0 0 0 0 0 7 1 2 3", 6, 6, ""},
             StepCase{"9 0 0 0 0 0 0 0 0 0 7 1 2 3", 2, 2, ""},
             StepCase{"9 0 0 3 0 0 0 0 0 0 7 1 2 3", 6, 4, "10=0 11=0 12=3 13=0 "},
             StepCase{"9 10 0 0 0 0 0 0 0 0 0", 6, 1, "10=10 "},
             // Blocks of eight cells, then words for what the row leaves.
             StepCase{"9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9", 18, 16,
                      "10=1 11=2 12=3 13=4 14=5 15=6 16=7 17=8 18=9 19=1 20=2 21=3 22=4 23=5 24=6 25=7 "},
             StepCase{"9 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9", 13, 12,
                      "10=1 11=2 12=3 13=4 14=5 15=6 16=7 17=8 18=9 19=1 20=2 21=3 "},
             StepCase{"9 1 2 3 4 5 6 7 8 0 0 0 0 0 0 0 0 5", 17, 8, "10=1 11=2 12=3 13=4 14=5 15=6 16=7 17=8 "},
             StepCase{"9 1 2 3 4 5 6 7 8 1 2 3 4 10 1 2 3", 17, 12,
                      "10=1 11=2 12=3 13=4 14=5 15=6 16=7 17=8 18=1 19=2 20=3 21=4 "},
         }) {
        SCOPED_TRACE(row.text + ", at most " + std::to_string(row.max_cells));
        std::istringstream stream(row.text);
        MatrixFileScanner scanner(stream, static_cast<std::int64_t>(row.text.size()));
        std::int32_t count = -1;
        ASSERT_EQ(scanner.next_integer(count), MatrixFileScanner::Status::integer);
        CellRecorder recorder;
        const MatrixFileScanner::Taken taken = scanner.take_cells(10, row.max_cells, recorder);
        EXPECT_EQ(taken.status, MatrixFileScanner::Status::integer);
        EXPECT_EQ(taken.cells, row.cells_by_blocks >= 0 && blocks_are_taken() ? row.cells_by_blocks : row.cells);
        EXPECT_EQ(recorder.cells, row.handed);
    }
}

}  // namespace
}  // namespace quenlith::test
