// The predecessor index: the same arcs grouped by target, placed by counting.
// Each block is filled from its end in the order the successor index lists
// the arcs, which gives sources in decreasing order. Small graphs, and large
// ones whose arcs nearly all stay near their sources, place every arc in one
// sweep; the others in two passes over bands of targets (one whose slots stay
// in the cache), the first by row groups when rows list their targets in
// increasing order. A renumbered graph of millions of nodes has its targets
// come in their old numbers, and they get their new ones here.
#include "build_predecessors.h"

#include "band_streams.h"
#include "huge_page_array.h"
#include "kernels/kernels.h"
#include "page_prefault.h"
#include "predecessor_bands.h"
#include "prefetch.h"
#include "topological_renumber.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace quenlith {
namespace {

// Consecutive targets whose arcs are placed together.
struct Bands {
    IndexList first_target;  // one entry per band, then n
    // The band of each bucket's first target. No bucket is wider than a band
    // (the last band aside), so none holds two bands' starts: a target's band
    // is its bucket's or the next. An entry per target would leave the cache
    // at 10^7 nodes and cost a miss per arc.
    std::vector<std::uint16_t> bucket_band;
    std::uint32_t bucket_bits = 0;  // a target's bucket: the target shifted right by these
    BandKeys keys{0};               // how a source and a target's offset in its band make an entry
};
static_assert(kMaxBands <= 0xFFFF, "a band's number fits a bucket's entry");

// A target's band, from plain copies that a loop keeps in registers (see
// Placement below).
struct BandLookup {
    const std::uint16_t* bucket_band;
    const std::int32_t* first_target;
    std::uint32_t bucket_bits;

    explicit BandLookup(const Bands& bands)
        : bucket_band(bands.bucket_band.data()), first_target(bands.first_target.data()),
          bucket_bits(bands.bucket_bits) {}
    const std::uint16_t* bucket_entry(std::int32_t target) const {
        return bucket_band + (static_cast<std::uint32_t>(target) >> bucket_bits);
    }
    std::int32_t band_of(std::int32_t target) const {
        const std::int32_t band = *bucket_entry(target);
        return band + (target >= first_target[band + 1]);
    }
};

// Buckets for `bands`, whose first targets are set.
void fill_buckets(Bands& bands) {
    const std::size_t band_count = bands.first_target.size() - 1;
    const auto n = static_cast<std::uint32_t>(bands.first_target.back());
    std::uint32_t narrowest = std::max<std::uint32_t>(n, 1);
    for (std::size_t b = 0; b + 1 < band_count; ++b) {
        narrowest = std::min(narrowest, static_cast<std::uint32_t>(bands.first_target[b + 1] - bands.first_target[b]));
    }
    bands.bucket_bits = static_cast<std::uint32_t>(std::bit_width(narrowest)) - 1;
    bands.bucket_band.resize(n == 0 ? 0 : ((n - 1) >> bands.bucket_bits) + 1);
    std::size_t band = 0;
    for (std::size_t c = 0; c < bands.bucket_band.size(); ++c) {
        const auto first = static_cast<std::int32_t>(c << bands.bucket_bits);
        while (bands.first_target[band + 1] <= first) ++band;
        bands.bucket_band[c] = static_cast<std::uint16_t>(band);
    }
}

// Consecutive targets in bands of at most `budget` arcs and at most
// 2^offset_bits targets; none when that takes more than kMaxBands bands.
Bands bands_of(const IndexList& in_degrees, std::size_t budget, std::uint32_t offset_bits) {
    Bands bands;
    bands.keys = BandKeys(offset_bits);
    bands.first_target.push_back(0);
    const std::size_t width_limit = std::size_t{1} << offset_bits;
    std::size_t arcs = 0;
    std::size_t width = 0;
    for (std::size_t t = 0; t < in_degrees.size(); ++t) {
        const auto degree = static_cast<std::size_t>(in_degrees[t]);
        if (width > 0 && (arcs + degree > budget || width == width_limit)) {
            if (bands.first_target.size() == kMaxBands) return {};
            bands.first_target.push_back(static_cast<std::int32_t>(t));
            arcs = 0;
            width = 0;
        }
        arcs += degree;
        ++width;
    }
    bands.first_target.push_back(static_cast<std::int32_t>(in_degrees.size()));
    fill_buckets(bands);
    return bands;
}

// The arrays the placement reads and writes, as plain pointers: the compiler
// cannot tell that the stores into Pred never touch HeadSucc, and would
// reload the loop bounds after every arc.
struct Placement {
    std::size_t num_nodes;
    std::size_t room;                 // entries past the arcs in Pred and WeightsPred, for the first pass
    const std::int32_t* row_start;    // HeadSucc
    std::int32_t* targets;            // Succ
    const std::int32_t* new_number;   // each old node's new one, while Succ holds old numbers
    const std::int32_t* arc_weights;  // WeightsSucc
    std::int32_t* slot_end;           // HeadPred: each block's end, lowered to its start
    std::int32_t* sources;            // Pred
    std::int32_t* weights;            // WeightsPred
};

// Every arc straight to its slot, in the successor index's order. The slots
// of the arcs a few places on are requested early: where targets come in no
// order, each slot is a miss.
void place_in_one_sweep(const Placement& p) {
    const std::int32_t arcs = p.row_start[p.num_nodes];
    const std::int32_t ahead = static_cast<std::int32_t>(kPrefetchArcs);
    std::int32_t k = 0;
    for (std::size_t i = 0; i < p.num_nodes; ++i) {
        for (const std::int32_t block_end = p.row_start[i + 1]; k < block_end; ++k) {
            if (k < arcs - ahead) {
                const std::int32_t later = p.slot_end[p.targets[k + ahead]] - 1;
                prefetch_to_write(p.sources + later);
                prefetch_to_write(p.weights + later);
            }
            const std::int32_t slot = --p.slot_end[p.targets[k]];
            p.sources[slot] = static_cast<std::int32_t>(i);
            p.weights[slot] = p.arc_weights[k];
        }
    }
}

// Whether few enough arcs are far for one sweep to beat the bands, from the
// blocks' ends. Targets in no order give up within the first rows.
bool arcs_stay_near(const SuccessorArrays& successors, const std::int32_t* block_end) {
    const std::int32_t* const row_start = successors.heads.data();
    const std::int32_t* const targets = successors.targets.data();
    const std::int32_t* const new_number = successors.new_numbers ? successors.new_numbers->data() : nullptr;
    std::size_t far = 0;
    std::int32_t k = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(successors.num_nodes); ++i) {
        const std::int32_t own = block_end[i];
        for (const std::int32_t row_end = row_start[i + 1]; k < row_end; ++k) {
            const std::int32_t t = new_number == nullptr ? targets[k] : new_number[targets[k]];
            far += std::abs(block_end[t] - own) > kNearArcs;
        }
        if (far * kFarArcsShare > static_cast<std::size_t>(k) + kBandArcs) return false;
    }
    return true;
}

