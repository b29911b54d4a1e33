// Rows scanned in 64-byte groups (one cache line each) leave one bit a group,
// set when the group holds a non-zero cell; the storing pass then visits only
// the marked groups. The bits are written here, and counted-and-marked once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quenlith::kernels {

inline constexpr std::ptrdiff_t kGroupBytes = 64;

// Writes one row's group bits, a word at a time; each row's bits start a new word.
class MarkWriter {
public:
    explicit MarkWriter(std::uint64_t* words) : out(words) {}
    MarkWriter(const MarkWriter&) = delete;
    MarkWriter& operator=(const MarkWriter&) = delete;
    ~MarkWriter() {
        if (count % 64 != 0) *out = bits;
    }
    void push(bool nonzero) {
        bits |= std::uint64_t{nonzero} << (count % 64);
        if (++count % 64 == 0) {
            *out++ = bits;
            bits = 0;
        }
    }

private:
    std::uint64_t* out;
    std::uint64_t bits = 0;
    std::size_t count = 0;
};

// The non-zero cells of `groups` groups, `nonzero_in(g)` giving group g's,
// with each group that holds any marked in `marks`.
template <typename NonzeroIn>
std::size_t count_and_mark(std::size_t groups, std::uint64_t* marks, NonzeroIn nonzero_in) {
    MarkWriter writer(marks);
    std::size_t nonzero = 0;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t cells = nonzero_in(g);
        nonzero += cells;
        writer.push(cells != 0);
    }
    return nonzero;
}

// What the counting pass learns of the groups of 32-bit cells in a row.
struct WordGroupCount {
    std::size_t nonzero = 0;  // cells
    bool top_bit = false;     // whether any cell has its top bit set (a negative or unsigned cell above 2^31 - 1)
};

}  // namespace quenlith::kernels
