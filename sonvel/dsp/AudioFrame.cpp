/*
 * Allocates and frees an AudioFrame's zeroed sample buffer.
 */
#include "AudioFrame.h"

#include <new>

AudioFrame::AudioFrame(int lenBytes) {
  if (lenBytes <= 0) return;
  // Rounds up, so an odd 5 bytes gets 3 zeroed samples. If allocation fails, data stays null and
  // len becomes 0.
  data = new (std::nothrow) int16_t[(lenBytes + 1) / 2]();
  len = data ? lenBytes : 0;
}

AudioFrame::~AudioFrame() { delete[] data; }
