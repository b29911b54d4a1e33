// One tile of the predecessor placement's first pass by row groups: the rows
// of a group, each cut to its arcs into one band of targets, put row after row
// into the band's stream through its cursor. A row lists its targets in
// increasing order, so the arcs it has in a band are one run; with AVX2 a run
// goes sixteen arcs at a time. The put itself is chosen in kernels.h.
#pragma once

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
    std::uint32_t offset_bits;   // of a key's target offset, below its source (BandKeys)
    std::int32_t first_target;   // the band's targets: first_target up to last_target
    std::int32_t last_target;

    // What the keys of row `row` of the group add to their targets: the
    // source's key less the band's first target, since a target's offset in
    // the band is its distance from that.
    std::uint32_t key_base(std::size_t row) const {
        return ((first_source + static_cast<std::uint32_t>(row)) << offset_bits) -
               static_cast<std::uint32_t>(first_target);
    }
};

}  // namespace quenlith::kernels
