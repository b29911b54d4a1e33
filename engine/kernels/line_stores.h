// The line stores as the rest of the library calls them: a cache line written
// to memory without being read in, and the fence that orders such stores. The
// band cursor writes through them, so they stand apart from the kernels'
// entry (kernels.h), which includes the cursor; each takes the form of
// kernel_set(), with the same effect whichever it is.
#pragma once

#include "kernel_set.h"
#include "portable.h"
#include "sse2.h"

#include <cstdint>

namespace quenlith::kernels {

inline void stream_line(std::int32_t* to, const std::int32_t* from) {
#ifdef QUENLITH_SSE2_KERNELS
    if (takes_sse2()) return sse2::stream_line(to, from);
#endif
    return portable::stream_line(to, from);
}

inline void fence() {
#ifdef QUENLITH_SSE2_KERNELS
    if (takes_sse2()) return sse2::fence();
#endif
    return portable::fence();
}

}  // namespace quenlith::kernels
