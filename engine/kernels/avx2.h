// The AVX2 kernels, compiled function by function for AVX2 beside the rest of
// the engine and run only when kernel_set() finds the processor has it, so
// that the library still runs on any x86-64 processor.
#pragma once

#include "kernel_set.h"
#include "portable.h"

#include <cstddef>
#include <cstdint>

namespace quenlith::kernels {

struct TakenBlocks {
    std::size_t blocks;  // 16-byte blocks taken
    std::size_t arcs;    // nonzero cells among them
};

#ifdef QUENLITH_AVX2_KERNELS
namespace avx2 {

// As portable::count_text, whole 32-byte blocks at a time.
void count_text(const char* text, std::size_t size, TextCounts& counts);

// Sixteen bytes of text as eight one-digit cells, "d d d d d d d d ", the bulk
// of a dense matrix file, checked, decoded and packed into arcs in a few
// vector steps; no portable form, since the scanner's eight-byte words do the
// same work. Takes up to `blocks` whole blocks from `text`, stopping before
// the first one that is not eight one-digit cells or holds only zeros (runs
// of zeros are skipped faster elsewhere). Each nonzero cell is written,
// packed, as an arc to column `column` + its place and with its value as the
// weight, and raises its column's entry of `in_degrees` unless that is null.
// `targets` and `weights` must have room for 8 * `blocks` entries: a block
// writes eight, of which the next block overwrites those that are not arcs.
TakenBlocks take_digit_cell_blocks(const char* text, std::size_t blocks, std::int32_t column, std::int32_t* targets,
                                   std::int32_t* weights, std::int32_t* in_degrees);

// As portable::put_tile, sixteen arcs at a time.
void put_tile(const RowGroupTile& tile, BandCursor& band);

}  // namespace avx2
#endif

}  // namespace quenlith::kernels
