// Matrices from objects that offer __array__ and that no other reader takes
// (pandas DataFrames, xarray DataArrays): read as the numpy array that
// __array__() returns, requested once, under the rules of an array given
// directly. Rows and columns are taken in their order; labels are not read.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "buffer_reader.h"
#include "float_weights.h"
#include "foreign_values.h"
#include "graph.h"
#include "read_outcome.h"

namespace quenlith_module {

inline ReadOutcome read_array_method_matrix(PyObject* src, std::optional<quenlith::SuccessorBuilder>& successors) {
    namespace py = pybind11;
    // Exporters keep their own path: a masked array's export ignores its mask.
    if (PyObject_CheckBuffer(src)) return ReadOutcome::kNotTaken;
    const py::object method = optional_attr(src, "__array__");
    if (!method) return ReadOutcome::kNotTaken;
    const py::object array = method();
    if (!is_ndarray(array.ptr()) && !is_numpy_matrix(array.ptr())) {
        throw py::type_error("__array__() returned " + type_name(array) + ", not a numpy array");
    }
    const ReadOutcome outcome = read_buffer_matrix(array.ptr(), successors);
    if (outcome != ReadOutcome::kNotTaken) return outcome;
    // Cells that are not integers (object, str, datetime64): the standard
    // conversion would read the object itself, not this array.
    if (saturated_index(array.attr("ndim")) == 2) {
        refuse_weights_of(py::str(array.attr("dtype").attr("name")).cast<std::string>());
    }
    return ReadOutcome::kNotTaken;
}

}  // namespace quenlith_module
