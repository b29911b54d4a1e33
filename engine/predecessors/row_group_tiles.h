// One tile of the predecessor placement's first pass by row groups: the rows
// of a group, each cut to its arcs into one band of targets, put row after row
// into the band's stream. A row lists its targets in increasing order, so the
// arcs it has in a band are one run; with AVX2 a run goes sixteen arcs at a time.
#pragma once

#include "band_streams.h"
#include "kernels/kernel_set.h"
#include "predecessor_bands.h"

#include <cstddef>
#include <cstdint>

namespace quenlith::kernels {

struct RowGroupTile {
    const std::int32_t* targets;      // Succ
    const std::int32_t* arc_weights;  // WeightsSucc
    std::size_t arc_count;            // entries in both; none is read past them
    const std::int32_t* row_start;    // HeadSucc, from the group's first row
    std::int32_t* row_next;           // each row's first arc not yet placed; moved past the band
    std::size_t rows;
    std::uint32_t first_source;  // the group's first row
    BandKeys keys;
    std::int32_t first_target;  // the band's targets: first_target up to last_target
    std::int32_t last_target;

    // What the keys of row `row` of the group add to their targets.
    std::uint32_t key_base(std::size_t row) const {
        return keys.row_base(first_source + static_cast<std::uint32_t>(row), first_target);
    }
};

namespace portable {
// One arc at a time.
void put_tile(const RowGroupTile& tile, BandStreams::Cursor& band);
// Puts the row's arcs into the band one at a time, from arc `k`; returns the first arc left.
std::int32_t put_run(const RowGroupTile& tile, std::size_t row, std::int32_t k, BandStreams::Cursor& band);
}  // namespace portable

#ifdef QUENLITH_AVX2_KERNELS
namespace avx2 {
void put_tile(const RowGroupTile& tile, BandStreams::Cursor& band);
}
#endif

inline void put_tile(const RowGroupTile& tile, BandStreams::Cursor& band) {
#ifdef QUENLITH_AVX2_KERNELS
    if (kernel_set() == KernelSet::avx2) return avx2::put_tile(tile, band);
#endif
    portable::put_tile(tile, band);
}

}  // namespace quenlith::kernels
