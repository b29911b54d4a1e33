// Weights are 32-bit signed integers: a value of an array input outside that
// range is refused with a message that names the value, its cell and what to
// do, since astype(numpy.int32), the obvious cure, would wrap it silently.
// Lists of Python ints keep pybind11's own refusal.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <variant>

#include "buffer_cells.h"
#include "int32_limits.h"

namespace quenlith_module {

// `value` as written in decimal, in cell (row, column) of the matrix as toarray() would hold it.
[[noreturn]] inline void refuse_weight_outside_range(const std::string& value, std::int64_t row, std::int64_t column) {
    throw pybind11::type_error("weight " + value + " in cell (" + std::to_string(row) + ", " + std::to_string(column) +
                               ") is outside the 32-bit signed range " + std::to_string(quenlith::kMinWeight) + " to " +
                               std::to_string(quenlith::kMaxWeight) +
                               ": weights are 32-bit integers; scale them into that range first "
                               "(m.astype(numpy.int32) would wrap them)");
}

// Refuses the row's first cell outside the range, if any; `row_number` is
// its row in the matrix. Only for the refusal: the readers' own passes find
// that some cell is outside, faster, without saying which.
inline void refuse_any_outside_range(const CellRow& row, std::int64_t row_number) {
    std::visit(
        [&]<typename C>(C) {
            for (Py_ssize_t j = 0; j < row.length; ++j) {
                const auto value = C::load(row.first + j * row.step);
                if (!C::fits(value)) refuse_weight_outside_range(std::to_string(value), row_number, j);
            }
        },
        row.type);
}

}  // namespace quenlith_module
