// Fuzz target for construction, saving and reading, all in memory: a small
// matrix decoded from the bytes is built (keeping every invariant), searched
// from every node, and saved; the save must be the graph's matrix in its own
// numbering, which a load keeps. The reader, fed the save or the matrix in a
// layout and chunk size the bytes choose, must build exactly what the matrix
// constructor builds.
#include "fuzz_support.h"
#include "matrix_file/matrix_file_reader.h"
#include "matrix_file/matrix_file_writer.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace quenlith;

constexpr std::int32_t kMaxNodes = 12;

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : next(data), end(data + size) {}
    std::uint8_t byte() { return next < end ? *next++ : 0; }

private:
    const std::uint8_t* next;
    const std::uint8_t* end;
};

// Half the cells hold no arc; weights are small, extreme or any 32-bit value.
std::int32_t decode_cell(ByteReader& bytes) {
    static constexpr std::int32_t kExtremes[] = {std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max(),
                                                 std::numeric_limits<std::int32_t>::min() + 1,
                                                 std::numeric_limits<std::int32_t>::max() - 1,
                                                 -1,
                                                 1,
                                                 -10,
                                                 10};
    const std::uint8_t tag = bytes.byte();
    if (tag < 0x80) return 0;
    if (tag < 0xF0) return static_cast<std::int32_t>(tag & 0x3F) - 32;
    if (tag < 0xF8) return kExtremes[tag - 0xF0];
    std::uint32_t raw = 0;
    for (int k = 0; k < 4; ++k) raw |= static_cast<std::uint32_t>(bytes.byte()) << (8 * k);
    return static_cast<std::int32_t>(raw);
}

// The matrix as a file whose separators come from `layout`: runs of one to
// four whitespace bytes, all of one kind (single spaces give the writer's own
// runs of "0 ") or cycling through every kind, with optional trailing text.
std::string matrix_text(const AdjacencyMatrix& matrix, std::uint8_t layout) {
    static constexpr char kSpaces[] = {' ', '\t', '\n', '\r', '\v', '\f'};
    const std::size_t run = 1 + (layout >> 6);
    const std::size_t step = (layout & 0x10) ? 0 : 1;
    std::string text = std::to_string(matrix.size());
    std::size_t turn = layout;
    const auto separator = [&] {
        for (std::size_t k = 0; k < run; ++k, turn += step) text += kSpaces[turn % sizeof kSpaces];
    };
    for (const IndexList& row : matrix) {
        for (const std::int32_t cell : row) {
            separator();
            text += std::to_string(cell);
        }
    }
    if (layout & 0x20) text += " 7 trailing text that is never read";
    return text;
}

// The graph's matrix in its current numbering.
AdjacencyMatrix matrix_of(const Graph& graph) {
    const auto n = static_cast<std::size_t>(graph.get_num_nodes());
    AdjacencyMatrix matrix(n, IndexList(n, 0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::int32_t k = graph.head_succ()[i]; k < graph.head_succ()[i + 1]; ++k) {
            matrix[i][static_cast<std::size_t>(graph.succ()[k])] = graph.weights_succ()[k];
        }
    }
    return matrix;
}

// What a save of `matrix` writes: the count line, then each row's cells
// followed by a space, with a line end between rows.
std::string expected_save(const AdjacencyMatrix& matrix) {
    std::string text = std::to_string(matrix.size()) + "\n";
    for (std::size_t i = 0; i < matrix.size(); ++i) {
        if (i > 0) text += '\n';
        for (const std::int32_t cell : matrix[i]) {
            text += std::to_string(cell);
            text += ' ';
        }
    }
    return text;
}

