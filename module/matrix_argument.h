// The `matrix` argument of Graph(matrix). The direct readers
// (readers/, tried in readers_in_order.h) build the successor index straight from the input,
// skipping pybind11's n x n intermediate copy; every other input goes through
// pybind11's standard conversion unchanged, so overload selection, the
// accepted values, the refusals and the rendered signature stay the same.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>

#include "graph.h"
#include "readers/read_outcome.h"
#include "readers/readers_in_order.h"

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
struct KeptOutcome {
    PyObject* input = nullptr;
    ReadOutcome outcome = ReadOutcome::kNotTaken;
};

inline KeptOutcome& kept_outcome() {
    thread_local KeptOutcome kept;
    return kept;
}

}  // namespace quenlith_module

namespace pybind11::detail {

template <>
struct type_caster<quenlith_module::MatrixArgument> {
    using StandardCaster = make_caster<quenlith::AdjacencyMatrix>;
    PYBIND11_TYPE_CASTER(quenlith_module::MatrixArgument, StandardCaster::name);

    bool load(handle src, bool convert) {
        using quenlith_module::ReadOutcome;
        quenlith_module::KeptOutcome& kept = quenlith_module::kept_outcome();
        ReadOutcome outcome = ReadOutcome::kNotTaken;
        if (convert && kept.input == src.ptr()) {
            outcome = kept.outcome;
        } else {
            outcome = quenlith_module::read_matrix_directly(src.ptr(), value.successors);
        }
        kept = convert ? quenlith_module::KeptOutcome{} : quenlith_module::KeptOutcome{src.ptr(), outcome};
        if (outcome != ReadOutcome::kNotTaken) return outcome == ReadOutcome::kRead;
        StandardCaster standard;
        if (!standard.load(src, convert)) return false;
        value.matrix = cast_op<quenlith::AdjacencyMatrix&&>(std::move(standard));
        return true;
    }
};

}  // namespace pybind11::detail
