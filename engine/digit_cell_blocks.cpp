// The blocks of one-digit cells, for processors with AVX2.
#include "digit_cell_blocks.h"
#include "avx2.h"

#include <array>
#include <bit>

namespace quenlith::matrix_file {

#ifdef QUENLITH_AVX2
namespace {

// For each set of kept lanes (bit k for lane k), the kept lanes in order,
// one byte each: the permutation that packs them to the front.
constexpr std::array<std::uint64_t, 256> kPackLanes = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned kept = 0; kept < 256; ++kept) {
        unsigned out = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            // Lanes 1, 2 and 5 kept (kept = 0x26) give 0x050201: `out` moves up one byte for each
            // kept lane. Bytes past the last kept lane stay 0, so those places receive copies of
            // lane 0.
            if (kept & (1u << lane)) table[kept] |= std::uint64_t{lane} << (8 * out++);
        }
    }
    return table;
}();

template <bool kCountInDegrees>
QUENLITH_AVX2_KERNEL TakenBlocks take_with_avx2(const char* text, std::size_t blocks, std::int32_t column,
                                                std::int32_t* targets, std::int32_t* weights,
                                                std::int32_t* in_degrees) {
    const __m128i zero_digit = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i low_bytes = _mm_set1_epi16(0x00FF);
    const __m256i places = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    std::size_t arcs = 0;
    std::size_t block = 0;
    for (; block < blocks; ++block) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * block));
        const __m128i values = _mm_sub_epi8(bytes, zero_digit);
        // Digits are the bytes whose distance from '0', taken unsigned, is at most 9.
        const int digits = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(values, nine), values));
        const int spaces = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space));
        // Even bytes must be digits and odd bytes spaces; the two masks share no bit, so their
        // union is full only when all sixteen bytes fit. In "12 " byte 1 is a digit, bit 1 stays
        // clear and the block is refused.
        if (((digits & 0x5555) | (spaces & 0xAAAA)) != 0xFFFF) break;
        // Each 16-bit lane holds the digit in its low byte and ' ' - '0', which is 0xF0, in its
        // high byte: "7 " reads as 0xF007, and the mask leaves 7.
        const __m256i weight = _mm256_cvtepu16_epi32(_mm_and_si128(values, low_bytes));
        const __m256i is_arc = _mm256_cmpgt_epi32(weight, _mm256_setzero_si256());
        const auto kept = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(is_arc)));
        // Both exits come before any store, so a refused block leaves the arrays and in-degrees as
        // they were.
        if (kept == 0) break;
        if constexpr (kCountInDegrees) {
            // An arc's lane is all ones, -1, so subtracting it counts the arc.
            auto* const degrees = reinterpret_cast<__m256i*>(in_degrees + column + 8 * block);
            // All eight entries are read and written back, zero cells included, so `in_degrees`
            // must reach to the block's last column.
            _mm256_storeu_si256(degrees, _mm256_sub_epi32(_mm256_loadu_si256(degrees), is_arc));
        }
        const __m256i pack = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPackLanes[kept])));
        const __m256i target =
            _mm256_add_epi32(_mm256_set1_epi32(column + static_cast<std::int32_t>(8 * block)), places);
        // `arcs` is at most 8 * block here, so a full eight-lane store still ends within 8 *
        // blocks entries.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(targets + arcs), _mm256_permutevar8x32_epi32(target, pack));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(weights + arcs), _mm256_permutevar8x32_epi32(weight, pack));
        arcs += static_cast<std::size_t>(std::popcount(kept));
    }
    return {block, arcs};
}

}  // namespace
#endif

TakenBlocks take_digit_cell_blocks([[maybe_unused]] const char* text, [[maybe_unused]] std::size_t blocks,
                                   [[maybe_unused]] std::int32_t column, [[maybe_unused]] std::int32_t* targets,
                                   [[maybe_unused]] std::int32_t* weights, [[maybe_unused]] std::int32_t* in_degrees) {
#ifdef QUENLITH_AVX2
    if (has_avx2()) {
        // Choosing the variant here keeps the null test out of the loop.
        return in_degrees == nullptr ? take_with_avx2<false>(text, blocks, column, targets, weights, nullptr)
                                     : take_with_avx2<true>(text, blocks, column, targets, weights, in_degrees);
    }
#endif
    return {0, 0};
}

}  // namespace quenlith::matrix_file
