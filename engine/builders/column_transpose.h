// A graph given column by column, as a CSC matrix holds it, turned into the
// successor index: the columns are the graph's predecessor index, so the
// predecessor placement run on them as if they were rows gives the rows,
// each listing its targets in decreasing order, and one pass turns each row
// around. A scatter of each arc straight into its row missed the cache on
// nearly every arc, as scipy's own tocsr() does.
#pragma once

#include "index_list.h"
#include "successor_builder.h"

#include <cstdint>

namespace quenlith {

// Every column's sources in increasing order, with their weights, and each
// node's count of arcs out (its entries among the columns).
struct ColumnIndex {
    std::int32_t num_nodes = 0;
    IndexList starts;  // an entry per column, then the arc count
    IndexList sources;
    IndexList weights;
    IndexList out_degrees;
};

// A builder holding every row of those arcs and their in-degrees, ready for
// the record; the columns are freed on the way.
SuccessorBuilder successors_from_columns(ColumnIndex columns);

}  // namespace quenlith
