// The one choice of vector kernels. Every kernel comes in a portable form and
// in one or more vector forms (SSE2, AVX2); kernel_set() picks the set once,
// and everything else asks it. The build option QUENLITH_KERNELS (CMake) caps
// the choice, so that the portable kernels can be run and tested anywhere.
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
inline KernelSet kernel_set() {
    static const KernelSet chosen = [] {
#ifdef QUENLITH_AVX2_KERNELS
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) return KernelSet::avx2;
#endif
        return kWidestBuilt == KernelSet::portable ? KernelSet::portable : KernelSet::sse2;
    }();
    return chosen;
}

}  // namespace quenlith::kernels
