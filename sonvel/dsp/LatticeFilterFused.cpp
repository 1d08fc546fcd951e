// The lattice's eight-wide stage pass with fused multiply-adds (AVX and
// FMA), for 64-bit builds; chosen at run time where the processor has both.
// Its results differ from the other passes' in the last bits.
#include "LatticeRows.h"

#include <cstddef>

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define SONVEL_HAVE_FUSED 1
#include <immintrin.h>

// Everything defined from here to the end of the region is built for AVX and FMA.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx,fma")
#endif

namespace {
struct FmaOps {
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
  static V MulAdd(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
  static V MulSub(V a, V b, V c) { return _mm256_fmsub_ps(a, b, c); }
  static V NegMulAdd(V a, V b, V c) { return _mm256_fnmadd_ps(a, b, c); }
};
}  // namespace

#include "LatticeKernel.h"

namespace {
void RunEightWideFused(const LatticeRows& rows, int end, float sqrtLambda, float minEnergy) {
  LatticeKernel<FmaOps>::Run(rows, 0, end, sqrtLambda, minEnergy);
  _mm256_zeroupper();  // no AVX-to-SSE transition penalty in the caller's code
}
}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

bool LatticeFusedPassSupported() {
#ifdef SONVEL_HAVE_FUSED
  // The processor and the operating system's saving of AVX registers.
  static const bool supported = __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
  return supported;
#else
  return false;
#endif
}

bool RunLatticeFusedPass(const LatticeRows& rows, int end, float sqrtLambda, float minEnergy) {
#ifdef SONVEL_HAVE_FUSED
  if (!LatticeFusedPassSupported() || end % 8 != 0) return false;
  RunEightWideFused(rows, end, sqrtLambda, minEnergy);
  return true;
#else
  (void)rows, (void)end, (void)sqrtLambda, (void)minEnergy;
  return false;
#endif
}
