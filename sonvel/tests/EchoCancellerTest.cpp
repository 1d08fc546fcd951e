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

// Capture without playback: each pairing finds three near frames and passes
// on the oldest; the first delivery is the fresh holding buffer (zeros), the
// following ones are the earlier frames, high-pass filtered, one pairing late.
TEST(EchoCanceller, CaptureWithoutPlaybackDeliversEachFrameOnePairingLate) {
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
      EXPECT_EQ(1, ec.OnNearFrame(&dev.frame));
      ASSERT_NE(nullptr, dev.frame);
      EXPECT_NE(handed, dev.frame);
    }
    ASSERT_EQ(10u, cap.delivered.size());  // the first two frames wait for a third
    EXPECT_EQ(std::vector<int16_t>(320, 0), cap.delivered[0]);
    EXPECT_EQ(0u, cap.seqs[0]);
    if (aec == 0) {
      for (size_t j = 1; j < cap.delivered.size(); ++j)
        EXPECT_EQ(std::vector<int16_t>(filtered.begin() + (j - 1) * 320, filtered.begin() + j * 320),
                  cap.delivered[j]);
    } else {
      // Cancelled against dither: the output is the bank-delayed near, not the input.
      EXPECT_NE(std::vector<int16_t>(filtered.begin(), filtered.begin() + 320), cap.delivered[1]);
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
    EXPECT_EQ(1, ec.OnFarFrame(&far.frame));
    EXPECT_LE(ec.QueuedFrames(), 2);
  }
  EXPECT_TRUE(cap.delivered.empty());
}

// The pairing table: kinds of the three queued frames (oldest first) decide
// which pair is processed. Each near frame carries its own value, so the
// deliveries show which near frames went through, in order.
TEST(EchoCanceller, PairsQueuedFramesByTheirKinds) {
  struct Case {
    std::string kinds;                 // order of arrival: N near, F far
    std::vector<uint32_t> delivered;   // seq of the near frame that triggered each delivery
  } cases[] = {
      {"FFF", {}},
      {"FFN", {}},
      {"FNF", {0}},
      {"NFN", {0}},
      {"NNF", {0}},
      {"NNN", {0}},
      {"NFNFNF", {0, 1}},
      {"NNFF", {0}},
      {"NNFNF", {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    EchoCanceller ec;
    ASSERT_EQ(1, ec.Init(16000, 20));
    Capture cap;
    ec.SetCallback(&cap, &Capture::Callback);
    Device near, far;
    for (char k : c.kinds) {
      if (k == 'N') {
        near.Fill(static_cast<int16_t>(1000 + near.seq));
        ec.OnNearFrame(&near.frame);
      } else {
        far.Fill(50);
        ec.OnFarFrame(&far.frame);
      }
    }
    EXPECT_EQ(c.delivered, cap.seqs);
  }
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
    ec.OnNearFrame(&near.frame);
    ASSERT_EQ(640, near.frame->len);
  }
  EXPECT_EQ(6u, cap.delivered.size());
}
