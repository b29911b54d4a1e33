// The portable kernels: plain C++ that any compiler and processor takes. Each
// is the reference its vector forms (sse2.h, avx2.h) are tested against, and
// the path taken where they are not built or not chosen (kernel_set.h).
#pragma once

#include "byte_classes.h"
#include "group_marks.h"
#include "row_group_tile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quenlith {
class BandCursor;  // band_cursor.h, which the tile's bodies include
}

namespace quenlith::kernels {
namespace portable {

// Adds the next `size` bytes of the text to `counts`.
inline void count_text(const char* text, std::size_t size, TextCounts& counts) {
    for (std::size_t k = 0; k < size; ++k) {
        counts.tokens += is_token_byte(text[k]) && !is_token_byte(counts.previous);
        counts.arcs += is_nonzero_digit(text[k]) && !is_digit(counts.previous);
        counts.previous = text[k];
    }
}

// A 64-byte cache line of entries from `from` to `to`, both 16-byte aligned,
// not to be read again soon; fence() makes such stores visible in order.
inline void stream_line(std::int32_t* to, const std::int32_t* from) { std::memcpy(to, from, 64); }
inline void fence() {}

// Counts the non-zero cells of `groups` 64-byte groups of 32-bit cells from
// `first` (any alignment) and marks the groups that hold any.
inline WordGroupCount count_word_groups(const char* first, std::size_t groups, std::uint64_t* marks) {
    WordGroupCount count;
    count.nonzero = count_and_mark(groups, marks, [&](std::size_t g) {
        std::size_t nonzero = 0;
        for (int k = 0; k < 16; ++k) {
            std::uint32_t cell;
            std::memcpy(&cell, first + g * kGroupBytes + 4 * k, sizeof cell);
            nonzero += cell != 0;
            count.top_bit |= (cell >> 31) != 0;
        }
        return nonzero;
    });
    return count;
}

// Bit k set when 32-bit cell k of the 64-byte group at `at` is non-zero.
inline std::uint64_t nonzero_words(const char* at) {
    std::uint64_t mask = 0;
    for (int k = 0; k < 16; ++k) {
        std::uint32_t cell;
        std::memcpy(&cell, at + 4 * k, sizeof cell);
        mask |= std::uint64_t{cell != 0} << k;
    }
    return mask;
}

// How many of the eight pointers at `group` (a 64-byte group) are `value`.
template <typename T>
std::size_t count_equal_pointers(T* const* group, const T* value) {
    std::size_t equal = 0;
    for (int k = 0; k < 8; ++k) equal += group[k] == value;
    return equal;
}

// Puts the row's arcs into the band one at a time, from arc `k`; returns the first arc left.
std::int32_t put_run(const RowGroupTile& tile, std::size_t row, std::int32_t k, BandCursor& band);
// The tile one arc at a time.
void put_tile(const RowGroupTile& tile, BandCursor& band);

}  // namespace portable
}  // namespace quenlith::kernels
