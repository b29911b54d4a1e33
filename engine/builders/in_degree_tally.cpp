// The byte-wide tally's storage, and its widening into the record's in-degrees.
#include "in_degree_tally.h"

#include "huge_page_array.h"

#include <algorithm>

namespace quenlith {

// Raised in no order: huge pages spare most misses in the address translation.
InDegreeTally::InDegreeTally(std::size_t nodes) : low_(huge_page_array<std::uint8_t>(nodes, 0)) {}

IndexList InDegreeTally::in_degrees() const {
    IndexList degrees = huge_page_array(low_.size());
    std::copy(low_.begin(), low_.end(), degrees.begin());
    for (const std::int32_t node : carries_) degrees[static_cast<std::size_t>(node)] += 256;
    return degrees;
}

}  // namespace quenlith
