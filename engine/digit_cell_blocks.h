// Sixteen bytes of text as eight one-digit cells, "d d d d d d d d ", the bulk
// of a dense matrix file: checked, decoded and packed into arcs in a few
// vector steps on x86-64 processors with AVX2. Elsewhere no block is taken,
// and the scanner's eight-byte words do the same work.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quenlith::matrix_file {

struct TakenBlocks {
    std::size_t blocks;  // 16-byte blocks taken
    std::size_t arcs;    // nonzero cells among them
};

// Takes up to `blocks` whole blocks from `text`, stopping before the first
// one that is not eight one-digit cells or holds only zeros (runs of zeros
// are skipped faster elsewhere). Each nonzero cell is written, packed, as an
// arc to column `column` + its place and with its value as the weight, and
// raises its column's entry of `in_degrees` unless that is null.
// `targets` and `weights` must have room for 8 * `blocks` entries: a block
// writes eight, of which the next block overwrites those that are not arcs.
TakenBlocks take_digit_cell_blocks(const char* text, std::size_t blocks, std::int32_t column, std::int32_t* targets,
                                   std::int32_t* weights, std::int32_t* in_degrees);

}  // namespace quenlith::matrix_file
