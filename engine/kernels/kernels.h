// The kernels as the rest of the library calls them: each entry takes the
// form that kernel_set() chose, with the same result whichever it is.
#pragma once

#include "avx2.h"
#include "kernel_set.h"
#include "portable.h"
#include "sse2.h"

namespace quenlith::kernels {

inline void count_text(const char* text, std::size_t size, TextCounts& counts) {
#ifdef QUENLITH_AVX2_KERNELS
    if (kernel_set() == KernelSet::avx2) return avx2::count_text(text, size, counts);
#endif
#ifdef QUENLITH_SSE2_KERNELS
    return sse2::count_text(text, size, counts);
#else
    return portable::count_text(text, size, counts);
#endif
}

// As avx2::take_digit_cell_blocks where it runs; elsewhere no block is taken.
inline TakenBlocks take_digit_cell_blocks([[maybe_unused]] const char* text, [[maybe_unused]] std::size_t blocks,
                                          [[maybe_unused]] std::int32_t column, [[maybe_unused]] std::int32_t* targets,
                                          [[maybe_unused]] std::int32_t* weights,
                                          [[maybe_unused]] std::int32_t* in_degrees) {
#ifdef QUENLITH_AVX2_KERNELS
    if (kernel_set() == KernelSet::avx2) {
        return avx2::take_digit_cell_blocks(text, blocks, column, targets, weights, in_degrees);
    }
#endif
    return {0, 0};
}

#ifdef QUENLITH_SSE2_KERNELS
namespace chosen = sse2;
#else
namespace chosen = portable;
#endif

using chosen::count_equal_pointers;
using chosen::count_word_groups;
using chosen::fence;
using chosen::nonzero_words;
using chosen::stream_line;

}  // namespace quenlith::kernels
