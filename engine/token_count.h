// A quick count of matrix text, ahead of reading it for real: the tokens, and
// the arcs among them, to size the successor arrays. A token opens where a
// byte above the space follows one that is not; an arc is counted where a
// nonzero digit follows no other digit. So any cell that is not zero counts
// once, unless it has leading zeros ("007" counts for none). A count that is
// off only costs a copy of the arrays, since the reader checks every cell.
#pragma once

#include "matrix_file_scanner.h"
#include "sse2.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quenlith::matrix_file {

class TokenCount {
public:
    // Counts in the next `size` bytes of the text.
    void add(const char* text, std::size_t size) {
        std::size_t k = add_wide_blocks(text, size);
#ifdef QUENLITH_SSE2
        if (size - k >= 16) {
            const std::size_t blocks = (size - k) - (size - k) % 16;
            add_blocks(text + k, blocks);
            k += blocks;
            previous = text[k - 1];
        }
#endif
        for (; k < size; ++k) {
            tokens += is_token_byte(text[k]) && !is_token_byte(previous);
            arcs += is_nonzero_digit(text[k]) && !is_digit(previous);
            previous = text[k];
        }
    }

    std::uint64_t token_count() const { return tokens; }
    std::uint64_t arc_count() const { return arcs; }

private:
    static bool is_nonzero_digit(char c) { return static_cast<unsigned char>(c - '1') < 9; }
    // Bytes from 0x80 count as none: a file that has them is refused anyway.
    static bool is_token_byte(char c) { return static_cast<signed char>(c) > ' '; }

    // Whole 32-byte blocks from the start of the text with AVX2, where the
    // processor has it; returns the bytes counted (none without AVX2).
    std::size_t add_wide_blocks(const char* text, std::size_t size);

#ifdef QUENLITH_SSE2
    // Whole 16-byte blocks; `size` is a multiple of 16.
    void add_blocks(const char* text, std::size_t size) {
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i below_zero = _mm_set1_epi8('0' - 1);
        const __m128i zero = _mm_set1_epi8('0');
        const __m128i above_nine = _mm_set1_epi8('9' + 1);
        // Byte 15 of each describes the byte before the next block.
        __m128i token_before = _mm_set1_epi8(is_token_byte(previous) ? -1 : 0);
        __m128i digit_before = _mm_set1_epi8(is_digit(previous) ? -1 : 0);
        for (std::size_t k = 0; k < size;) {
            // At most 255 blocks a round, so no byte lane of the sums overflows.
            const std::size_t stop = k + 16 * std::min<std::size_t>(255, (size - k) / 16);
            __m128i opened_tokens = _mm_setzero_si128();
            __m128i opened_arcs = _mm_setzero_si128();
            for (; k < stop; k += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
                const __m128i token = _mm_cmpgt_epi8(bytes, space);
                const __m128i below_ten = _mm_cmplt_epi8(bytes, above_nine);
                const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, below_zero), below_ten);
                const __m128i nonzero = _mm_and_si128(_mm_cmpgt_epi8(bytes, zero), below_ten);
                const __m128i after_token = _mm_or_si128(_mm_slli_si128(token, 1), _mm_srli_si128(token_before, 15));
                const __m128i after_digit = _mm_or_si128(_mm_slli_si128(digit, 1), _mm_srli_si128(digit_before, 15));
                opened_tokens = _mm_sub_epi8(opened_tokens, _mm_andnot_si128(after_token, token));
                opened_arcs = _mm_sub_epi8(opened_arcs, _mm_andnot_si128(after_digit, nonzero));
                token_before = token;
                digit_before = digit;
            }
            tokens += lane_sum(opened_tokens);
            arcs += lane_sum(opened_arcs);
        }
    }

    static std::uint64_t lane_sum(__m128i counts) {
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif

    std::uint64_t tokens = 0;
    std::uint64_t arcs = 0;
    char previous = ' ';  // the text starts after a separator
};

}  // namespace quenlith::matrix_file
