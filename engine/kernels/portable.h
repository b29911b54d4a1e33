// The portable kernels: plain C++ that any compiler and processor takes. Each
// is the reference its vector forms (sse2.h, avx2.h) are tested against, and
// the path taken where they are not built or not chosen (kernel_set.h).
#pragma once

#include "group_marks.h"
#include "matrix_file/matrix_file_scanner.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quenlith::kernels {

// A quick count of matrix text, ahead of reading it for real: the tokens, and
// the arcs among them, to size the successor arrays. A token opens where a
// byte above the space follows one that is not; an arc is counted where a
// nonzero digit follows no other digit. So any cell that is not zero counts
// once, unless it has leading zeros ("007" counts for none). A count that is
// off only costs a copy of the arrays, since the reader checks every cell.
struct TextCounts {
    std::uint64_t tokens = 0;
    std::uint64_t arcs = 0;
    char previous = ' ';  // the last byte counted; the text starts after a separator
};

inline bool is_nonzero_digit(char c) { return static_cast<unsigned char>(c - '1') < 9; }
// Bytes from 0x80 count as none: a file that has them is refused anyway.
inline bool is_token_byte(char c) { return static_cast<signed char>(c) > ' '; }

namespace portable {

// Adds the next `size` bytes of the text to `counts`.
inline void count_text(const char* text, std::size_t size, TextCounts& counts) {
    for (std::size_t k = 0; k < size; ++k) {
        counts.tokens += is_token_byte(text[k]) && !is_token_byte(counts.previous);
        counts.arcs += is_nonzero_digit(text[k]) && !matrix_file::is_digit(counts.previous);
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

}  // namespace portable
}  // namespace quenlith::kernels
