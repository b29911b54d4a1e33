// The classes of bytes in matrix text and the quick count of tokens and arcs:
// what the text-counting kernels read, which the file scanner shares, so that
// the kernels need nothing of the file format.
#pragma once

#include <array>
#include <cstdint>

namespace quenlith::kernels {

inline constexpr std::array<bool, 256> kIsSpace = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) table[c] = true;
    return table;
}();

inline bool is_space(char c) { return kIsSpace[static_cast<unsigned char>(c)]; }
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
inline bool is_nonzero_digit(char c) { return static_cast<unsigned char>(c - '1') < 9; }
// Bytes from 0x80 count as none: a file that has them is refused anyway.
inline bool is_token_byte(char c) { return static_cast<signed char>(c) > ' '; }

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

}  // namespace quenlith::kernels
