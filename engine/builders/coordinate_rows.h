// A graph given as coordinates in any order (a COO matrix made from an edge
// list) turned into the successor index: a counting sort by row in two
// passes, since a scatter of each arc straight into its row misses the cache
// on nearly every arc, as scipy's own tocsr() does. The arcs first go to
// bands of rows, each band written in order into the stretch its rows' arcs
// will hold; then each band, small enough for the cache, is put in row order
// in place, and each row is sorted by column.
#pragma once

#include "index_list.h"
#include "successor_builder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quenlith {

class CoordinateRows {
public:
    // For arcs whose count out of and into each node is given.
    CoordinateRows(std::int32_t num_nodes, IndexList out_degrees, IndexList in_degrees);

    // One arc, of a nonzero weight; arcs come in any order, as many as the
    // degrees count.
    void put(std::int32_t row, std::int32_t column, std::int32_t weight) {
        const auto band = static_cast<std::size_t>(row >> band_shift_);
        if (band_next_[band] == band_ends_[band]) refuse_extra_arc();
        const std::size_t at = band_next_[band]++;
        band_rows_[at] = row;
        band_columns_[at] = column;
        band_weights_[at] = weight;
    }

    // A builder holding every row with its columns rising, ready for the
    // record; null when a cell was given twice, since summing repeated
    // entries is the matrix's own rule (in its dtype), left to its tocsr().
    std::optional<SuccessorBuilder> rows() &&;

private:
    [[noreturn]] static void refuse_extra_arc();
    std::size_t band_rows() const { return std::size_t{1} << band_shift_; }

    std::int32_t num_nodes_;
    IndexList head_;
    IndexList row_next_;  // where each row's next arc goes, once its band is placed
    IndexList in_degrees_;
    int band_shift_ = 0;                  // a band is 2^band_shift_ rows
    std::vector<std::size_t> band_next_;  // where each band's next arc goes
    std::vector<std::size_t> band_ends_;
    IndexList band_rows_;
    IndexList band_columns_;
    IndexList band_weights_;
};

}  // namespace quenlith
