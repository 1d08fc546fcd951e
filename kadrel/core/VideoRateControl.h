// The rate control of the video session: the encoded bytes are measured in
// 5-second windows against a fixed 512000 bits/s; six windows above it in a
// row lower the target bit rate by a tenth, a hundred at or below raise it by
// a tenth, and each new target picks the encoder's bit rate, frame rate,
// quality and key-frame interval from a table. Arithmetic is 64-bit.
#pragma once

#include "VideoCapEncParam.h"

#include <cstdint>

class VideoRateControl {
 public:
  static const int kThreshold = 512000;  // bits/s
  static const int kInitialTarget = 512000;
  static const uint32_t kWindowMs = 5000;
  static const int kOverWindows = 6;
  static const int kUnderWindows = 100;

  // Counts one encoded frame of length bytes at nowMs (the first call starts
  // the first window). True when it changed the target.
  bool OnFrame(int length, uint32_t nowMs);
  int Target() const { return m_target; }
  // The rate of the last window that ended, bits/s (for tests and figures).
  int64_t LastRate() const { return m_lastRate; }

  static int BitRateForTarget(int target);  // 0.8 x target, at least 1000
  static int FpsForRate(int target);        // the table's frame rate
  static int QualityForRate(int target);    // the table's quality x 0.8
  // Fields 6 to 9 of the parameters for a target; the others stay.
  static void ApplyTarget(int target, VIDEO_CAPENC_PARAM* params);

 private:
  int m_target = kInitialTarget;
  bool m_started = false;
  uint32_t m_windowStart = 0;
  uint64_t m_bytes = 0;
  int m_over = 0;
  int m_under = 0;
  int64_t m_lastRate = 0;
};
