// Matrices read in place through DLPack: objects that offer __dlpack__ and
// __dlpack_device__ (torch, jax and others) but no buffer, on the CPU, with
// integer or bool cells in any layout. The capsule is consumed, and its
// deleter runs however the read ends.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "buffer_cells.h"
#include "dlpack.h"
#include "graph.h"
#include "matrix_buffer.h"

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
                throw pybind11::type_error("DLPack version " + found + " is not supported: only 1.x and 0.x are");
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

inline std::optional<CellType> dlpack_cell_type(const dlpack::DataType& type) {
    if (type.lanes != 1) return std::nullopt;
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

// Reads a DLPack tensor, as read_buffer_matrix reads a buffer; objects that
// export buffers keep that path.
inline BufferMatrix read_dlpack_matrix(PyObject* src, std::optional<quenlith::SuccessorBuilder>& successors) {
    namespace py = pybind11;
    const py::handle object(src);
    if (PyObject_CheckBuffer(src) || !py::hasattr(object, "__dlpack__") || !py::hasattr(object, "__dlpack_device__")) {
        return BufferMatrix::kNotTaken;
    }
    const py::tuple device(object.attr("__dlpack_device__")());
    const auto device_type = device[0].cast<std::int32_t>();
    if (device_type != dlpack::kCpu) {
        throw py::type_error(std::string("Graph(matrix) reads DLPack tensors on the CPU only, not on device ") +
                             dlpack::device_name(device_type) + ":" + py::str(device[1]).cast<std::string>());
    }
    const py::object capsule = dlpack_capsule(object);
    const ConsumedTensor consumed(capsule.ptr());
    const dlpack::Tensor& tensor = consumed.tensor();
    if (tensor.device.device_type != dlpack::kCpu || tensor.ndim != 2) return BufferMatrix::kNotTaken;
    // As for buffers, the shape alone refuses a matrix that is not square.
    if (tensor.shape[0] != 0 && tensor.shape[1] != tensor.shape[0]) return BufferMatrix::kNotSquare;
    const std::optional<CellType> type = dlpack_cell_type(tensor.dtype);
    if (!type || tensor.shape[0] > quenlith::kMaxCount) return BufferMatrix::kNotTaken;
    const std::int64_t size = tensor.dtype.bits / 8;
    const std::int64_t row_step = (tensor.strides != nullptr ? tensor.strides[0] : tensor.shape[1]) * size;
    const std::int64_t column_step = (tensor.strides != nullptr ? tensor.strides[1] : 1) * size;
    const char* first = static_cast<const char*>(tensor.data) + tensor.byte_offset;
    std::vector<CellRow> rows;
    rows.reserve(static_cast<std::size_t>(tensor.shape[0]));
    for (std::int64_t i = 0; i < tensor.shape[0]; ++i) {
        rows.push_back(CellRow{first + i * row_step, static_cast<Py_ssize_t>(column_step),
                               static_cast<Py_ssize_t>(tensor.shape[1]), *type});
    }
    return read_cell_rows(rows, successors);
}

}  // namespace quenlith_module
