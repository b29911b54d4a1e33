// Building a record: the successor builder, the two data constructors and
// finish_indexes, the tail that every construction and every load shares.
#include "graph.h"

#include <algorithm>
#include <stdexcept>

namespace quenlith {

SuccessorBuilder::SuccessorBuilder(std::int32_t nodes) : num_nodes(nodes) {
    // A file's count is only trusted as far as its rows actually arrive.
    HeadSucc.reserve(std::min<std::size_t>(static_cast<std::size_t>(nodes) + 1, kChunkArcs));
}

void SuccessorBuilder::start_chunk() {
    const std::size_t room = static_cast<std::size_t>(kMaxIndex - num_arcs);
    if (room == 0) {
        throw std::length_error(
            "Graph has more than 2147483647 arcs: arc counts are 32-bit signed integers");
    }
    // A small graph never needs a whole chunk; n x n cells bound its arcs.
    const std::size_t cells = static_cast<std::size_t>(num_nodes) * static_cast<std::size_t>(num_nodes);
    const std::size_t capacity = std::min({kChunkArcs, room, chunks.empty() ? std::max<std::size_t>(cells, 1) : kChunkArcs});
    chunks.push_back(Chunk{std::make_unique_for_overwrite<Arc[]>(capacity), capacity});
    next = chunks.back().arcs.get();
    chunk_end = next + capacity;
}

void SuccessorBuilder::take(IndexList& head, IndexList& targets, IndexList& weights) {
    HeadSucc.push_back(num_arcs);
    HeadSucc.shrink_to_fit();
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
    head = std::move(HeadSucc);
    HeadSucc.clear();
    num_arcs = 0;
}

namespace {

// Checks the shape before anything is built, then scans row by row.
SuccessorBuilder successors_of(const AdjacencyMatrix& matrix) {
    const std::size_t rows = matrix.size();
    if (rows > static_cast<std::size_t>(kMaxIndex)) {
        throw std::length_error("Adjacency matrix has more than 2147483647 rows");
    }
    for (const IndexList& row : matrix) {
        if (row.size() != rows) throw std::invalid_argument("Adjacency matrix must be square");
    }
    const auto n = static_cast<std::int32_t>(rows);
    SuccessorBuilder successors(n);
    for (const IndexList& row : matrix) {
        successors.begin_row();
        for (std::int32_t j = 0; j < n; ++j) successors.add_cell(j, row[static_cast<std::size_t>(j)]);
    }
    return successors;
}

}  // namespace

Graph::Graph(const AdjacencyMatrix& matrix) : Graph(successors_of(matrix)) {}

Graph::Graph(SuccessorBuilder&& successors) : num_nodes(successors.num_nodes) {
    successors.take(HeadSucc, Succ, WeightsSucc);
    finish_indexes();
}

void Graph::finish_indexes() {
    count_degrees();
    topological_renumber();
    build_predecessors();
}

// Both degree arrays from the successor index; in-degrees always from zero,
// so nothing an earlier graph left in them carries over.
void Graph::count_degrees() {
    const auto n = static_cast<std::size_t>(num_nodes);
    DemiDegreExt.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) DemiDegreExt[i] = HeadSucc[i + 1] - HeadSucc[i];
    DemiDegreInt.assign(n, 0);
    for (const std::int32_t target : Succ) ++DemiDegreInt[static_cast<std::size_t>(target)];
}

}  // namespace quenlith
