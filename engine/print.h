// The structure dump behind Graph::print: the eight arrays under their labels
// on the process's standard output (std::cout, not Python's sys.stdout).
#pragma once

#include "graph.h"

namespace quenlith {

// Writes the dump without flushing std::cout; a failed dump reports nothing
// but must not silence the next ones.
void print_record(const Graph& graph);

}  // namespace quenlith
