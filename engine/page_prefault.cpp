// The page prefault: Linux only, with the advice's number spelled out for
// the older C libraries that manylinux wheels are built against.
#include "page_prefault.h"

#include <cstdint>

#ifdef __linux__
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

namespace {

// Gives the advice for the whole pages inside [begin, begin + bytes).
void advise([[maybe_unused]] void* begin, [[maybe_unused]] std::size_t bytes, [[maybe_unused]] int advice) {
#ifdef __linux__
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t last = (start + bytes) & ~(page - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, advice);
#endif
}

}  // namespace

void prefault_for_writing(void* begin, std::size_t bytes) { advise(begin, bytes, MADV_POPULATE_WRITE); }

void advise_huge_pages(void* begin, std::size_t bytes) { advise(begin, bytes, MADV_HUGEPAGE); }

}  // namespace quenlith
