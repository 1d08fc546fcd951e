/*
 * Implements the thinner and a deinterlacing helper. Reset sets the ratio of the measured device
 * rate to the requested rate. Admit re-measures the device rate every 5 s and uses an accumulator
 * to pass one frame for each ratio's worth of delivered frames.
 */
#include "FrameRateThinner.h"

#include <cstddef>

void CFrameRateThinner::Reset(int requestedRate) {
  m_requestedRate = CorrectedRate(requestedRate);
  m_accumulator = 0.0;
  // With a measured rate of 30 and a requested rate of 10, the ratio is 3.0.
  m_ratio = static_cast<double>(m_measuredRate) / m_requestedRate;
}

bool CFrameRateThinner::Admit(uint32_t now) {
  // A window that starts at tick 0 would look unstarted; 1 ms makes no difference.
  if (m_windowStart == 0) m_windowStart = now ? now : 1;
  ++m_windowFrames;
  // The subtraction is unsigned, so the window length stays right when the tick count wraps.
  if (now - m_windowStart >= 5000) {
    // This is integer division: 74 frames give 14. A window of fewer than 5 frames gives 0, and a
    // ratio of 0 admits every frame.
    m_measuredRate = m_windowFrames / 5;
    m_ratio = static_cast<double>(m_measuredRate) / m_requestedRate;
    m_windowStart = now ? now : 1;
    m_windowFrames = 0;
  }
  m_accumulator += 1.0;
  // At ratio 3.0 the accumulator reaches 1, 2, 3. The third frame passes and leaves 0, so one
  // frame in three is encoded. At any ratio of 1 or less, every frame passes.
  if (m_accumulator < m_ratio) return false;
  m_accumulator -= m_ratio;
  return true;
}

void InterpolateOddLines(uint8_t* frame, int width, int height, int bitCount) {
  if (!frame || width <= 0 || height < 5) return;
  // Rows are taken as unpadded, bitCount/8 bytes per pixel. At 12 bits this is 1 byte, so only the
  // luma plane is touched.
  const int rowBytes = bitCount / 8 * width;
  const int groups = rowBytes / 4 * 4;  // a remainder of fewer than 4 bytes stays
  // r stops at height-5. At height 480 the last row rebuilt is 475, and rows 477 and 479 stay as
  // they are.
  for (int r = 1; r <= height - 5; r += 2) {
    const uint8_t* above = frame + static_cast<size_t>(r - 1) * rowBytes;
    const uint8_t* below = frame + static_cast<size_t>(r + 1) * rowBytes;
    uint8_t* row = frame + static_cast<size_t>(r) * rowBytes;
    for (int i = 0; i < groups; ++i) row[i] = static_cast<uint8_t>((above[i] + below[i]) >> 1);
  }
}
