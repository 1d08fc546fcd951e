#pragma once
#include <cstdint>

// One 20-ms frame of 16-bit mono PCM as it passes between the devices and the
// echo canceller. The capture callback receives a pointer to one, so the field
// order (after the dispatch pointer) is part of the library's interface.
// Devices stamp seq (the frame's place in its stream, counted from 0 at each
// opening) and time (when it was handed in): the echo canceller pairs what
// was captured with what was played by them.
class AudioFrame {
 public:
  enum { kFar = 0, kNear = 1, kUnset = -1 };
  // seq of a played frame that holds no audio played since the last one
  // (a playback thread that found nothing new to read back).
  static const uint32_t kNoSeq = 0xFFFFFFFFu;

  // Allocates lenBytes of zeroed samples when lenBytes > 0.
  explicit AudioFrame(int lenBytes);
  virtual ~AudioFrame();
  AudioFrame(const AudioFrame&) = delete;
  AudioFrame& operator=(const AudioFrame&) = delete;

  int SampleCount() const { return data && len > 0 ? len / 2 : 0; }

  uint32_t seq = 0;
  uint32_t time = 0;
  int32_t vad = 0;
  int32_t kind = kUnset;
  int16_t* data = nullptr;
  int32_t len = 0;
};
