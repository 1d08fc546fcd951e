#pragma once
// The sum of a[i] * b[i], four at a time where the processor can: the
// correlations of the delay follower and the jump finder.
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
