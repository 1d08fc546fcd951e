// Thins a device's frame rate down to the requested encoding rate: the
// device's rate is measured over windows of 5 s, and an accumulator lets
// through the share of frames that the requested rate asks for. Portable:
// the caller passes the tick count.
#pragma once

#include <cstdint>

class CFrameRateThinner {
 public:
  // A new encoder: the accumulator starts again, the ratio follows the last
  // measured rate and the (corrected) requested rate.
  void Reset(int requestedRate);
  // Counts one delivered frame at tick now (milliseconds, wrapping); true
  // when the frame is to be encoded.
  bool Admit(uint32_t now);

  uint32_t MeasuredRate() const { return m_measuredRate; }
  double Ratio() const { return m_ratio; }

  // A requested frame rate below 1 means 15 frames per second.
  static int CorrectedRate(int rate) { return rate < 1 ? 15 : rate; }

 private:
  int m_requestedRate = 15;
  uint32_t m_windowStart = 0;  // 0: no window started
  uint32_t m_windowFrames = 0;
  uint32_t m_measuredRate = 15;
  double m_accumulator = 0.0;
  double m_ratio = 1.0;
};

// Rebuilds every odd row of a frame (up to the last two) as the average of
// its neighbours, for captures 640 pixels wide and more, whose odd rows come
// from the other field. Planar frames: only the luma plane.
void InterpolateOddLines(uint8_t* frame, int width, int height, int bitCount);
