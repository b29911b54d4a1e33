// The first pass of the banded predecessor placement writes one stream of
// entries and one of weights per band, each downwards from the end of the
// band's stretch. The entries gather in one cache line per band and leave for
// memory only as whole lines, with streaming stores (software write
// combining), so that the pass never reads in the lines it overwrites. A
// cursor also takes runs that its caller writes straight into the staged line.
#pragma once

#include "index_list.h"
#include "kernels/kernels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quenlith {

class BandStreams {
    static constexpr std::int32_t kLineEntries = 16;  // 32-bit entries in a 64-byte line
    // The line being filled is the upper half; a run that fills it spills
    // into the lower half, which then moves up.
    struct alignas(64) Line {
        std::int32_t entries[2 * kLineEntries];
        std::int32_t weights[2 * kLineEntries];
    };

public:
    // Where each band's stretch ends, in both arrays.
    BandStreams(std::int32_t* entries, std::int32_t* weights, IndexList band_ends)
        : entries(entries), weights(weights), next(std::move(band_ends)), ends(next), lines(next.size()),
          phase(static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(entries) / sizeof(std::int32_t) %
                                          kLineEntries)),
          weights_aligned(
              (reinterpret_cast<std::uintptr_t>(weights) - reinterpret_cast<std::uintptr_t>(entries)) % 16 == 0) {}

    // One band's place, kept where the caller's loop can hold it in registers
    // while it writes a run of the band's arcs; close() hands it back.
    class Cursor {
    public:
        // Most arcs that one advance() takes.
        static constexpr std::int32_t kRunEntries = kLineEntries;

        void put(std::int32_t entry, std::int32_t weight) {
            --next;
            const auto lane = static_cast<std::uint32_t>(next + phase) % kLineEntries;
            line->entries[kLineEntries + lane] = entry;
            line->weights[kLineEntries + lane] = weight;
            if (lane == 0) streams->write_line(*line, next, end);
        }

        // A run written in place: its arcs go in order downwards from just below
        // these slots, up to kRunEntries of them, and count once advance() takes them.
        // Slots below the run's last arc may be written too; they are not the stream's.
        std::int32_t* entry_slots() const { return line->entries + kLineEntries + lanes_free(); }
        std::int32_t* weight_slots() const { return line->weights + kLineEntries + lanes_free(); }
        void advance(std::int32_t count) {
            const std::int32_t free = lanes_free();
            next -= count;
            if (count < free) return;
            streams->write_line(*line, next + count - free, end);
            std::memcpy(line->entries + kLineEntries, line->entries, sizeof(line->entries) / 2);
            std::memcpy(line->weights + kLineEntries, line->weights, sizeof(line->weights) / 2);
        }

    private:
        friend class BandStreams;
        Cursor(const BandStreams* streams, Line* line, std::int32_t next, std::int32_t end, std::int32_t phase)
            : streams(streams), line(line), next(next), end(end), phase(phase) {}
        // Lanes of the line being filled that are still free: all 16 once it has left.
        std::int32_t lanes_free() const {
            return static_cast<std::int32_t>((static_cast<std::uint32_t>(next + phase) + kLineEntries - 1) %
                                             kLineEntries) +
                   1;
        }
        const BandStreams* streams;
        Line* line;
        std::int32_t next;   // the band's last entry written
        std::int32_t end;    // the end of the band's stretch
        std::int32_t phase;  // a copy, which the stores into the line cannot be taken to change
    };
    Cursor cursor(std::size_t band) { return Cursor(this, &lines[band], next[band], ends[band], phase); }
    void close(std::size_t band, const Cursor& cursor) { next[band] = cursor.next; }

    void put(std::size_t band, std::int32_t entry, std::int32_t weight) {
        Cursor at = cursor(band);
        at.put(entry, weight);
        close(band, at);
    }

    // Appends where each band's last entry so far stands.
    void mark(IndexList& marks) const { marks.insert(marks.end(), next.begin(), next.end()); }

    // Writes out the lines still held; returns where each band's stretch starts.
    IndexList finish() {
        for (std::size_t band = 0; band < lines.size(); ++band) {
            const std::int32_t first = next[band];
            const auto lane = static_cast<std::int32_t>(static_cast<std::uint32_t>(first + phase) % kLineEntries);
            if (lane == 0) continue;  // written out whole, or nothing held
            const std::int32_t last = std::min(ends[band], first - lane + kLineEntries);
            copy(entries + first, lines[band].entries + kLineEntries + lane, last - first);
            copy(weights + first, lines[band].weights + kLineEntries + lane, last - first);
        }
        kernels::fence();
        return std::move(next);
    }

private:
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

    std::int32_t* entries;
    std::int32_t* weights;
    IndexList next;
    IndexList ends;
    std::vector<Line> lines;
    std::int32_t phase;    // the place of entries[0] in its cache line
    bool weights_aligned;  // whether the weights' lines fall on 16-byte boundaries as the entries' do
};

}  // namespace quenlith
