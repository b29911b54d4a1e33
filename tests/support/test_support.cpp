// Implementation of the shared engine-test helpers.
#include "test_support.h"

#include "matrix_file/matrix_file_scanner.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>

namespace quenlith::test {

// Gathers the violations into one non-fatal failure, so the test goes on after it.
void expect_invariants(const Graph& graph, std::source_location where) {
    const std::vector<std::string> violations = invariant_violations(graph);
    if (violations.empty()) return;
    std::string report = "invariants violated:";
    for (const std::string& line : violations) report += "\n  " + line;
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << report;
}

// The closure owns the matrix and only reads it, so the factory can be called repeatedly and
// builds a new graph each time.
GraphFactory from_matrix(AdjacencyMatrix matrix) {
    return [matrix = std::move(matrix)] { return Graph(matrix); };
}

// Cells are visited by position in the shuffled order. For an acyclic matrix, j starts after i, so
// arcs run only from earlier to later nodes: order {2, 0, 1} permits 2 -> 0, 2 -> 1 and 0 -> 1.
// Otherwise j starts at 0, which allows self-loops and cycles but does not guarantee them.
AdjacencyMatrix random_matrix(std::int32_t n, double density, bool acyclic, unsigned seed) {
    std::mt19937 random(seed);
    IndexList order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    std::bernoulli_distribution has_arc(density);
    std::uniform_int_distribution<std::int32_t> weight(1, 9);
    std::bernoulli_distribution negative(0.3);
    AdjacencyMatrix matrix(static_cast<std::size_t>(n), IndexList(static_cast<std::size_t>(n), 0));
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (std::size_t j = acyclic ? i + 1 : 0; j < order.size(); ++j) {
            if (!has_arc(random)) continue;
            const std::int32_t w = weight(random);
            matrix[static_cast<std::size_t>(order[i])][static_cast<std::size_t>(order[j])] = negative(random) ? -w : w;
        }
    }
    return matrix;
}

std::string captured_cout(const std::function<void()>& action) {
    // Declared before `restore` and so destroyed after it: std::cout has its own buffer back
    // before this one goes, even when `action` throws.
    std::ostringstream captured;
    struct Restore {
        std::streambuf* saved;
        ~Restore() { std::cout.rdbuf(saved); }
    } restore{std::cout.rdbuf(captured.rdbuf())};
    action();
    return captured.str();
}

void TempDirTest::SetUp() {
    std::random_device random;
    // create_directory returns false when the directory already exists, so a number that is taken
    // leads to another draw.
    do {
        directory = std::filesystem::temp_directory_path() / ("quenlith-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(directory));
}

void TempDirTest::TearDown() { std::filesystem::remove_all(directory); }

std::string TempDirTest::write_file(const std::string& name, const std::string& bytes) const {
    const std::string file_path = path(name);
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(file_path, std::ios::binary) << bytes;
    return file_path;
}

std::string TempDirTest::read_file(const std::string& path) {
    std::ifstream file(path);  // text mode, as the writer: Windows' CR LF reads as "\n"
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::set<std::string> TempDirTest::listing() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        names.insert(entry.path().lexically_relative(directory).string());
    }
    return names;
}

// For example, {{0, 5}, {0, 0}} gives "2\n0 5 \n0 0 \n", and an empty matrix gives "0\n".
std::string matrix_text(const AdjacencyMatrix& matrix) {
    std::string text = std::to_string(matrix.size()) + "\n";
    for (const IndexList& row : matrix) {
        for (const std::int32_t cell : row) text += std::to_string(cell) + " ";
        text += "\n";
    }
    return text;
}

// The spaces fill the chunk up to `split` bytes before its end. head.size() + split must not
// exceed kChunkBytes, or the unsigned subtraction wraps.
std::string across_chunks(const std::string& head, const std::string& tail, std::size_t split) {
    return head + std::string(matrix_file::kChunkBytes - head.size() - split, ' ') + tail;
}

}  // namespace quenlith::test
