#pragma once
// Eight-float (AVX) versions of loops, for 64-bit builds with GCC or clang,
// chosen at run time: a function marked SONVEL_WIDE_TARGET is built for AVX
// (without fused multiply-adds, so the compiler forms none and the results
// stay those of the narrower code) and is called only where
// WideVectorsSupported() holds. A file with such functions takes the
// build options of WidePass.cmake.
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define SONVEL_HAVE_WIDE_VECTORS 1
#define SONVEL_WIDE_TARGET __attribute__((target("avx")))
// A loop body written once, inlined into both versions.
#define SONVEL_INLINE_BODY inline __attribute__((always_inline))

// The processor and the operating system's saving of AVX registers.
inline bool WideVectorsSupported() {
  static const bool supported = __builtin_cpu_supports("avx");
  return supported;
}
#endif
