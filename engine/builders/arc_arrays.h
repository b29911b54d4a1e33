// The arc arrays that a builder sizes by a known count: left unset, with the
// predecessor placement's room past the arcs (never written, it costs no
// memory), so that a renumbering's freed arrays can hold the predecessor
// index, and advised onto huge pages.
#pragma once

#include "index_list.h"
#include "page_prefault.h"
#include "predecessors/predecessor_bands.h"

#include <cstddef>
#include <cstdint>

namespace quenlith {

inline IndexList arc_array_with_room(std::size_t arcs) {
    IndexList array;
    array.reserve(arcs + predecessor_room(arcs));
    array.resize(arcs);
    advise_huge_pages(array.data(), array.capacity() * sizeof(std::int32_t));
    return array;
}

}  // namespace quenlith
