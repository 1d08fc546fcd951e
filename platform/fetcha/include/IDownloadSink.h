// What the download manager's owner implements: one call per finished
// download, on the GUI thread (the thread that created the manager's window).
#pragma once

#include <cstdint>

class IDownloadSink {
 public:
  // kind: the value given when the download was queued; failed: 1 when the
  // file could not be fetched; id: the value given when it was queued.
  virtual void OnDownloadEvent(uint8_t kind, uint8_t failed, int64_t* id) = 0;
};
