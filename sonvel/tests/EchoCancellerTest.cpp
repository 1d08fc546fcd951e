#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AudioFrame.h"
#include "EchoCanceller.h"
#include "HighPassFilter.h"
#include "TestSignals.h"

namespace {
struct Capture {
  std::vector<std::vector<int16_t>> delivered;
  std::vector<uint32_t> seqs;
  static void Callback(void* user, AudioFrame* frame, const int16_t* samples, int lenBytes) {
    auto* self = static_cast<Capture*>(user);
    self->delivered.emplace_back(samples, samples + lenBytes / 2);
    self->seqs.push_back(frame->seq);
  }
};

// A device's view: it owns one frame at a time and hands it in.
struct Device {
  explicit Device(int bytes = 640) : frame(new AudioFrame(bytes)) {}
  ~Device() { delete frame; }
  AudioFrame* frame;
  uint32_t seq = 0;
  void Fill(int16_t value) {
    for (int i = 0; i < frame->SampleCount(); ++i) frame->data[i] = value;
    frame->seq = seq++;
  }
};
}  // namespace

TEST(EchoCanceller, InitAcceptsOnly16kHzAnd20ms) {
  struct Case {
    int rate, ms, result;
  } cases[] = {{16000, 20, 1}, {8000, 20, 0}, {16000, 10, 0}, {22050, 20, 0}, {0, 0, 0}};
  for (const Case& c : cases) {
    EchoCanceller ec;
    EXPECT_EQ(c.result, ec.Init(c.rate, c.ms));
    EXPECT_EQ(c.result == 1, ec.Ready());
  }
}

// While the canceller is not ready (before Init, after Reset, after a
// refused Init) a device keeps its own frame: it is never handed null.
TEST(EchoCanceller, NotReadyLeavesTheDeviceItsOwnFrame) {
  EchoCanceller ec;
  Capture cap;
  ec.SetCallback(&cap, &Capture::Callback);
  Device near, far;
  for (int round = 0; round < 3; ++round) {
    if (round == 1) ec.Init(8000, 20);
    if (round == 2) {
      ec.Init(16000, 20);
      ec.Reset();
    }
    AudioFrame* own = near.frame;
    EXPECT_EQ(0, ec.OnNearFrame(&near.frame));
    EXPECT_EQ(own, near.frame);
    AudioFrame* ownFar = far.frame;
    EXPECT_EQ(0, ec.OnFarFrame(&far.frame));
    EXPECT_EQ(ownFar, far.frame);
  }
  EXPECT_TRUE(cap.delivered.empty());
  AudioFrame* none = nullptr;
  EXPECT_EQ(0, ec.OnNearFrame(&none));
  EXPECT_EQ(0, ec.OnNearFrame(nullptr));
}

// Capture without playback: nothing was played, so each frame goes on at
// once (against a dither reference), high-pass filtered, unchanged with
// cancelling off.
TEST(EchoCanceller, CaptureWithoutPlaybackDeliversEachFrameAtOnce) {
  for (int aec : {0, 1}) {
    SCOPED_TRACE(aec);
    EchoCanceller ec;
    ASSERT_EQ(1, ec.Init(16000, 20));
    ec.SetAec(aec);
    Capture cap;
    ec.SetCallback(&cap, &Capture::Callback);
    Device dev;
    const std::vector<int16_t> speech = testsig::ToPcm(testsig::WhiteNoise(320 * 12, 2000.0, 5));
    std::vector<int16_t> filtered(speech);
    HighPassFilter hp;
    hp.Apply(filtered.data(), static_cast<int>(filtered.size()));
    for (int k = 0; k < 12; ++k) {
      AudioFrame* handed = dev.frame;
      std::memcpy(dev.frame->data, &speech[k * 320], 640);
      dev.frame->seq = k;
      dev.frame->time = 20 * (k + 1);
      EXPECT_EQ(1, ec.OnNearFrame(&dev.frame));
      ASSERT_NE(nullptr, dev.frame);
      EXPECT_NE(handed, dev.frame);
      ASSERT_EQ(static_cast<size_t>(k + 1), cap.delivered.size());
    }
    for (size_t j = 0; j < cap.delivered.size(); ++j) {
      EXPECT_EQ(j, cap.seqs[j]);
      const std::vector<int16_t> input(filtered.begin() + j * 320, filtered.begin() + (j + 1) * 320);
      if (aec == 0) {
        EXPECT_EQ(input, cap.delivered[j]);
      } else if (j == 0) {
        EXPECT_NE(input, cap.delivered[j]);  // the bank-delayed near, not the input
      }
    }
  }
}

