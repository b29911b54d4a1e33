// The tiles of the first pass by row groups. A row lists its targets in
// increasing order, so the arcs it has in a band are one run, whose length
// a vector compare finds without a branch on every arc.
#include "row_group_tiles.h"
#include "avx2.h"

#include <algorithm>
#include <bit>

namespace quenlith {
namespace {

std::uint32_t key_offset(const RowGroupTile& tile, std::size_t row) {
    return ((tile.first_source + static_cast<std::uint32_t>(row)) << tile.offset_bits) -
           static_cast<std::uint32_t>(tile.first_target);
}

// Puts the row's arcs into the band one at a time, from arc `k`; returns the first arc left.
std::int32_t put_run_by_arcs(const RowGroupTile& tile, std::size_t row, std::int32_t k, BandStreams::Cursor& band) {
    const std::uint32_t offset = key_offset(tile, row);
    const std::int32_t row_end = tile.row_start[row + 1];
    for (; k < row_end && tile.targets[k] < tile.last_target; ++k) {
        band.put(static_cast<std::int32_t>(offset + static_cast<std::uint32_t>(tile.targets[k])), tile.arc_weights[k]);
    }
    return k;
}

#ifdef QUENLITH_AVX2
// Bit k for lane k when its target comes before `last`.
QUENLITH_AVX2_KERNEL std::uint32_t lanes_before(__m256i targets, __m256i last) {
    return static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(last, targets))));
}

// Sixteen arcs at a time: loaded, keyed, reversed into the stream's downward
// order and stored into its slots whole; the run's length then says how many
// of them count. Within sixteen arcs of the arrays' end, one at a time.
QUENLITH_AVX2_KERNEL void put_tile_with_avx2(const RowGroupTile& tile, BandStreams::Cursor& band) {
    static_assert(BandStreams::Cursor::kRunEntries >= 16);
    const __m256i last = _mm256_set1_epi32(tile.last_target);
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    for (std::size_t row = 0; row < tile.rows; ++row) {
        const __m256i offset = _mm256_set1_epi32(static_cast<std::int32_t>(key_offset(tile, row)));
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
                                _mm256_permutevar8x32_epi32(_mm256_add_epi32(low_targets, offset), reverse));
            _mm256_storeu_si256(entry_slots - 2,
                                _mm256_permutevar8x32_epi32(_mm256_add_epi32(high_targets, offset), reverse));
            _mm256_storeu_si256(weight_slots - 1, _mm256_permutevar8x32_epi32(_mm256_loadu_si256(weights), reverse));
            _mm256_storeu_si256(weight_slots - 2,
                                _mm256_permutevar8x32_epi32(_mm256_loadu_si256(weights + 1), reverse));
            band.advance(count);
        }
        tile.row_next[row] = count == 16 ? put_run_by_arcs(tile, row, k, band) : k;
    }
}
#endif

}  // namespace

void put_tile_by_arcs(const RowGroupTile& tile, BandStreams::Cursor& band) {
    for (std::size_t row = 0; row < tile.rows; ++row) {
        tile.row_next[row] = put_run_by_arcs(tile, row, tile.row_next[row], band);
    }
}

void put_tile(const RowGroupTile& tile, BandStreams::Cursor& band) {
#ifdef QUENLITH_AVX2
    if (has_avx2()) {
        put_tile_with_avx2(tile, band);
        return;
    }
#endif
    put_tile_by_arcs(tile, band);
}

}  // namespace quenlith
