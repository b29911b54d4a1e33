// The matrix text reader's two entries, both ending in a successor builder
// that the record is then built from: a file by name (the file constructor
// and load_from_file, and the load fuzzer through them) and any open stream
// (the tests and the fuzzers, with text held in memory).
#pragma once

#include "builders/successor_builder.h"
#include "matrix_file_scanner.h"

#include <cstddef>
#include <istream>
#include <string>

namespace quenlith {

// Whether the length that a stream reports by seeking is what it holds: a
// regular file's and a string stream's is; a pipe's, a device's or a procfs
// file's is not, and the reader then bounds nothing by it.
enum class InputLength { reported, unknown };

// Opens `filename` and reads its matrix; throws std::invalid_argument for a
// refused file or name, std::runtime_error for one that cannot be opened or
// read, and std::length_error for a negative node count.
SuccessorBuilder read_matrix_file(const std::string& filename);

// Reads the matrix text format from `input`, throwing what read_matrix_file
// throws for the same bytes; `name` is the file name that the messages show.
// `chunk_bytes`, how much is read at a time, is a test seam: a small value
// puts chunk boundaries inside tokens without megabytes of text.
SuccessorBuilder read_matrix_text(std::istream& input, const std::string& name, InputLength length,
                                  std::size_t chunk_bytes = matrix_file::kChunkBytes);

}  // namespace quenlith
