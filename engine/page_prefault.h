// Fresh pages of the record's large arrays, faulted in a stretch at a time
// just ahead of their first writes. On Linux one madvise(MADV_POPULATE_WRITE)
// for a stretch costs less than a fault for each of its pages, and the pages
// it zeroes are still in the cache when they are written. Elsewhere, and on
// kernels older than 5.14, this does nothing and the writes fault as usual.
#pragma once

#include <cstddef>

namespace quenlith {

// Bytes faulted in at a time: enough to make the call's cost vanish, few
// enough that the zeroed pages stay cached until they are written.
inline constexpr std::size_t kPrefaultBytes = std::size_t{256} << 10;

// Asks for the whole pages inside [begin, begin + bytes) to be made present
// and writable; a hint, so any failure is left to the writes themselves.
void prefault_for_writing(void* begin, std::size_t bytes);

}  // namespace quenlith
