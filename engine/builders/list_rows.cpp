// The list-of-lists rows: one pass that checks and counts, one that stores.
#include "list_rows.h"

#include "matrix_refusals.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quenlith {

SuccessorBuilder successors_of(const AdjacencyMatrix& matrix) {
    const std::size_t rows = matrix.size();
    std::size_t arcs = 0;
    for (const IndexList& row : matrix) {
        checked_shape(static_cast<std::int64_t>(rows), static_cast<std::int64_t>(row.size()));
        // The nonzero cells are the arcs: a row {0, 5, 0} among 3 rows adds 3 - 2 = 1.
        arcs += rows - static_cast<std::size_t>(std::count(row.begin(), row.end(), 0));
    }
    if (arcs > static_cast<std::size_t>(kMaxCount)) throw too_many_arcs();
    const auto n = static_cast<std::int32_t>(rows);
    SuccessorBuilder successors(n);
    // Comes before the first begin_row, since expect_arcs sets up no in-degree counting once a row
    // has begun.
    successors.expect_arcs(arcs);
    for (const IndexList& row : matrix) {
        successors.begin_row();
        // Zeros are passed too, and add no arc; the unchecked index relies on the first pass
        // having checked every row's length.
        for (std::int32_t j = 0; j < n; ++j) successors.add_cell(j, row[static_cast<std::size_t>(j)]);
    }
    return successors;
}

}  // namespace quenlith
