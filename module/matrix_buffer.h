// Matrices read in place through the buffer protocol: a two-dimensional numpy
// array or memoryview of integers or booleans, in any layout, or a list or
// tuple of one-dimensional ones. Only the Python C API is used (numpy is
// needed neither to build nor to run), and the cells are never copied.
#pragma once

#include <Python.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "buffer_cells.h"
#include "buffer_row_scan.h"
#include "graph.h"

namespace quenlith_module {

// Buffer exports held for the length of one read, released together.
class BufferExports {
public:
    explicit BufferExports(std::size_t capacity) : views(std::make_unique<Py_buffer[]>(capacity)) {}
    BufferExports(const BufferExports&) = delete;
    BufferExports& operator=(const BufferExports&) = delete;
    ~BufferExports() {
        for (std::size_t k = 0; k < held; ++k) PyBuffer_Release(&views[k]);
    }

    // The object's export with its strides and format, or null (no Python
    // error left) when it has none of that kind.
    const Py_buffer* acquire(PyObject* object) {
        if (PyObject_GetBuffer(object, &views[held], PyBUF_RECORDS_RO) != 0) {
            PyErr_Clear();
            return nullptr;
        }
        return &views[held++];
    }

private:
    std::unique_ptr<Py_buffer[]> views;
    std::size_t held = 0;
};

// Exact types only, whose exports run no Python code and whose cells are what
// iterating them yields; subclasses (numpy's masked arrays and matrices) and
// bytes rows, which pybind11 refuses, keep the standard conversion.
inline bool is_ndarray(PyObject* object) { return std::strcmp(Py_TYPE(object)->tp_name, "numpy.ndarray") == 0; }

inline bool exports_matrix(PyObject* object) { return is_ndarray(object) || PyMemoryView_Check(object); }

inline bool exports_row(PyObject* object) {
    return exports_matrix(object) || PyByteArray_CheckExact(object) ||
           std::strcmp(Py_TYPE(object)->tp_name, "array.array") == 0;
}

// The rows of a two-dimensional export.
inline bool matrix_rows(PyObject* src, BufferExports& exports, std::vector<CellRow>& rows) {
    const Py_buffer* view = exports.acquire(src);
    if (view == nullptr || view->ndim != 2) return false;
    const std::optional<CellType> type = integer_cell_type(*view);
    if (!type || view->shape[0] > quenlith::kMaxCount) return false;
    rows.reserve(static_cast<std::size_t>(view->shape[0]));
    for (Py_ssize_t i = 0; i < view->shape[0]; ++i) {
        rows.push_back(CellRow{static_cast<const char*>(view->buf) + i * view->strides[0], view->strides[1],
                               view->shape[1], *type});
    }
    return true;
}

// A list or tuple whose items are all one-dimensional exports.
inline bool sequence_rows(PyObject* src, BufferExports& exports, std::vector<CellRow>& rows) {
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(src);
    PyObject** items = PySequence_Fast_ITEMS(src);
    if (n == 0 || n > quenlith::kMaxCount) return false;
    rows.reserve(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        if (!exports_row(items[i])) return false;
        const Py_buffer* view = exports.acquire(items[i]);
        if (view == nullptr || view->ndim != 1) return false;
        const std::optional<CellType> type = integer_cell_type(*view);
        if (!type) return false;
        rows.push_back(CellRow{static_cast<const char*>(view->buf), view->strides[0], view->shape[0], *type});
    }
    return true;
}

enum class BufferMatrix {
    kNotTaken,    // not an integer buffer matrix: the standard conversion decides
    kOutOfRange,  // a cell outside the 32-bit range: refused, as the standard conversion would
    kNotSquare,   // rows of another length than their number
    kRead,        // `successors` holds the graph's successor index
};

// Reads rows of cells in place: a first pass counts the arcs (and checks every
// value, which the standard conversion does before the shape), so the builder
// is sized exactly before the second pass stores them.
inline BufferMatrix read_cell_rows(const std::vector<CellRow>& rows,
                                   std::optional<quenlith::SuccessorBuilder>& successors) {
    std::vector<std::size_t> first_words;  // where each row's group bits start
    first_words.reserve(rows.size());
    std::size_t words = 0;
    for (const CellRow& row : rows) {
        first_words.push_back(words);
        words += NonZeroGroups::words_for(row_groups(row));
    }
    NonZeroGroups groups(words);
    std::size_t arcs = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!count_arcs(rows[i], groups.row(first_words[i]), arcs)) return BufferMatrix::kOutOfRange;
    }
    for (const CellRow& row : rows) {
        if (row.length != static_cast<Py_ssize_t>(rows.size())) return BufferMatrix::kNotSquare;
    }
    successors.emplace(static_cast<std::int32_t>(rows.size()));
    successors->expect_arcs(arcs);
    for (std::size_t i = 0; i < rows.size(); ++i) add_row(rows[i], groups.row(first_words[i]), *successors);
    return BufferMatrix::kRead;
}

inline BufferMatrix read_buffer_matrix(PyObject* src, std::optional<quenlith::SuccessorBuilder>& successors) {
    const bool sequence = PyList_CheckExact(src) || PyTuple_CheckExact(src);
    if (!sequence && !exports_matrix(src)) return BufferMatrix::kNotTaken;
    BufferExports exports(sequence ? static_cast<std::size_t>(PySequence_Fast_GET_SIZE(src)) : 1);
    std::vector<CellRow> rows;
    if (!(sequence ? sequence_rows(src, exports, rows) : matrix_rows(src, exports, rows)))
        return BufferMatrix::kNotTaken;
    return read_cell_rows(rows, successors);
}

}  // namespace quenlith_module
