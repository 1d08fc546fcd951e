#pragma once
// The sum of a[i] * b[i], four at a time where the processor can: the
// correlations of the delay follower and the jump finder.
#include <cstddef>
#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

inline float DotProduct(const float* a, const float* b, int n) {
  int i = 0;
  float sum = 0.0f;
#if defined(__SSE2__) || defined(_M_X64)
  const int whole = n - n % 4;
  __m128 acc = _mm_setzero_ps();
  for (; i < whole; i += 4) acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
  alignas(16) float parts[4];
  _mm_store_ps(parts, acc);
  sum = (parts[0] + parts[1]) + (parts[2] + parts[3]);
#endif
  for (; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

// Four such sums of a with b[0] to b[3] at once, each the same to the bit
// as DotProduct gives it: each sum waits on its own additions only, so the
// four go along side by side.
inline void DotProducts4(const float* a, const float* const b[4], int n, float* sums) {
  int i = 0;
  for (int j = 0; j < 4; ++j) sums[j] = 0.0f;
#if defined(__SSE2__) || defined(_M_X64)
  const int whole = n - n % 4;
  __m128 acc[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
  for (; i < whole; i += 4) {
    const __m128 x = _mm_loadu_ps(a + i);
    for (int j = 0; j < 4; ++j) acc[j] = _mm_add_ps(acc[j], _mm_mul_ps(x, _mm_loadu_ps(b[j] + i)));
  }
  for (int j = 0; j < 4; ++j) {
    alignas(16) float parts[4];
    _mm_store_ps(parts, acc[j]);
    sums[j] = (parts[0] + parts[1]) + (parts[2] + parts[3]);
  }
#endif
  for (; i < n; ++i)
    for (int j = 0; j < 4; ++j) sums[j] += a[i] * b[j][i];
}
