// Fresh pages of the record's large arrays, faulted in ahead of their first
// writes: the successor arrays a stretch at a time as they fill, the
// predecessor arrays whole before their placement. On Linux one
// madvise(MADV_POPULATE_WRITE) costs less than a fault for each page, and the
// pages of a stretch are still in the cache when they are written. Elsewhere, and on
// kernels older than 5.14, this does nothing and the writes fault as usual.
// The arrays that fill whole are also advised onto huge pages
// (huge_page_array.h).
#pragma once

#include <cstddef>

namespace quenlith {

// Bytes faulted in at a time: enough to make the call's cost vanish, few
// enough that the zeroed pages stay cached until they are written.
inline constexpr std::size_t kPrefaultBytes = std::size_t{256} << 10;

// Asks for the whole pages inside [begin, begin + bytes) to be made present
// and writable; a hint, so any failure is left to the writes themselves.
void prefault_for_writing(void* begin, std::size_t bytes);

// Asks for huge pages behind [begin, begin + bytes), ahead of its first
// writes: fewer faults, and fewer misses in the address translation where
// the writes land in no order. A hint as well.
void advise_huge_pages(void* begin, std::size_t bytes);

}  // namespace quenlith
