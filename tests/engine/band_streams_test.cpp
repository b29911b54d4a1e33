// The first pass's band streams: whatever the arrays' places in their cache
// lines, and whether arcs come one by one or as runs written into a cursor's
// slots, every entry must land where plain stores would put it, lines cut by a
// band's ends must not spill into the next band, and nothing outside the
// bands' stretches may be written.
#include "predecessors/band_streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace quenlith::test {
namespace {

constexpr std::int32_t kUnwritten = -7;

struct Shifts {
    std::size_t entries;  // in entries from a 64-byte boundary
    std::size_t weights;
};

class BandStreamsAt : public ::testing::TestWithParam<Shifts> {};

TEST_P(BandStreamsAt, WriteWhatPlainStoresWould) {
    // Bands of every size around a line's 16 entries, an empty one among them;
    // stretches start one entry into the arrays, whose last entry stays unused.
    const std::vector<std::int32_t> sizes = {0, 1, 15, 16, 17, 33, 5, 64, 100, 2};
    IndexList ends;
    std::int32_t end = 1;
    for (const std::int32_t size : sizes) ends.push_back(end += size);
    const auto length = static_cast<std::size_t>(end + 1);

    alignas(64) static std::int32_t storage[2][1024];
    std::int32_t* const entries = storage[0] + GetParam().entries;
    std::int32_t* const weights = storage[1] + GetParam().weights;
    std::fill(entries, entries + length, kUnwritten);
    std::fill(weights, weights + length, kUnwritten);
    std::vector<std::int32_t> expected_entries(length, kUnwritten);
    std::vector<std::int32_t> expected_weights(length, kUnwritten);
    IndexList expected_next = ends;

    // Arcs to the bands in a random order, some through cursors in runs.
    BandStreams streams(entries, weights, ends);
    std::mt19937 random(3);
    std::vector<std::size_t> arcs;
    for (std::size_t band = 0; band < sizes.size(); ++band) arcs.insert(arcs.end(), sizes[band], band);
    std::shuffle(arcs.begin(), arcs.end(), random);
    std::int32_t value = 0;
    for (std::size_t k = 0; k < arcs.size(); ++value) {
        const std::size_t band = arcs[k];
        const std::int32_t slot = --expected_next[band];
        expected_entries[static_cast<std::size_t>(slot)] = value;
        expected_weights[static_cast<std::size_t>(slot)] = -value;
        if (value % 3 == 0) {
            streams.put(band, value, -value);
            ++k;
            continue;
        }
        // A run: this arc and the ones after it that go to the same band, put
        // one by one, or written into the cursor's slots up to sixteen at a
        // time, over slots that stay unused.
        BandStreams::Cursor cursor = streams.cursor(band);
        std::vector<std::int32_t> run = {value};
        for (++k; k < arcs.size() && arcs[k] == band; ++k) {
            run.push_back(++value);
            const std::int32_t next = --expected_next[band];
            expected_entries[static_cast<std::size_t>(next)] = value;
            expected_weights[static_cast<std::size_t>(next)] = -value;
        }
        for (std::size_t done = 0; done < run.size();) {
            if (run.front() % 3 == 1) {
                cursor.put(run[done], -run[done]);
                ++done;
                continue;
            }
            const std::size_t count = std::min<std::size_t>(BandStreams::Cursor::kRunEntries, run.size() - done);
            std::int32_t* const entry_slots = cursor.entry_slots();
            std::int32_t* const weight_slots = cursor.weight_slots();
            for (std::size_t q = 0; q < BandStreams::Cursor::kRunEntries; ++q) {
                const std::int32_t written = q < count ? run[done + q] : kUnwritten - 1;
                *(entry_slots - 1 - q) = written;
                *(weight_slots - 1 - q) = -written;
            }
            cursor.advance(static_cast<std::int32_t>(count));
            done += count;
        }
        streams.close(band, cursor);
    }
    EXPECT_EQ(streams.finish(), expected_next);
    EXPECT_EQ(std::vector<std::int32_t>(entries, entries + length), expected_entries);
    EXPECT_EQ(std::vector<std::int32_t>(weights, weights + length), expected_weights);
}

// Every place of the entries in a line, and weights out of step with them.
INSTANTIATE_TEST_SUITE_P(Shifts, BandStreamsAt,
                         ::testing::Values(Shifts{0, 0}, Shifts{1, 1}, Shifts{4, 4}, Shifts{15, 15}, Shifts{0, 1},
                                           Shifts{3, 8}, Shifts{12, 2}),
                         [](const ::testing::TestParamInfo<Shifts>& info) {
                             return "Entries" + std::to_string(info.param.entries) + "Weights" +
                                    std::to_string(info.param.weights);
                         });

}  // namespace
}  // namespace quenlith::test
