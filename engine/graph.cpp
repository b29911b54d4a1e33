// Every member of the record: the constructors and finish_indexes, the tail
// that every construction and every load shares, and the file, dump,
// renumbering and search entries, which hand over to the free functions of
// their own files.
#include "graph.h"

#include "builders/list_rows.h"
#include "huge_page_array.h"
#include "matrix_file/matrix_file_reader.h"
#include "matrix_file/matrix_file_writer.h"
#include "predecessors/build_predecessors.h"
#include "print.h"
#include "topological_renumber.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace quenlith {

Graph::Graph(const AdjacencyMatrix& matrix) : Graph(successors_of(matrix)) {}

Graph::Graph(SuccessorBuilder&& successors) : num_nodes(successors.num_nodes) {
    const SuccessorBuilder::Renumbering renumbering = successors.renumbering;
    IndexList new_numbers = std::move(successors.new_numbers);
    successors.take(HeadSucc, Succ, WeightsSucc, DemiDegreInt);
    finish_indexes(renumbering, std::move(new_numbers));
}

Graph::Graph(const std::string& filename) : Graph(read_matrix_file(filename)) {}

// The new record is built aside and moved in only when complete, so a failed
// load leaves this one exactly as it was.
void Graph::load_from_file(const std::string& filename) { *this = Graph(read_matrix_file(filename)); }

void Graph::save_to_file(const std::string& filename) const { save_to_file(filename, {}); }

void Graph::save_to_file(const std::string& filename, const SaveOptions& options) const {
    save_matrix_file(num_nodes, successor_rows(), filename, options);
}

void Graph::print() const {
    print_record({HeadSucc, Succ, WeightsSucc, HeadPred, Pred, WeightsPred, DemiDegreInt, DemiDegreExt});
}

void Graph::finish_indexes(SuccessorBuilder::Renumbering renumbering, IndexList new_numbers) {
    count_in_degrees();
    const bool renumbered = renumbering == SuccessorBuilder::Renumbering::done ||
                            (renumbering == SuccessorBuilder::Renumbering::to_try && renumber(new_numbers));
    // After the renumbering, which moves the rows.
    count_out_degrees();
    rows_sorted = !renumbered;
    // The placement gives the targets left in their old numbers their new ones.
    build_predecessors({num_nodes, HeadSucc, Succ, WeightsSucc, DemiDegreInt, rows_sorted,
                        new_numbers.empty() ? nullptr : &new_numbers},
                       {HeadPred, Pred, WeightsPred});
}

std::pair<IndexList, IndexList> Graph::bfs(std::int32_t start) const {
    return breadth_first_search({HeadSucc, Succ, HeadPred, Pred, rows_sorted}, start);
}

bool Graph::renumber(IndexList& new_numbers) {
    std::optional<RenumberedRows> renumbered = renumber_topologically(num_nodes, successor_rows(), DemiDegreInt);
    if (!renumbered) return false;
    new_numbers = std::move(renumbered->new_numbers);
    HeadSucc = std::move(renumbered->head);
    // The old arc arrays become the predecessor arrays' storage, already
    // faulted in.
    Pred = std::exchange(Succ, std::move(renumbered->targets));
    WeightsPred = std::exchange(WeightsSucc, std::move(renumbered->weights));
    return true;
}

// The in-degrees from the successor index, unless the builder counted them
// as it went.
void Graph::count_in_degrees() {
    if (DemiDegreInt.size() == static_cast<std::size_t>(num_nodes)) return;
    DemiDegreInt.assign(static_cast<std::size_t>(num_nodes), 0);
    for (const std::int32_t target : Succ) ++DemiDegreInt[static_cast<std::size_t>(target)];
}

void Graph::count_out_degrees() {
    const auto n = static_cast<std::size_t>(num_nodes);
    DemiDegreExt = huge_page_array(n);
    for (std::size_t i = 0; i < n; ++i) DemiDegreExt[i] = HeadSucc[i + 1] - HeadSucc[i];
}

}  // namespace quenlith
