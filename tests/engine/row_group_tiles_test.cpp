// The first pass's tiles by row groups: every form of putting a tile that
// this processor runs, the portable one by arcs and the vector ones, must give each band's stream exactly the
// arcs that putting them one at a time gives, rows in order, and leave every
// row at its first arc past the band, whatever the runs' lengths and wherever
// the arrays end.
#include "kernels/kernels.h"
#include "predecessors/band_streams.h"
#include "predecessors/predecessor_bands.h"
#include "test_support.h"

#include <random>
#include <vector>

namespace quenlith::test {
namespace {

using kernels::RowGroupTile;

constexpr std::int32_t kUnwritten = -7;
constexpr std::int32_t kTargets = 64;
constexpr std::uint32_t kOffsetBits = 8;
constexpr std::uint32_t kFirstSource = 40;
// Targets 0-4, 5, 6-29 (runs longer than sixteen arcs), and 30-63.
const std::vector<std::int32_t> kBandFirsts = {0, 5, 6, 30, kTargets};

struct TileCase : NamedCase {
    double density;
    std::size_t rows;
    std::size_t shift;  // of the predecessor arrays, in entries from a 64-byte boundary
};

struct Streams {
    std::vector<std::int32_t> entries;
    std::vector<std::int32_t> weights;
    IndexList starts;
    IndexList row_next;
};

class RowGroupTiles : public ::testing::TestWithParam<TileCase> {
protected:
    // Rows of increasing targets, laid end to end; the last row ends the arrays.
    void SetUp() override {
        std::mt19937 random(17);
        std::bernoulli_distribution arc(GetParam().density);
        row_start.push_back(0);
        for (std::size_t row = 0; row < GetParam().rows; ++row) {
            for (std::int32_t t = 0; t < kTargets; ++t) {
                if (!arc(random)) continue;
                targets.push_back(t);
                weights.push_back(static_cast<std::int32_t>(random() % 2001) - 1000);
            }
            row_start.push_back(static_cast<std::int32_t>(targets.size()));
        }
    }

    RowGroupTile tile(IndexList& row_next) const {
        return RowGroupTile{targets.data(),
                            weights.data(),
                            targets.size(),
                            row_start.data(),
                            row_next.data(),
                            GetParam().rows,
                            kFirstSource,
                            kOffsetBits,
                            0,
                            0};
    }

    // Every band of the group through `put`, into arrays at the case's shift.
    template <typename Put>
    Streams place(Put put) const {
        IndexList ends;
        std::int32_t end = 0;
        for (std::size_t b = 0; b + 1 < kBandFirsts.size(); ++b) {
            for (const std::int32_t t : targets) end += t >= kBandFirsts[b] && t < kBandFirsts[b + 1];
            ends.push_back(end);
        }
        const std::size_t shift = GetParam().shift;
        alignas(64) static std::int32_t storage[2][4096 + 64];
        std::fill(&storage[0][0], &storage[0][0] + 2 * (4096 + 64), kUnwritten);
        // A line's worth of entries before the arrays, so that one can be checked.
        std::int32_t* const entries = storage[0] + 16 + shift;
        std::int32_t* const arc_weights = storage[1] + 16 + shift;
        IndexList row_next(row_start.begin(), row_start.end() - 1);
        RowGroupTile group = tile(row_next);
        BandStreams streams(entries, arc_weights, ends);
        for (std::size_t b = 0; b + 1 < kBandFirsts.size(); ++b) {
            group.first_target = kBandFirsts[b];
            group.last_target = kBandFirsts[b + 1];
            BandStreams::Cursor band = streams.cursor(b);
            put(group, band);
            streams.close(b, band);
        }
        Streams placed{{}, {}, streams.finish(), row_next};
        // One entry either side of the stretches, which must stay unwritten.
        placed.entries.assign(entries - 1, entries + end + 1);
        placed.weights.assign(arc_weights - 1, arc_weights + end + 1);
        return placed;
    }

    IndexList row_start;
    IndexList targets;
    IndexList weights;
};

// The reference: each row's arcs in the band, one put at a time.
void put_one_at_a_time(const RowGroupTile& tile, BandStreams::Cursor& band) {
    for (std::size_t row = 0; row < tile.rows; ++row) {
        std::int32_t& k = tile.row_next[row];
        for (; k < tile.row_start[row + 1] && tile.targets[k] < tile.last_target; ++k) {
            const std::uint32_t source = tile.first_source + static_cast<std::uint32_t>(row);
            band.put(
                BandKeys(tile.offset_bits).key(source, static_cast<std::uint32_t>(tile.targets[k] - tile.first_target)),
                tile.arc_weights[k]);
        }
    }
}

TEST_P(RowGroupTiles, PutWhatOneArcAtATimeWould) {
    const Streams expected = place(put_one_at_a_time);
    ASSERT_EQ(expected.entries.front(), kUnwritten);
    ASSERT_EQ(expected.entries.back(), kUnwritten);
    using Put = void (*)(const RowGroupTile&, BandStreams::Cursor&);
    std::vector<std::pair<const char*, Put>> forms = {{"chosen", kernels::put_tile},
                                                      {"portable", kernels::portable::put_tile}};
#ifdef QUENLITH_AVX2_KERNELS
    if (kernels::widest_runnable_kernel_set() == kernels::KernelSet::avx2)
        forms.emplace_back("avx2", kernels::avx2::put_tile);
#endif
    for (const auto& [name, put] : forms) {
        SCOPED_TRACE(name);
        const Streams placed = place(put);
        EXPECT_EQ(placed.entries, expected.entries);
        EXPECT_EQ(placed.weights, expected.weights);
        EXPECT_EQ(placed.starts, expected.starts);
        EXPECT_EQ(placed.row_next, expected.row_next);
    }
}

INSTANTIATE_TEST_SUITE_P(Tiles, RowGroupTiles,
                         ::testing::Values(TileCase{{"HalfFull"}, 0.5, 8, 0}, TileCase{{"Full"}, 1.0, 8, 5},
                                           TileCase{{"Sparse"}, 0.1, 8, 15}, TileCase{{"NinetyPercent"}, 0.9, 3, 9},
                                           TileCase{{"OneRow"}, 0.7, 1, 1}),
                         case_name<TileCase>);

}  // namespace
}  // namespace quenlith::test
