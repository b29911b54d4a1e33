// Matrices read in place through DLPack: objects that offer __dlpack__ and
// __dlpack_device__ (torch, jax and others) but no buffer, on the CPU, with
// integer or bool cells in any layout. The capsule is consumed, and its
// deleter runs however the read ends.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "buffer_cells.h"
#include "cell_row_scan.h"
#include "dlpack_structs.h"
#include "float_weights.h"
#include "foreign_values.h"
#include "graph.h"
#include "matrix_refusals.h"
#include "read_outcome.h"

namespace quenlith_module {

// The tensor taken out of a DLPack capsule, returned to its producer by the
// deleter when this goes out of scope.
class ConsumedTensor {
public:
    // Renames the capsule as used, so that its own destructor frees nothing.
    explicit ConsumedTensor(PyObject* capsule) {
        if (PyCapsule_IsValid(capsule, "dltensor_versioned")) {
            versioned =
                static_cast<dlpack::ManagedTensorVersioned*>(PyCapsule_GetPointer(capsule, "dltensor_versioned"));
            // Another major version may lay out its tensor otherwise; the
            // capsule then stays the producer's to free.
            if (versioned->version.major != 1) {
                const std::string found = std::to_string(versioned->version.major);
                versioned = nullptr;
                throw pybind11::type_error("DLPack version " + found +
                                           ".x is not supported: a versioned capsule must hold version 1.x");
            }
            PyCapsule_SetName(capsule, "used_dltensor_versioned");
        } else if (PyCapsule_IsValid(capsule, "dltensor")) {
            unversioned = static_cast<dlpack::ManagedTensor*>(PyCapsule_GetPointer(capsule, "dltensor"));
            PyCapsule_SetName(capsule, "used_dltensor");
        } else {
            throw pybind11::type_error("__dlpack__() did not return an unused DLPack capsule");
        }
    }
    ConsumedTensor(const ConsumedTensor&) = delete;
    ConsumedTensor& operator=(const ConsumedTensor&) = delete;
    ~ConsumedTensor() {
        if (versioned != nullptr && versioned->deleter != nullptr) versioned->deleter(versioned);
        if (unversioned != nullptr && unversioned->deleter != nullptr) unversioned->deleter(unversioned);
    }
    const dlpack::Tensor& tensor() const {
        return versioned != nullptr ? versioned->dl_tensor : unversioned->dl_tensor;
    }

private:
    dlpack::ManagedTensorVersioned* versioned = nullptr;
    dlpack::ManagedTensor* unversioned = nullptr;
};

// The tensor's integer or bool cell type; floating-point and complex tensors
// are refused with the weights' message, other types are left to the
// standard conversion.
inline std::optional<CellType> dlpack_cell_type(const dlpack::DataType& type) {
    if (type.lanes != 1) return std::nullopt;
    const std::string bits = std::to_string(type.bits);
    if (type.code == dlpack::kFloat) refuse_weights_of("float" + bits);
    if (type.code == dlpack::kBfloat) refuse_weights_of("bfloat" + bits);
    if (type.code == dlpack::kComplex) refuse_weights_of("complex" + bits);
    if (type.code == dlpack::kBool && type.bits == 8) return Cell<std::uint8_t, true>{};
    if (type.code != dlpack::kInt && type.code != dlpack::kUInt) return std::nullopt;
    return type.bits % 8 == 0 ? integer_cell(type.code == dlpack::kInt, type.bits / 8) : std::nullopt;
}

// A capsule from __dlpack__: versioned when the producer knows max_version,
// else from the protocol before it.
inline pybind11::object dlpack_capsule(pybind11::handle src) {
    namespace py = pybind11;
    try {
        return src.attr("__dlpack__")(py::arg("max_version") = py::make_tuple(1, 0));
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_TypeError)) throw;
    }
    return src.attr("__dlpack__")();
}

// The device type from __dlpack_device__()'s (device type, device id); the
// pair's own errors (an __index__ that raises) are raised unchanged.
inline std::int64_t device_type(const pybind11::tuple& device) {
    if (device.size() != 2) {
        throw pybind11::type_error("__dlpack_device__() did not return a (device type, device id) pair");
    }
    return saturated_index(device[0]);
}

// The byte step between cells `stride` elements apart along a dimension of
// `length`, or nothing when a span of that dimension would overflow; a
// dimension of one cell has no step.
inline std::optional<std::int64_t> byte_step(std::int64_t stride, std::int64_t length, std::int64_t size) {
    if (length <= 1) return 0;
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max() / size / (length - 1);
    if (stride > largest || stride < -largest) return std::nullopt;
    return stride * size;
}

// Reads a DLPack tensor, as read_buffer_matrix reads a buffer; objects that
// export buffers keep that path.
inline ReadOutcome read_dlpack_matrix(PyObject* src, std::optional<quenlith::SuccessorBuilder>& successors) {
    namespace py = pybind11;
    const py::handle object(src);
    if (PyObject_CheckBuffer(src) || !optional_attr(object, "__dlpack__")) return ReadOutcome::kNotTaken;
    const py::object device_method = optional_attr(object, "__dlpack_device__");
    if (!device_method) return ReadOutcome::kNotTaken;
    const py::tuple device(device_method());
    const std::int64_t type = device_type(device);
    if (type != dlpack::kCpu) {
        const auto named =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(type, -1, std::numeric_limits<std::int32_t>::max()));
        throw py::type_error(std::string("Graph(matrix) reads DLPack tensors on the CPU only, not on device ") +
                             dlpack::device_name(named) + ":" + py::str(device[1]).cast<std::string>());
    }
    const py::object capsule = dlpack_capsule(object);
    const ConsumedTensor consumed(capsule.ptr());
    const dlpack::Tensor& tensor = consumed.tensor();
    if (tensor.device.device_type != dlpack::kCpu || tensor.ndim != 2) return ReadOutcome::kNotTaken;
    const std::int64_t n = tensor.shape[0], columns = tensor.shape[1];
    if (n < 0 || columns < 0) throw std::invalid_argument("DLPack tensor is malformed: negative shape");
    // As for buffers, the shape alone refuses a matrix that is not square or too large.
    if (quenlith::checked_shape(n, columns) == quenlith::MatrixShape::empty) {
        successors.emplace(0);  // as a buffer of no rows, whatever the cells' type
        return ReadOutcome::kRead;
    }
    const std::optional<CellType> type_of_cells = dlpack_cell_type(tensor.dtype);
    if (!type_of_cells) return ReadOutcome::kNotTaken;
    const std::int64_t size = tensor.dtype.bits / 8;
    const std::optional<std::int64_t> row_step = byte_step(tensor.strides != nullptr ? tensor.strides[0] : n, n, size);
    const std::optional<std::int64_t> column_step =
        byte_step(tensor.strides != nullptr ? tensor.strides[1] : 1, n, size);
    if (!row_step || !column_step) throw std::invalid_argument("DLPack tensor is malformed: its strides overflow");
    const char* first = static_cast<const char*>(tensor.data) + tensor.byte_offset;
    std::vector<CellRow> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        rows.push_back(CellRow{first + i * *row_step, static_cast<Py_ssize_t>(*column_step), static_cast<Py_ssize_t>(n),
                               *type_of_cells});
    }
    return read_cell_rows(rows, successors);
}

}  // namespace quenlith_module
