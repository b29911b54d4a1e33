// The refusals of a matrix that every reader shares, with their one message
// each, and the one check of a matrix's shape: the engine throws them, and the
// module's readers throw the same before reading what the engine would refuse
// after.
#pragma once

#include <cstdint>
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

// What a matrix's shape alone decides, once it passes.
enum class MatrixShape { empty, square };

// The shape of a matrix of `rows` rows of `columns` cells (for rows of their
// own lengths, called with each row's): refused when it is not square, then
// when it has more rows than a 32-bit count holds, whatever its cells, so
// that no cell is read or converted first. A matrix of no rows is the empty
// graph, whatever its columns.
inline MatrixShape checked_shape(std::int64_t rows, std::int64_t columns) {
    if (rows != 0 && columns != rows) throw not_square();
    if (rows > kMaxCount) throw too_many_rows();
    return rows == 0 ? MatrixShape::empty : MatrixShape::square;
}

}  // namespace quenlith
