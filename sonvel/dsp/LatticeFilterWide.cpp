// The lattice's eight-wide (AVX) stage pass, for 64-bit builds; chosen at
// run time, so the library still runs on processors without AVX. 32-bit
// builds keep the four-wide pass alone.
#include "LatticeRows.h"

#include <cstddef>

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define SONVEL_HAVE_WIDE 1
#include <immintrin.h>

// Everything defined from here to the end of the region is built for AVX.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

namespace {
struct AvxOps {
  using V = __m256;
  static const int kWidth = 8;
  static V Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
  static V Set1(float x) { return _mm256_set1_ps(x); }
  static V Add(V a, V b) { return _mm256_add_ps(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
  static V Max(V a, V b) { return _mm256_max_ps(a, b); }
  static V Rsqrt(V a) { return _mm256_rsqrt_ps(a); }
};
}  // namespace

#include "LatticeKernel.h"

namespace {
void RunEightWide(const LatticeRows& rows, int end, float sqrtLambda, float minEnergy) {
  LatticeKernel<UnfusedOps<AvxOps>>::Run(rows, 0, end, sqrtLambda, minEnergy);
  _mm256_zeroupper();  // no AVX-to-SSE transition penalty in the caller's code
}
}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

bool LatticeWidePassSupported() {
#ifdef SONVEL_HAVE_WIDE
  // Checks the processor and that the operating system saves AVX registers.
  static const bool supported = __builtin_cpu_supports("avx");
  return supported;
#else
  return false;
#endif
}

bool RunLatticeWidePass(const LatticeRows& rows, int end, float sqrtLambda, float minEnergy) {
#ifdef SONVEL_HAVE_WIDE
  if (!LatticeWidePassSupported() || end % 8 != 0) return false;
  RunEightWide(rows, end, sqrtLambda, minEnergy);
  return true;
#else
  (void)rows, (void)end, (void)sqrtLambda, (void)minEnergy;
  return false;
#endif
}
