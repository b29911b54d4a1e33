// Building a record: the two data constructors and finish_indexes, the tail
// that every construction and every load shares.
#include "graph.h"

#include <algorithm>

#include "matrix_refusals.h"

namespace quenlith {

namespace {

// Checks the shape and counts the arcs before anything is built, so that the
// arcs are then written once into arrays of their exact size.
SuccessorBuilder successors_of(const AdjacencyMatrix& matrix) {
    const std::size_t rows = matrix.size();
    if (rows > static_cast<std::size_t>(kMaxCount)) {
        throw too_many_rows();
    }
    std::size_t arcs = 0;
    for (const IndexList& row : matrix) {
        if (row.size() != rows) throw not_square();
        arcs += rows - static_cast<std::size_t>(std::count(row.begin(), row.end(), 0));
    }
    if (arcs > static_cast<std::size_t>(kMaxCount)) throw too_many_arcs();
    const auto n = static_cast<std::int32_t>(rows);
    SuccessorBuilder successors(n);
    successors.expect_arcs(arcs);
    for (const IndexList& row : matrix) {
        successors.begin_row();
        for (std::int32_t j = 0; j < n; ++j) successors.add_cell(j, row[static_cast<std::size_t>(j)]);
    }
    return successors;
}

}  // namespace

Graph::Graph(const AdjacencyMatrix& matrix) : Graph(successors_of(matrix)) {}

Graph::Graph(SuccessorBuilder&& successors) : num_nodes(successors.num_nodes) {
    successors.take(HeadSucc, Succ, WeightsSucc, DemiDegreInt);
    finish_indexes();
}

void Graph::finish_indexes() {
    count_degrees();
    const bool renumbered = topological_renumber();
    build_predecessors(!renumbered);
}

// Both degree arrays from the successor index, unless the builder counted
// the in-degrees as it went.
void Graph::count_degrees() {
    count_out_degrees();
    if (DemiDegreInt.size() == static_cast<std::size_t>(num_nodes)) return;
    DemiDegreInt.assign(static_cast<std::size_t>(num_nodes), 0);
    for (const std::int32_t target : Succ) ++DemiDegreInt[static_cast<std::size_t>(target)];
}

void Graph::count_out_degrees() {
    const auto n = static_cast<std::size_t>(num_nodes);
    DemiDegreExt.resize(n);
    for (std::size_t i = 0; i < n; ++i) DemiDegreExt[i] = HeadSucc[i + 1] - HeadSucc[i];
}

}  // namespace quenlith
