// save_to_file as the module runs it: a save of a large graph takes seconds
// to minutes, so Ctrl-C is checked between rows instead of only at its end.
// An interrupted save raises KeyboardInterrupt and leaves a replaced file as
// it was.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "graph.h"
#include "matrix_file/matrix_file_writer.h"

namespace quenlith_module {

// Runs the handlers of signals that arrived since the last check: a raised
// KeyboardInterrupt ends the save.
inline void check_signals() {
    if (PyErr_CheckSignals() != 0) throw pybind11::error_already_set();
}

inline void save_to_file(const quenlith::Graph& graph, const std::string& filename) {
    graph.save_to_file(filename, {.filter = {}, .between_rows = check_signals});
}

}  // namespace quenlith_module