// Where each band's stretch for the first pass ends: at the end of its last
// target's block, moved up by the room.
IndexList band_ends(const Placement& p, const Bands& bands) {
    const std::size_t band_count = bands.first_target.size() - 1;
    IndexList ends(band_count);
    for (std::size_t b = 0; b < band_count; ++b) {
        ends[b] =
            p.slot_end[static_cast<std::size_t>(bands.first_target[b + 1]) - 1] + static_cast<std::int32_t>(p.room);
    }
    return ends;
}

// Where the first pass left each band's arcs: where each band's stretch
// starts, and, for each epoch of sources after the first, where each band's
// arcs from that epoch on start (epoch by epoch, band by band).
struct BandStarts {
    IndexList band_start;
    IndexList epoch_start;
};

// The new numbers of the targets are read this many arcs ahead: they come
// in no order from an array of an entry per node, a miss each at millions of
// nodes, and the placement's own work between two of them is short.
constexpr std::int32_t kNumberAhead = 128;

// First pass: every arc, in the successor index's order, to the end of its
// band's stretch, packed with its target's offset in the band, so that few
// streams are written. Each band then holds its arcs in reverse order. With
// `kRenumbering`, each target is first given its new number, in Succ too.
template <bool kRenumbering>
BandStarts place_into_bands(const Placement& p, const Bands& bands) {
    BandStreams streams(p.sources, p.weights, band_ends(p, bands));
    BandStarts pass;
    const BandLookup lookup(bands);
    const BandKeys keys = bands.keys;
    const std::int32_t arcs = p.row_start[p.num_nodes];
    const std::int32_t ahead = static_cast<std::int32_t>(kPrefetchArcs);
    std::int32_t k = 0;
    for (std::size_t i = 0; i < p.num_nodes; ++i) {
        const auto source = static_cast<std::uint32_t>(i);
        if (i > 0 && keys.starts_epoch(source)) streams.mark(pass.epoch_start);
        for (const std::int32_t block_end = p.row_start[i + 1]; k < block_end; ++k) {
            std::int32_t t = p.targets[k];
            if constexpr (kRenumbering) {
                // The bucket is not requested: its address would wait on the number.
                if (k < arcs - kNumberAhead) prefetch(p.new_number + p.targets[k + kNumberAhead]);
                t = p.new_number[t];
                p.targets[k] = t;
            } else {
                // A table of fine buckets (a heavy target is a band alone) may
                // still miss the cache when targets come in no order.
                if (k < arcs - ahead) prefetch(lookup.bucket_entry(p.targets[k + ahead]));
            }
            const std::int32_t b = lookup.band_of(t);
            streams.put(static_cast<std::size_t>(b),
                        keys.key(source, static_cast<std::uint32_t>(t - lookup.first_target[b])), p.arc_weights[k]);
        }
    }
    pass.band_start = streams.finish();
    return pass;
}

