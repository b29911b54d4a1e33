// The AVX2 kernels' bodies; each function is compiled for AVX2 alone, and only
// called once kernel_set() has found the processor runs it.
#include "avx2.h"
#include "band_cursor.h"
#include "sse2.h"

#ifdef QUENLITH_AVX2_KERNELS
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>

#define QUENLITH_AVX2_KERNEL __attribute__((target("avx2,popcnt")))

namespace quenlith::kernels::avx2 {
namespace {

QUENLITH_AVX2_KERNEL std::uint64_t lane_sum(__m256i counts) {
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    return static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
}

// Each byte's flag for the byte before it: the block's own flags moved up one
// byte, the previous block's last flag coming in at the bottom.
QUENLITH_AVX2_KERNEL __m256i flags_before(__m256i flags, __m256i previous_flags) {
    return _mm256_alignr_epi8(flags, _mm256_permute2x128_si256(previous_flags, flags, 0x21), 15);
}

// `size` is a multiple of 32.
QUENLITH_AVX2_KERNEL void count_blocks(const char* text, std::size_t size, TextCounts& counts) {
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i below_zero = _mm256_set1_epi8('0' - 1);
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i above_nine = _mm256_set1_epi8('9' + 1);
    // Byte 31 of each describes the byte before the next block.
    __m256i previous_token = _mm256_set1_epi8(is_token_byte(counts.previous) ? -1 : 0);
    __m256i previous_digit = _mm256_set1_epi8(is_digit(counts.previous) ? -1 : 0);
    for (std::size_t k = 0; k < size;) {
        // At most 255 blocks a round, so no byte lane of the sums overflows.
        const std::size_t stop = k + 32 * std::min<std::size_t>(255, (size - k) / 32);
        __m256i opened_tokens = _mm256_setzero_si256();
        __m256i opened_arcs = _mm256_setzero_si256();
        for (; k < stop; k += 32) {
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + k));
            const __m256i token = _mm256_cmpgt_epi8(bytes, space);
            const __m256i below_ten = _mm256_cmpgt_epi8(above_nine, bytes);
            const __m256i digit = _mm256_and_si256(_mm256_cmpgt_epi8(bytes, below_zero), below_ten);
            const __m256i nonzero = _mm256_and_si256(_mm256_cmpgt_epi8(bytes, zero), below_ten);
            opened_tokens =
                _mm256_sub_epi8(opened_tokens, _mm256_andnot_si256(flags_before(token, previous_token), token));
            opened_arcs =
                _mm256_sub_epi8(opened_arcs, _mm256_andnot_si256(flags_before(digit, previous_digit), nonzero));
            previous_token = token;
            previous_digit = digit;
        }
        counts.tokens += lane_sum(opened_tokens);
        counts.arcs += lane_sum(opened_arcs);
    }
    counts.previous = text[size - 1];
}

// For each set of kept lanes (bit k for lane k), the kept lanes in order,
// one byte each: the permutation that packs them to the front.
constexpr std::array<std::uint64_t, 256> kPackLanes = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned kept = 0; kept < 256; ++kept) {
        unsigned out = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if (kept & (1u << lane)) table[kept] |= std::uint64_t{lane} << (8 * out++);
        }
    }
    return table;
}();

template <bool kCountInDegrees>
QUENLITH_AVX2_KERNEL TakenBlocks take_blocks(const char* text, std::size_t blocks, std::int32_t column,
                                             std::int32_t* targets, std::int32_t* weights, std::int32_t* in_degrees) {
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
        if (((digits & 0x5555) | (spaces & 0xAAAA)) != 0xFFFF) break;
        const __m256i weight = _mm256_cvtepu16_epi32(_mm_and_si128(values, low_bytes));
        const __m256i is_arc = _mm256_cmpgt_epi32(weight, _mm256_setzero_si256());
        const auto kept = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(is_arc)));
        if (kept == 0) break;
        if constexpr (kCountInDegrees) {
            // An arc's lane is all ones, -1, so subtracting it counts the arc.
            auto* const degrees = reinterpret_cast<__m256i*>(in_degrees + column + 8 * block);
            _mm256_storeu_si256(degrees, _mm256_sub_epi32(_mm256_loadu_si256(degrees), is_arc));
        }
        const __m256i pack = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kPackLanes[kept])));
        const __m256i target =
            _mm256_add_epi32(_mm256_set1_epi32(column + static_cast<std::int32_t>(8 * block)), places);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(targets + arcs), _mm256_permutevar8x32_epi32(target, pack));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(weights + arcs), _mm256_permutevar8x32_epi32(weight, pack));
        arcs += static_cast<std::size_t>(std::popcount(kept));
    }
    return {block, arcs};
}