// Distances are shortest arc counts and parents lead back along them.
void check_search(const Graph& graph, std::int32_t start) {
    const auto [distances, parents] = graph.bfs(start);
    const std::size_t n = static_cast<std::size_t>(graph.get_num_nodes());
    fuzz::check(distances.size() == n && parents.size() == n, "a search result has the wrong size");
    fuzz::check(distances[start] == 0 && parents[start] == -1, "the start is not at distance 0 without parent");
    for (std::size_t u = 0; u < n; ++u) {
        for (std::int32_t k = graph.head_succ()[u]; k < graph.head_succ()[u + 1]; ++k) {
            const auto v = static_cast<std::size_t>(graph.succ()[k]);
            fuzz::check(distances[u] == kUnreached || distances[v] <= distances[u] + 1,
                        "an arc shortens a distance that the search reported");
        }
        if (u == static_cast<std::size_t>(start)) continue;
        if (distances[u] == kUnreached) {
            fuzz::check(parents[u] == -1, "an unreached node has a parent");
            continue;
        }
        const std::int32_t parent = parents[u];
        fuzz::check(parent >= 0 && static_cast<std::size_t>(parent) < n, "a reached node has no parent");
        fuzz::check(distances[parent] + 1 == distances[u], "a parent is not one arc closer to the start");
        const auto first = graph.succ().begin() + graph.head_succ()[parent];
        const auto last = graph.succ().begin() + graph.head_succ()[parent + 1];
        fuzz::check(std::find(first, last, static_cast<std::int32_t>(u)) != last, "a parent has no arc to its child");
    }
}

std::string saved_text(const Graph& graph) {
    std::ostringstream text;
    write_matrix_text(graph.get_num_nodes(), graph.successor_rows(), text);
    fuzz::check(!text.fail(), "the writer failed on a string stream");
    return text.str();
}

Graph read_text(const std::string& text, std::size_t chunk_bytes = matrix_file::kChunkBytes) {
    std::istringstream stream(text);
    return Graph(read_matrix_text(stream, "fuzz.txt", InputLength::reported, chunk_bytes));
}

void check_out_of_range(const Graph& graph, std::int32_t start) {
    try {
        graph.bfs(start);
    } catch (const std::out_of_range&) {
        return;
    }
    fuzz::fail("a search from a node that does not exist did not throw");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader bytes(data, size);
    const std::int32_t n = bytes.byte() % (kMaxNodes + 1);
    const std::uint8_t layout = bytes.byte();
    AdjacencyMatrix matrix(static_cast<std::size_t>(n), IndexList(static_cast<std::size_t>(n)));
    for (IndexList& row : matrix) {
        for (std::int32_t& cell : row) cell = decode_cell(bytes);
    }

    Graph graph(matrix);
    fuzz::check_invariants(graph, "built graph");
    std::size_t arcs = 0;
    for (const IndexList& row : matrix) arcs += static_cast<std::size_t>(n - std::count(row.begin(), row.end(), 0));
    fuzz::check(graph.get_num_nodes() == n && graph.succ().size() == arcs, "the graph lost or gained arcs");
    for (std::int32_t start = 0; start < n; ++start) check_search(graph, start);
    check_out_of_range(graph, -1);
    check_out_of_range(graph, n);

    const AdjacencyMatrix renumbered = matrix_of(graph);
    const std::string saved = saved_text(graph);
    fuzz::check(saved == expected_save(renumbered), "the save differs from the graph's matrix");

    // The reader must build what the matrix constructor builds, from the save
    // (whose numbering a load keeps) or from the matrix in another layout. The
    // last byte, past the cells, picks the chunk size: 0 (or none) for whole chunks.
    const std::uint8_t chunk = bytes.byte();
    const std::size_t chunk_bytes = chunk == 0 ? matrix_file::kChunkBytes : chunk;
    if (layout & 0x08) {
        const Graph loaded = read_text(saved, chunk_bytes);
        fuzz::check(matrix_of(loaded) == renumbered, "a saved graph is renumbered again when it is loaded");
        fuzz::check(record_of(loaded) == record_of(Graph(renumbered)),
                    "the reader and the matrix constructor build different records from a save");
    } else {
        fuzz::check(record_of(read_text(matrix_text(matrix, layout), chunk_bytes)) == record_of(graph),
                    "the reader and the matrix constructor build different records");
    }
    return 0;
}
