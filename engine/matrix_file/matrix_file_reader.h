// The matrix text reader's entry for any input stream: load_from_file opens
// the file and calls it; tests and fuzzers hand it text held in memory.
#pragma once

#include "graph.h"
#include "matrix_file_scanner.h"

#include <cstddef>
#include <istream>
#include <string>

namespace quenlith {

// Reads the matrix text format from `input` into a new graph, or throws what
// load_from_file throws for the same bytes; `name` is the file name that the
// messages show. `chunk_bytes`, how much is read at a time, is a test seam:
// a small value puts chunk boundaries inside tokens without megabytes of text.
Graph read_graph_from_stream(std::istream& input, const std::string& name,
                             std::size_t chunk_bytes = matrix_file::kChunkBytes);

}  // namespace quenlith