// Whether every row lists its targets in increasing order, which the row
// groups' runs rely on; checked in builds with assertions.
[[maybe_unused]] bool targets_rise_within_rows(const Placement& p) {
    for (std::size_t i = 0; i < p.num_nodes; ++i) {
        for (std::int32_t k = p.row_start[i] + 1; k < p.row_start[i + 1]; ++k) {
            if (p.targets[k - 1] >= p.targets[k]) return false;
        }
    }
    return true;
}

// The first pass again, for rows that list their targets in increasing order:
// rows are taken kGroupRows at a time, and each band gets the group's arcs in
// one run, rows in order, so that its stream is written in long stretches
// rather than a few arcs a row. Each band then holds exactly what
// place_into_bands would have put there. The sources fit the entries whole.
BandStarts place_into_bands_by_row_groups(const Placement& p, const Bands& bands) {
    assert(targets_rise_within_rows(p));
    const std::size_t band_count = bands.first_target.size() - 1;
    BandStreams streams(p.sources, p.weights, band_ends(p, bands));
    std::array<std::int32_t, kGroupRows> row_next{};  // each row's first arc not yet placed
    const auto arc_count = static_cast<std::size_t>(p.row_start[p.num_nodes]);
    kernels::RowGroupTile tile{
        p.targets, p.arc_weights, arc_count, nullptr, row_next.data(), 0, 0, bands.keys.offset_bits(), 0, 0};
    for (std::size_t group = 0; group < p.num_nodes; group += kGroupRows) {
        tile.rows = std::min(kGroupRows, p.num_nodes - group);
        tile.row_start = p.row_start + group;
        tile.first_source = static_cast<std::uint32_t>(group);
        std::copy_n(tile.row_start, tile.rows, row_next.begin());
        for (std::size_t b = 0; b < band_count; ++b) {
            tile.first_target = bands.first_target[b];
            tile.last_target = bands.first_target[b + 1];
            BandStreams::Cursor band = streams.cursor(b);
            kernels::put_tile(tile, band);
            streams.close(b, band);
        }
    }
    return {streams.finish(), {}};
}

// Second pass, one band at a time inside the cache: its arcs, read back in
// the successor index's order from where the first pass left them, `room`
// entries up, each to the end of its own block. Bands go in increasing order,
// so a band's blocks only cover what earlier bands have been read from; and
// a band of several targets holds at most `room` arcs, so its blocks never
// cover its own first-pass stretch. Each band's stretch is read in pieces,
// one epoch of sources each.
void place_within_bands(const Placement& p, const Bands& bands, const BandStarts& pass) {
    const std::int32_t* const entries = p.sources + p.room;
    const std::int32_t* const arc_weights = p.weights + p.room;
    const BandKeys keys = bands.keys;
    const std::size_t band_count = bands.first_target.size() - 1;
    const std::size_t epochs = pass.epoch_start.size() / band_count + 1;
    for (std::size_t b = 0; b < band_count; ++b) {
        const auto first = static_cast<std::size_t>(bands.first_target[b]);
        const auto last = static_cast<std::size_t>(bands.first_target[b + 1]);
        const auto begin = static_cast<std::size_t>(pass.band_start[b]) - p.room;
        const auto end = static_cast<std::size_t>(p.slot_end[last - 1]);
        // Epoch e's arcs lie below its start and at or above the next epoch's.
        const auto epoch_end = [&](std::size_t e) {
            return e + 1 == epochs ? begin : static_cast<std::size_t>(pass.epoch_start[e * band_count + b]) - p.room;
        };
        const auto epoch_top = [&](std::size_t e) { return e == 0 ? end : epoch_end(e - 1); };
        if (last - first == 1) {
            // One target: its arcs already stand in their final order, and move
            // down in increasing order, ahead of what they are read from.
            for (std::size_t e = epochs; e-- > 0;) {
                const std::size_t top = epoch_top(e);
                for (std::size_t q = epoch_end(e); q < top; ++q) {
                    p.sources[q] = keys.source(entries[q], e);
                    p.weights[q] = arc_weights[q];
                }
            }
            p.slot_end[first] = static_cast<std::int32_t>(begin);
            continue;
        }
        for (std::size_t e = 0; e < epochs; ++e) {
            const std::size_t bottom = epoch_end(e);
            for (std::size_t q = epoch_top(e); q-- > bottom;) {
                const std::int32_t key = entries[q];
                const std::int32_t slot = --p.slot_end[first + keys.offset(key)];
                p.sources[slot] = keys.source(key, e);
                p.weights[slot] = arc_weights[q];
            }
        }
    }
}