TEST(EchoCanceller, PlaybackWithoutCaptureDeliversNothing) {
  EchoCanceller ec;
  ASSERT_EQ(1, ec.Init(16000, 20));
  ec.SetAec(1);
  Capture cap;
  ec.SetCallback(&cap, &Capture::Callback);
  Device far;
  for (int k = 0; k < 20; ++k) {
    far.Fill(static_cast<int16_t>(100 * k));
    far.frame->time = 20 * (k + 1);
    EXPECT_EQ(1, ec.OnFarFrame(&far.frame));
    EXPECT_EQ(0, ec.QueuedFrames());
  }
  EXPECT_TRUE(cap.delivered.empty());
}

namespace {
// Hands frames in as a schedule says: "N3@60" is near frame 3 handed in at
// 60 ms, "F0@20" far frame 0. Far frame k holds the value 100 + k; each
// delivery records the near frame's seq and which far frame was played at
// its time (-1 for dither: none). The reference goes to the core one frame
// ahead (its base delay takes it back), so near frame k also waits for far
// frame k + 1.
struct PairingRun {
  std::vector<uint32_t> seqs;
  std::vector<int> references;
  EchoCanceller* ec = nullptr;
  static void Callback(void* user, AudioFrame* frame, const int16_t*, int) {
    auto* self = static_cast<PairingRun*>(user);
    self->seqs.push_back(frame->seq);
    const int16_t v = self->ec->LastReference().data[0];
    self->references.push_back(v >= 100 ? v - 100 - 1 : -1);
  }
};

PairingRun RunSchedule(const std::vector<std::string>& schedule) {
  EchoCanceller ec;
  PairingRun run;
  run.ec = &ec;
  if (ec.Init(16000, 20) != 1) return run;
  ec.SetCallback(&run, &PairingRun::Callback);
  Device near, far;
  for (const std::string& event : schedule) {
    const size_t at = event.find('@');
    const uint32_t seq = static_cast<uint32_t>(std::stoul(event.substr(1, at - 1)));
    const uint32_t time = static_cast<uint32_t>(std::stoul(event.substr(at + 1)));
    Device& dev = event[0] == 'N' ? near : far;
    dev.Fill(static_cast<int16_t>(event[0] == 'N' ? 1000 : 100 + seq));
    dev.frame->seq = seq;
    dev.frame->time = time;
    if (event[0] == 'N')
      ec.OnNearFrame(&dev.frame);
    else
      ec.OnFarFrame(&dev.frame);
  }
  return run;
}
}  // namespace

