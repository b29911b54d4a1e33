// Weights are 32-bit integers, and a floating-point or complex matrix is
// refused whatever its values, in every kind of array input: truncating
// through int() would turn a weight of 0.5 into no arc, silently.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace quenlith_module {

// `dtype` as numpy names it: float64, complex64.
[[noreturn]] inline void refuse_weights_of(const std::string& dtype) {
    throw pybind11::type_error(dtype +
                               " weights are not accepted: weights are 32-bit integers; convert with "
                               "m.astype(numpy.int32), or (m != 0).astype(numpy.int32) for a pattern");
}

}  // namespace quenlith_module
