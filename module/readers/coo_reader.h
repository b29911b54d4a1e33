// COO matrices read through the buffer protocol: a clean one whose entries
// come in no order (made from an edge list) is checked and counted in one
// pass and sorted by row in the engine; one listed row by row, as tocoo()
// lists them, or not clean, goes through tocsr().
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "buffer_cells.h"
#include "buffer_exports.h"
#include "builders/coordinate_rows.h"
#include "compressed_arrays.h"
#include "graph.h"
#include "huge_page_array.h"
#include "prefetch.h"

namespace quenlith_module {

// Whether the entries come row by row, and by column within a row, as
// scipy's own tocoo() lists them: tocsr() then only copies them, and costs
// less than a sort. Stops at the first entry out of that order.
template <typename R, typename C>
bool row_by_row(const Strided& row, const Strided& column) {
    for (std::int64_t k = 1; k < row.length; ++k) {
        const std::int64_t previous = R::load(row.at(k - 1));
        const std::int64_t i = R::load(row.at(k));
        if (i < previous || (i == previous && C::load(column.at(k)) <= C::load(column.at(k - 1)))) return false;
    }
    return true;
}

// The entries of a COO matrix in no order whose rows, columns and values
// are clean: inside the shape, integers that fit, as many arcs as a record
// holds. Two passes over its arrays: one checks them and counts each node's
// arcs, the other hands the arcs to the sort by row. Null when the entries
// come row by row, at the first entry that is not clean, or when a cell is
// given twice, for tocsr() to read instead.
template <typename R, typename C, typename D>
std::optional<quenlith::SuccessorBuilder> read_coordinates(std::int64_t rows, const Strided& row, const Strided& column,
                                                           const Strided& data) {
    if (row_by_row<R, C>(row, column)) return std::nullopt;
    const auto n = static_cast<std::size_t>(rows);
    quenlith::IndexList out_degrees = quenlith::huge_page_array(n, 0);
    quenlith::IndexList in_degrees = quenlith::huge_page_array(n, 0);
    std::int64_t arcs = 0;
    for (std::int64_t k = 0; k < data.length; ++k) {
        // The nodes come in no order: their counters are requested early.
        request_ahead<R>(row, k, data.length, rows,
                         [&](std::int64_t later) { quenlith::prefetch(out_degrees.data() + later); });
        request_ahead<C>(column, k, data.length, rows,
                         [&](std::int64_t later) { quenlith::prefetch(in_degrees.data() + later); });
        const std::int64_t i = R::load(row.at(k));
        const std::int64_t j = C::load(column.at(k));
        const auto value = D::load(data.at(k));
        if (!inside_shape(i, rows) || !inside_shape(j, rows) || !D::fits(value)) return std::nullopt;
        const bool arc = D::weight(value) != 0;
        out_degrees[static_cast<std::size_t>(i)] += arc;
        in_degrees[static_cast<std::size_t>(j)] += arc;
        arcs += arc;
        if (arcs > quenlith::kMaxCount) return std::nullopt;
    }
    quenlith::CoordinateRows sorter(static_cast<std::int32_t>(rows), std::move(out_degrees), std::move(in_degrees));
    for (std::int64_t k = 0; k < data.length; ++k) {
        const std::int32_t weight = D::weight(D::load(data.at(k)));
        if (weight != 0) {
            sorter.put(static_cast<std::int32_t>(R::load(row.at(k))), static_cast<std::int32_t>(C::load(column.at(k))),
                       weight);
        }
    }
    return std::move(sorter).rows();
}

// A square COO matrix of `rows` rows, into `successors` when it is clean;
// false, and nothing read, when it must go through tocsr().
inline bool read_coo(pybind11::handle matrix, std::int64_t rows,
                     std::optional<quenlith::SuccessorBuilder>& successors) {
    BufferExports exports(3);
    const std::optional<std::array<const Py_buffer*, 3>> arrays =
        optional_arrays(matrix, {"row", "col", "data"}, exports);
    if (!arrays) return false;
    const std::array<const Py_buffer*, 3>& views = *arrays;
    // An entry for each stored value.
    if (views[0]->shape[0] != views[2]->shape[0] || views[1]->shape[0] != views[2]->shape[0]) return false;
    const std::optional<IndexType> row_type = index_type(*views[0]);
    const std::optional<IndexType> column_type = index_type(*views[1]);
    const std::optional<CellType> value_type = buffer_format(*views[2]).cell;
    if (!row_type || !column_type || !value_type) return false;
    successors = std::visit(
        [&]<typename R, typename C, typename D>(R, C, D) {
            return read_coordinates<R, C, D>(rows, strided(*views[0]), strided(*views[1]), strided(*views[2]));
        },
        *row_type, *column_type, *value_type);
    return successors.has_value();
}

}  // namespace quenlith_module
