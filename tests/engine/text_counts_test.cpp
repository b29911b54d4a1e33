// The quick count that sizes the successor arrays before a file is read: it
// must give exactly the cells that are not zero for any text without leading
// zeros, and the same figures wherever the text is cut into pieces, the
// 16-byte steps included.
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quenlith::test {
namespace {

struct Counted {
    std::uint64_t tokens;
    std::uint64_t arcs;
    bool operator==(const Counted&) const = default;
};

void PrintTo(const Counted& counted, std::ostream* out) {
    *out << counted.tokens << " tokens, " << counted.arcs << " arcs";
}

Counted count_in_pieces(const std::string& text, std::size_t piece) {
    kernels::TextCounts count;
    for (std::size_t k = 0; k < text.size(); k += piece) {
        kernels::count_text(text.data() + k, std::min(piece, text.size() - k), count);
    }
    return {count.tokens, count.arcs};
}

// A long row of one-digit cells crosses many 16-byte steps, both in phase
// with the cells and, after the line end, out of phase.
std::string one_digit_rows() {
    std::string text;
    for (int row = 0; row < 3; ++row) {
        for (int cell = 0; cell < 41; ++cell) text += std::to_string((row * 41 + cell) * 7 % 10) + " ";
        text += "\n";
    }
    return text;
}

TEST(TextCounts, CountsTheCellsThatAreNotZero) {
    const std::string rows = one_digit_rows();
    std::uint64_t rows_arcs = 0;
    for (int k = 0; k < 123; ++k) rows_arcs += k * 7 % 10 != 0;
    for (const auto& [text, expected] : {
             std::pair<std::string, Counted>{"", {0, 0}},
             {"0 ", {1, 0}},
             {"5", {1, 1}},
             {"10 100 -7 +3 -0 +0 ", {6, 4}},
             {"2147483647 -2147483648", {2, 2}},
             {"\t1\r\n0\v9\f", {3, 2}},
             {"1    2\n\n\n3", {3, 3}},
             // Not cells: each digit after another byte counts, and the
             // reader refuses the file anyway.
             {"x - + 1.5e3 ", {4, 3}},
             // Leading zeros hide the arc; the reader still reads the cell.
             {"007 0 00 -01 ", {4, 0}},
             {rows, {123, rows_arcs}},
         }) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{15}, std::size_t{16}, std::size_t{17},
                                  std::size_t{33}, text.size() + 1}) {
            EXPECT_EQ(count_in_pieces(text, piece), expected) << '"' << text << "\" in pieces of " << piece;
        }
    }
}

// Each 16- or 32-byte step sums its counts in byte lanes, emptied every 255
// steps: a text of 256 steps or more, where every byte pair is a cell, must
// not wrap.
TEST(TextCounts, HoldsCountsPastTheByteLanes) {
    std::string text;
    for (int k = 0; k < 16 * 300; ++k) text += "1 ";
    EXPECT_EQ(count_in_pieces(text, text.size()), (Counted{16 * 300, 16 * 300}));
}

// The wide steps carry each byte's class into the next step: on any text they
// must count what byte-by-byte counting does, wherever the pieces start.
TEST(TextCounts, StepsCountAsBytesDo) {
    const std::string alphabet = std::string("0123456789  \n\t-+x") + '\x80' + '\xff';
    std::mt19937 random(5);
    std::string text;
    for (int k = 0; k < 5000; ++k) text += alphabet[random() % alphabet.size()];
    const Counted by_bytes = count_in_pieces(text, 1);
    for (std::size_t piece : {std::size_t{31}, std::size_t{32}, std::size_t{47}, std::size_t{64}, text.size()}) {
        EXPECT_EQ(count_in_pieces(text, piece), by_bytes) << "in pieces of " << piece;
    }
}

}  // namespace
}  // namespace quenlith::test