// Set by each build, read by the tests alone.
thread_local PredecessorPlacement last_placement = PredecessorPlacement::one_sweep;

// The arrays end sized exactly. They start empty, or holding arrays that a
// renumbering has freed, whose memory is used again when it has the room.
PredecessorPlacement place_predecessors(const SuccessorArrays& successors, const PredecessorArrays& predecessors) {
    const auto n = static_cast<std::size_t>(successors.num_nodes);
    const std::size_t m = successors.targets.size();
    IndexList& heads = predecessors.heads;
    heads = huge_page_array(n + 1);
    std::int32_t running = 0;
    for (std::size_t j = 0; j < n; ++j) {
        running += successors.in_degrees[j];
        heads[j] = running;  // one past the end of block j, for now
    }
    heads[n] = running;

    // A source and a target's offset in its band share one 32-bit entry. Bands
    // as wide as 2n / kMaxBands targets leave at most half the bands to those
    // that the budget closes; where the source then does not fit whole, it
    // goes in epochs.
    const auto source_bits = static_cast<std::uint32_t>(std::bit_width(std::max<std::size_t>(n, 2) - 1));
    const auto width_bits = static_cast<std::uint32_t>(std::bit_width(2 * n / kMaxBands));
    const std::size_t budget = band_budget(m);
    const std::uint32_t offset_bits = std::max(32 - source_bits, width_bits);
    // The first pass's room must keep every entry's place a 32-bit count; and
    // each epoch marks every band, which must stay small beside the arcs.
    const bool banded = m >= kBandedFromArcs && m <= kMaxCount - budget &&
                        BandKeys(offset_bits).epochs(n) * kMaxBands <= m / kArcsPerMark &&
                        !arcs_stay_near(successors, heads.data());
    const Bands bands = banded ? bands_of(successors.in_degrees, budget, offset_bits) : Bands{};
    // The banded first pass writes a band's worth above the arcs, so that the
    // second needs no copy of a band; the arrays shrink back after it.
    const std::size_t room = bands.first_target.empty() ? 0 : budget;
    for (IndexList* array : {&predecessors.sources, &predecessors.weights}) {
        if (array->capacity() >= m + room) {
            array->resize(m + room);  // pages the successor index has already faulted in
            continue;
        }
        *array = huge_page_array(m + room);
        prefault_for_writing(array->data(), array->size() * sizeof(std::int32_t));
    }
    const Placement placement{n,
                              room,
                              successors.heads.data(),
                              successors.targets.data(),
                              successors.new_numbers ? successors.new_numbers->data() : nullptr,
                              successors.weights.data(),
                              heads.data(),
                              predecessors.sources.data(),
                              predecessors.weights.data()};
    if (bands.first_target.empty()) {
        // The sweep reads the targets in their new numbers.
        if (placement.new_number != nullptr) give_new_numbers(placement.targets, m, placement.new_number);
        place_in_one_sweep(placement);
        return PredecessorPlacement::one_sweep;
    }
    // Row groups pay when an average row has arcs in every band; renumbered
    // rows do not list their targets in increasing order.
    const bool by_row_groups = successors.targets_increase && placement.new_number == nullptr &&
                               m >= n * (bands.first_target.size() - 1) && bands.keys.epochs(n) == 1;
    const BandStarts pass = by_row_groups                     ? place_into_bands_by_row_groups(placement, bands)
                            : placement.new_number == nullptr ? place_into_bands<false>(placement, bands)
                                                              : place_into_bands<true>(placement, bands);
    place_within_bands(placement, bands, pass);
    predecessors.sources.resize(m);
    predecessors.weights.resize(m);
    return by_row_groups ? PredecessorPlacement::bands_by_row_groups : PredecessorPlacement::bands;
}

}  // namespace

PredecessorPlacement build_predecessors(const SuccessorArrays& successors, const PredecessorArrays& predecessors) {
    last_placement = place_predecessors(successors, predecessors);
    return last_placement;
}

PredecessorPlacement last_predecessor_placement() { return last_placement; }

}  // namespace quenlith
