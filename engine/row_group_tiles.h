// One tile of the predecessor placement's first pass by row groups: the rows
// of a group, each cut to its arcs into one band of targets, put row after row
// into the band's stream. With AVX2 a row's arcs go sixteen at a time.
#pragma once

#include "band_streams.h"

#include <cstddef>
#include <cstdint>

namespace quenlith {

struct RowGroupTile {
    const std::int32_t* targets;      // Succ
    const std::int32_t* arc_weights;  // WeightsSucc
    std::size_t arc_count;            // entries in both; none is read past them
    const std::int32_t* row_start;    // HeadSucc, from the group's first row
    std::int32_t* row_next;           // each row's first arc not yet placed; moved past the band
    std::size_t rows;
    std::uint32_t first_source;  // the group's first row
    std::uint32_t offset_bits;   // an entry is its source, shifted by these, and its target's offset
    std::int32_t first_target;   // the band's targets: first_target up to last_target
    std::int32_t last_target;
};

// With AVX2 where the processor has it, otherwise put_tile_by_arcs.
void put_tile(const RowGroupTile& tile, BandStreams::Cursor& band);
// One arc at a time, on any processor.
void put_tile_by_arcs(const RowGroupTile& tile, BandStreams::Cursor& band);

}  // namespace quenlith
