// The rows of a C++ matrix, a list of lists of cells, into the successor
// builder: what Graph(matrix) builds from.
#pragma once

#include "index_list.h"
#include "successor_builder.h"

namespace quenlith {

// Checks the shape (matrix_refusals.h) and counts the arcs before anything is
// built, so that the arcs are then written once into arrays of their exact
// size.
SuccessorBuilder successors_of(const AdjacencyMatrix& matrix);

}  // namespace quenlith
