// save_to_file: the matrix text format in the current node numbering. Each
// row is expanded into a dense buffer once, so a save costs O(n^2 + m) no
// matter how the renumbering ordered the arcs inside a row.
#include "file_name.h"
#include "graph.h"
#include "message_text.h"
#include "text_output.h"

#include <fstream>

namespace quenlith {

void Graph::save_to_file(const std::string& filename) const {
    std::ofstream file(matrix_file_path(filename));  // text mode: "\n" becomes the platform's line end
    if (!file.is_open()) throw std::runtime_error("Cannot open file: " + shown_file_name(filename));

    const auto n = static_cast<std::size_t>(num_nodes);
    // "0 " per empty cell, at most 12 characters per arc, a line end per row.
    TextOutput out(file, 12 + n * (2 * n + 1) + 10 * Succ.size());
    out.value(num_nodes);
    out.text("\n");
    IndexList row(n, 0);
    for (std::size_t i = 0; i < n && file; ++i) {
        const auto first = static_cast<std::size_t>(HeadSucc[i]);
        const auto last = static_cast<std::size_t>(HeadSucc[i + 1]);
        for (std::size_t k = first; k < last; ++k) row[static_cast<std::size_t>(Succ[k])] = WeightsSucc[k];
        for (const std::int32_t cell : row) out.value_and_space(cell);
        for (std::size_t k = first; k < last; ++k) row[static_cast<std::size_t>(Succ[k])] = 0;
        if (i + 1 < n) out.text("\n");
    }
    out.flush_block();
    file.close();
    // A full disk surfaces on a write, the final flush or the close.
    if (file.fail()) throw std::runtime_error("Cannot write file: " + shown_file_name(filename));
}

}  // namespace quenlith
