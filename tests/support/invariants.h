// Checker of the graph record's invariants, for tests and fuzzers (the Python
// module does not link it). It reads raw arrays so that its own rules can be
// exercised on records the public API cannot produce.
#pragma once

#include "graph.h"
#include "record.h"

#include <string>
#include <vector>

namespace quenlith {

// One readable line per violated invariant, empty when all hold. Never reads
// outside the arrays, however corrupt they are.
std::vector<std::string> invariant_violations(const RecordView& record);
std::vector<std::string> invariant_violations(const Graph& graph);

}  // namespace quenlith
