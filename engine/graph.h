// The quenlith graph record: a weighted directed graph kept twice in
// compressed-row form (by source and by target) with both degree arrays.
// Pure C++; the Python module is a thin layer on top of this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quenlith {

using IndexList = std::vector<std::int32_t>;
using AdjacencyMatrix = std::vector<IndexList>;

// Largest value a 32-bit count can take; also the search's "unreached" distance.
inline constexpr std::int32_t kMaxIndex = 2147483647;

// A successor index under construction, filled row by row in column order.
// The matrix constructor, the file reader and the Python fast path all feed
// one of these, so the arc-count guard lives in a single place. Arcs are kept
// in fixed-size chunks and copied once into exact-size arrays at the end, so
// building never holds more than the final arrays plus one chunk.
class SuccessorBuilder {
public:
    explicit SuccessorBuilder(std::int32_t num_nodes);

    // Starts the next row; rows must be started in order 0, 1, ..., n - 1.
    void begin_row() { HeadSucc.push_back(num_arcs); }
    // Records the cell in column `column` of the current row; zero means no arc.
    void add_cell(std::int32_t column, std::int32_t weight) {
        if (next == chunk_end) {
            if (weight == 0) return;
            start_chunk();
        }
        put(column, weight);
    }
    // Records the cells in columns `column` to `column + 3` of the current row.
    void add_four_cells(std::int32_t column, const std::int32_t (&weights)[4]) {
        if (chunk_end - next < 4) {
            for (int k = 0; k < 4; ++k) add_cell(column + k, weights[k]);
            return;
        }
        for (int k = 0; k < 4; ++k) put(column + k, weights[k]);
    }

private:
    friend class Graph;
    struct Arc {
        std::int32_t target;
        std::int32_t weight;
    };
    static constexpr std::size_t kChunkArcs = std::size_t{1} << 18;

    struct Chunk {
        std::unique_ptr<Arc[]> arcs;
        std::size_t capacity;
    };

    // Branch-free, with room in the chunk: a zero cell is written and then
    // overwritten by the next arc.
    void put(std::int32_t column, std::int32_t weight) {
        *next = Arc{column, weight};
        next += weight != 0;
        num_arcs += weight != 0;
    }

    void start_chunk();
    // Moves the successor arrays out; the builder is left empty.
    void take(IndexList& head, IndexList& targets, IndexList& weights);

    std::int32_t num_nodes;
    std::int32_t num_arcs = 0;
    IndexList HeadSucc;
    std::vector<Chunk> chunks;
    Arc* next = nullptr;
    Arc* chunk_end = nullptr;
};

class Graph {
public:
    // The empty record: no nodes and eight empty arrays (HeadSucc has no entry).
    Graph() = default;
    // Throws std::invalid_argument "Adjacency matrix must be square".
    explicit Graph(const AdjacencyMatrix& matrix);
    // Takes a complete successor index (every row begun) and finishes it.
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
    // Dumps the eight arrays to std::cout without flushing it.
    void print() const;
    // Breadth-first search: (distances, parents), one entry per node.
    std::pair<IndexList, IndexList> bfs(const std::int32_t& start) const;

    // Read-only views of the record, for tests and tools.
    const IndexList& head_succ() const { return HeadSucc; }
    const IndexList& succ() const { return Succ; }
    const IndexList& weights_succ() const { return WeightsSucc; }
    const IndexList& head_pred() const { return HeadPred; }
    const IndexList& pred() const { return Pred; }
    const IndexList& weights_pred() const { return WeightsPred; }
    const IndexList& demi_degre_int() const { return DemiDegreInt; }
    const IndexList& demi_degre_ext() const { return DemiDegreExt; }

private:
    void finish_indexes();
    void count_degrees();
    void topological_renumber();
    void build_predecessors();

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
};

}  // namespace quenlith
