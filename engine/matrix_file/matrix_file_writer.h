// The matrix text writer's entries: the save behind Graph::save_to_file, with
// a seam through which tests make the disk fail part-way, the text onto any
// stream (tests and fuzzers keep it in memory), and its length.
#pragma once

#include "graph.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace quenlith {

// Writes the graph's matrix text to `output`; the stream's state tells
// whether every write succeeded.
void write_graph_to_stream(const Graph& graph, std::ostream& output);

// The length of that text in bytes, each "\n" counted as one: what a save
// written in place reserves before it changes the file.
std::uintmax_t saved_text_size(const Graph& graph);

// Puts a stream buffer between the writer and the file it saves to.
using SaveOutputFilter = std::function<std::unique_ptr<std::streambuf>(std::streambuf& file)>;

// Saves the graph's matrix text to `filename`, its bytes through `filter`
// when one is given; throws std::invalid_argument for a name that holds a
// NUL and std::runtime_error for a file that cannot be opened or written.
void save_graph_to_file(const Graph& graph, const std::string& filename, const SaveOutputFilter& filter);

}  // namespace quenlith
