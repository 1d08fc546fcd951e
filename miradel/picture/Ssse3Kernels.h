// SSSE3 version of YV12 to RGB24, chosen by the converter where the
// processor has SSSE3: the SSE2 kernel's arithmetic, with the bytes of 16
// pixels put in place by byte shuffles. Same output as the SSE2 kernel.
#pragma once

#include "ConvertKernels.h"

namespace convert {
namespace ssse3 {

// Null where this build or the processor has no SSSE3.
ConvertFn Yv12ToRgb24();

}  // namespace ssse3
}  // namespace convert
