// The vector step over blocks of eight one-digit cells: it must take exactly
// the blocks that eight-byte words would take as two words of four one-digit
// cells, stop at a block of zeros, pack the arcs in column order, count their
// targets' in-degrees, and write nothing past the room it was given.
#include "kernels/kernels.h"
#include "matrix_file/matrix_file_scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quenlith::test {
namespace {

using namespace matrix_file;

struct Arcs {
    std::size_t blocks = 0;
    std::vector<std::int32_t> targets;
    std::vector<std::int32_t> weights;
};

constexpr std::int32_t kUnwritten = -99;

// Runs the step with exactly the room it asks for, and checks that the entries
// past that room stay unwritten and that the in-degrees, when asked for, count
// exactly the arcs' targets; without them the arcs are the same.
Arcs take(const std::string& original, std::int32_t column, std::size_t alignment = 0) {
    // The text `alignment` bytes past a 32-byte boundary.
    std::vector<char> storage(original.size() + 64);
    const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
    char* const placed = storage.data() + (32 - address % 32) % 32 + alignment;
    std::copy(original.begin(), original.end(), placed);
    const std::string_view text(placed, original.size());
    const std::size_t blocks = text.size() / 16;
    std::vector<std::int32_t> targets(8 * blocks + 8, kUnwritten);
    std::vector<std::int32_t> weights(8 * blocks + 8, kUnwritten);
    std::vector<std::int32_t> in_degrees(static_cast<std::size_t>(column) + 8 * blocks + 8, 0);
    const kernels::TakenBlocks taken =
        kernels::take_digit_cell_blocks(text.data(), blocks, column, targets.data(), weights.data(), in_degrees.data());
    for (std::size_t k = 8 * blocks; k < targets.size(); ++k) {
        EXPECT_EQ(targets[k], kUnwritten);
        EXPECT_EQ(weights[k], kUnwritten);
    }
    targets.resize(taken.arcs);
    weights.resize(taken.arcs);
    for (std::size_t t = 0; t < in_degrees.size(); ++t) {
        EXPECT_EQ(in_degrees[t], std::count(targets.begin(), targets.end(), static_cast<std::int32_t>(t))) << t;
    }
    std::vector<std::int32_t> uncounted_targets(8 * blocks);
    std::vector<std::int32_t> uncounted_weights(8 * blocks);
    const kernels::TakenBlocks uncounted = kernels::take_digit_cell_blocks(
        text.data(), blocks, column, uncounted_targets.data(), uncounted_weights.data(), nullptr);
    EXPECT_EQ(uncounted.blocks, taken.blocks);
    uncounted_targets.resize(uncounted.arcs);
    uncounted_weights.resize(uncounted.arcs);
    EXPECT_EQ(uncounted_targets, targets);
    EXPECT_EQ(uncounted_weights, weights);
    return {taken.blocks, targets, weights};
}

// What the words of four one-digit cells give for the same text.
Arcs take_by_words(const std::string& text, std::int32_t column) {
    Arcs arcs;
    for (std::size_t block = 0; block < text.size() / 16; ++block) {
        const std::uint64_t words[2] = {load_word(&text[16 * block]), load_word(&text[16 * block + 8])};
        if (!is_four_digit_cells(words[0]) || !is_four_digit_cells(words[1])) break;
        if (words[0] == kFourZeroCells && words[1] == kFourZeroCells) break;
        for (int half = 0; half < 2; ++half) {
            std::int32_t values[4];
            four_digit_values(words[half], values);
            for (int k = 0; k < 4; ++k) {
                if (values[k] == 0) continue;
                arcs.targets.push_back(column + static_cast<std::int32_t>(8 * block) + 4 * half + k);
                arcs.weights.push_back(values[k]);
            }
        }
        ++arcs.blocks;
    }
    return arcs;
}

void expect_same(const Arcs& taken, const Arcs& expected) {
    EXPECT_EQ(taken.blocks, expected.blocks);
    EXPECT_EQ(taken.targets, expected.targets);
    EXPECT_EQ(taken.weights, expected.weights);
}

// Without AVX2 no block is taken, and the words do all the work.
bool blocks_are_taken() { return take("1 2 3 4 5 6 7 8 ", 0).blocks == 1; }

TEST(DigitCellBlocks, AreExactlyEightDigitsEachFollowedByOneSpace) {
    if (!blocks_are_taken()) GTEST_SKIP() << "the kernel set in use has no AVX2";
    const std::string block = "1 2 3 4 5 6 7 8 ";
    for (std::size_t position = 0; position < block.size(); ++position) {
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(position));
            std::string text = block;
            text[position] = static_cast<char>(byte);
            expect_same(take(text, 3), take_by_words(text, 3));
        }
    }
}

TEST(DigitCellBlocks, PackEveryPatternOfZeroCells) {
    if (!blocks_are_taken()) GTEST_SKIP() << "the kernel set in use has no AVX2";
    for (unsigned arcs = 0; arcs < 256; ++arcs) {
        SCOPED_TRACE("arcs " + std::to_string(arcs));
        std::string text;
        for (unsigned k = 0; k < 8; ++k) text += (arcs >> k & 1 ? std::to_string(9 - k) : "0") + " ";
        const Arcs taken = take(text, 1000);
        expect_same(taken, take_by_words(text, 1000));
        EXPECT_EQ(taken.blocks, arcs == 0 ? 0u : 1u);
    }
}

// Runs of blocks of every length up to five, then a block that is not taken,
// at every alignment of the text.
TEST(DigitCellBlocks, TakeTheSameAtEveryAlignment) {
    if (!blocks_are_taken()) GTEST_SKIP() << "the kernel set in use has no AVX2";
    std::string text;
    for (int k = 0; k < 48; ++k) text += std::to_string(k * 5 % 10) + " ";
    for (std::size_t blocks = 0; blocks <= 5; ++blocks) {
        const std::string run = text.substr(0, 16 * blocks) + "1 2 3 4 5 6 7 x ";
        for (std::size_t alignment = 0; alignment < 32; ++alignment) {
            SCOPED_TRACE(std::to_string(blocks) + " blocks at " + std::to_string(alignment));
            expect_same(take(run, 9, alignment), take_by_words(run, 9));
        }
    }
}

TEST(DigitCellBlocks, StopBeforeTheFirstBlockThatIsNotTaken) {
    if (!blocks_are_taken()) GTEST_SKIP() << "the kernel set in use has no AVX2";
    const std::string taken_blocks = "1 0 0 2 0 0 0 3 4 5 6 7 8 9 1 2 0 0 0 0 0 0 0 9 ";
    for (const std::string& stop : {"0 0 0 0 0 0 0 0 1 2 3 4 5 6 7 8 ",  // only zeros
                                    "1 2 3 4 5 6 7 10 1 2 3 4 5 6 7 ",   // a two-digit cell
                                    "1 2 3 4 5 6 7 8\n1 2 3 4 5 6 7 8 "}) {
        SCOPED_TRACE(stop);
        const Arcs taken = take(taken_blocks + stop, 40);
        expect_same(taken, take_by_words(taken_blocks + stop, 40));
        EXPECT_EQ(taken.blocks, 3u);
        EXPECT_EQ(taken.targets.size(), 12u);
    }
}

}  // namespace
}  // namespace quenlith::test
