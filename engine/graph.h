// The quenlith graph record: a weighted directed graph kept twice in
// compressed-row form (by source and by target) with both degree arrays.
// Pure C++. Every way in ends in a successor builder (builders/): a C++ list
// of lists (Graph(matrix), builders/list_rows.h), a matrix file
// (matrix_file/), and the Python module's readers, which fill the builder
// straight from Python's matrices: lists of ints, buffers and DLPack tensors
// row by row, a CSR matrix copied row by row or, when clean, its rows read in
// place (builders/rows_in_place.h), a clean CSC matrix's columns through the
// column transpose (builders/column_transpose.h), and a clean COO matrix's
// entries through the sort by row (builders/coordinate_rows.h).
#pragma once

#include "bfs.h"
#include "builders/successor_builder.h"
#include "index_list.h"
#include "successor_rows.h"

#include <cstdint>
#include <string>
#include <utility>

namespace quenlith {

struct SaveOptions;

class Graph {
public:
    // The empty record: no nodes and eight empty arrays (HeadSucc has no entry).
    Graph() = default;
    // Throws std::invalid_argument "Adjacency matrix must be square".
    explicit Graph(const AdjacencyMatrix& matrix);
    // Finishes the builder's successor index; throws std::logic_error when
    // the builder did not begin every row.
    explicit Graph(SuccessorBuilder&& successors);
    // Reads a matrix file; see load_from_file for the errors.
    explicit Graph(const std::string& filename);

    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    Graph(Graph&&) noexcept = default;
    Graph& operator=(Graph&&) noexcept = default;

    std::int32_t get_num_nodes() const { return num_nodes; }
    bool get_is_directed() const { return is_directed; }

    // Replaces the graph with the file's, or throws and leaves it untouched.
    void load_from_file(const std::string& filename);
    // Writes the matrix text format in the current node numbering.
    void save_to_file(const std::string& filename) const;
    // The same with the writer's options (matrix_file_writer.h): a filter of
    // its bytes, a check between rows.
    void save_to_file(const std::string& filename, const SaveOptions& options) const;
    // Dumps the eight arrays to std::cout without flushing it.
    void print() const;
    // Breadth-first search: (distances, parents), one entry per node;
    // kUnreached is the distance of a node that no path reaches.
    std::pair<IndexList, IndexList> bfs(std::int32_t start) const;

    // The successor index as the text writer and the renumbering read it.
    SuccessorRows successor_rows() const { return {HeadSucc.data(), Succ.data(), WeightsSucc.data()}; }
    // Read-only views of the record: the tests' and the fuzzers'.
    const IndexList& head_succ() const { return HeadSucc; }
    const IndexList& succ() const { return Succ; }
    const IndexList& weights_succ() const { return WeightsSucc; }
    const IndexList& head_pred() const { return HeadPred; }
    const IndexList& pred() const { return Pred; }
    const IndexList& weights_pred() const { return WeightsPred; }
    const IndexList& demi_degre_int() const { return DemiDegreInt; }
    const IndexList& demi_degre_ext() const { return DemiDegreExt; }

private:
    // `new_numbers` may come with rows renumbered already (Renumbering::done).
    void finish_indexes(SuccessorBuilder::Renumbering renumbering, IndexList new_numbers);
    // Renumbers the rows when the graph is acyclic, and puts each old node's
    // new number in `new_numbers` when it leaves the targets in their old
    // ones (see renumber_topologically); says whether it did.
    bool renumber(IndexList& new_numbers);
    void count_in_degrees();
    void count_out_degrees();

    std::int32_t num_nodes = 0;
    IndexList HeadSucc;
    IndexList Succ;
    IndexList WeightsSucc;
    IndexList HeadPred;
    IndexList Pred;
    IndexList WeightsPred;
    IndexList DemiDegreInt;
    IndexList DemiDegreExt;
    bool is_directed = false;
    // Whether every row lists its targets in increasing order, as built;
    // a renumbered graph's rows keep their old column order.
    bool rows_sorted = true;
};

}  // namespace quenlith
