// CSR matrices read through the buffer protocol: a clean one of 32-bit arrays
// is checked where it lies and renumbered from there without a copy when
// acyclic; any other is copied into the builder as its rows are checked. A
// CSR with unsorted or repeated columns is reported, for the sparse reader to
// read its canonical copy instead.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "buffer_cells.h"
#include "buffer_exports.h"
#include "builders/rows_in_place.h"
#include "compressed_arrays.h"
#include "float_weights.h"
#include "graph.h"
#include "matrix_refusals.h"
#include "weight_range.h"

namespace quenlith_module {

enum class CsrPass { kFits, kOutOfRange, kUnsorted };

// Walks the rows through the one check of compressed lines, refusing a
// malformed structure: row(begin, end) is called as each row starts, and
// cell(k, column, value) for each entry, false to stop there.
template <typename P, typename I, typename D, typename Row, typename Cell>
CsrPass walk_rows(const CompressedArrays& csr, Row row, Cell cell) {
    const LineWalk walk = walk_lines<P, I>(
        csr, std::min(csr.indices.length, csr.data.length),
        [&](std::int64_t, std::int64_t begin, std::int64_t end) { row(begin, end); },
        [&](std::int64_t k, std::int64_t column) { return cell(k, column, D::load(csr.data.at(k))); });
    switch (walk) {
        case LineWalk::kFallingIndptr: refuse_malformed("indptr does not rise within the stored entries");
        case LineWalk::kOutsideShape: refuse_malformed("a column index lies outside the shape");
        case LineWalk::kUnsorted: return CsrPass::kUnsorted;
        case LineWalk::kStopped: return CsrPass::kOutOfRange;
        case LineWalk::kClean: break;
    }
    return CsrPass::kFits;
}

// Checks every entry, even past a value that does not convert; counts the arcs.
template <typename P, typename I, typename D>
CsrPass check_rows(const CompressedArrays& csr, std::size_t& arcs) {
    bool fits = true;
    const CsrPass pass = walk_rows<P, I, D>(
        csr, [](std::int64_t, std::int64_t) {},
        [&](std::int64_t, std::int64_t, auto value) {
            fits &= D::fits(value);
            arcs += fits && D::weight(value) != 0;
            return true;
        });
    return pass == CsrPass::kFits && !fits ? CsrPass::kOutOfRange : pass;
}

// Refuses the first entry outside the 32-bit range by its cell, once
// check_rows has found that there is one.
template <typename P, typename I, typename D>
void refuse_first_outside_range(const CompressedArrays& csr) {
    std::int64_t row = -1;
    walk_rows<P, I, D>(
        csr, [&](std::int64_t, std::int64_t) { ++row; },
        [&](std::int64_t, std::int64_t column, auto value) {
            if (!D::fits(value)) refuse_weight_outside_range(std::to_string(value), row, column);
            return true;
        });
}

// Stores the rows while checking them, up to the first fault: for a square
// matrix whose stored entries are its arcs, the one pass over the arrays. A
// row with room in the builder's block is written through a run, and the
// in-degree entries of the columns a few entries on are requested early:
// columns come in no order.
template <typename P, typename I, typename D>
CsrPass add_rows(const CompressedArrays& csr, quenlith::SuccessorBuilder& successors) {
    // Not below 0, so that the read-ahead's bound cannot overflow: a forged
    // end is refused in the walk.
    const std::int64_t stored_end = std::max<std::int64_t>(
        std::min<std::int64_t>({P::load(csr.indptr.at(csr.rows)), csr.indices.length, csr.data.length}), 0);
    quenlith::SuccessorBuilder::CellRun run = successors.begin_run();
    bool in_run = false;
    const auto row = [&](std::int64_t begin, std::int64_t end) {
        if (in_run) successors.end_run(run);
        successors.begin_row();
        run = successors.begin_run();
        in_run = static_cast<std::size_t>(end - begin) <= run.room();
    };
    const CsrPass pass = walk_rows<P, I, D>(csr, row, [&](std::int64_t k, std::int64_t column, auto value) {
        request_ahead<I>(csr.indices, k, stored_end, csr.rows,
                         [&](std::int64_t later) { run.request_count(static_cast<std::int32_t>(later)); });
        if (!D::fits(value)) return false;
        if (in_run) {
            run.put(static_cast<std::int32_t>(column), D::weight(value));
        } else {
            successors.add_cell(static_cast<std::int32_t>(column), D::weight(value));
        }
        return true;
    });
    if (in_run) successors.end_run(run);
    return pass;
}

// Whether the arrays can be read where they lie: 32-bit integers in this
// machine's byte order, contiguous and aligned, the first row starting at 0.
template <typename P, typename I, typename D>
bool readable_in_place(const CompressedArrays& csr) {
    using Int32 = Cell<std::int32_t>;
    if constexpr (std::is_same_v<P, Int32> && std::is_same_v<I, Int32> && std::is_same_v<D, Int32>) {
        for (const Strided* array : {&csr.indptr, &csr.indices, &csr.data}) {
            if (array->step != sizeof(std::int32_t) ||
                reinterpret_cast<std::uintptr_t>(array->first) % alignof(std::int32_t) != 0) {
                return false;
            }
        }
        return P::load(csr.indptr.at(0)) == 0;
    } else {
        return false;
    }
}

// The in-degrees of a clean CSR matrix whose arrays are read in place, from
// the walk that checks its rows for the copying read (the same refusals at
// the same first fault); null at a stored zero or an unsorted row, for the
// copying read to take.
// The columns come in no order, but their byte-wide counters come from the
// cache in time: requesting them early cost more than it hid (at 10^6 and at
// 10^7 nodes).
template <typename P, typename I, typename D>
std::optional<quenlith::IndexList> in_place_in_degrees(const CompressedArrays& csr,
                                                       const quenlith::SuccessorRows& rows) {
    // Apart from the walk, so that the compiler can take many at a step.
    const std::int64_t stored = std::min(csr.data.length, std::max<std::int64_t>(rows.head[csr.rows], 0));
    if (std::find(rows.weights, rows.weights + stored, 0) != rows.weights + stored) return std::nullopt;
    quenlith::InDegreeTally tally(static_cast<std::size_t>(csr.rows));
    const CsrPass pass = walk_rows<P, I, D>(
        csr, [](std::int64_t, std::int64_t) {},
        [&](std::int64_t, std::int64_t column, auto) {
            tally.raise(static_cast<std::int32_t>(column), true);
            return true;
        });
    if (pass != CsrPass::kFits) return std::nullopt;
    return tally.in_degrees();
}

// Reads a clean CSR matrix whose arrays can be read where they lie into
// `successors`; false, and nothing built, for the copying read to take. The
// interpreter lock is held and the arrays' exports kept from the check to
// the last read, so no Python code can change or resize them in between.
template <typename P, typename I, typename D>
bool read_in_place(const CompressedArrays& csr, std::optional<quenlith::SuccessorBuilder>& successors) {
    if (!readable_in_place<P, I, D>(csr)) return false;
    const auto as_entries = [](const Strided& array) { return reinterpret_cast<const std::int32_t*>(array.first); };
    const quenlith::SuccessorRows rows{as_entries(csr.indptr), as_entries(csr.indices), as_entries(csr.data)};
    std::optional<quenlith::IndexList> in_degrees = in_place_in_degrees<P, I, D>(csr, rows);
    if (!in_degrees) return false;
    successors.emplace(
        quenlith::successors_from_rows(static_cast<std::int32_t>(csr.rows), rows, std::move(*in_degrees)));
    return true;
}

// A square matrix of `rows` rows.
inline CsrPass read_csr(pybind11::handle matrix, std::int64_t rows,
                        std::optional<quenlith::SuccessorBuilder>& successors) {
    BufferExports exports(3);
    const Py_buffer& indptr = array_view(matrix, "indptr", exports);
    const Py_buffer& indices = array_view(matrix, "indices", exports);
    const Py_buffer& data = array_view(matrix, "data", exports);
    const std::variant<CompressedArrays, ArraysFault> described = describe_arrays(indptr, indices, data, rows);
    if (const ArraysFault* fault = std::get_if<ArraysFault>(&described)) {
        switch (*fault) {
            case ArraysFault::kIndexType: refuse_malformed("indptr and indices must be int32 or int64");
            case ArraysFault::kIndptrLength: refuse_malformed("indptr does not hold one entry per row and one more");
            // Refused whatever the values, even when none is stored, as a
            // dense matrix of that type is (rows are at least one here).
            case ArraysFault::kNonInteger: refuse_weights_of(buffer_format(data).non_integer);
            case ArraysFault::kOtherValues: return CsrPass::kOutOfRange;
        }
    }
    const CompressedArrays& csr = std::get<CompressedArrays>(described);
    return std::visit(
        [&]<typename P, typename I, typename D>(P, I, D) {
            const std::int64_t first = P::load(csr.indptr.at(0));
            if (first < 0) refuse_malformed("indptr starts below 0");
            const std::int64_t last = std::min<std::int64_t>(P::load(csr.indptr.at(rows)), csr.indices.length);
            const auto stored = static_cast<std::size_t>(last > first ? last - first : 0);
            std::size_t arcs = 0;
            // Refused before anything is built when too many of them are arcs.
            if (stored > static_cast<std::size_t>(quenlith::kMaxCount) &&
                check_rows<P, I, D>(csr, arcs) == CsrPass::kFits &&
                arcs > static_cast<std::size_t>(quenlith::kMaxCount)) {
                throw quenlith::too_many_arcs();
            }
            if (read_in_place<P, I, D>(csr, successors)) return CsrPass::kFits;
            successors.emplace(static_cast<std::int32_t>(rows));
            successors->expect_arcs(stored, quenlith::SuccessorBuilder::Columns::scattered);
            const CsrPass pass = add_rows<P, I, D>(csr, *successors);
            if (pass == CsrPass::kFits) return pass;
            successors.reset();
            if (pass == CsrPass::kUnsorted) return pass;
            // Repeated columns later on may sum a value back into range.
            const CsrPass checked = check_rows<P, I, D>(csr, arcs);
            if (checked == CsrPass::kOutOfRange) refuse_first_outside_range<P, I, D>(csr);
            return checked;
        },
        csr.indptr_type, csr.indices_type, csr.data_type);
}

}  // namespace quenlith_module
