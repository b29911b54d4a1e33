// The matrix text writer's entries: the save behind Graph::save_to_file, with
// a seam through which tests make the disk fail part-way and through which
// the module sees Ctrl-C during a long save, the text onto any stream (tests
// and fuzzers keep it in memory), and its length. Each reads the successor
// rows of a graph of `num_nodes` nodes, never the record itself.
#pragma once

#include "successor_rows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace quenlith {

// Called between rows of a long save; what it throws ends the save (the
// module checks there for Ctrl-C).
using BetweenRows = std::function<void()>;

// Writes the rows' matrix text to `output`, calling `between_rows` after
// about every megabyte of it; the stream's state tells whether every write
// succeeded.
void write_matrix_text(std::int32_t num_nodes, const SuccessorRows& rows, std::ostream& output,
                       const BetweenRows& between_rows = {});

// The length of that text in bytes, each "\n" counted as one: what a save
// written in place reserves before it changes the file.
std::uintmax_t matrix_text_size(std::int32_t num_nodes, const SuccessorRows& rows);

// Puts a stream buffer between the writer and the file it saves to.
using SaveOutputFilter = std::function<std::unique_ptr<std::streambuf>(std::streambuf& file)>;

// What a save may be given besides the graph and the name: a filter its
// bytes pass through, and a check between rows. When the check throws, the
// save ends there with that exception, as a failed save would: a replaced
// file is left as it was and its temporary removed.
struct SaveOptions {
    SaveOutputFilter filter;
    BetweenRows between_rows;
};

// Saves the rows' matrix text to `filename` with `options`; throws
// std::invalid_argument for a name that holds a NUL and std::runtime_error
// for a file that cannot be opened, reserved or written.
void save_matrix_file(std::int32_t num_nodes, const SuccessorRows& rows, const std::string& filename,
                      const SaveOptions& options);

}  // namespace quenlith
