// The transpose of a column index into whole rows, by the banded placement.
#include "column_transpose.h"

#include "huge_page_array.h"
#include "predecessors/build_predecessors.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace quenlith {

SuccessorBuilder successors_from_columns(ColumnIndex columns) {
    const auto n = static_cast<std::size_t>(columns.num_nodes);
    IndexList in_degrees = huge_page_array(n);
    for (std::size_t j = 0; j < n; ++j) in_degrees[j] = columns.starts[j + 1] - columns.starts[j];
    IndexList head;
    IndexList targets;
    IndexList weights;
    build_predecessors({columns.num_nodes, columns.starts, columns.sources, columns.weights, columns.out_degrees, true},
                       {head, targets, weights});
    columns = ColumnIndex{};
    // Blocks are filled from their ends: each row lists its targets in
    // decreasing order, and the record's rows rise.
    for (std::size_t i = 0; i < n; ++i) {
        const auto begin = static_cast<std::ptrdiff_t>(head[i]);
        const auto end = static_cast<std::ptrdiff_t>(head[i + 1]);
        std::reverse(targets.begin() + begin, targets.begin() + end);
        std::reverse(weights.begin() + begin, weights.begin() + end);
    }
    SuccessorBuilder successors(static_cast<std::int32_t>(n));
    successors.take_whole_rows(std::move(head), std::move(targets), std::move(weights), std::move(in_degrees));
    return successors;
}

}  // namespace quenlith
