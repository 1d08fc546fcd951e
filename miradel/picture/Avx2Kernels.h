// AVX2 version of YV12 to RGB, chosen by the converter where the processor
// (and the operating system) has AVX2: 32 pixels at a time with the SSE2
// kernel's arithmetic. Same output as the SSE2 kernel, byte for byte.
#pragma once

#include "ConvertKernels.h"

namespace convert {
namespace avx2 {

// Null where this build or the processor has no AVX2.
ConvertFn Yv12ToRgb(RgbFormat to);

}  // namespace avx2
}  // namespace convert
