// The prefault ahead of the record's writes: on Linux it must make exactly the
// whole pages inside the range present, never one outside it, and leave what
// the pages hold untouched. The huge-page advice faults nothing in and keeps
// what the pages hold as well, and is given only up to its size.
#include "page_prefault.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quenlith::test {
namespace {

class FreshPages : public ::testing::Test {
protected:
    void SetUp() override {
        page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* mapped = mmap(nullptr, kPages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        base = static_cast<char*>(mapped);
    }
    void TearDown() override { munmap(base, kPages * page); }

    // Which of the mapping's pages are present.
    std::vector<bool> present() const {
        std::vector<unsigned char> flags(kPages);
        EXPECT_EQ(mincore(base, kPages * page, flags.data()), 0);
        std::vector<bool> pages;
        for (const unsigned char flag : flags) pages.push_back((flag & 1) != 0);
        return pages;
    }

    static constexpr std::size_t kPages = 8;
    std::size_t page = 0;
    char* base = nullptr;
};

TEST_F(FreshPages, OnlyWholePagesInsideTheRangeAreFaultedIn) {
    // Whether pages can be populated here is seen in the pages themselves: kernels
    // before 5.14 refuse the advice, and qemu's user mode accepts it but does nothing.
    madvise(base, page, MADV_POPULATE_WRITE);
    if (!present().front()) GTEST_SKIP() << "madvise does not populate pages here";
    munmap(base, page);  // back to a fresh page, as the mapping's others
    ASSERT_EQ(mmap(base, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0), base);
    // From inside page 1 to inside page 5: pages 2 to 4 are whole.
    prefault_for_writing(base + page + 1, 4 * page);
    EXPECT_EQ(present(), (std::vector<bool>{false, false, true, true, true, false, false, false}));
    // Less than a page, and nothing at all, fault nothing in.
    prefault_for_writing(base + 6 * page + 1, page - 1);
    prefault_for_writing(base + 7 * page, 0);
    EXPECT_EQ(present(), (std::vector<bool>{false, false, true, true, true, false, false, false}));
}

TEST_F(FreshPages, HugePageAdviceFaultsNothingIn) {
    advise_huge_pages(base + 1, kPages * page - 1);
    EXPECT_EQ(present(), std::vector<bool>(kPages, false));
}

// Whether the mapping that holds `address` is advised onto huge pages: its
// flags in /proc/self/smaps carry "hg".
bool advised_huge(const void* address) {
    std::ifstream maps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        if (std::istringstream(line) >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.starts_with("VmFlags:")) {
            return (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return false;
}

TEST(HugePageAdvice, IsGivenUpToItsSizeAndNotBeyond) {
    // Address space only: nothing here is written, so no page is faulted in.
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = kHugePageAdviceBytes + page;
    void* mapped = mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* const base = static_cast<char*>(mapped);
    advise_huge_pages(base, kHugePageAdviceBytes);
    advise_huge_pages(base + bytes, bytes);
    const bool advised = advised_huge(base), beyond = advised_huge(base + bytes);
    munmap(mapped, 2 * bytes);
    if (!advised) GTEST_SKIP() << "no huge-page advice shows here";
    EXPECT_FALSE(beyond);
}

TEST_F(FreshPages, KeepWhatTheyHold) {
    for (const auto advise : {prefault_for_writing, advise_huge_pages}) {
        std::memset(base, 7, kPages * page);
        advise(base, kPages * page);
        for (std::size_t k = 0; k < kPages * page; ++k) ASSERT_EQ(base[k], 7) << k;
    }
}

}  // namespace
}  // namespace quenlith::test
#endif
