// The successor index under construction, filled row by row in column order
// by the matrix constructor, the file reader and the Python fast paths.
#pragma once

#include "index_list.h"

#include <cstddef>
#include <cstdint>

namespace quenlith {

// One builder behind every source, so the arc-count guard lives in a single
// place. Arcs go straight into the record's successor arrays: a caller that
// counts its arcs first (expect_arcs) gets them written once, into arrays of
// exactly that size. Without a count, or past it, the arrays grow as needed
// and are trimmed to their exact size at the end.
class SuccessorBuilder {
public:
    explicit SuccessorBuilder(std::int32_t num_nodes);

    // Sizes the arc arrays for `arcs` arcs in all (an exact count or an upper
    // bound) and trusts the node count. More arcs than that still fit, and
    // fewer leave arrays of exactly the arcs added.
    void expect_arcs(std::size_t arcs);

    // Starts the next row; rows are started in order 0, 1, ..., n - 1, and
    // starting one more throws std::logic_error.
    void begin_row() {
        if (row_starts.size() == static_cast<std::size_t>(num_nodes)) refuse_extra_row();
        row_starts.push_back(static_cast<std::int32_t>(num_arcs));
    }
    // Records the cell in column `column` of the current row; zero means no
    // arc. Columns rise within a row and stay below the node count.
    void add_cell(std::int32_t column, std::int32_t weight) {
        if (num_arcs == capacity) {
            if (weight == 0) return;
            grow(column);
        }
        put(column, weight);
    }
    // Records the cells in columns `column` to `column + 3` of the current row.
    void add_four_cells(std::int32_t column, const std::int32_t (&weights)[4]) {
        if (capacity - num_arcs < 4) {
            for (int k = 0; k < 4; ++k) add_cell(column + k, weights[k]);
            return;
        }
        for (int k = 0; k < 4; ++k) put(column + k, weights[k]);
    }

private:
    friend class Graph;

    // Branch-free, with room for one more arc: a zero cell is written and
    // then overwritten by the next arc.
    void put(std::int32_t column, std::int32_t weight) {
        target_data[num_arcs] = column;
        weight_data[num_arcs] = weight;
        num_arcs += weight != 0;
    }

    // Makes room for at least one more arc; `column` is the cell being added.
    void grow(std::int32_t column);
    void resize_arcs(std::size_t arcs);
    [[noreturn]] void refuse_extra_row() const;
    // Moves the successor arrays out at their exact sizes, or throws
    // std::logic_error when a row was never begun; the builder is left empty.
    void take(IndexList& head, IndexList& targets, IndexList& weights);

    std::int32_t num_nodes;
    std::size_t num_arcs = 0;
    std::size_t capacity = 0;  // entries of targets and weights
    IndexList row_starts;      // where each begun row's arcs start
    IndexList targets;
    IndexList weights;
    std::int32_t* target_data = nullptr;
    std::int32_t* weight_data = nullptr;
};

}  // namespace quenlith
