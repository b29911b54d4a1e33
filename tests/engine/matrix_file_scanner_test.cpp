// The matrix file tokenizer's eight-byte steps: the word predicates must take
// exactly the words that cell-by-cell reading would take as four one-digit
// cells or as "0 " cells, and a step must never take more cells than asked.
#include "matrix_file_scanner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace quenlith::test {
namespace {

using namespace matrix_file;
using Kind = MatrixFileScanner::Step::Kind;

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
    for (const auto& [text, cells] : {std::pair{"0 0 0 0 ", 4}, {"0 0 0 00", 3}, {"0 0 5 0 ", 2}, {"0\t0 0 0 ", 0},
                                      {"00 0 0 0", 0}, {"0 -0 0 0", 1}}) {
        EXPECT_EQ(leading_zero_cells(load_word(text)), cells) << text;
    }
}

// One step of the scanner on `text`, after the count that opens it.
MatrixFileScanner::Step step_after_count(const std::string& text, std::int32_t max_cells) {
    std::istringstream stream(text);
    MatrixFileScanner scanner(stream, static_cast<std::int64_t>(text.size()));
    std::int32_t count = -1;
    EXPECT_EQ(scanner.next_integer(count), MatrixFileScanner::Status::integer);
    return scanner.next_cells(max_cells);
}

struct StepCase {
    std::string text;
    std::int32_t max_cells;
    Kind kind;
    std::int32_t cells;
};

TEST(ScannerStep, TakesWhatItMayAndNoMore) {
    for (const StepCase& row : {
             StepCase{"9 1 2 3 4 5", 4, Kind::four_cells, 4},
             StepCase{"9 1 2 3 4 5", 3, Kind::one_cell, 1},         // fewer cells left in the row
             StepCase{"9 1 2 3 4", 4, Kind::one_cell, 1},           // fewer than eight bytes left
             StepCase{"9 0 0 0 0 0 0 0 0 0 7 1 2 3", 10, Kind::zero_run, 9},
             StepCase{"9 0 0 0 0 0 0 0 0 0 7 1 2 3", 6, Kind::zero_run, 6},
             StepCase{"9 0 0 0 0 0 0 0 0 0 7 1 2 3", 2, Kind::zero_run, 2},
             StepCase{"9 0 0 3 0 0 0 0 0 0 7 1 2 3", 6, Kind::four_cells, 4},
             StepCase{"9 10 0 0 0 0 0 0 0 0 0", 6, Kind::one_cell, 1},
         }) {
        SCOPED_TRACE(row.text + ", at most " + std::to_string(row.max_cells));
        const MatrixFileScanner::Step step = step_after_count(row.text, row.max_cells);
        EXPECT_EQ(step.status, MatrixFileScanner::Status::integer);
        EXPECT_EQ(step.kind, row.kind);
        EXPECT_EQ(step.cells, row.cells);
    }
}

}  // namespace
}  // namespace quenlith::test
