// Helpers shared by the engine tests: the invariant check, exception messages,
// temporary files and std::cout capture.
#pragma once

#include "graph.h"
#include "invariants.h"
#include "record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <source_location>
#include <string>

namespace quenlith::test {

// Base of every table row: the row's name names its test and shows in failures.
struct NamedCase {
    std::string name;
};
inline std::ostream& operator<<(std::ostream& out, const NamedCase& row) { return out << row.name; }

template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// Reports every violated invariant of `graph` at the caller's line.
void expect_invariants(const Graph& graph, std::source_location where = std::source_location::current());

// The message of the `Exception` that `action` throws; a test failure when it throws nothing.
template <typename Exception>
std::string thrown_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    ADD_FAILURE() << "nothing was thrown";
    return {};
}

// Table rows that need the default record, which no matrix gives, hold a factory.
using GraphFactory = std::function<Graph()>;
GraphFactory from_matrix(AdjacencyMatrix matrix);

// An n x n matrix whose cells are non-zero with probability `density`, weights
// in -9..9. An acyclic one has its arcs follow a shuffled order of the nodes,
// so that construction must renumber it.
AdjacencyMatrix random_matrix(std::int32_t n, double density, bool acyclic, unsigned seed);

// File contents in which `tail` straddles the reader's first whole chunk: its
// first `split` bytes end that chunk and the rest open the next.
std::string across_chunks(const std::string& head, const std::string& tail, std::size_t split);

// The matrix text of `matrix`, each cell followed by one space.
std::string matrix_text(const AdjacencyMatrix& matrix);

// Everything `action` writes to std::cout.
std::string captured_cout(const std::function<void()>& action);

// A fresh directory per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return (directory / name).string(); }
    // Writes `bytes` to a file in binary mode and returns its path.
    std::string write_file(const std::string& name, const std::string& bytes) const;
    // Reads a file in text mode, so that saved text compares alike on every platform.
    static std::string read_file(const std::string& path);
    // Every path under the test's folder, so that a file left behind shows.
    std::set<std::string> listing() const;

    std::filesystem::path directory;
};

}  // namespace quenlith::test
