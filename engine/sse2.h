// SSE2, which every x86-64 compiler offers, for the few scans that the
// compilers do not vectorise by themselves; each has a portable fallback.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUENLITH_SSE2 1
#endif
