#pragma once
// Drives the echo canceller's frame pipeline over a simulated room the way
// the devices do: every 20 ms a captured frame and a played frame, each
// stamped with its place in its stream and the time it was handed in. A
// device thread may run late (Timing): it then hands in the frames it owes
// at once, in a burst. The output is put back at the place of the near frame
// it belongs to.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "AudioFrame.h"
#include "EchoCanceller.h"
#include "RoomSimulator.h"

namespace room {

// How the two device threads hand in their frames.
struct Timing {
  // Per frame, the chance that the thread stalls for 1 to maxStallFrames
  // frames; what it owes then comes in one burst.
  double stallChance = 0.0;
  int maxStallFrames = 0;
  int farStartFrame = 0;  // the playback starts this many frames after the capture
  // From second `at` on, the played frames are stamped `ms` later: the
  // device shows a jump of the playback (in order of time).
  struct StampShift {
    double at;
    int ms;
  };
  std::vector<StampShift> farStampShifts;
  // Called before each near frame is handed in (its period): a setting
  // changed during the call.
  std::function<void(EchoCanceller&, int)> beforeNear;
  uint32_t seed = 1;
};

struct PipelineRun {
  std::vector<int16_t> out;       // per near sample; 0 where nothing came back
  // The same as the filters gave it out, before the suppression that keeps
  // the echo down while the canceller refits.
  std::vector<int16_t> filterOut;
  std::vector<int> bulkDelay;     // core bulk delay (samples) after each near frame handed in
  std::vector<int64_t> pairing;   // the pair offset (samples) after each near frame handed in
  std::vector<int> droppedNear;   // near frames passed on unprocessed (their place)
  int droppedFar = 0;
  int firstDropFarPeriod = -1;
  int bursts = 0;                 // hand-ins of more than one frame at a time
  int trialsTaken = 0, trialsGivenUp = 0;  // the delay control's trials
  int followerMoves = 0;                   // the delay follower's moves
  int pairingTrialsTaken = 0;              // pairings that took over after a trial (the jump finder's among them)
  int followerLag = 0;                     // where it holds the echo at the end (samples)
};

class PipelineDriver {
 public:
  explicit PipelineDriver(size_t samples) {
    run_.out.assign(samples, 0);
    run_.filterOut.assign(samples, 0);
  }

  static void OnCapture(void* user, AudioFrame* frame, const int16_t* samples, int lenBytes) {
    auto* self = static_cast<PipelineDriver*>(user);
    if (lenBytes != 640) return;
    if (samples == frame->data) self->run_.droppedNear.push_back(static_cast<int>(frame->seq));
    Store(self->run_.out, static_cast<int>(frame->seq), samples);
    if (self->canceller_) Store(self->run_.filterOut, static_cast<int>(frame->seq), self->canceller_->FilterOutput());
  }

  PipelineRun Run(EchoCanceller& canceller, const Signals& sig, const Timing& timing = Timing()) {
    canceller_ = &canceller;
    canceller.SetCallback(this, &PipelineDriver::OnCapture);
    AudioFrame* capture = new AudioFrame(640);
    AudioFrame* play = new AudioFrame(640);
    const int periods = static_cast<int>(sig.near.size() / kFrame);
    struct Event {
      int handIn;  // ms
      bool near;
      int period;
    };
    std::vector<Event> events;
    std::mt19937 random(timing.seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    for (int stream = 0; stream < 2; ++stream) {
      int busyUntil = 0;
      for (int k = stream ? timing.farStartFrame : 0; k < periods; ++k) {
        const int ready = (k + 1) * 20;
        if (ready >= busyUntil && timing.maxStallFrames > 0 && chance(random) < timing.stallChance)
          busyUntil = ready + 20 * (1 + static_cast<int>(random() % timing.maxStallFrames));
        events.push_back({std::max(ready, busyUntil), stream == 0, k});
      }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.handIn < b.handIn; });
    for (size_t e = 0; e < events.size(); ++e) {
      const Event& ev = events[e];
      if (e > 0 && events[e - 1].handIn == ev.handIn && events[e - 1].near == ev.near) ++run_.bursts;
      const int droppedBefore = canceller.DroppedFarFrames();
      if (ev.near) {
        if (timing.beforeNear) timing.beforeNear(canceller, ev.period);
        std::memcpy(capture->data, &sig.near[ev.period * kFrame], 640);
        capture->seq = static_cast<uint32_t>(ev.period);
        capture->time = static_cast<uint32_t>(ev.handIn);
        canceller.OnNearFrame(&capture);
        run_.bulkDelay.push_back(canceller.Core().BulkDelay());
        run_.pairing.push_back(canceller.PairOffset());
      } else {
        std::memcpy(play->data, &sig.far[ev.period * kFrame], 640);
        play->seq = static_cast<uint32_t>(ev.period - timing.farStartFrame);
        int shift = 0;
        for (const Timing::StampShift& f : timing.farStampShifts)
          if (ev.period >= static_cast<int>(f.at * 50)) shift = f.ms;
        play->time = static_cast<uint32_t>(ev.handIn + shift);
        canceller.OnFarFrame(&play);
      }
      if (canceller.DroppedFarFrames() != droppedBefore && run_.firstDropFarPeriod < 0)
        run_.firstDropFarPeriod = ev.period;
    }
    run_.droppedFar = canceller.DroppedFarFrames();
    run_.trialsTaken = canceller.Core().TrialsTaken();
    run_.trialsGivenUp = canceller.Core().TrialsGivenUp();
    run_.followerMoves = canceller.Follower().Moves();
    run_.pairingTrialsTaken = canceller.Trial().Taken();
    run_.followerLag = canceller.Follower().Lag();
    delete capture;
    delete play;
    canceller_ = nullptr;
    return run_;
  }

 private:
  static void Store(std::vector<int16_t>& to, int seq, const int16_t* samples) {
    if (seq < 0 || static_cast<size_t>(seq + 1) * kFrame > to.size()) return;
    std::memcpy(&to[seq * kFrame], samples, 640);
  }

  PipelineRun run_;
  EchoCanceller* canceller_ = nullptr;
};

// configure, when given, adjusts the canceller after its set-up (a path choice).
inline PipelineRun RunPipeline(const Signals& sig, bool aec = true,
                               const std::function<void(EchoCanceller&)>& configure = nullptr,
                               const Timing& timing = Timing()) {
  EchoCanceller canceller;
  canceller.Init(16000, 20);
  canceller.SetAec(aec ? 1 : 0);
  if (configure) configure(canceller);
  PipelineDriver driver(sig.near.size());
  return driver.Run(canceller, sig, timing);
}

}  // namespace room
