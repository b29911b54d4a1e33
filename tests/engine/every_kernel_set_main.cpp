// The engine tests' entry: the whole suite once for each kernel set that this
// build has and this processor runs, widest first, so that the vector forms
// and the portable ones all pass the same tests in one binary on one machine.
// An explicit --gtest_repeat keeps GoogleTest's meaning and the widest set.
#include "kernels/kernel_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using quenlith::kernels::KernelSet;

const char* name_of(KernelSet set) {
    switch (set) {
        case KernelSet::avx2: return "avx2";
        case KernelSet::sse2: return "sse2";
        case KernelSet::portable: return "portable";
    }
    return "?";
}

// Takes the next set at the start of each repetition of the suite.
class KernelSetPerIteration : public ::testing::EmptyTestEventListener {
public:
    explicit KernelSetPerIteration(std::vector<KernelSet> sets) : sets(std::move(sets)) {}

    void OnTestIterationStart(const ::testing::UnitTest&, int iteration) override {
        const KernelSet set = sets[static_cast<std::size_t>(iteration) % sets.size()];
        if (!quenlith::kernels::use_kernel_set_for_testing(set)) std::abort();
        std::printf("Kernel set: %s\n", name_of(set));
        std::fflush(stdout);
    }

private:
    std::vector<KernelSet> sets;
};

}  // namespace

int main(int argc, char** argv) {
    bool repeat_given = false;
    for (int k = 1; k < argc; ++k) repeat_given |= std::string_view(argv[k]).starts_with("--gtest_repeat");
    ::testing::InitGoogleTest(&argc, argv);
    std::vector<KernelSet> sets;
    for (const KernelSet set : {KernelSet::avx2, KernelSet::sse2, KernelSet::portable}) {
        if (set <= quenlith::kernels::widest_runnable_kernel_set()) sets.push_back(set);
    }
    if (repeat_given) {
        sets.resize(1);
    } else {
        GTEST_FLAG_SET(repeat, static_cast<int>(sets.size()));
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new KernelSetPerIteration(sets));
    return RUN_ALL_TESTS();
}
