// Sizes of the banded predecessor placement, shared with the tests that must
// reach it and with the builders, which leave its room past their arcs: large
// graphs place their arcs one band of targets at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quenlith {

// Below this many arcs the predecessor arrays stay in the cache, and one
// sweep that writes every arc straight to its slot is cheapest.
inline constexpr std::size_t kBandedFromArcs = std::size_t{1} << 20;
// Arcs of a band of several targets: the band's slots stay in the
// second-level cache while its arcs are placed.
inline constexpr std::size_t kBandArcs = std::size_t{1} << 16;
// An arc is near when its target's block ends within this many entries of
// its source's own: one sweep writes such arcs where it has just written, in
// the cache, as grids, meshes and banded matrices have them.
inline constexpr std::int32_t kNearArcs = static_cast<std::int32_t>(kBandArcs / 2);
// A large graph is still placed in one sweep when no more than one arc in
// this many is far. Measured: a near arc costs about half what bands cost it,
// a far arc about twice, so one in three would break even.
inline constexpr std::size_t kFarArcsShare = 8;
// Most bands the first pass writes to at once, one stream per band and array.
inline constexpr std::size_t kMaxBands = 1024;
// Arcs of a band of several targets among `arcs` in all; also the room past
// the arcs that the banded first pass writes into.
inline constexpr std::size_t band_budget(std::size_t arcs) { return std::max(kBandArcs, 4 * arcs / kMaxBands); }
// Entries past the arcs that the placement may write into: none for a graph
// small enough to be placed in one sweep.
inline constexpr std::size_t predecessor_room(std::size_t arcs) {
    return arcs >= kBandedFromArcs ? band_budget(arcs) : 0;
}
// Fewest arcs for each mark that the first pass keeps, one per band and epoch
// of sources: with more marks the epochs are too short to pay, and one sweep
// places the arcs.
inline constexpr std::size_t kArcsPerMark = 16;
// Rows whose arcs go to each band together when the rows list their targets
// in increasing order: few, so that reading them stays a handful of streams
// that the processor prefetches.
inline constexpr std::size_t kGroupRows = 8;

// An arc's entry in the first pass: a source and its target's offset in the
// target's band share one 32-bit entry, the source above `offset_bits` bits.
// Where the source does not fit whole, the entry keeps its low bits, and the
// sources come in epochs of 2^(32 - offset_bits) that share their high bits:
// the epoch restores them.
class BandKeys {
public:
    explicit BandKeys(std::uint32_t offset_bits) : bits(offset_bits) {}

    std::int32_t key(std::uint32_t source, std::uint32_t offset) const {
        return static_cast<std::int32_t>(source << bits | offset);
    }
    std::uint32_t offset_bits() const { return bits; }
    std::int32_t source(std::int32_t key, std::size_t epoch) const {
        // 64 bits, since a shift by 32 is undefined in 32.
        const auto high = static_cast<std::uint32_t>(std::uint64_t{epoch} << (32 - bits));
        return static_cast<std::int32_t>(high | static_cast<std::uint32_t>(key) >> bits);
    }
    std::size_t offset(std::int32_t key) const { return static_cast<std::uint32_t>(key) & mask(); }

    // Whether `source` is the first of its epoch.
    bool starts_epoch(std::uint32_t source) const { return (source & ~std::uint32_t{0} >> bits) == 0; }
    // Epochs that sources below `count` come in.
    std::size_t epochs(std::size_t count) const {
        const std::uint64_t per_epoch = std::uint64_t{1} << (32 - bits);
        return static_cast<std::size_t>((count + per_epoch - 1) / per_epoch);
    }

private:
    std::uint32_t mask() const { return (std::uint32_t{1} << bits) - 1; }
    std::uint32_t bits;
};

}  // namespace quenlith
