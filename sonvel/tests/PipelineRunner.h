#pragma once
// Drives the echo canceller's frame pipeline over a simulated room the way
// the devices do: each period a captured frame, then a played frame. The
// output is put back at the position of the near frame it belongs to.
#include <cstring>
#include <functional>
#include <vector>

#include "AudioFrame.h"
#include "EchoCanceller.h"
#include "RoomSimulator.h"

namespace room {

struct PipelineRun {
  std::vector<int16_t> out;       // per near sample; 0 where nothing came back
  std::vector<int> bulkDelay;     // core bulk delay (samples) after each period
  std::vector<int> droppedNear;   // periods in which a near frame was passed on unprocessed
  int droppedFar = 0;
  int firstDropFarPeriod = -1;
};

class PipelineDriver {
 public:
  explicit PipelineDriver(size_t samples) { run_.out.assign(samples, 0); }

  static void OnCapture(void* user, AudioFrame* frame, const int16_t* samples, int lenBytes) {
    auto* self = static_cast<PipelineDriver*>(user);
    if (lenBytes != 640) return;
    if (samples == frame->data) {  // a dropped near frame comes back as it was captured
      self->Store(static_cast<int>(frame->seq), samples);
      self->run_.droppedNear.push_back(self->period_);
      return;
    }
    self->Store(self->previous_, samples);
    self->previous_ = static_cast<int>(frame->seq);
  }

  PipelineRun Run(EchoCanceller& canceller, const Signals& sig) {
    canceller.SetCallback(this, &PipelineDriver::OnCapture);
    AudioFrame* capture = new AudioFrame(640);
    AudioFrame* play = new AudioFrame(640);
    const int periods = static_cast<int>(sig.near.size() / kFrame);
    for (period_ = 0; period_ < periods; ++period_) {
      std::memcpy(capture->data, &sig.near[period_ * kFrame], 640);
      capture->seq = static_cast<uint32_t>(period_);
      canceller.OnNearFrame(&capture);
      std::memcpy(play->data, &sig.far[period_ * kFrame], 640);
      const int before = canceller.DroppedFarFrames();
      canceller.OnFarFrame(&play);
      if (canceller.DroppedFarFrames() != before && run_.firstDropFarPeriod < 0) run_.firstDropFarPeriod = period_;
      run_.bulkDelay.push_back(canceller.Core().BulkDelay());
    }
    run_.droppedFar = canceller.DroppedFarFrames();
    delete capture;
    delete play;
    return run_;
  }

 private:
  void Store(int seq, const int16_t* samples) {
    if (seq < 0 || static_cast<size_t>(seq + 1) * kFrame > run_.out.size()) return;
    std::memcpy(&run_.out[seq * kFrame], samples, 640);
  }

  PipelineRun run_;
  int previous_ = -1;
  int period_ = 0;
};

// configure, when given, adjusts the canceller after its set-up (a path choice).
inline PipelineRun RunPipeline(const Signals& sig, bool aec = true,
                               const std::function<void(EchoCanceller&)>& configure = nullptr) {
  EchoCanceller canceller;
  canceller.Init(16000, 20);
  canceller.SetAec(aec ? 1 : 0);
  if (configure) configure(canceller);
  PipelineDriver driver(sig.near.size());
  return driver.Run(canceller, sig);
}

}  // namespace room
