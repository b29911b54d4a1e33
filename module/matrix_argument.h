// The `matrix` argument of Graph(matrix). The direct readers
// (direct_readers.h) build the successor index straight from the input,
// skipping pybind11's n x n intermediate copy; every other input goes through
// pybind11's standard conversion unchanged, so overload selection, the
// accepted values, the refusals and the rendered signature stay the same.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>

#include "direct_read.h"
#include "direct_readers.h"
#include "graph.h"

namespace quenlith_module {

struct MatrixArgument {
    std::optional<quenlith::SuccessorBuilder> successors;  // filled by a direct read
    quenlith::AdjacencyMatrix matrix;                      // filled by the standard conversion

    std::unique_ptr<quenlith::Graph> build() && {
        if (successors) return std::make_unique<quenlith::Graph>(std::move(*successors));
        return std::make_unique<quenlith::Graph>(matrix);
    }
};

// pybind11 tries Graph.__init__'s overloads twice, first without conversion
// and then with it. The direct readers run in the first pass only, and their
// outcome for an input they did not read is kept for the second: no input is
// read twice (tocsr(), __dlpack__(), a property's code), and a property that
// calls Graph(self) again costs one call a level, not two. The input is
// compared by address: the call holds it alive between the passes, and each
// first pass writes this before its second pass reads it.
struct FirstPass {
    PyObject* input = nullptr;
    DirectRead outcome = DirectRead::kNotTaken;
};

inline FirstPass& first_pass() {
    thread_local FirstPass kept;
    return kept;
}

}  // namespace quenlith_module

namespace pybind11::detail {

template <>
struct type_caster<quenlith_module::MatrixArgument> {
    using StandardCaster = make_caster<quenlith::AdjacencyMatrix>;
    PYBIND11_TYPE_CASTER(quenlith_module::MatrixArgument, StandardCaster::name);

    bool load(handle src, bool convert) {
        using quenlith_module::DirectRead;
        quenlith_module::FirstPass& kept = quenlith_module::first_pass();
        DirectRead outcome = DirectRead::kNotTaken;
        if (convert && kept.input == src.ptr()) {
            outcome = kept.outcome;
        } else {
            outcome = quenlith_module::read_matrix_directly(src.ptr(), value.successors);
        }
        kept = convert ? quenlith_module::FirstPass{} : quenlith_module::FirstPass{src.ptr(), outcome};
        if (outcome != DirectRead::kNotTaken) return outcome == DirectRead::kRead;
        StandardCaster standard;
        if (!standard.load(src, convert)) return false;
        value.matrix = cast_op<quenlith::AdjacencyMatrix&&>(std::move(standard));
        return true;
    }
};

}  // namespace pybind11::detail
