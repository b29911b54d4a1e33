// The first pass of the banded predecessor placement writes one stream of
// entries and one of weights per band, each downwards from the end of the
// band's stretch. The entries gather in one cache line per band and leave for
// memory only as whole lines, with streaming stores (software write
// combining), so that the pass never reads in the lines it overwrites. A
// cursor (band_cursor.h) also takes runs that its caller writes straight into
// the staged line.
#pragma once

#include "index_list.h"
#include "kernels/band_cursor.h"
#include "kernels/line_stores.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quenlith {

class BandStreams {
    static constexpr std::int32_t kLineEntries = BandArrays::kLineEntries;

public:
    using Cursor = BandCursor;

    // Where each band's stretch ends, in both arrays.
    BandStreams(std::int32_t* entries, std::int32_t* weights, IndexList band_ends)
        : arrays{entries, weights,
                 static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(entries) / sizeof(std::int32_t) %
                                           kLineEntries),
                 (reinterpret_cast<std::uintptr_t>(weights) - reinterpret_cast<std::uintptr_t>(entries)) % 16 == 0},
          next(std::move(band_ends)), ends(next), lines(next.size()), phase(arrays.phase) {}

    Cursor cursor(std::size_t band) { return Cursor(&arrays, &lines[band], next[band], ends[band]); }
    void close(std::size_t band, const Cursor& cursor) { next[band] = cursor.next; }

    // As a cursor's put, without one: the band's place is read and written
    // where it stands, so that a loop of puts to bands in no order keeps no cursor.
    void put(std::size_t band, std::int32_t entry, std::int32_t weight) {
        arrays.put(lines[band], next[band], phase, ends[band], entry, weight);
    }

    // Appends where each band's last entry so far stands.
    void mark(IndexList& marks) const { marks.insert(marks.end(), next.begin(), next.end()); }

    // Writes out the lines still held; returns where each band's stretch starts.
    IndexList finish() {
        for (std::size_t band = 0; band < lines.size(); ++band) {
            const std::int32_t first = next[band];
            const auto lane =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(first + arrays.phase) % kLineEntries);
            if (lane == 0) continue;  // written out whole, or nothing held
            const std::int32_t last = std::min(ends[band], first - lane + kLineEntries);
            BandArrays::copy(arrays.entries + first, lines[band].entries + kLineEntries + lane, last - first);
            BandArrays::copy(arrays.weights + first, lines[band].weights + kLineEntries + lane, last - first);
        }
        kernels::fence();
        return std::move(next);
    }

private:
    BandArrays arrays;
    IndexList next;
    IndexList ends;
    std::vector<BandArrays::Line> lines;
    const std::int32_t phase;  // a copy of arrays.phase, as BandArrays::put takes it
};

}  // namespace quenlith
