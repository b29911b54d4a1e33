// The kernels as the rest of the library calls them, and the one place where
// a form is chosen (the line stores, which the band cursor writes with, choose
// theirs in line_stores.h): each entry takes the form of kernel_set(), with the
// same result whichever it is, but for take_digit_cell_blocks, which has only
// an AVX2 form and elsewhere takes no block, leaving them to its caller's own
// loop. A kernel with no AVX2 form takes its SSE2 one there.
#pragma once

#include "avx2.h"
#include "kernel_set.h"
#include "line_stores.h"
#include "portable.h"
#include "row_group_tile.h"
#include "sse2.h"

namespace quenlith::kernels {

#ifdef QUENLITH_SSE2_KERNELS
#define QUENLITH_SSE2_FORM(call) \
    if (takes_sse2()) return sse2::call
#else
#define QUENLITH_SSE2_FORM(call)
#endif
#ifdef QUENLITH_AVX2_KERNELS
#define QUENLITH_AVX2_FORM(call) \
    if (takes_avx2()) return avx2::call
#else
#define QUENLITH_AVX2_FORM(call)
#endif

inline void count_text(const char* text, std::size_t size, TextCounts& counts) {
    QUENLITH_AVX2_FORM(count_text(text, size, counts));
    QUENLITH_SSE2_FORM(count_text(text, size, counts));
    return portable::count_text(text, size, counts);
}

// As avx2::take_digit_cell_blocks where it runs; elsewhere no block is taken.
inline TakenBlocks take_digit_cell_blocks([[maybe_unused]] const char* text, [[maybe_unused]] std::size_t blocks,
                                          [[maybe_unused]] std::int32_t column, [[maybe_unused]] std::int32_t* targets,
                                          [[maybe_unused]] std::int32_t* weights,
                                          [[maybe_unused]] std::int32_t* in_degrees) {
    QUENLITH_AVX2_FORM(take_digit_cell_blocks(text, blocks, column, targets, weights, in_degrees));
    return {0, 0};
}

inline void put_tile(const RowGroupTile& tile, BandCursor& band) {
    QUENLITH_AVX2_FORM(put_tile(tile, band));
    return portable::put_tile(tile, band);
}

// The three kernels that only the Python module's readers call stay with the
// others: each has its vector forms tested against its portable one here, and
// none knows of Python (count_equal_pointers compares any pointers).
inline WordGroupCount count_word_groups(const char* first, std::size_t groups, std::uint64_t* marks) {
    QUENLITH_SSE2_FORM(count_word_groups(first, groups, marks));
    return portable::count_word_groups(first, groups, marks);
}

inline std::uint64_t nonzero_words(const char* at) {
    QUENLITH_SSE2_FORM(nonzero_words(at));
    return portable::nonzero_words(at);
}

template <typename T>
std::size_t count_equal_pointers(T* const* group, const T* value) {
    QUENLITH_SSE2_FORM(count_equal_pointers(group, value));
    return portable::count_equal_pointers(group, value);
}

#undef QUENLITH_SSE2_FORM
#undef QUENLITH_AVX2_FORM

}  // namespace quenlith::kernels
