// Every kind of matrix that Graph(matrix) reads in place, tried in turn:
// buffers first, since numpy arrays also offer DLPack and keep the buffer
// path, then sparse matrices, then DLPack tensors.
#pragma once

#include <Python.h>

#include <optional>

#include "dlpack_matrix.h"
#include "graph.h"
#include "matrix_buffer.h"
#include "sparse_matrix.h"

namespace quenlith_module {

inline BufferMatrix read_matrix_in_place(PyObject* src, std::optional<quenlith::SuccessorBuilder>& successors) {
    for (const auto read : {read_buffer_matrix, read_sparse_matrix, read_dlpack_matrix}) {
        const BufferMatrix outcome = read(src, successors);
        if (outcome != BufferMatrix::kNotTaken) return outcome;
    }
    return BufferMatrix::kNotTaken;
}

}  // namespace quenlith_module
