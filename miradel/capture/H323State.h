// The process-wide switches of the H.323 modes and the raw-frame buffer
// that the previews fill in the send mode. Plain 32-bit flags, read by the
// workers without a lock. Windows only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PreviewRender.h"

namespace h323 {

// 5,242,880 bytes: the largest 24-bit picture the send mode hands on.
const size_t kRawFrameBytes = 5242880;

void SetMode(int on);
int Mode();
void SetSend(int on);
int Send();
// The raw-frame buffer (made on first use, zeroed) and its length, which
// starts at the buffer's size and is replaced by every raw frame made.
tagRawFrame RawFrame();

}  // namespace h323
