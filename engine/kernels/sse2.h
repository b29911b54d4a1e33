// The SSE2 kernels, which every x86-64 processor runs: each does what its
// namesake in portable.h does, for the scans that compilers do not vectorise
// by themselves. Built only where kernel_set.h allows them.
#pragma once

#include "kernel_set.h"
#include "portable.h"

#ifdef QUENLITH_SSE2_KERNELS
#include <emmintrin.h>

#include <algorithm>

namespace quenlith::kernels::sse2 {

// Sums sixteen unsigned bytes. The difference against zero leaves one total per 64-bit half, at
// most 8 * 255 = 2040, so reading the low 32 bits of each loses nothing.
inline std::uint64_t lane_sum(__m128i counts) {
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Whole 16-byte blocks, then the rest byte by byte.
inline void count_text(const char* text, std::size_t size, TextCounts& counts) {
    // A length in bytes, not a number of blocks: a size of 37 gives 32 here and leaves 5 bytes to
    // the portable loop.
    const std::size_t blocks = size - size % 16;
    if (blocks > 0) {
        // The byte compares are signed, so bytes from 0x80 up are negative and count as neither
        // token nor digit.
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i below_zero = _mm_set1_epi8('0' - 1);
        const __m128i zero = _mm_set1_epi8('0');
        const __m128i above_nine = _mm_set1_epi8('9' + 1);
        // Byte 15 of each describes the byte before the next block.
        __m128i token_before = _mm_set1_epi8(is_token_byte(counts.previous) ? -1 : 0);
        __m128i digit_before = _mm_set1_epi8(is_digit(counts.previous) ? -1 : 0);
        for (std::size_t k = 0; k < blocks;) {
            // At most 255 blocks a round, so no byte lane of the sums overflows.
            const std::size_t stop = k + 16 * std::min<std::size_t>(255, (blocks - k) / 16);
            __m128i opened_tokens = _mm_setzero_si128();
            __m128i opened_arcs = _mm_setzero_si128();
            for (; k < stop; k += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k));
                const __m128i token = _mm_cmpgt_epi8(bytes, space);
                const __m128i below_ten = _mm_cmplt_epi8(bytes, above_nine);
                const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, below_zero), below_ten);
                const __m128i nonzero = _mm_and_si128(_mm_cmpgt_epi8(bytes, zero), below_ten);
                // Moves each flag up one byte, so that byte i tells whether byte i - 1 was a
                // token; byte 0 takes byte 15 of the block before, which keeps a token that
                // crosses blocks from counting twice.
                const __m128i after_token = _mm_or_si128(_mm_slli_si128(token, 1), _mm_srli_si128(token_before, 15));
                const __m128i after_digit = _mm_or_si128(_mm_slli_si128(digit, 1), _mm_srli_si128(digit_before, 15));
                // A true byte is -1, so subtracting it adds one. After a space, "7 05 10" opens
                // three tokens but two arcs: the 0 of 05 is no non-zero digit, and its 5 follows a
                // digit.
                opened_tokens = _mm_sub_epi8(opened_tokens, _mm_andnot_si128(after_token, token));
                opened_arcs = _mm_sub_epi8(opened_arcs, _mm_andnot_si128(after_digit, nonzero));
                token_before = token;
                digit_before = digit;
            }
            counts.tokens += lane_sum(opened_tokens);
            counts.arcs += lane_sum(opened_arcs);
        }
        // Set before the tail is counted, since the portable loop, like the next call, judges its
        // first byte by this one.
        counts.previous = text[blocks - 1];
    }
    portable::count_text(text + blocks, size - blocks, counts);
}

// Load and store both need 16-byte alignment and fault without it, where the portable copy would
// not.
inline void stream_line(std::int32_t* to, const std::int32_t* from) {
    for (int k = 0; k < 4; ++k) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to) + k,
                         _mm_load_si128(reinterpret_cast<const __m128i*>(from) + k));
    }
}
// Streamed stores are weakly ordered: without the fence another thread could see a later store
// before them.
inline void fence() { _mm_sfence(); }

// Sixteen cells a step, where the compiler would compare them one by one.
inline WordGroupCount count_word_groups(const char* first, std::size_t groups, std::uint64_t* marks) {
    const __m128i zero = _mm_setzero_si128();
    __m128i zero_cells = zero, ored = zero;  // zero_cells counts down, -1 a zero cell
    {
        MarkWriter writer(marks);
        for (std::size_t g = 0; g < groups; ++g) {
            const auto* at = reinterpret_cast<const __m128i*>(first + g * kGroupBytes);
            const __m128i a = _mm_loadu_si128(at), b = _mm_loadu_si128(at + 1);
            const __m128i c = _mm_loadu_si128(at + 2), d = _mm_loadu_si128(at + 3);
            const __m128i zero_ab = _mm_add_epi32(_mm_cmpeq_epi32(a, zero), _mm_cmpeq_epi32(b, zero));
            const __m128i zero_cd = _mm_add_epi32(_mm_cmpeq_epi32(c, zero), _mm_cmpeq_epi32(d, zero));
            // Each lane falls by at most four a group, so its count stays exact below 2^30 groups.
            zero_cells = _mm_add_epi32(zero_cells, _mm_add_epi32(zero_ab, zero_cd));
            const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
            ored = _mm_or_si128(ored, any);
            // A mask of 0xFFFF means that all sixteen bytes of the OR are zero, and so is the
            // whole group.
            writer.push(_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF);
        }
    }
    std::uint32_t lanes[4], bits[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), zero_cells);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bits), ored);
    std::size_t zeros = 0;
    // Undoes the counting down: a lane at -3 reads as 0xFFFFFFFD, and 0 less that wraps to 3.
    for (const std::uint32_t lane : lanes) zeros += 0u - lane;
    return {groups * 16 - zeros, ((bits[0] | bits[1] | bits[2] | bits[3]) >> 31) != 0};
}

inline std::uint64_t nonzero_words(const char* at) {
    const __m128i zero = _mm_setzero_si128();
    unsigned zeros = 0;
    for (int block = 0; block < 4; ++block) {
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at) + block);
        // Each block yields four bits, placed by its position: a zero in cell 6 is lane 2 of block
        // 1, so bit 6.
        zeros |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(cells, zero)))) << (4 * block);
    }
    // The complement also sets the bits above the sixteen cells, which the mask clears.
    return ~zeros & 0xFFFFu;
}

// Two pointers a step; a 64-bit lane is equal when both its halves are.
template <typename T>
std::size_t count_equal_pointers(T* const* group, const T* value) {
    static_assert(sizeof(T*) == 8);
    const __m128i pair = _mm_set1_epi64x(static_cast<long long>(reinterpret_cast<std::uintptr_t>(value)));
    __m128i counted = _mm_setzero_si128();  // minus the equal pointers, per lane
    for (int k = 0; k < 8; k += 2) {
        // SSE2 has no 64-bit equality compare. Swapping the halves within each lane and ANDing
        // leaves -1 only where both match, so pointers that share just their upper half add
        // nothing.
        const __m128i halves = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(group + k)), pair);
        counted = _mm_add_epi64(counted, _mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    long long lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), counted);
    return static_cast<std::size_t>(-(lanes[0] + lanes[1]));
}

}  // namespace quenlith::kernels::sse2
#endif
