// The quick count's 32-byte steps, for processors with AVX2: the same tests
// as the 16-byte steps, twice as wide.
#include "token_count.h"
#include "avx2.h"

namespace quenlith::matrix_file {

#ifdef QUENLITH_AVX2
namespace {

struct Counts {
    std::uint64_t tokens;
    std::uint64_t arcs;
};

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
QUENLITH_AVX2_KERNEL Counts count_with_avx2(const char* text, std::size_t size, bool token_before, bool digit_before) {
    const __m256i space = _mm256_set1_epi8(' ');
    const __m256i below_zero = _mm256_set1_epi8('0' - 1);
    const __m256i zero = _mm256_set1_epi8('0');
    const __m256i above_nine = _mm256_set1_epi8('9' + 1);
    // Byte 31 of each describes the byte before the next block.
    __m256i previous_token = _mm256_set1_epi8(token_before ? -1 : 0);
    __m256i previous_digit = _mm256_set1_epi8(digit_before ? -1 : 0);
    Counts counts{0, 0};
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
    return counts;
}

}  // namespace
#endif

std::size_t TokenCount::add_wide_blocks([[maybe_unused]] const char* text, [[maybe_unused]] std::size_t size) {
#ifdef QUENLITH_AVX2
    if (size >= 32 && has_avx2()) {
        const std::size_t whole = size - size % 32;
        const Counts counts = count_with_avx2(text, whole, is_token_byte(previous), is_digit(previous));
        tokens += counts.tokens;
        arcs += counts.arcs;
        previous = text[whole - 1];
        return whole;
    }
#endif
    return 0;
}

}  // namespace quenlith::matrix_file
