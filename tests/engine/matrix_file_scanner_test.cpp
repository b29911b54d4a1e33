// The matrix file tokenizer's eight-byte step for four single-digit cells: it
// must take exactly the words that cell-by-cell reading would take as four
// one-digit cells, each followed by one space, and leave every other word alone.
#include "matrix_file_scanner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace quenlith::test {
namespace {

using matrix_file::MatrixFileScanner;

TEST(FourDigitCells, TakesExactlyDigitsEachFollowedByOneSpace) {
    const std::string word = "1 2 3 4 ";
    const std::string name = "cells.txt";
    for (std::size_t position = 0; position < word.size(); ++position) {
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(position));
            std::string cells = word;
            cells[position] = static_cast<char>(byte);
            const std::string text = "0 " + cells + "9";
            std::istringstream stream(text);
            MatrixFileScanner scanner(stream, name, static_cast<std::int64_t>(text.size()));
            std::int32_t count = -1;  // reads the first chunk and stops before the word
            ASSERT_EQ(scanner.next_integer(count), MatrixFileScanner::Status::integer);

            std::int32_t digits[4] = {-1, -1, -1, -1};
            const bool is_digit = byte >= '0' && byte <= '9';
            if (position % 2 == 0 ? is_digit : byte == ' ') {
                ASSERT_TRUE(scanner.take_four_digit_cells(digits));
                for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(digits[k], cells[2 * k] - '0');
                EXPECT_EQ(scanner.consumed(), 10u);
            } else {
                ASSERT_FALSE(scanner.take_four_digit_cells(digits));
                EXPECT_EQ(scanner.consumed(), 2u);
            }
        }
    }
}

// Fewer than eight bytes left in the chunk: the cells are read one by one.
TEST(FourDigitCells, NeedsTheWholeWordInTheBuffer) {
    const std::string text = "0 1 2 3 4";
    const std::string name = "cells.txt";
    std::istringstream stream(text);
    MatrixFileScanner scanner(stream, name, static_cast<std::int64_t>(text.size()));
    std::int32_t value = -1;
    ASSERT_EQ(scanner.next_integer(value), MatrixFileScanner::Status::integer);
    std::int32_t digits[4];
    EXPECT_FALSE(scanner.take_four_digit_cells(digits));
    EXPECT_EQ(scanner.consumed(), 2u);
}

}  // namespace
}  // namespace quenlith::test