// Bit k for lane k when its target comes before `last`.
QUENLITH_AVX2_KERNEL std::uint32_t lanes_before(__m256i targets, __m256i last) {
    return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(last, targets))));
}

}  // namespace

void count_text(const char* text, std::size_t size, TextCounts& counts) {
    const std::size_t whole = size - size % 32;
    if (whole > 0) count_blocks(text, whole, counts);
    sse2::count_text(text + whole, size - whole, counts);
}

TakenBlocks take_digit_cell_blocks(const char* text, std::size_t blocks, std::int32_t column, std::int32_t* targets,
                                   std::int32_t* weights, std::int32_t* in_degrees) {
    return in_degrees == nullptr ? take_blocks<false>(text, blocks, column, targets, weights, nullptr)
                                 : take_blocks<true>(text, blocks, column, targets, weights, in_degrees);
}

// Sixteen arcs at a time: loaded, keyed, reversed into the stream's downward
// order and stored into its slots whole; the run's length then says how many
// of them count. Within sixteen arcs of the arrays' end, one at a time.
QUENLITH_AVX2_KERNEL void put_tile(const RowGroupTile& tile, BandCursor& band) {
    static_assert(BandCursor::kRunEntries >= 16);
    const __m256i last = _mm256_set1_epi32(tile.last_target);
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    for (std::size_t row = 0; row < tile.rows; ++row) {
        const __m256i base = _mm256_set1_epi32(static_cast<std::int32_t>(tile.key_base(row)));
        const std::int32_t row_end = tile.row_start[row + 1];
        std::int32_t k = tile.row_next[row];
        std::int32_t count = 16;
        for (; count == 16 && static_cast<std::size_t>(k) + 16 <= tile.arc_count; k += count) {
            const auto* targets = reinterpret_cast<const __m256i*>(tile.targets + k);
            const auto* weights = reinterpret_cast<const __m256i*>(tile.arc_weights + k);
            const __m256i low_targets = _mm256_loadu_si256(targets);
            const __m256i high_targets = _mm256_loadu_si256(targets + 1);
            // Targets increase along the row, so the run ends at the first one
            // past the band, or at the row's end.
            const std::uint32_t in_band = lanes_before(low_targets, last) | lanes_before(high_targets, last) << 8;
            count = std::min(std::countr_one(in_band), row_end - k);
            auto* entry_slots = reinterpret_cast<__m256i*>(band.entry_slots());
            auto* weight_slots = reinterpret_cast<__m256i*>(band.weight_slots());
            _mm256_storeu_si256(entry_slots - 1,
                                _mm256_permutevar8x32_epi32(_mm256_add_epi32(low_targets, base), reverse));
            _mm256_storeu_si256(entry_slots - 2,
                                _mm256_permutevar8x32_epi32(_mm256_add_epi32(high_targets, base), reverse));
            _mm256_storeu_si256(weight_slots - 1, _mm256_permutevar8x32_epi32(_mm256_loadu_si256(weights), reverse));
            _mm256_storeu_si256(weight_slots - 2,
                                _mm256_permutevar8x32_epi32(_mm256_loadu_si256(weights + 1), reverse));
            band.advance(count);
        }
        tile.row_next[row] = count == 16 ? portable::put_run(tile, row, k, band) : k;
    }
}

}  // namespace quenlith::kernels::avx2
#endif
