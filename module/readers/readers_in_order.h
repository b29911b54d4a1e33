// Every reader that builds the successor index straight from the matrix
// argument, in the one order they are tried: exact lists of exact ints, then
// buffers (numpy arrays also offer DLPack and keep the buffer path), then
// sparse matrices, then DLPack tensors, then objects with __array__. What
// none takes is left to pybind11's standard conversion.
#pragma once

#include <Python.h>

#include <optional>

#include "array_method_reader.h"
#include "buffer_reader.h"
#include "dlpack_reader.h"
#include "graph.h"
#include "int_list_reader.h"
#include "read_outcome.h"
#include "sparse_reader.h"

namespace quenlith_module {

inline ReadOutcome read_matrix_directly(PyObject* src, std::optional<quenlith::SuccessorBuilder>& successors) {
    if (auto exact = read_exact_int_matrix(src)) {
        successors.emplace(std::move(*exact));
        return ReadOutcome::kRead;
    }
    for (const auto read : {read_buffer_matrix, read_sparse_matrix, read_dlpack_matrix, read_array_method_matrix}) {
        const ReadOutcome outcome = read(src, successors);
        if (outcome != ReadOutcome::kNotTaken) return outcome;
    }
    return ReadOutcome::kNotTaken;
}

}  // namespace quenlith_module
