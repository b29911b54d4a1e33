// Helpers shared by the fuzz targets: a check that stops the run with a
// message (libFuzzer then keeps the input as a crash).
#pragma once

#include "graph.h"
#include "invariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quenlith::fuzz {

[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

inline void check_invariants(const Graph& graph, const char* which) {
    const std::vector<std::string> violations = invariant_violations(graph);
    if (!violations.empty()) fail(std::string(which) + ": " + violations.front());
}

}  // namespace quenlith::fuzz
