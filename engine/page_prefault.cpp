// The page prefault and the huge-page advice: Linux only, with the advice's
// numbers spelled out for the older C libraries that manylinux wheels are built
// against. Elsewhere both do nothing and the writes fault as usual.
#include "page_prefault.h"

#ifdef __linux__
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_HUGEPAGE
#define MADV_HUGEPAGE 14
#endif
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#endif

namespace quenlith {

#ifdef __linux__

namespace {

// Gives the advice for the whole pages inside [begin, begin + bytes).
void advise(void* begin, std::size_t bytes, int advice) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + bytes) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, advice);
}

}  // namespace

void prefault_for_writing(void* begin, std::size_t bytes) { advise(begin, bytes, MADV_POPULATE_WRITE); }

void advise_huge_pages(void* begin, std::size_t bytes) {
    if (bytes <= kHugePageAdviceBytes) advise(begin, bytes, MADV_HUGEPAGE);
}

#else

void prefault_for_writing(void*, std::size_t) {}

void advise_huge_pages(void*, std::size_t) {}

#endif

}  // namespace quenlith
