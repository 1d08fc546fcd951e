#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cmath>

#include "AudioFrame.h"
#include "AutoGain.h"
#include "InputVolumeControl.h"
#include "OutputVolumeControl.h"
#include "VolumeMixer.h"

namespace {
// Whether the mixer of wave-in device 0 reports a recording destination.
bool SystemHasRecordingLine() {
  HMIXER mixer = nullptr;
  if (mixerOpen(&mixer, 0, 0, 0, MIXER_OBJECTF_WAVEIN) != MMSYSERR_NOERROR) return false;
  MIXERLINEA line = {};
  line.cbStruct = sizeof(line);
  line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
  const bool found = mixerGetLineInfoA(reinterpret_cast<HMIXEROBJ>(mixer), &line,
                                       MIXER_GETLINEINFOF_COMPONENTTYPE | MIXER_OBJECTF_HMIXER) == MMSYSERR_NOERROR;
  mixerClose(mixer);
  return found;
}

// A frame whose peak lies `dbBelowFullScale` under full scale.
void FillPeak(AudioFrame* frame, double dbBelowFullScale) {
  const double peak = 32767.0 * std::pow(10.0, -dbBelowFullScale / 20.0);
  for (int i = 0; i < frame->len / 2; ++i) frame->data[i] = static_cast<int16_t>(peak * std::sin(i * 0.3));
  frame->data[10] = static_cast<int16_t>(peak);
  frame->vad = 1;
}

class OutputControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(1, control_.Open(-1, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS)) << "no speakers line";
    original_ = control_.GetVolume();
  }
  void TearDown() override {
    if (original_ >= 0) control_.SetVolume(original_);
  }
  OutputVolumeControl control_;
  int original_ = -1;
};
}  // namespace

// The recording volume follows what the system reports: with a recording
// line the control opens and reads a volume in range; without one (Wine's
// mixer has none) it opens nothing and every value is "none", without harm.
TEST(InputVolumeControl, FollowsWhatTheSystemReports) {
  InputVolumeControl control;
  const int opened = control.Open(0);
  if (SystemHasRecordingLine()) {
    EXPECT_EQ(1, opened);
    if (control.CurrentSource() >= 0 && control.Maximum() >= 0) {
      EXPECT_GE(control.GetVolume(), control.Minimum());
      EXPECT_LE(control.GetVolume(), control.Maximum());
    }
  } else {
    EXPECT_EQ(0, opened);
    EXPECT_FALSE(control.IsOpen());
    EXPECT_EQ(-1, control.GetVolume());
    EXPECT_EQ(-1, control.Maximum());
    EXPECT_EQ(0, control.Enabled());
    control.SetVolume(1000);
  }
  EXPECT_EQ(0, control.Open(57));
  EXPECT_EQ(-1, control.GetVolume());
  control.Close();
  control.Close();
}

TEST_F(OutputControlTest, ReadsAndWritesTheSpeakersVolume) {
  EXPECT_EQ(1, control_.Enabled());
  ASSERT_GE(control_.Maximum(), control_.Minimum() + 1000);
  const int target = control_.Minimum() + (control_.Maximum() - control_.Minimum()) / 3;
  control_.SetVolume(target);
  const int stored = control_.GetVolume();
  EXPECT_NEAR(target, stored, 2);
  OutputVolumeControl reader;
  ASSERT_EQ(1, reader.Open(-1, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS));
  EXPECT_EQ(stored, reader.GetVolume());
  // Values outside the range are not written.
  control_.SetVolume(control_.Maximum() + 1);
  control_.SetVolume(control_.Minimum() - 1);
  EXPECT_EQ(stored, reader.GetVolume());
  if (control_.HasMute()) {
    const int muted = control_.GetMute();
    control_.SetMute(1);
    EXPECT_EQ(1, reader.GetMute());
    control_.SetMute(0);
    EXPECT_EQ(0, reader.GetMute());
    control_.SetMute(muted);
  }
  control_.Close();
  EXPECT_EQ(-1, control_.GetVolume());
  EXPECT_EQ(-1, control_.GetMute());
}

TEST(OutputVolumeControl, AMissingLineOpensNothing) {
  OutputVolumeControl control;
  EXPECT_EQ(0, control.Open(-1, MIXERLINE_COMPONENTTYPE_DST_TELEPHONE));
  EXPECT_FALSE(control.IsOpen());
  EXPECT_EQ(-1, control.GetVolume());
  control.SetVolume(100);
  control.SetMute(1);
  EXPECT_EQ(0, control.Open(57, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS));
}

// The automatic gain turns a real mixer control down when the captured
// frame clips: a peak of -0.5 dB acts at once by -576 (three steps of 192).
TEST_F(OutputControlTest, AutomaticGainActsThroughTheRealControl) {
  // The mixer may store the volume in its own units: what it reads back is
  // the volume the gain starts from.
  control_.SetVolume(60000);
  const int start = control_.GetVolume();
  ASSERT_NEAR(60000, start, 2);
  AutoGain gain;
  gain.SetMicrophone(&control_);
  AudioFrame loud(640);
  FillPeak(&loud, 0.5);
  EXPECT_EQ(1, gain.Run(nullptr, &loud));
  OutputVolumeControl reader;
  ASSERT_EQ(1, reader.Open(-1, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS));
  EXPECT_EQ(start - 576, gain.LastVolumeSet());
  EXPECT_NEAR(start - 576, reader.GetVolume(), 2);
}

// The call's mixer opens the speakers whatever device it is given, and puts
// nothing in place of a recording line the system does not have.
TEST(VolumeMixer, OpensTheSpeakersAndSurvivesAMissingRecordingLine) {
  VolumeMixer mixer;
  EXPECT_EQ(1, mixer.OpenOutputControl(3));
  EXPECT_TRUE(mixer.Output().IsOpen());
  EXPECT_EQ(SystemHasRecordingLine() ? 1 : 0, mixer.OpenInputControl(0));
  if (!SystemHasRecordingLine()) {
    EXPECT_EQ(-1, mixer.InputVolumeAtOpen());
  }
  mixer.CloseInputControl();
  mixer.CloseOutputControl();
  EXPECT_FALSE(mixer.Output().IsOpen());
}
