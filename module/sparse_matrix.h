// Sparse matrices (scipy.sparse arrays and matrices of every format) read in
// O(n + stored entries), never in their dense form. The module does not import
// scipy: a sparse matrix is whatever offers `format`, `shape` and `tocsr`.
// A CSR matrix is read in place through the buffer protocol (a clean one of
// 32-bit arrays is checked where it lies, and an acyclic one renumbered from
// there without a copy), and so are a clean CSC matrix (its columns
// transposed by the engine) and a clean COO matrix (its entries sorted by row
// by the engine); other formats go through their own tocsr(), and a CSR with
// unsorted or repeated columns through a canonical copy (sum_duplicates), so
// that each cell is what toarray() would hold. A look-alike of format "csr"
// without its arrays goes through tocsr() too, whose result must be a CSR
// matrix of the same shape.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>

#include "buffer_cells.h"
#include "column_transpose.h"
#include "coordinate_rows.h"
#include "direct_read.h"
#include "float_weights.h"
#include "foreign_values.h"
#include "graph.h"
#include "matrix_buffer.h"
#include "matrix_refusals.h"
#include "prefetch.h"
#include "rows_in_place.h"
#include "weight_range.h"

namespace quenlith_module {

using IndexType = std::variant<Cell<std::int32_t>, Cell<std::int64_t>>;

inline std::optional<IndexType> index_type(const Py_buffer& view) {
    const std::optional<CellType> cell = buffer_format(view).cell;
    if (cell && std::holds_alternative<Cell<std::int32_t>>(*cell)) return Cell<std::int32_t>{};
    if (cell && std::holds_alternative<Cell<std::int64_t>>(*cell)) return Cell<std::int64_t>{};
    return std::nullopt;
}

[[noreturn]] inline void refuse_malformed(const std::string& what) {
    throw std::invalid_argument("Sparse matrix is malformed: " + what);
}

// One of a CSR matrix's three arrays, one-dimensional, at its own stride.
struct Strided {
    const char* first;
    Py_ssize_t step;
    Py_ssize_t length;
    const char* at(Py_ssize_t k) const { return first + k * step; }
};

// The array's export, held in `exports`.
inline const Py_buffer& array_view(pybind11::handle csr, const char* name, BufferExports& exports) {
    const pybind11::object array = csr.attr(name);
    const Py_buffer* view = exports.acquire(array.ptr());
    if (view == nullptr || view->ndim != 1) refuse_malformed(std::string(name) + " is not a one-dimensional buffer");
    return *view;
}

inline Strided strided(const Py_buffer& view) {
    return Strided{static_cast<const char*>(view.buf), view.strides[0], view.shape[0]};
}

// A square CSR matrix's arrays and what a pass over them found.
struct CsrArrays {
    std::int64_t rows;  // and as many columns
    Strided indptr, indices, data;
    IndexType indptr_type, indices_type;
    CellType data_type;
};

enum class CsrPass { kFits, kOutOfRange, kUnsorted };

// What keeps a compressed matrix's arrays from being read as they are, in
// the order a CSR matrix is refused for them.
enum class ArraysFault { kIndexType, kIndptrLength, kNonInteger, kOtherValues };

// The arrays of a square compressed matrix (CSR, or CSC read as its columns)
// from their exports, or the first fault among them.
inline std::variant<CsrArrays, ArraysFault> describe_arrays(const Py_buffer& indptr, const Py_buffer& indices,
                                                            const Py_buffer& data, std::int64_t rows) {
    const std::optional<IndexType> indptr_type = index_type(indptr);
    const std::optional<IndexType> indices_type = index_type(indices);
    const BufferFormat cells = buffer_format(data);
    if (!indptr_type || !indices_type) return ArraysFault::kIndexType;
    if (indptr.shape[0] != rows + 1) return ArraysFault::kIndptrLength;
    if (!cells.non_integer.empty()) return ArraysFault::kNonInteger;
    if (!cells.cell) return ArraysFault::kOtherValues;
    return CsrArrays{rows, strided(indptr), strided(indices), strided(data), *indptr_type, *indices_type, *cells.cell};
}

// Walks the rows, checking the structure and that every row's columns rise
// (so that no cell is stored twice): row(begin, end) is called as each row
// starts, and cell(k, column, value) for each entry, false to stop there.
template <typename P, typename I, typename D, typename Row, typename Cell>
CsrPass walk_rows(const CsrArrays& csr, Row row, Cell cell) {
    std::int64_t end = P::load(csr.indptr.at(0));  // not below 0: read_csr checked
    for (std::int64_t i = 0; i < csr.rows; ++i) {
        const std::int64_t begin = end;
        end = P::load(csr.indptr.at(i + 1));
        if (end < begin || end > csr.indices.length || end > csr.data.length) {
            refuse_malformed("indptr does not rise within the stored entries");
        }
        row(begin, end);
        std::int64_t previous = -1;
        for (std::int64_t k = begin; k < end; ++k) {
            const std::int64_t column = I::load(csr.indices.at(k));
            if (column < 0 || column >= csr.rows) refuse_malformed("a column index lies outside the shape");
            if (column <= previous) return CsrPass::kUnsorted;
            previous = column;
            if (!cell(k, column, D::load(csr.data.at(k)))) return CsrPass::kOutOfRange;
        }
    }
    return CsrPass::kFits;
}

// Checks every entry, even past a value that does not convert; counts the arcs.
template <typename P, typename I, typename D>
CsrPass check_rows(const CsrArrays& csr, std::size_t& arcs) {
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
void refuse_first_outside_range(const CsrArrays& csr) {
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
CsrPass add_rows(const CsrArrays& csr, quenlith::SuccessorBuilder& successors) {
    // Not below 0, so that `last` cannot overflow: a forged end is refused in the walk.
    const std::int64_t stored_end = std::max<std::int64_t>(
        std::min<std::int64_t>({P::load(csr.indptr.at(csr.rows)), csr.indices.length, csr.data.length}), 0);
    const std::int64_t last = stored_end - static_cast<std::int64_t>(quenlith::kPrefetchArcs);
    quenlith::SuccessorBuilder::CellRun run = successors.begin_run();
    bool in_run = false;
    const auto row = [&](std::int64_t begin, std::int64_t end) {
        if (in_run) successors.end_run(run);
        successors.begin_row();
        run = successors.begin_run();
        in_run = static_cast<std::size_t>(end - begin) <= run.room();
    };
    const CsrPass pass = walk_rows<P, I, D>(csr, row, [&](std::int64_t k, std::int64_t column, auto value) {
        if (k < last) {
            const std::int64_t later = I::load(csr.indices.at(k + quenlith::kPrefetchArcs));
            if (static_cast<std::uint64_t>(later) < static_cast<std::uint64_t>(csr.rows)) {
                run.request_count(static_cast<std::int32_t>(later));
            }
        }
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
bool readable_in_place(const CsrArrays& csr) {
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
std::optional<quenlith::IndexList> in_place_in_degrees(const CsrArrays& csr, const quenlith::SuccessorRows& rows) {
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
bool read_in_place(const CsrArrays& csr, std::optional<quenlith::SuccessorBuilder>& successors) {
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
    const std::variant<CsrArrays, ArraysFault> described = describe_arrays(indptr, indices, data, rows);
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
    const CsrArrays& csr = std::get<CsrArrays>(described);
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

// A clean CSC matrix's columns, read in one pass: each column's rows rising
// inside the shape, every value an integer that fits, the stored entries as
// many as a record holds. Null at the first entry that is not clean: such a
// matrix goes through tocsr() instead, and meets the CSR's checks and
// refusals, as every other format does.
template <typename P, typename I, typename D>
std::optional<quenlith::ColumnIndex> read_columns(const CsrArrays& csc) {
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
    const std::int64_t ahead = static_cast<std::int64_t>(quenlith::kPrefetchArcs);
    std::int32_t arcs = 0;
    std::int64_t end = first;
    for (std::size_t j = 0; j < n; ++j) {
        const std::int64_t begin = end;
        end = P::load(csc.indptr.at(static_cast<Py_ssize_t>(j) + 1));
        if (end < begin || end > last) return std::nullopt;
        columns.starts[j] = arcs;
        std::int64_t previous = -1;
        for (std::int64_t k = begin; k < end; ++k) {
            // The rows come in no order: their counters are requested early.
            if (k + ahead < last) {
                const std::int64_t later = I::load(csc.indices.at(k + ahead));
                if (static_cast<std::uint64_t>(later) < n) quenlith::prefetch(out_degrees + later);
            }
            const std::int64_t row = I::load(csc.indices.at(k));
            if (row <= previous || row >= csc.rows) return std::nullopt;
            previous = row;
            const auto value = D::load(csc.data.at(k));
            if (!D::fits(value)) return std::nullopt;
            const std::int32_t weight = D::weight(value);
            sources[arcs] = static_cast<std::int32_t>(row);
            weights[arcs] = weight;
            arcs += weight != 0;
            out_degrees[row] += weight != 0;
        }
    }
    columns.starts[n] = arcs;
    columns.sources.resize(static_cast<std::size_t>(arcs));
    columns.weights.resize(static_cast<std::size_t>(arcs));
    return columns;
}

// The three one-dimensional arrays of those names, held in `exports`; null
// when any is missing or not such an array: a look-alike need only offer
// tocsr().
inline std::optional<std::array<const Py_buffer*, 3>> optional_arrays(pybind11::handle matrix,
                                                                      const std::array<const char*, 3>& names,
                                                                      BufferExports& exports) {
    std::array<const Py_buffer*, 3> views{};
    for (std::size_t a = 0; a < 3; ++a) {
        const pybind11::object array = optional_attr(matrix, names[a]);
        views[a] = array ? exports.acquire(array.ptr()) : nullptr;
        if (views[a] == nullptr || views[a]->ndim != 1) return std::nullopt;
    }
    return views;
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
    const std::variant<CsrArrays, ArraysFault> described = describe_arrays(*views[0], *views[1], *views[2], rows);
    if (!std::holds_alternative<CsrArrays>(described)) return false;
    const CsrArrays& csc = std::get<CsrArrays>(described);
    std::optional<quenlith::ColumnIndex> columns =
        std::visit([&]<typename P, typename I, typename D>(P, I, D) { return read_columns<P, I, D>(csc); },
                   csc.indptr_type, csc.indices_type, csc.data_type);
    if (!columns) return false;
    successors.emplace(quenlith::successors_from_columns(std::move(*columns)));
    return true;
}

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
    const std::int64_t ahead = static_cast<std::int64_t>(quenlith::kPrefetchArcs);
    std::int64_t arcs = 0;
    for (std::int64_t k = 0; k < data.length; ++k) {
        // The nodes come in no order: their counters are requested early.
        if (k + ahead < data.length) {
            const std::int64_t later_row = R::load(row.at(k + ahead));
            const std::int64_t later_column = C::load(column.at(k + ahead));
            if (static_cast<std::uint64_t>(later_row) < n) quenlith::prefetch(out_degrees.data() + later_row);
            if (static_cast<std::uint64_t>(later_column) < n) quenlith::prefetch(in_degrees.data() + later_column);
        }
        const std::int64_t i = R::load(row.at(k));
        const std::int64_t j = C::load(column.at(k));
        const auto value = D::load(data.at(k));
        if (i < 0 || i >= rows || j < 0 || j >= rows || !D::fits(value)) return std::nullopt;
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

// A copy of the CSR matrix with its columns sorted and repeated ones summed,
// through the methods scipy's matrices have; a look-alike without them is
// told what it lacks.
inline pybind11::object canonical_copy(pybind11::handle csr) {
    const pybind11::object copy_method = optional_attr(csr, "copy");
    if (!copy_method)
        throw pybind11::type_error("Sparse matrix has unsorted or repeated columns and no copy() method to sort them");
    pybind11::object copy = copy_method();
    const pybind11::object sum_duplicates = optional_attr(copy, "sum_duplicates");
    if (!sum_duplicates) {
        throw pybind11::type_error(
            "Sparse matrix has unsorted or repeated columns and no sum_duplicates() method to sort them");
    }
    // The flags may claim a canonical form that the arrays do not have.
    copy.attr("has_canonical_format") = false;
    copy.attr("has_sorted_indices") = false;
    sum_duplicates();
    return copy;
}

inline bool has_csr_arrays(pybind11::handle matrix) {
    return optional_attr(matrix, "indptr") && optional_attr(matrix, "indices") && optional_attr(matrix, "data");
}

// tocsr()'s result, refused unless it is a CSR matrix of the shape asked for,
// with its arrays: a look-alike's tocsr() may return anything.
inline pybind11::object checked_tocsr(pybind11::object csr, const std::string& kind, std::int64_t rows) {
    namespace py = pybind11;
    const py::object format = optional_attr(csr, "format");
    const py::object shape = optional_attr(csr, "shape");
    const auto is_rows = [rows](py::handle length) {
        return PyIndex_Check(length.ptr()) && saturated_index(length) == rows;
    };
    if (format && PyUnicode_Check(format.ptr()) && format.cast<std::string>() == "csr" && shape &&
        PyTuple_Check(shape.ptr()) && py::len(shape) == 2 && is_rows(shape[py::int_(0)]) &&
        is_rows(shape[py::int_(1)]) && has_csr_arrays(csr)) {
        return csr;
    }
    std::string returned = type_name(csr);
    if (format && shape) {
        returned +=
            " of format " + py::repr(format).cast<std::string>() + " and shape " + py::repr(shape).cast<std::string>();
    }
    const std::string n = std::to_string(rows);
    throw py::type_error("Sparse matrix of format '" + kind + "': tocsr() returned " + returned +
                         ", not a CSR matrix of shape (" + n + ", " + n + ") with indptr, indices and data");
}

// Reads a sparse matrix, as read_buffer_matrix reads a buffer: the same
// refusals, in the same order (the shape, then the values). A sparse matrix
// is whatever offers `format`, `shape` and `tocsr` and exports no buffer.
inline DirectRead read_sparse_matrix(PyObject* src, std::optional<quenlith::SuccessorBuilder>& successors) {
    namespace py = pybind11;
    if (PyObject_CheckBuffer(src)) return DirectRead::kNotTaken;
    const py::handle matrix(src);
    const py::object format = optional_attr(matrix, "format");
    if (!format) return DirectRead::kNotTaken;
    const py::object shape_attribute = optional_attr(matrix, "shape");
    if (!shape_attribute) return DirectRead::kNotTaken;
    const py::object tocsr = optional_attr(matrix, "tocsr");
    if (!tocsr) return DirectRead::kNotTaken;
    const py::tuple shape(shape_attribute);
    if (shape.size() != 2) return DirectRead::kNotTaken;
    const std::int64_t rows = saturated_index(shape[0]), columns = saturated_index(shape[1]);
    if (rows < 0 || columns < 0) refuse_malformed("negative shape");
    // Checked before tocsr(), which would allocate an entry per row.
    if (rows > quenlith::kMaxCount) throw quenlith::too_many_rows();
    // A dense matrix with no rows is empty, whatever its columns.
    if (rows == 0) {
        successors.emplace(0);
        return DirectRead::kRead;
    }
    if (rows != columns) throw quenlith::not_square();
    const std::string kind = py::str(format).cast<std::string>();
    if (kind == "csc" && read_csc(matrix, rows, successors)) return DirectRead::kRead;
    if (kind == "coo" && read_coo(matrix, rows, successors)) return DirectRead::kRead;
    py::object csr = kind == "csr" && has_csr_arrays(matrix) ? py::reinterpret_borrow<py::object>(matrix)
                                                             : checked_tocsr(tocsr(), kind, rows);
    CsrPass pass = read_csr(csr, rows, successors);
    if (pass == CsrPass::kUnsorted) {
        pass = read_csr(canonical_copy(csr), rows, successors);
        if (pass == CsrPass::kUnsorted) refuse_malformed("sum_duplicates() left columns unsorted");
    }
    return pass == CsrPass::kOutOfRange ? DirectRead::kRefused : DirectRead::kRead;
}

}  // namespace quenlith_module
