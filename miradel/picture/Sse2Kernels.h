// SSE2 versions of the busiest conversion kernels, chosen by the converter
// when the processor has SSE2. Same results as the plain kernels, except
// YV12 to RGB, which works in 16-bit lanes (within one level).
#pragma once

#include "ConvertKernels.h"

namespace convert {
namespace sse2 {

ConvertFn Yv12ToRgb(RgbFormat to);
ConvertFn Yv12ToYuy2();
ConvertFn RgbToYv12(RgbFormat from);  // RGB24, RGB32
ConvertFn RgbToYuy2(RgbFormat from);  // RGB24, RGB32
ConvertFn Yv12ToPackedYuv(PackedYuv to);  // UYVY, YVYU
ConvertFn PackedYuvToYv12(PackedYuv from);
ConvertFn PackedYuvToRgb(PackedYuv from, RgbFormat to);  // YUY2, UYVY to RGB24, RGB32

}  // namespace sse2
}  // namespace convert