// Each near frame is paired with the far frame played at the time it was
// captured, whatever the order in which the device threads hand them in: a
// late thread's burst of one kind changes no pair. A near frame waits for
// its far frame; before anything was played it goes on with dither.
TEST(EchoCanceller, PairsEachNearFrameWithTheFarFramePlayedAtItsTime) {
  struct Case {
    const char* what;
    std::vector<std::string> schedule;
    std::vector<uint32_t> seqs;
    std::vector<int> references;
  } cases[] = {
      {"alternating", {"N0@20", "F0@20", "N1@40", "F1@40", "N2@60", "F2@60", "N3@80", "F3@80", "F4@100"},
       {0, 1, 2, 3}, {-1, 1, 2, 3}},  // nothing was played before near frame 0 came
      {"far first", {"F0@21", "N0@21", "F1@41", "N1@41", "F2@61", "N2@61", "F3@81", "N3@81", "F4@101"},
       {0, 1, 2, 3}, {0, 1, 2, 3}},
      {"late far thread",
       {"N0@20", "F0@20", "N1@40", "F1@40", "N2@60", "F2@60", "N3@80", "N4@100", "N5@120", "F3@121", "F4@121",
        "F5@121", "N6@140", "F6@140", "F7@160"},
       {0, 1, 2, 3, 4, 5, 6}, {-1, 1, 2, 3, 4, 5, 6}},
      {"late near thread",
       {"N0@20", "F0@20", "N1@40", "F1@40", "N2@60", "F2@60", "F3@80", "F4@100", "F5@120", "N3@121", "N4@121",
        "N5@121", "F6@140", "N6@140", "F7@160"},
       {0, 1, 2, 3, 4, 5, 6}, {-1, 1, 2, 3, 4, 5, 6}},
      // Playback starts 60 ms after capture: far frame 0 plays with near frame 3.
      {"playback starts later",
       {"N0@20", "N1@40", "N2@60", "F0@80", "N3@80", "N4@100", "F1@100", "N5@120", "F2@120", "F3@140"},
       {0, 1, 2, 3, 4, 5}, {-1, -1, -1, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PairingRun run = RunSchedule(c.schedule);
    EXPECT_EQ(c.seqs, run.seqs);
    EXPECT_EQ(c.references, run.references);
  }
}

// A near frame waits for its far audio only so long: when the playback
// stalls or stops, the waiting frames go on (with dither) and the queue
// never holds more than its limit.
TEST(EchoCanceller, NearFramesWaitForTheirFarAudioOnlySoLong) {
  std::vector<std::string> schedule = {"N0@20", "F0@20", "N1@40", "F1@40", "N2@60", "F2@60"};
  for (int k = 3; k < 30; ++k) schedule.push_back("N" + std::to_string(k) + "@" + std::to_string(20 * (k + 1)));
  const PairingRun run = RunSchedule(schedule);
  ASSERT_EQ(30u, run.seqs.size());
  for (size_t j = 0; j < run.seqs.size(); ++j) EXPECT_EQ(j, run.seqs[j]);
  EXPECT_EQ(1, run.references[1]);
  EXPECT_EQ(-1, run.references.back());
}

// An all-zero frame from the play callback is played as low-level noise (0 to
// 15 before the high-pass filter), not as digital silence.
TEST(EchoCanceller, PreparePlaybackDithersSilence) {
  EchoCanceller ec;
  std::vector<int16_t> frame(320, 0);
  EXPECT_EQ(0, ec.PreparePlayback(frame.data(), 640));
  bool nonZero = false;
  for (int16_t v : frame) {
    EXPECT_LE(std::abs(v), 32);
    nonZero = nonZero || v != 0;
  }
  EXPECT_TRUE(nonZero);
  std::vector<int16_t> loud(320, 0), expected(320, 0);
  loud[10] = expected[10] = 20000;
  ec.PreparePlayback(loud.data(), 640);
  HighPassFilter hp;
  hp.Apply(expected.data(), 320);
  EXPECT_NE(loud, expected);  // the playback filter already carries the dither frame's state
  EXPECT_EQ(0, ec.PreparePlayback(nullptr, 640));
  std::vector<int16_t> shortFrame(100, 0);
  EXPECT_EQ(0, ec.PreparePlayback(shortFrame.data(), 200));
}

// Frames of another size or without data are refused like those of a
// canceller that is not ready: the device keeps its own frame, and the pool
// keeps only whole frames.
TEST(EchoCanceller, RefusesFramesOfAnotherSize) {
  EchoCanceller ec;
  ASSERT_EQ(1, ec.Init(16000, 20));
  ec.SetAec(1);
  Capture cap;
  ec.SetCallback(&cap, &Capture::Callback);
  Device odd(320), empty(0), near;
  AudioFrame* own = odd.frame;
  EXPECT_EQ(0, ec.OnNearFrame(&odd.frame));
  EXPECT_EQ(own, odd.frame);
  own = empty.frame;
  EXPECT_EQ(0, ec.OnFarFrame(&empty.frame));
  EXPECT_EQ(own, empty.frame);
  EXPECT_EQ(0, ec.QueuedFrames());
  for (int k = 0; k < 8; ++k) {
    near.Fill(7);
    near.frame->time = 20 * (k + 1);
    ec.OnNearFrame(&near.frame);
    ASSERT_EQ(640, near.frame->len);
  }
  EXPECT_EQ(8u, cap.delivered.size());
}
