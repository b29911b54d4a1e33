// AVX2, for the few kernels that are compiled for it apart from the rest of
// the engine and chosen at run time, so that the library still runs on any
// x86-64 processor. Only GCC and Clang on x86-64 build them; elsewhere the
// SSE2 or portable paths do all the work.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUENLITH_AVX2 1
#define QUENLITH_AVX2_KERNEL __attribute__((target("avx2,popcnt")))

namespace quenlith {

inline bool has_avx2() {
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    return available;
}

}  // namespace quenlith
#endif
