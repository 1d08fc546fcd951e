/*
 * Turns a target bit rate into encoder settings from a table, and moves that target up or down
 * from the byte rate measured over fixed windows of frames.
 */
#include "VideoRateControl.h"

#include <cstdint>

namespace {

struct tagRateRow {
  int target;     // the row applies from this target upward
  int frameRate;
  int quality;    // before the x 0.8
};

// Rows run from the highest target down. RowFor takes the first row at or below the target, so
// 300000 gets the 256000 row: 12 frames/s and quality 85, which becomes 68.
const tagRateRow kRateTable[] = {
    {1536000, 20, 98}, {1024000, 20, 95}, {768000, 20, 90}, {512000, 18, 85}, {384000, 15, 85},
    {256000, 12, 85},  {128000, 8, 85},   {64000, 5, 85},   {32000, 3, 80},   {20000, 2, 75},
    {15000, 2, 70},    {10000, 1, 65},    {0, 1, 60},
};

const tagRateRow& RowFor(int target) {
  for (const tagRateRow& row : kRateTable)
    if (row.target <= target) return row;
  // Reached only for a negative target, which gets the last row.
  return kRateTable[sizeof(kRateTable) / sizeof(kRateTable[0]) - 1];
}

int Clamp(int64_t value) { return value > INT32_MAX ? INT32_MAX : value < 0 ? 0 : static_cast<int>(value); }

}  // namespace

int VideoRateControl::BitRateForTarget(int target) {
  // 512000 gives 409600; any result of 1000 or less becomes 1000.
  int64_t rate = static_cast<int64_t>(target) * 8 / 10;
  return rate <= 1000 ? 1000 : Clamp(rate);
}

int VideoRateControl::FpsForRate(int target) { return RowFor(target).frameRate; }

int VideoRateControl::QualityForRate(int target) { return RowFor(target).quality * 8 / 10; }

void VideoRateControl::ApplyTarget(int target, VIDEO_CAPENC_PARAM* params) {
  params->nBitRate = BitRateForTarget(target);
  params->nFrameRate = FpsForRate(target);
  params->nKeyInterval = params->nFrameRate;  // a key frame once a second
  params->nQuality = QualityForRate(target);
}

bool VideoRateControl::OnFrame(int length, uint32_t nowMs) {
  if (!m_started) {
    m_started = true;
    m_windowStart = nowMs;
  }
  if (length > 0) m_bytes += static_cast<uint64_t>(length);
  // Unsigned subtraction keeps the elapsed time right when the millisecond tick wraps.
  const uint32_t elapsed = nowMs - m_windowStart;
  if (elapsed < kWindowMs) return false;
  // 320000 bytes over 5000 ms is 320000 x 8000 / 5000 = 512000 bits/s, which is not above the
  // threshold, so it counts as an under window.
  m_lastRate = static_cast<int64_t>(m_bytes * 8000 / elapsed);
  bool changed = false;
  if (m_lastRate > kThreshold) {
    ++m_over;
    m_under = 0;
    if (m_over >= kOverWindows) {
      // 512000 becomes 460800.
      m_target = Clamp(static_cast<int64_t>(m_target) * 9 / 10);
      m_over = 0;
      changed = true;
    }
  } else {
    ++m_under;
    m_over = 0;
  }
  // Checked outside the else, but an over window resets m_under, so this runs only after 100 under
  // windows in a row.
  if (m_under >= kUnderWindows) {
    m_target = Clamp(static_cast<int64_t>(m_target) * 11 / 10);
    m_under = 0;
    changed = true;
  }
  m_bytes = 0;
  m_windowStart = nowMs;
  return changed;
}
