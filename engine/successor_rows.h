// A successor index as its readers take it, borrowed and left unchanged: the
// record's own arrays (for the renumbering, the file writer), or a caller's
// that stay valid while it is read (a CSR matrix's, read in place).
#pragma once

#include <cstdint>

namespace quenlith {

// The head has an entry per node and then the arc count, the first 0; a
// graph of no nodes may have no head at all.
struct SuccessorRows {
    const std::int32_t* head;
    const std::int32_t* targets;
    const std::int32_t* weights;
};

}  // namespace quenlith
