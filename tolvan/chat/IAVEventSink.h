// What the call and file pages report to their one-to-one chat window, on
// the GUI thread, operations in slot order; each adds a notice line.
#pragma once

#include <cstdint>

class IAVEventSink {
 public:
  virtual void OnFileTransEvent(uint8_t code, const char* path) = 0;
  virtual void OnAudioEvent(uint8_t code, const char* text) = 0;
  virtual void OnVideoEvent(uint8_t code, const char* text) = 0;
};
