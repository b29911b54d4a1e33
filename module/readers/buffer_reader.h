// Matrices read in place through the buffer protocol: a two-dimensional numpy
// array, numpy.matrix or memoryview of integers or booleans, in any layout, or
// a list or tuple of one-dimensional ones. Only the Python C API is used (numpy is
// needed neither to build nor to run), and the cells are never copied.
#pragma once

#include <Python.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "buffer_cells.h"
#include "buffer_exports.h"
#include "cell_row_scan.h"
#include "float_weights.h"
#include "graph.h"
#include "matrix_refusals.h"
#include "python_compat.h"
#include "read_outcome.h"
#include "weight_range.h"

namespace quenlith_module {

// A type that C code made: a static type, or one an extension module created.
// Python code can make neither, so a class that only borrows a name fails this.
inline bool made_in_c(PyTypeObject* type) {
    return !PyType_HasFeature(type, Py_TPFLAGS_HEAPTYPE) ||
           reinterpret_cast<PyHeapTypeObject*>(type)->ht_module != nullptr;
}

inline bool is_c_type_named(PyObject* object, const char* name) {
    return std::strcmp(Py_TYPE(object)->tp_name, name) == 0 && made_in_c(Py_TYPE(object));
}

// Exact types only, whose exports run no Python code and whose cells are what
// iterating them yields; subclasses (numpy's masked arrays), classes that take
// their names, and bytes rows, which pybind11 refuses, keep the standard
// conversion. numpy is never imported: its array type is static.
inline bool is_ndarray(PyObject* object) { return is_c_type_named(object, "numpy.ndarray"); }

// numpy.matrix, a Python subclass of the array that keeps the array's export:
// its rows are matrices again, which the standard conversion cannot read, so
// it is read as the two-dimensional buffer it is (csr_matrix.todense() gives
// one). A class that overrides the export, or has a metaclass, is not it.
inline bool is_numpy_matrix(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    PyTypeObject* base = type->tp_base;
    if (std::strcmp(type->tp_name, "matrix") != 0 || Py_IS_TYPE(type, &PyType_Type) == 0 || base == nullptr ||
        std::strcmp(base->tp_name, "numpy.ndarray") != 0 || !made_in_c(base) || type->tp_as_buffer == nullptr ||
        base->tp_as_buffer == nullptr || type->tp_as_buffer->bf_getbuffer != base->tp_as_buffer->bf_getbuffer) {
        return false;
    }
    PyObject* module = PyType_GetModuleName(type);
    const bool in_numpy =
        module != nullptr && PyUnicode_Check(module) && PyUnicode_CompareWithASCIIString(module, "numpy") == 0;
    Py_XDECREF(module);
    if (module == nullptr) PyErr_Clear();
    return in_numpy;
}

inline bool exports_matrix(PyObject* object) {
    return is_ndarray(object) || PyMemoryView_Check(object) || is_numpy_matrix(object);
}

inline bool exports_row(PyObject* object) {
    return exports_matrix(object) || PyByteArray_CheckExact(object) || is_c_type_named(object, "array.array");
}

// The rows of a two-dimensional export. The shape alone refuses a matrix
// that is not square or too large, whatever its cells, before any is converted
// or any row listed: they may be far too many to scan (zero strides) or to
// list (rows of no cells).
inline ReadOutcome matrix_rows(PyObject* src, BufferExports& exports, std::vector<CellRow>& rows) {
    const Py_buffer* view = exports.acquire(src);
    if (view == nullptr || view->ndim != 2) return ReadOutcome::kNotTaken;
    // No rows is the empty graph, whatever the cells' type: no weight is lost.
    if (quenlith::checked_shape(view->shape[0], view->shape[1]) == quenlith::MatrixShape::empty) {
        return ReadOutcome::kRead;
    }
    const BufferFormat format = buffer_format(*view);
    if (!format.non_integer.empty()) refuse_weights_of(format.non_integer);
    if (!format.cell) return ReadOutcome::kNotTaken;
    rows.reserve(static_cast<std::size_t>(view->shape[0]));
    for (Py_ssize_t i = 0; i < view->shape[0]; ++i) {
        rows.push_back(CellRow{static_cast<const char*>(view->buf) + i * view->strides[0], view->strides[1],
                               view->shape[1], *format.cell});
    }
    return ReadOutcome::kRead;
}

// A list or tuple whose items are all one-dimensional exports; their lengths
// are checked before any cell is read. A floating-point row is refused even
// among rows of other kinds, which the standard conversion would truncate,
// and so is an integer row holding a value outside 32 bits.
inline ReadOutcome sequence_rows(PyObject* src, BufferExports& exports, std::vector<CellRow>& rows) {
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(src);
    if (n == 0 || n > quenlith::kMaxCount) return ReadOutcome::kNotTaken;
    bool all_rows = true;
    std::string non_integer;
    std::vector<Py_ssize_t> row_numbers;  // of `rows`, which may skip some
    for (Py_ssize_t i = 0; i < n; ++i) {
        // Held while it exports; once exported, the export holds it.
        PyObject* item = Py_NewRef(PySequence_Fast_GET_ITEM(src, i));
        const Py_buffer* view = exports_row(item) ? exports.acquire(item) : nullptr;
        Py_DECREF(item);
        if (view == nullptr || view->ndim != 1) {
            all_rows = false;
            continue;
        }
        const BufferFormat format = buffer_format(*view);
        if (non_integer.empty()) non_integer = format.non_integer;
        if (format.cell) {
            rows.push_back(
                CellRow{static_cast<const char*>(view->buf), view->strides[0], view->shape[0], *format.cell});
            row_numbers.push_back(i);
        } else if (format.non_integer.empty()) {
            all_rows = false;
        }
    }
    if (all_rows) {
        for (Py_ssize_t i = 0; i < n; ++i) {
            quenlith::checked_shape(n, exports.view(static_cast<std::size_t>(i)).shape[0]);
        }
    }
    if (!non_integer.empty()) refuse_weights_of(non_integer);
    if (all_rows) return ReadOutcome::kRead;
    // As a floating-point row: the standard conversion would refuse the value
    // without saying which.
    for (std::size_t k = 0; k < rows.size(); ++k) refuse_any_outside_range(rows[k], row_numbers[k]);
    return ReadOutcome::kNotTaken;
}

inline ReadOutcome read_buffer_matrix(PyObject* src, std::optional<quenlith::SuccessorBuilder>& successors) {
    const bool sequence = PyList_CheckExact(src) || PyTuple_CheckExact(src);
    if (!sequence && !exports_matrix(src)) return ReadOutcome::kNotTaken;
    BufferExports exports(sequence ? static_cast<std::size_t>(PySequence_Fast_GET_SIZE(src)) : 1);
    std::vector<CellRow> rows;
    const ReadOutcome listed = sequence ? sequence_rows(src, exports, rows) : matrix_rows(src, exports, rows);
    if (listed != ReadOutcome::kRead) return listed;
    return read_cell_rows(rows, successors);
}

}  // namespace quenlith_module
