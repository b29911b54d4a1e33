// The `matrix` argument of Graph(matrix). Two kinds of input are read straight
// into a successor index, skipping pybind11's n x n intermediate copy: an
// exact list of exact lists of exact ints, and integer buffers (matrix_buffer.h).
// Every other input, and any cell these paths do not take, goes through
// pybind11's standard conversion unchanged, so overload selection, the accepted
// values, the refusals and the rendered signature stay the same.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>

#include "graph.h"
#include "matrix_buffer.h"

namespace quenlith_module {

struct MatrixArgument {
    std::optional<quenlith::SuccessorBuilder> successors;  // filled by the fast path
    quenlith::AdjacencyMatrix matrix;                       // filled by the standard conversion

    std::unique_ptr<quenlith::Graph> build() && {
        if (successors) return std::make_unique<quenlith::Graph>(std::move(*successors));
        return std::make_unique<quenlith::Graph>(matrix);
    }
};

// Returns nothing when `src` is not a square list of lists of exact ints in the
// 32-bit range: the standard conversion then decides, and reports, as usual.
// No Python code runs in here, so the list cannot change under the scan.
inline std::optional<quenlith::SuccessorBuilder> read_exact_int_matrix(PyObject* src) {
    if (!PyList_CheckExact(src)) return std::nullopt;
    const Py_ssize_t n = PyList_GET_SIZE(src);
    if (n > quenlith::kMaxCount) return std::nullopt;
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* row = PyList_GET_ITEM(src, i);
        if (!PyList_CheckExact(row) || PyList_GET_SIZE(row) != n) return std::nullopt;
    }
    static PyObject* const zero = PyLong_FromLong(0);  // the interpreter's cached, immortal 0
    quenlith::SuccessorBuilder successors(static_cast<std::int32_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject** cells = reinterpret_cast<PyListObject*>(PyList_GET_ITEM(src, i))->ob_item;
        successors.begin_row();
        for (Py_ssize_t j = 0; j < n; ++j) {
            PyObject* cell = cells[j];
            if (cell == zero) continue;
            if (!PyLong_CheckExact(cell)) return std::nullopt;
            long long value = 0;
            if (PyUnstable_Long_IsCompact(reinterpret_cast<PyLongObject*>(cell))) {
                value = PyUnstable_Long_CompactValue(reinterpret_cast<PyLongObject*>(cell));
            } else {
                int overflow = 0;
                value = PyLong_AsLongLongAndOverflow(cell, &overflow);
                if (overflow != 0) return std::nullopt;
            }
            if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
            successors.add_cell(static_cast<std::int32_t>(j), static_cast<std::int32_t>(value));
        }
    }
    return successors;
}

}  // namespace quenlith_module

namespace pybind11::detail {

template <>
struct type_caster<quenlith_module::MatrixArgument> {
    using StandardCaster = make_caster<quenlith::AdjacencyMatrix>;
    PYBIND11_TYPE_CASTER(quenlith_module::MatrixArgument, StandardCaster::name);

    bool load(handle src, bool convert) {
        if (auto successors = quenlith_module::read_exact_int_matrix(src.ptr())) {
            value.successors.emplace(std::move(*successors));
            return true;
        }
        switch (quenlith_module::read_buffer_matrix(src.ptr(), value.successors)) {
            case quenlith_module::BufferMatrix::kRead: return true;
            case quenlith_module::BufferMatrix::kOutOfRange: return false;
            case quenlith_module::BufferMatrix::kNotSquare:
                // One empty row: the engine refuses it with its own not-square message.
                value.matrix.assign(1, {});
                return true;
            case quenlith_module::BufferMatrix::kNotTaken: break;
        }
        StandardCaster standard;
        if (!standard.load(src, convert)) return false;
        value.matrix = cast_op<quenlith::AdjacencyMatrix&&>(std::move(standard));
        return true;
    }
};

}  // namespace pybind11::detail
