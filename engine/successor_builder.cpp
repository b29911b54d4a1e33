// The successor builder's storage: arcs in chunks, copied once into the
// record's exact-size arrays when the last row is done.
#include "successor_builder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quenlith {

SuccessorBuilder::SuccessorBuilder(std::int32_t nodes) : num_nodes(nodes) {
    // A file's count is only trusted as far as its rows actually arrive.
    row_starts.reserve(std::min<std::size_t>(static_cast<std::size_t>(nodes) + 1, kChunkArcs));
}

void SuccessorBuilder::start_chunk() {
    const std::size_t room = static_cast<std::size_t>(kMaxCount - num_arcs);
    if (room == 0) {
        throw std::length_error(
            "Graph has more than 2147483647 arcs: arc counts are 32-bit signed integers");
    }
    // A small graph never needs a whole chunk; n x n cells bound its arcs.
    const std::size_t cells = static_cast<std::size_t>(num_nodes) * static_cast<std::size_t>(num_nodes);
    const std::size_t first = expected_arcs > 0 ? expected_arcs : std::max<std::size_t>(cells, 1);
    const std::size_t capacity = std::min({kChunkArcs, room, chunks.empty() ? first : kChunkArcs});
    chunks.push_back(Chunk{std::make_unique_for_overwrite<Arc[]>(capacity), capacity});
    next = chunks.back().arcs.get();
    chunk_end = next + capacity;
}

void SuccessorBuilder::refuse_extra_row() const {
    throw std::logic_error("SuccessorBuilder: more than " + std::to_string(num_nodes) + " rows begun");
}

void SuccessorBuilder::take(IndexList& head, IndexList& targets, IndexList& weights) {
    if (row_starts.size() != static_cast<std::size_t>(num_nodes)) {
        throw std::logic_error("SuccessorBuilder: " + std::to_string(row_starts.size()) + " of " +
                               std::to_string(num_nodes) + " rows begun");
    }
    row_starts.push_back(num_arcs);
    row_starts.shrink_to_fit();
    targets.assign(static_cast<std::size_t>(num_arcs), 0);
    weights.assign(static_cast<std::size_t>(num_arcs), 0);
    std::size_t position = 0;
    for (Chunk& chunk : chunks) {
        const std::size_t count = std::min(chunk.capacity, static_cast<std::size_t>(num_arcs) - position);
        for (std::size_t k = 0; k < count; ++k) {
            targets[position + k] = chunk.arcs[k].target;
            weights[position + k] = chunk.arcs[k].weight;
        }
        position += count;
        chunk.arcs.reset();  // keeps the peak at the final arrays plus one chunk
    }
    chunks.clear();
    next = chunk_end = nullptr;
    head = std::move(row_starts);
    row_starts.clear();
    num_arcs = 0;
}

}  // namespace quenlith
