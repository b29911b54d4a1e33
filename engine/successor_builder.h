// The successor index under construction, filled row by row in column order
// by the matrix constructor, the file reader and the Python fast paths.
#pragma once

#include "index_list.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace quenlith {

// One builder behind every source, so the arc-count guard lives in a single place. Arcs are kept
// in fixed-size chunks and copied once into exact-size arrays at the end, so
// building never holds more than the final arrays plus one chunk.
class SuccessorBuilder {
public:
    explicit SuccessorBuilder(std::int32_t num_nodes);

    // Sizes the arc storage for `arcs` arcs, when the caller can count them
    // before the rows arrive; more arcs than that still fit.
    void expect_arcs(std::size_t arcs) { expected_arcs = arcs; }

    // Starts the next row; rows are started in order 0, 1, ..., n - 1, and
    // starting one more throws std::logic_error.
    void begin_row() {
        if (row_starts.size() == static_cast<std::size_t>(num_nodes)) refuse_extra_row();
        row_starts.push_back(num_arcs);
    }
    // Records the cell in column `column` of the current row; zero means no arc.
    void add_cell(std::int32_t column, std::int32_t weight) {
        if (next == chunk_end) {
            if (weight == 0) return;
            start_chunk();
        }
        put(column, weight);
    }
    // Records the cells in columns `column` to `column + 3` of the current row.
    void add_four_cells(std::int32_t column, const std::int32_t (&weights)[4]) {
        if (chunk_end - next < 4) {
            for (int k = 0; k < 4; ++k) add_cell(column + k, weights[k]);
            return;
        }
        for (int k = 0; k < 4; ++k) put(column + k, weights[k]);
    }

private:
    friend class Graph;
    struct Arc {
        std::int32_t target;
        std::int32_t weight;
    };
    static constexpr std::size_t kChunkArcs = std::size_t{1} << 18;

    struct Chunk {
        std::unique_ptr<Arc[]> arcs;
        std::size_t capacity;
    };

    // Branch-free, with room in the chunk: a zero cell is written and then
    // overwritten by the next arc.
    void put(std::int32_t column, std::int32_t weight) {
        *next = Arc{column, weight};
        next += weight != 0;
        num_arcs += weight != 0;
    }

    void start_chunk();
    [[noreturn]] void refuse_extra_row() const;
    // Moves the successor arrays out, or throws std::logic_error when a row
    // was never begun; the builder is left empty.
    void take(IndexList& head, IndexList& targets, IndexList& weights);

    std::int32_t num_nodes;
    std::int32_t num_arcs = 0;
    std::size_t expected_arcs = 0;
    IndexList row_starts;  // where each begun row's arcs start
    std::vector<Chunk> chunks;
    Arc* next = nullptr;
    Arc* chunk_end = nullptr;
};

}  // namespace quenlith
