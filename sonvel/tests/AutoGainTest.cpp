/*
 * Checks how AutoGain steps a microphone volume: each case feeds near frames with a chosen peak
 * and voice flags through a fresh gain, wired to a mock control, then compares the final volume,
 * the gain's accumulator and how many writes the control took. Other tests check that Run returns
 * 0 when there is no control, when the control reads -1 and when the frame is empty. A further
 * test checks that remote talk lowers a loud microphone. The last test checks that LevelMeter
 * holds a peak and lets it fall by 1 dB per frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioFrame.h"
#include "AutoGain.h"
#include "IVolumeControl.h"
#include "LevelMeter.h"

namespace {
// Serves a fixed volume within [min_, max_]. SetVolume ignores values outside that range and logs
// each accepted value in writes_, so writes_ counts only the changes that took effect. Setting
// broken_ makes GetVolume report -1.
class MockVolume : public IVolumeControl {
 public:
  MockVolume(int volume, int minimum, int maximum) : volume_(volume), min_(minimum), max_(maximum) {}
  int Enabled() override { return 1; }
  int Steps() override { return 0; }
  int Minimum() override { return min_; }
  int Maximum() override { return max_; }
  int GetVolume() override { return broken_ ? -1 : volume_; }
  void SetVolume(int v) override {
    if (v < min_ || v > max_) return;
    volume_ = v;
    writes_.push_back(v);
  }
  int volume_, min_, max_;
  bool broken_ = false;
  std::vector<int> writes_;
};

// A near frame whose largest sample lies at peakDb below full scale.
void FillFrame(AudioFrame& frame, double peakDb, int vad) {
  // The peak is 32768 scaled by 10^(peakDb/20): -0.5 dB gives 32768 * 0.9441, about 30936. The
  // other samples are only a third or a quarter of that, so sample 100 alone sets the frame's
  // peak.
  const int peak = static_cast<int>(std::lround(32768.0 * std::pow(10.0, peakDb / 20.0)));
  for (int i = 0; i < 320; ++i) frame.data[i] = static_cast<int16_t>(i % 2 ? peak / 3 : -peak / 4);
  // The peak is capped at 32767, because a 0 dB peak rounds to 32768, which does not fit in
  // int16_t.
  frame.data[100] = static_cast<int16_t>(std::min(peak, 32767));
  frame.vad = vad;
}

// One run of identical frames: the near peak, the near and far voice flags, and how many frames to
// feed.
struct Step {
  double peakDb;
  int nearVad, farVad, frames;
};
}  // namespace

// The gain rules as a table: frames played through a fresh gain against a
// mock microphone control, then the volume and accumulator that result.
TEST(AutoGain, StepsTheMicrophoneVolumeByTheRules) {
  struct Case {
    const char* name;
    int volume, minimum, maximum;
    std::vector<Step> steps;
    int finalVolume, accumulator, writes;
  } cases[] = {
      {"peak -0.5 dB acts at once: -3 steps", 20000, 0, 65535, {{-0.5, 1, 0, 1}}, 20000 - 576, 0, 1},
      {"peak -3 dB votes -288 and waits", 20000, 0, 65535, {{-3.0, 1, 0, 1}}, 20000, -288, 0},
      {"raised accumulator then peak -0.5 dB: +1 step", 20000, 0, 65535,
       {{-20.0, 1, 0, 15}, {-0.5, 1, 0, 1}}, 20000 + 192, 0, 1},
      {"quiet near speech: +4 steps on the fifth-frame check", 20000, 0, 65535, {{-20.0, 1, 0, 16}}, 20768, 0, 1},
      {"fifteen quiet frames: no check reached 576 yet", 20000, 0, 65535, {{-20.0, 1, 0, 15}}, 20000, 720, 0},
      {"speech between -9 and -6 dB lowers", 20000, 0, 65535, {{-7.0, 1, 0, 16}}, 20000 - 768, 0, 1},
      {"volume below 5631 is raised first", 3000, 0, 65535, {{-40.0, 0, 0, 1}}, 5631, 0, 1},
      {"result below the floor is raised to it", 6000, 0, 65535, {{-0.5, 1, 0, 1}}, 5631 + 3072, 0, 1},
      {"floor follows a higher minimum", 9000, 7000, 65535, {{-0.5, 1, 0, 1}}, 7000 + 3072, 0, 1},
      {"result above the maximum is limited", 65000, 0, 65535, {{-20.0, 1, 0, 16}}, 65535, 0, 1},
      {"no speech, quiet: nothing moves", 20000, 0, 65535, {{-40.0, 0, 0, 40}}, 20000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame counter is static and shared by every AutoGain, so it is reset before each case;
    // otherwise the fifth-frame checks would fall at other frames.
    AutoGain::ResetFrameCounter();
    MockVolume mic(c.volume, c.minimum, c.maximum);
    AutoGain gain;
    gain.SetMicrophone(&mic);
    AudioFrame near(640), far(640);
    for (const Step& s : c.steps) {
      FillFrame(near, s.peakDb, s.nearVad);
      far.vad = s.farVad;
      for (int i = 0; i < s.frames; ++i) ASSERT_EQ(1, gain.Run(&far, &near));
    }
    EXPECT_EQ(c.finalVolume, mic.volume_);
    EXPECT_EQ(c.accumulator, gain.Accumulator());
    // Rejected SetVolume calls are not counted, so a clamped result still counts as one write.
    EXPECT_EQ(c.writes, static_cast<int>(mic.writes_.size()));
  }
}

// Run returns 0 in three cases: with no control set, with a control whose GetVolume returns -1,
// and with a zero-length frame. In none of them is the volume written.
TEST(AutoGain, DoesNothingWithoutAReadableControl) {
  AudioFrame near(640);
  FillFrame(near, -0.5, 1);
  AutoGain gain;
  EXPECT_EQ(0, gain.Run(nullptr, &near));
  MockVolume mic(20000, 0, 65535);
  mic.broken_ = true;
  gain.SetMicrophone(&mic);
  EXPECT_EQ(0, gain.Run(nullptr, &near));
  EXPECT_TRUE(mic.writes_.empty());
  AudioFrame empty(0);
  mic.broken_ = false;
  EXPECT_EQ(0, gain.Run(nullptr, &empty));
}

// While the remote side talks (far average above 0.8) and the near frame is
// fairly loud, the votes lower the volume.
TEST(AutoGain, RemoteTalkLowersALoudMicrophone) {
  AutoGain::ResetFrameCounter();
  MockVolume mic(30000, 0, 65535);
  AutoGain gain;
  gain.SetMicrophone(&mic);
  AudioFrame near(640), far(640);
  FillFrame(near, -10.0, 1);
  far.vad = 1;
  // 400 frames with the far voice flag set push the far average above 0.8.
  for (int i = 0; i < 400; ++i) gain.Run(&far, &near);
  EXPECT_GT(gain.FarAverage(), 0.8);
  EXPECT_LT(mic.volume_, 30000);
}

TEST(LevelMeter, HoldsThePeakAndDecaysItByOneDecibel) {
  LevelMeter meter;
  std::vector<int16_t> loud(320, 16384), quiet(320, 328);
  double level, peak, floor;
  meter.Measure(loud.data(), 320, &level, &peak, &floor);
  // 16384 is half of full scale: 20*log10(0.5) = -6.02 dB.
  EXPECT_NEAR(-6.02, level, 0.01);
  EXPECT_NEAR(-6.02, peak, 0.01);
  meter.Measure(quiet.data(), 320, &level, &peak, &floor);
  EXPECT_NEAR(-40.0, level, 0.1);
  // The quiet frame (328, about -40 dB) is below the held peak, so the peak only decays by 1 dB,
  // from -6.02 to -7.02.
  EXPECT_NEAR(-7.02, peak, 0.01);
  EXPECT_NEAR(-40.5, floor, 0.1);
  std::vector<int16_t> zero(320, 0), full(320, -32768);
  meter.Measure(zero.data(), 320, &level, &peak, &floor);
  EXPECT_NEAR(-90.3, level, 0.1);  // at least one step of 32768
  meter.Measure(full.data(), 320, &level, &peak, &floor);
  EXPECT_DOUBLE_EQ(0.0, level);
}
