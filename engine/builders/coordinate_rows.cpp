// The two passes of the sort by row, and each row's sort by column.
#include "coordinate_rows.h"

#include "arc_arrays.h"
#include "huge_page_array.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace quenlith {
namespace {

// Arcs a band holds on average: its rows' places, 8 bytes an arc, stay in
// the cache while the band is placed.
constexpr std::size_t kSortBandArcs = std::size_t{1} << 15;
// Bands written at once by the first pass, so that the streams' lines (three
// a band, 192 KB at most) stay in the cache between writes.
constexpr std::size_t kMaxSortBands = 1024;

// Sorts rows by column, weights alongside, keeping its scratch from row to
// row. Most rows are short; a long one (a hub's) is sorted a byte of its
// columns at a time: from 64 arcs on, two to seven times faster than
// std::sort, whose comparisons mispredict.
class RowSorter {
public:
    explicit RowSorter(std::int32_t num_nodes) {
        while (column_bytes_ < 4 && (num_nodes - 1) >> (8 * column_bytes_) > 0) ++column_bytes_;
    }

    void sort(std::int32_t* columns, std::int32_t* weights, std::size_t count) {
        if (count <= kShortRow) {
            insertion_sort(columns, weights, count);
        } else {
            radix_sort(columns, weights, count);
        }
    }

private:
    static constexpr std::size_t kShortRow = 32;

    static void insertion_sort(std::int32_t* columns, std::int32_t* weights, std::size_t count) {
        for (std::size_t i = 1; i < count; ++i) {
            const std::int32_t column = columns[i];
            const std::int32_t weight = weights[i];
            std::size_t j = i;
            for (; j > 0 && columns[j - 1] > column; --j) {
                columns[j] = columns[j - 1];
                weights[j] = weights[j - 1];
            }
            columns[j] = column;
            weights[j] = weight;
        }
    }

    // Each arc as one integer, its column in the high half: a stable sort
    // by each byte of the column from the lowest leaves them by column.
    void radix_sort(std::int32_t* columns, std::int32_t* weights, std::size_t count) {
        arcs_.resize(count);
        spare_.resize(count);
        std::array<std::array<std::uint32_t, 256>, 4> counts{};
        for (std::size_t i = 0; i < count; ++i) {
            const auto column = static_cast<std::uint32_t>(columns[i]);
            arcs_[i] = std::uint64_t{column} << 32 | static_cast<std::uint32_t>(weights[i]);
            for (int byte = 0; byte < column_bytes_; ++byte) ++counts[byte][column >> (8 * byte) & 0xff];
        }
        for (int byte = 0; byte < column_bytes_; ++byte) {
            const auto digit = [byte](std::uint64_t arc) { return arc >> (32 + 8 * byte) & 0xff; };
            std::array<std::uint32_t, 256>& next = counts[byte];
            // A byte every column shares orders nothing.
            if (next[digit(arcs_[0])] == count) continue;
            std::uint32_t start = 0;
            for (std::uint32_t& slot : next) start += std::exchange(slot, start);
            for (const std::uint64_t arc : arcs_) spare_[next[digit(arc)]++] = arc;
            arcs_.swap(spare_);
        }
        for (std::size_t i = 0; i < count; ++i) {
            columns[i] = static_cast<std::int32_t>(arcs_[i] >> 32);
            weights[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(arcs_[i]));
        }
    }

    int column_bytes_ = 0;  // bytes that columns below the node count can differ in
    std::vector<std::uint64_t> arcs_;
    std::vector<std::uint64_t> spare_;
};

}  // namespace

CoordinateRows::CoordinateRows(std::int32_t num_nodes, IndexList out_degrees, IndexList in_degrees)
    : num_nodes_(num_nodes), head_(huge_page_array(static_cast<std::size_t>(num_nodes) + 1)),
      row_next_(std::move(out_degrees)), in_degrees_(std::move(in_degrees)) {
    const auto n = static_cast<std::size_t>(num_nodes);
    head_[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        head_[i + 1] = head_[i] + row_next_[i];
        row_next_[i] = head_[i];
    }
    const auto arcs = static_cast<std::size_t>(head_[n]);
    const std::size_t bands = std::clamp<std::size_t>(arcs / kSortBandArcs, 1, kMaxSortBands);
    while ((n >> band_shift_) > 0 && (n >> band_shift_) >= bands) ++band_shift_;
    for (std::size_t first = 0; first < n; first += band_rows()) {
        band_next_.push_back(static_cast<std::size_t>(head_[first]));
        band_ends_.push_back(static_cast<std::size_t>(head_[std::min(n, first + band_rows())]));
    }
    band_rows_ = huge_page_array(arcs);
    band_columns_ = arc_array_with_room(arcs);
    band_weights_ = arc_array_with_room(arcs);
}

void CoordinateRows::refuse_extra_arc() { throw std::logic_error("CoordinateRows: more arcs given than counted"); }

std::optional<SuccessorBuilder> CoordinateRows::rows() && {
    // Each band must hold the arcs its rows' degrees counted.
    if (band_next_ != band_ends_) throw std::logic_error("CoordinateRows: fewer arcs given than counted");
    const auto n = static_cast<std::size_t>(num_nodes_);
    // A band's stretch is where its rows' arcs go: each band is sorted in
    // place, from a copy of its arcs, so the arrays become the record's.
    IndexList columns;
    IndexList weights;
    RowSorter sorter(num_nodes_);
    for (std::size_t first = 0; first < n; first += band_rows()) {
        const std::size_t last = std::min(n, first + band_rows());
        const auto begin = static_cast<std::ptrdiff_t>(head_[first]);
        const auto end = static_cast<std::ptrdiff_t>(head_[last]);
        columns.assign(band_columns_.begin() + begin, band_columns_.begin() + end);
        weights.assign(band_weights_.begin() + begin, band_weights_.begin() + end);
        for (std::ptrdiff_t k = begin; k < end; ++k) {
            const auto at = static_cast<std::size_t>(
                row_next_[static_cast<std::size_t>(band_rows_[static_cast<std::size_t>(k)])]++);
            band_columns_[at] = columns[static_cast<std::size_t>(k - begin)];
            band_weights_[at] = weights[static_cast<std::size_t>(k - begin)];
        }
        for (std::size_t row = first; row < last; ++row) {
            const auto row_begin = static_cast<std::size_t>(head_[row]);
            const auto count = static_cast<std::size_t>(head_[row + 1]) - row_begin;
            sorter.sort(band_columns_.data() + row_begin, band_weights_.data() + row_begin, count);
            for (std::size_t k = row_begin + 1; k < row_begin + count; ++k) {
                if (band_columns_[k] == band_columns_[k - 1]) return std::nullopt;
            }
        }
    }
    band_rows_ = IndexList{};
    row_next_ = IndexList{};
    SuccessorBuilder successors(num_nodes_);
    successors.take_whole_rows(std::move(head_), std::move(band_columns_), std::move(band_weights_),
                               std::move(in_degrees_));
    return successors;
}

}  // namespace quenlith
