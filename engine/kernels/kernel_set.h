// The one choice of vector kernels. Every kernel comes in a portable form and
// in one or more vector forms (SSE2, AVX2); kernel_set() picks the set once,
// and the entries of kernels.h, the only ones the library calls, ask it. The
// build option QUENLITH_KERNELS (CMake) caps what is built; the engine tests
// run every set this processor has, one after another, in one binary.
#pragma once

namespace quenlith::kernels {

enum class KernelSet { portable, sse2, avx2 };

// The widest set compiled in: SSE2 wherever the compiler targets x86-64 (all
// such processors have it), AVX2 beside it with GCC and Clang, which compile
// single functions for it; less when the build option asks.
#if defined(QUENLITH_KERNELS_PORTABLE) || !(defined(__SSE2__) || defined(_M_X64))
inline constexpr KernelSet kWidestBuilt = KernelSet::portable;
#elif defined(QUENLITH_KERNELS_SSE2) || !(defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)))
#define QUENLITH_SSE2_KERNELS 1
inline constexpr KernelSet kWidestBuilt = KernelSet::sse2;
#else
#define QUENLITH_SSE2_KERNELS 1
#define QUENLITH_AVX2_KERNELS 1
inline constexpr KernelSet kWidestBuilt = KernelSet::avx2;
#endif

// The widest set compiled in that the processor runs, decided at the first
// call. Whether SSE2 runs is known when the library is built, since every
// processor that runs an x86-64 build has it.
inline KernelSet widest_runnable_kernel_set() {
    static const KernelSet widest = [] {
#ifdef QUENLITH_AVX2_KERNELS
        __builtin_cpu_init();  // may run before the constructors, as a static's initialiser
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return KernelSet::avx2;
#endif
        return kWidestBuilt == KernelSet::portable ? KernelSet::portable : KernelSet::sse2;
    }();
    return widest;
}

namespace detail {
// A plain variable rather than a function's static, so that an entry in a hot
// loop costs one load and a branch that is always taken the same way.
inline KernelSet chosen_kernel_set = widest_runnable_kernel_set();
}  // namespace detail

// The set that every kernel entry (kernels.h) takes: the widest runnable one,
// unless a test chose another.
inline KernelSet kernel_set() { return detail::chosen_kernel_set; }

// Test-only: makes every kernel entry take `set`, one that this processor runs
// (no wider than widest_runnable_kernel_set()), so that one test binary runs
// each set in turn. Not to be called while kernels run; the library itself
// never calls it and reads no setting.
inline bool use_kernel_set_for_testing(KernelSet set) {
    if (set > widest_runnable_kernel_set()) return false;
    detail::chosen_kernel_set = set;
    return true;
}

// Whether kernel_set() has the SSE2 forms, which every wider set includes.
inline bool takes_sse2() {
#ifdef QUENLITH_SSE2_KERNELS
    return kernel_set() != KernelSet::portable;
#else
    return false;
#endif
}

// Whether kernel_set() has the AVX2 forms.
inline bool takes_avx2() {
#ifdef QUENLITH_AVX2_KERNELS
    return kernel_set() == KernelSet::avx2;
#else
    return false;
#endif
}

}  // namespace quenlith::kernels
