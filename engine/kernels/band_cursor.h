// One band's place in the banded placement's first pass, and the line of
// entries it gathers before they leave for memory as a whole: the small type
// that the row-group tile kernel writes through, kept with the kernels so that
// they include nothing outside their folder, apart from the streams
// (predecessors/band_streams.h) that hand cursors out and take them back.
#pragma once

#include "line_stores.h"

#include <cstdint>
#include <cstring>

namespace quenlith {

// The arrays that the bands' stretches lie in, and how their lines leave.
struct BandArrays {
    static constexpr std::int32_t kLineEntries = 16;  // 32-bit entries in a 64-byte line
    // The line being filled is the upper half; a run that fills it spills
    // into the lower half, which then moves up.
    struct alignas(64) Line {
        std::int32_t entries[2 * kLineEntries];
        std::int32_t weights[2 * kLineEntries];
    };

    std::int32_t* entries;
    std::int32_t* weights;
    std::int32_t phase;    // the place of entries[0] in its cache line
    bool weights_aligned;  // whether the weights' lines fall on 16-byte boundaries as the entries' do

    // The line that starts at entry `first`, whole when it lies inside the
    // band's stretch; the band's topmost line may reach past `end`, into the
    // next band, and only its part below `end` is written.
    void write_line(const Line& line, std::int32_t first, std::int32_t end) const {
        const std::int32_t* const line_entries = line.entries + kLineEntries;
        const std::int32_t* const line_weights = line.weights + kLineEntries;
        if (end - first >= kLineEntries) {
            stream_line(entries + first, line_entries, true);
            stream_line(weights + first, line_weights, weights_aligned);
        } else {
            copy(entries + first, line_entries, end - first);
            copy(weights + first, line_weights, end - first);
        }
    }

    static void stream_line(std::int32_t* to, const std::int32_t* from, bool aligned) {
        if (aligned) {
            kernels::stream_line(to, from);
        } else {
            copy(to, from, kLineEntries);
        }
    }

    static void copy(std::int32_t* to, const std::int32_t* from, std::int32_t count) {
        std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(std::int32_t));
    }

    // One arc at the band's next place down, in the band's `line`, which
    // leaves for memory when this fills it; `phase` is a copy of the field,
    // which the stores into the line cannot be taken to change, and `end` is
    // read only when the line leaves.
    void put(Line& line, std::int32_t& next, std::int32_t phase, const std::int32_t& end, std::int32_t entry,
             std::int32_t weight) const {
        const std::int32_t slot = --next;
        const auto lane = static_cast<std::uint32_t>(slot + phase) % kLineEntries;
        line.entries[kLineEntries + lane] = entry;
        line.weights[kLineEntries + lane] = weight;
        if (lane == 0) write_line(line, slot, end);
    }
};

// One band's place, kept where the caller's loop can hold it in registers
// while it writes a run of the band's arcs; BandStreams::close() hands it back.
class BandCursor {
    static constexpr std::int32_t kLineEntries = BandArrays::kLineEntries;

public:
    // Most arcs that one advance() takes.
    static constexpr std::int32_t kRunEntries = kLineEntries;

    void put(std::int32_t entry, std::int32_t weight) { arrays->put(*line, next, phase, end, entry, weight); }

    // A run written in place: its arcs go in order downwards from just below
    // these slots, up to kRunEntries of them, and count once advance() takes them.
    // Slots below the run's last arc may be written too; they are not the stream's.
    std::int32_t* entry_slots() const { return line->entries + kLineEntries + lanes_free(); }
    std::int32_t* weight_slots() const { return line->weights + kLineEntries + lanes_free(); }
    void advance(std::int32_t count) {
        const std::int32_t free = lanes_free();
        next -= count;
        if (count < free) return;
        arrays->write_line(*line, next + count - free, end);
        std::memcpy(line->entries + kLineEntries, line->entries, sizeof(line->entries) / 2);
        std::memcpy(line->weights + kLineEntries, line->weights, sizeof(line->weights) / 2);
    }

private:
    friend class BandStreams;
    BandCursor(const BandArrays* arrays, BandArrays::Line* line, std::int32_t next, std::int32_t end)
        : arrays(arrays), line(line), next(next), end(end), phase(arrays->phase) {}
    // Lanes of the line being filled that are still free: all 16 once it has left.
    std::int32_t lanes_free() const {
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(next + phase) + kLineEntries - 1) % kLineEntries) +
               1;
    }
    const BandArrays* arrays;
    BandArrays::Line* line;
    std::int32_t next;   // the band's last entry written
    std::int32_t end;    // the end of the band's stretch
    std::int32_t phase;  // a copy, which the stores into the line cannot be taken to change
};

}  // namespace quenlith
