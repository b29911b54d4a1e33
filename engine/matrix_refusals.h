// The refusals of a matrix that every reader shares, with their one message
// each: the engine throws them, and the module's readers throw the same before
// reading what the engine would refuse after.
#pragma once

#include <stdexcept>

#include "int32_limits.h"

namespace quenlith {

inline std::invalid_argument not_square() { return std::invalid_argument("Adjacency matrix must be square"); }

inline std::length_error too_many_rows() {
    return std::length_error("Adjacency matrix has more than " + max_count_text() + " rows");
}

inline std::length_error too_many_arcs() {
    return std::length_error("Graph has more than " + max_count_text() +
                             " arcs: arc counts are 32-bit signed integers");
}

}  // namespace quenlith
