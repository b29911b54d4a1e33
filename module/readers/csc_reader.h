// CSC matrices read through the buffer protocol: a clean one's columns are
// checked as one pass copies them, and the engine transposes them into rows;
// any other goes through tocsr().
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "buffer_exports.h"
#include "builders/column_transpose.h"
#include "compressed_arrays.h"
#include "graph.h"
#include "huge_page_array.h"
#include "prefetch.h"

namespace quenlith_module {

// A clean CSC matrix's columns, read in one pass: each column's rows rising
// inside the shape, every value an integer that fits, the stored entries as
// many as a record holds. Null at the first entry that is not clean: such a
// matrix goes through tocsr() instead, and meets the CSR's checks and
// refusals, as every other format does.
template <typename P, typename I, typename D>
std::optional<quenlith::ColumnIndex> read_columns(const CompressedArrays& csc) {
    const std::int64_t stored = std::min(csc.indices.length, csc.data.length);
    const std::int64_t first = P::load(csc.indptr.at(0));
    const std::int64_t last = P::load(csc.indptr.at(csc.rows));
    if (first < 0 || last < first || last > stored || last - first > quenlith::kMaxCount) return std::nullopt;
    const auto n = static_cast<std::size_t>(csc.rows);
    quenlith::ColumnIndex columns{static_cast<std::int32_t>(n), quenlith::huge_page_array(n + 1),
                                  quenlith::huge_page_array(static_cast<std::size_t>(last - first)),
                                  quenlith::huge_page_array(static_cast<std::size_t>(last - first)),
                                  quenlith::huge_page_array(n, 0)};
    std::int32_t* const sources = columns.sources.data();
    std::int32_t* const weights = columns.weights.data();
    std::int32_t* const out_degrees = columns.out_degrees.data();
    std::int32_t arcs = 0;
    const LineWalk walk = walk_lines<P, I>(
        csc, last,
        [&](std::int64_t j, std::int64_t, std::int64_t) { columns.starts[static_cast<std::size_t>(j)] = arcs; },
        [&](std::int64_t k, std::int64_t row) {
            // The rows come in no order: their counters are requested early.
            request_ahead<I>(csc.indices, k, last, csc.rows,
                             [&](std::int64_t later) { quenlith::prefetch(out_degrees + later); });
            const auto value = D::load(csc.data.at(k));
            if (!D::fits(value)) return false;
            const std::int32_t weight = D::weight(value);
            sources[arcs] = static_cast<std::int32_t>(row);
            weights[arcs] = weight;
            arcs += weight != 0;
            out_degrees[row] += weight != 0;
            return true;
        });
    if (walk != LineWalk::kClean) return std::nullopt;
    columns.starts[n] = arcs;
    columns.sources.resize(static_cast<std::size_t>(arcs));
    columns.weights.resize(static_cast<std::size_t>(arcs));
    return columns;
}

// A square CSC matrix of `rows` rows, into `successors` when it is clean;
// false, and nothing read, when it must go through tocsr().
inline bool read_csc(pybind11::handle matrix, std::int64_t rows,
                     std::optional<quenlith::SuccessorBuilder>& successors) {
    BufferExports exports(3);
    const std::optional<std::array<const Py_buffer*, 3>> arrays =
        optional_arrays(matrix, {"indptr", "indices", "data"}, exports);
    if (!arrays) return false;
    const std::array<const Py_buffer*, 3>& views = *arrays;
    const std::variant<CompressedArrays, ArraysFault> described =
        describe_arrays(*views[0], *views[1], *views[2], rows);
    if (!std::holds_alternative<CompressedArrays>(described)) return false;
    const CompressedArrays& csc = std::get<CompressedArrays>(described);
    std::optional<quenlith::ColumnIndex> columns =
        std::visit([&]<typename P, typename I, typename D>(P, I, D) { return read_columns<P, I, D>(csc); },
                   csc.indptr_type, csc.indices_type, csc.data_type);
    if (!columns) return false;
    successors.emplace(quenlith::successors_from_columns(std::move(*columns)));
    return true;
}

}  // namespace quenlith_module
