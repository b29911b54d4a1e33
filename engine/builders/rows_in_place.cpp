// The rows read in place: renumbered from where they lie, or copied.
#include "rows_in_place.h"

#include "huge_page_array.h"
#include "page_prefault.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

namespace quenlith {
namespace {

// A copy of `count` entries into fresh pages, faulted in a stretch at a time
// just ahead of the writes.
IndexList copy_of(const std::int32_t* from, std::size_t count) {
    IndexList copy = huge_page_array(count);
    constexpr std::size_t kStretch = kPrefaultBytes / sizeof(std::int32_t);
    for (std::size_t first = 0; first < count; first += kStretch) {
        const std::size_t size = std::min(kStretch, count - first);
        prefault_for_writing(copy.data() + first, size * sizeof(std::int32_t));
        std::copy_n(from + first, size, copy.data() + first);
    }
    return copy;
}

}  // namespace

SuccessorBuilder successors_from_rows(std::int32_t num_nodes, const SuccessorRows& rows, IndexList in_degrees) {
    SuccessorBuilder successors(num_nodes);
    if (std::optional<RenumberedRows> renumbered = renumber_topologically(num_nodes, rows, in_degrees)) {
        successors.take_whole_rows(std::move(renumbered->head), std::move(renumbered->targets),
                                   std::move(renumbered->weights), std::move(in_degrees),
                                   SuccessorBuilder::Renumbering::done, std::move(renumbered->new_numbers));
        return successors;
    }
    const auto n = static_cast<std::size_t>(num_nodes);
    const auto arcs = static_cast<std::size_t>(rows.head[n]);
    successors.take_whole_rows(copy_of(rows.head, n + 1), copy_of(rows.targets, arcs), copy_of(rows.weights, arcs),
                               std::move(in_degrees), SuccessorBuilder::Renumbering::impossible);
    return successors;
}

}  // namespace quenlith
