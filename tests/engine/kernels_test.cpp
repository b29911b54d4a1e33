// Every kernel against its portable form: each vector form that this build
// has and this processor runs gets the same inputs as the portable one, at
// every alignment of the input and every tail length, and must give the same.
// The digit-cell blocks and the row-group tiles have tables of their own.
#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace quenlith::test {
namespace {

using namespace kernels;

// The forms beside the portable one that can run here, by name.
std::vector<KernelSet> vector_forms() {
    std::vector<KernelSet> forms;
    if (kWidestBuilt >= KernelSet::sse2) forms.push_back(KernelSet::sse2);
    if (widest_runnable_kernel_set() == KernelSet::avx2) forms.push_back(KernelSet::avx2);
    return forms;
}

std::string name_of(KernelSet set) { return set == KernelSet::avx2 ? "avx2" : "sse2"; }

// The largest alignment any kernel cares about, and the tails past whole steps.
constexpr std::size_t kAlignments = 64;

// Random bytes from `alphabet`, laid out at each alignment from a 64-byte boundary.
class Placed {
public:
    explicit Placed(std::size_t size) : storage(size + 2 * kAlignments) {}
    char* at(std::size_t alignment) {
        auto address = reinterpret_cast<std::uintptr_t>(storage.data());
        return storage.data() + (kAlignments - address % kAlignments) % kAlignments + alignment;
    }

private:
    std::vector<char> storage;
};

TextCounts count_text_with(KernelSet set, const char* text, std::size_t size, char previous) {
    TextCounts counts;
    counts.previous = previous;
#ifdef QUENLITH_SSE2_KERNELS
    if (set == KernelSet::sse2) sse2::count_text(text, size, counts);
#endif
#ifdef QUENLITH_AVX2_KERNELS
    if (set == KernelSet::avx2) avx2::count_text(text, size, counts);
#endif
    if (set == KernelSet::portable) portable::count_text(text, size, counts);
    return counts;
}

TEST(Kernels, CountTextAsThePortableFormDoes) {
    const std::string alphabet = std::string("0123456789  \n\t\r-+x") + '\x80' + '\xff';
    std::mt19937 random(23);
    std::string text;
    for (int k = 0; k < 700; ++k) text += alphabet[random() % alphabet.size()];
    Placed placed(text.size());
    if (vector_forms().empty()) GTEST_SKIP() << "this build has only the portable kernels";
    for (const KernelSet set : vector_forms()) {
        for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
            for (std::size_t size = 0; size <= 100; ++size) {
                SCOPED_TRACE(name_of(set) + " at " + std::to_string(alignment) + ", " + std::to_string(size) +
                             " bytes");
                const std::string piece = text.substr(alignment * 9, size);
                std::memcpy(placed.at(alignment), piece.data(), size);
                for (const char previous : {' ', '7', 'x'}) {
                    const TextCounts plain = count_text_with(KernelSet::portable, piece.data(), size, previous);
                    const TextCounts vector = count_text_with(set, placed.at(alignment), size, previous);
                    EXPECT_EQ(vector.tokens, plain.tokens);
                    EXPECT_EQ(vector.arcs, plain.arcs);
                    EXPECT_EQ(vector.previous, plain.previous);
                }
            }
        }
    }
}

// Groups of 32-bit cells, mostly zero so that whole groups are, with negative
// and above-2^31 cells here and there.
std::vector<std::uint32_t> sparse_cells(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> cells(count, 0);
    for (std::uint32_t& cell : cells) {
        const unsigned draw = random() % 64;
        if (draw < 6) cell = draw + 1;
        if (draw == 6) cell = 0x80000000u + static_cast<std::uint32_t>(random() % 5);
        if (draw == 7) cell = 0xFFFFFFFFu;
    }
    // A few whole groups stay zero, whatever the draws.
    for (std::size_t k = 0; k < count; k += 48)
        std::fill_n(cells.begin() + static_cast<std::ptrdiff_t>(k), std::min<std::size_t>(16, count - k), 0u);
    return cells;
}

TEST(Kernels, CountAndMarkWordGroupsAsThePortableFormDoes) {
#ifdef QUENLITH_SSE2_KERNELS
    for (std::size_t groups = 0; groups <= 130; groups += groups < 5 ? 1 : 25) {
        for (const bool top_bits : {false, true}) {
            std::vector<std::uint32_t> cells = sparse_cells(16 * groups, static_cast<unsigned>(groups));
            for (std::uint32_t& cell : cells) cell &= top_bits ? 0xFFFFFFFFu : 0x7FFFFFFFu;
            if (top_bits && groups > 0) cells.back() = 0x80000001u;
            Placed placed(4 * cells.size());
            for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
                SCOPED_TRACE(std::to_string(groups) + " groups at " + std::to_string(alignment));
                char* const first = placed.at(alignment);
                // copy_n, not memcpy: with no groups the cells' data may be null.
                std::copy_n(reinterpret_cast<const char*>(cells.data()), 4 * cells.size(), first);
                // A word past the row's marks shows that no kernel writes beyond them.
                std::vector<std::uint64_t> plain_marks(groups / 64 + 2, 7), vector_marks(groups / 64 + 2, 7);
                const WordGroupCount plain = portable::count_word_groups(first, groups, plain_marks.data());
                const WordGroupCount vector = sse2::count_word_groups(first, groups, vector_marks.data());
                EXPECT_EQ(vector.nonzero, plain.nonzero);
                EXPECT_EQ(vector.top_bit, plain.top_bit);
                EXPECT_EQ(plain.top_bit, top_bits && groups > 0);
                EXPECT_EQ(vector_marks, plain_marks);
                for (std::size_t g = 0; g < groups; ++g) {
                    EXPECT_EQ(sse2::nonzero_words(first + 64 * g), portable::nonzero_words(first + 64 * g)) << g;
                }
            }
        }
    }
#else
    GTEST_SKIP() << "this build has only the portable kernels";
#endif
}

TEST(Kernels, CountEqualPointersAsThePortableFormDoes) {
#ifdef QUENLITH_SSE2_KERNELS
    int values[3];
    // Pointers that differ from the one counted only in one half.
    const auto other_half =
        reinterpret_cast<int*>(reinterpret_cast<std::uintptr_t>(&values[0]) ^ (std::uintptr_t{1} << 40));
    int* const kinds[] = {&values[0], &values[1], nullptr, other_half};
    for (unsigned pattern = 0; pattern < 4 * 4 * 4 * 4; ++pattern) {
        int* group[8];
        for (int k = 0; k < 8; ++k) group[k] = kinds[(pattern >> (2 * (k % 4))) % 4 ^ (k / 4)];
        EXPECT_EQ(sse2::count_equal_pointers<int>(group, &values[0]),
                  portable::count_equal_pointers<int>(group, &values[0]))
            << pattern;
    }
#else
    GTEST_SKIP() << "this build has only the portable kernels";
#endif
}

TEST(Kernels, StreamLinesAsThePortableFormCopies) {
    alignas(64) std::int32_t from[16], plain[32], vector[32];
    for (int k = 0; k < 16; ++k) from[k] = k * 1000 - 7;
    for (const int at : {0, 4, 8, 12, 16}) {
        std::fill_n(plain, 32, -1);
        std::fill_n(vector, 32, -1);
        portable::stream_line(plain + at, from);
        stream_line(vector + at, from);
        fence();
        EXPECT_TRUE(std::equal(plain, plain + 32, vector)) << at;
    }
}

}  // namespace
}  // namespace quenlith::test
