// The portable kernels that are too large to inline: the row-group tile.
#include "portable.h"
#include "band_cursor.h"

namespace quenlith::kernels::portable {

std::int32_t put_run(const RowGroupTile& tile, std::size_t row, std::int32_t k, BandCursor& band) {
    const std::uint32_t base = tile.key_base(row);
    const std::int32_t row_end = tile.row_start[row + 1];
    for (; k < row_end && tile.targets[k] < tile.last_target; ++k) {
        // The sum is unsigned because the base may have wrapped: source 0 with first target 32
        // gives 2^32 - 32, and target 35 brings it back to 3.
        band.put(static_cast<std::int32_t>(base + static_cast<std::uint32_t>(tile.targets[k])), tile.arc_weights[k]);
    }
    return k;
}

void put_tile(const RowGroupTile& tile, BandCursor& band) {
    for (std::size_t row = 0; row < tile.rows; ++row) {
        // The next band resumes here, so bands must come in increasing order.
        tile.row_next[row] = put_run(tile, row, tile.row_next[row], band);
    }
}

}  // namespace quenlith::kernels::portable
