// Building a record: the two data constructors and finish_indexes, the tail
// that every construction and every load shares.
#include "graph.h"

#include <algorithm>
#include <stdexcept>

namespace quenlith {

namespace {

// Checks the shape before anything is built, then scans row by row.
SuccessorBuilder successors_of(const AdjacencyMatrix& matrix) {
    const std::size_t rows = matrix.size();
    if (rows > static_cast<std::size_t>(kMaxCount)) {
        throw std::length_error("Adjacency matrix has more than 2147483647 rows");
    }
    for (const IndexList& row : matrix) {
        if (row.size() != rows) throw std::invalid_argument("Adjacency matrix must be square");
    }
    const auto n = static_cast<std::int32_t>(rows);
    SuccessorBuilder successors(n);
    for (const IndexList& row : matrix) {
        successors.begin_row();
        for (std::int32_t j = 0; j < n; ++j) successors.add_cell(j, row[static_cast<std::size_t>(j)]);
    }
    return successors;
}

}  // namespace

Graph::Graph(const AdjacencyMatrix& matrix) : Graph(successors_of(matrix)) {}

Graph::Graph(SuccessorBuilder&& successors) : num_nodes(successors.num_nodes) {
    successors.take(HeadSucc, Succ, WeightsSucc);
    finish_indexes();
}

void Graph::finish_indexes() {
    count_degrees();
    topological_renumber();
    build_predecessors();
}

// Both degree arrays from the successor index. In-degrees are counted from
// zero each time, since the renumbering recounts them on arrays it already holds.
void Graph::count_degrees() {
    const auto n = static_cast<std::size_t>(num_nodes);
    DemiDegreExt.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) DemiDegreExt[i] = HeadSucc[i + 1] - HeadSucc[i];
    DemiDegreInt.assign(n, 0);
    for (const std::int32_t target : Succ) ++DemiDegreInt[static_cast<std::size_t>(target)];
}

}  // namespace quenlith
