// The shared vocabulary of the sparse readers: the arrays of a CSR, CSC or
// COO matrix as exports, their index types, the one check of a compressed
// matrix's lines that the CSR and CSC readers share (with the bound check
// that the COO reader uses too), the malformed-matrix refusal and the
// read-ahead of counters that indices reach in no order.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "buffer_cells.h"
#include "buffer_exports.h"
#include "foreign_values.h"
#include "prefetch.h"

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

// One of a sparse matrix's arrays, one-dimensional, at its own stride.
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

// A square compressed matrix's arrays (a CSR's rows, or a CSC's columns
// read as if they were rows) and their types.
struct CompressedArrays {
    std::int64_t rows;  // and as many columns
    Strided indptr, indices, data;
    IndexType indptr_type, indices_type;
    CellType data_type;
};

// What keeps a compressed matrix's arrays from being read as they are, in
// the order a CSR matrix is refused for them.
enum class ArraysFault { kIndexType, kIndptrLength, kNonInteger, kOtherValues };

// The arrays of a square compressed matrix (CSR, or CSC read as its columns)
// from their exports, or the first fault among them.
inline std::variant<CompressedArrays, ArraysFault> describe_arrays(const Py_buffer& indptr, const Py_buffer& indices,
                                                                   const Py_buffer& data, std::int64_t rows) {
    const std::optional<IndexType> indptr_type = index_type(indptr);
    const std::optional<IndexType> indices_type = index_type(indices);
    const BufferFormat cells = buffer_format(data);
    if (!indptr_type || !indices_type) return ArraysFault::kIndexType;
    if (indptr.shape[0] != rows + 1) return ArraysFault::kIndptrLength;
    if (!cells.non_integer.empty()) return ArraysFault::kNonInteger;
    if (!cells.cell) return ArraysFault::kOtherValues;
    return CompressedArrays{rows,         strided(indptr), strided(indices), strided(data),
                            *indptr_type, *indices_type,   *cells.cell};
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

// Whether `index` names one of the `rows` rows (or columns).
inline bool inside_shape(std::int64_t index, std::int64_t rows) {
    return static_cast<std::uint64_t>(index) < static_cast<std::uint64_t>(rows);
}

// How a walk over a compressed matrix's lines ended: clean, or at its first
// fault, in the order they are checked.
enum class LineWalk { kClean, kFallingIndptr, kOutsideShape, kUnsorted, kStopped };

// The one check of a compressed matrix's structure, for CSR rows and CSC
// columns alike: each line's indptr entries rise and stay within `stored`
// entries, each entry's index lies inside the shape and above the line's
// previous one (so that no cell is stored twice). line(i, begin, end) is
// called as line i starts, and entry(k, index) for each entry, false to stop
// there. The first indptr entry is not below 0: the callers checked.
template <typename P, typename I, typename Line, typename Entry>
LineWalk walk_lines(const CompressedArrays& arrays, std::int64_t stored, Line line, Entry entry) {
    std::int64_t end = P::load(arrays.indptr.at(0));
    for (std::int64_t i = 0; i < arrays.rows; ++i) {
        const std::int64_t begin = end;
        end = P::load(arrays.indptr.at(i + 1));
        if (end < begin || end > stored) return LineWalk::kFallingIndptr;
        line(i, begin, end);
        std::int64_t previous = -1;
        for (std::int64_t k = begin; k < end; ++k) {
            const std::int64_t index = I::load(arrays.indices.at(k));
            if (!inside_shape(index, arrays.rows)) return LineWalk::kOutsideShape;
            if (index <= previous) return LineWalk::kUnsorted;
            previous = index;
            if (!entry(k, index)) return LineWalk::kStopped;
        }
    }
    return LineWalk::kClean;
}

// The read-ahead of every pass whose indices reach their counters in no
// order: request(index) for the index kPrefetchArcs entries past entry `k`,
// when that entry is before `end` and the index inside the shape.
template <typename I, typename Request>
void request_ahead(const Strided& indices, std::int64_t k, std::int64_t end, std::int64_t rows, Request request) {
    constexpr auto kAhead = static_cast<std::int64_t>(quenlith::kPrefetchArcs);
    if (k + kAhead < end) {
        const std::int64_t later = I::load(indices.at(k + kAhead));
        if (inside_shape(later, rows)) request(later);
    }
}

}  // namespace quenlith_module
