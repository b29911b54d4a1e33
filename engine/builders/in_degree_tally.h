// In-degrees counted a byte a node, for a source whose arcs reach their
// targets in no order (a sparse matrix's rows): a quarter of the memory of
// full-width counters, so that at millions of nodes most of the counters the
// arcs reach come from the cache. Each node's 256th arc, and every 256th
// after it, carries into a short list.
#pragma once

#include "index_list.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quenlith {

class InDegreeTally {
public:
    explicit InDegreeTally(std::size_t nodes);

    const void* entry(std::int32_t node) const { return low_.data() + node; }

    // One more arc into `node` when `arc` holds; branch-free but for a carry.
    void raise(std::int32_t node, bool arc) {
        std::uint8_t& low = low_[static_cast<std::size_t>(node)];
        low = static_cast<std::uint8_t>(low + arc);
        if (arc && low == 0) [[unlikely]]
            carries_.push_back(node);
    }

    // Every node's count at full width.
    IndexList in_degrees() const;

private:
    ByteList low_;
    IndexList carries_;
};

}  // namespace quenlith
