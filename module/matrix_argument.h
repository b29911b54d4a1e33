// The `matrix` argument of Graph(matrix). Some inputs are read straight
// into a successor index, skipping pybind11's n x n intermediate copy: an
// exact list of exact lists of exact ints (int_list_matrix.h), and integer
// buffers, sparse matrices and DLPack tensors (in_place_matrix.h).
// Every other input, and any cell these paths do not take, goes through
// pybind11's standard conversion unchanged, so overload selection, the accepted
// values, the refusals and the rendered signature stay the same.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>

#include "graph.h"
#include "in_place_matrix.h"
#include "int_list_matrix.h"

namespace quenlith_module {

struct MatrixArgument {
    std::optional<quenlith::SuccessorBuilder> successors;  // filled by a direct read
    quenlith::AdjacencyMatrix matrix;                      // filled by the standard conversion

    std::unique_ptr<quenlith::Graph> build() && {
        if (successors) return std::make_unique<quenlith::Graph>(std::move(*successors));
        return std::make_unique<quenlith::Graph>(matrix);
    }
};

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
        switch (quenlith_module::read_matrix_in_place(src.ptr(), value.successors)) {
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
