#include <gtest/gtest.h>
#include <windows.h>

#include "AudioFrame.h"
#include "AutoGain.h"
#include "CallbackRecorder.h"
#include "LogCapture.h"
#include "SonvelAudio.h"
#include "VolumeMixer.h"

// Run where the system has no sound device (with-no-sound.sh).

// Both engines exist without devices, list none, and report that capture
// and playback could not start; nothing ever reaches the callbacks. The log
// names the device and step that failed with the system's code.
TEST(NoSoundDevice, StartsReportFailure) {
  for (int useAec : {1, 0}) {
    SCOPED_TRACE(useAec);
    CLogCapture log;
    ASSERT_EQ(1, TZAUDIO_Init(useAec, 16000));
    EXPECT_EQ(0, TZAUDIO_GetCapDevicesCount());
    EXPECT_EQ(0, TZAUDIO_GetPlayDevicesCount());
    char name[64];
    EXPECT_EQ(0, TZAUDIO_GetCapDeviceName(0, name, sizeof(name)));
    CallbackRecorder r;
    EXPECT_EQ(0, TZAUDIO_StartCapture(-1, &r, &CallbackRecorder::OnCapture, TZAUDIO_CAPTURE_ACCESS));
    EXPECT_EQ(0, TZAUDIO_StartPlay(-1, &r, &CallbackRecorder::OnPlay, TZAUDIO_PLAY_ACCESS));
    EXPECT_EQ(0, TZAUDIO_StartCapture(3, &r, &CallbackRecorder::OnCapture, TZAUDIO_CAPTURE_ACCESS));
    TZAUDIO_StopCapture();
    TZAUDIO_StopPlay();
    // A bounded observation, not a wait for a step: a thread a failed start
    // left running by mistake gets time to call back, which it may not.
    Sleep(100);
    EXPECT_EQ(0, r.CaptureCalls());
    EXPECT_EQ(0, r.PlayCalls());
    EXPECT_EQ(1, TZAUDIO_Release());
    if (useAec) {
      EXPECT_TRUE(log.Has("sonvel", {"capture (DirectSound): creating the device failed (HRESULT 0x8"})) << log.Lines();
      EXPECT_TRUE(log.Has("sonvel", {"playback (DirectSound): creating the device failed (HRESULT 0x8"}))
          << log.Lines();
    } else {
      EXPECT_TRUE(log.Has("sonvel", {"capture (wave): opening the device failed (MMRESULT "})) << log.Lines();
      EXPECT_TRUE(log.Has("sonvel", {"playback (wave): opening the device failed (MMRESULT "})) << log.Lines();
    }
  }
}

// Without a mixer the controls open nothing and the automatic gain has
// nothing to steer.
TEST(NoSoundDevice, MixerControlsOpenNothing) {
  VolumeMixer mixer;
  EXPECT_EQ(0, mixer.OpenInputControl(0));
  EXPECT_EQ(0, mixer.OpenOutputControl(0));
  EXPECT_EQ(-1, mixer.Input().GetVolume());
  EXPECT_EQ(-1, mixer.Output().GetVolume());
  AutoGain gain;
  gain.SetMicrophone(&mixer.Output());
  AudioFrame loud(640);
  for (int i = 0; i < 320; ++i) loud.data[i] = 32000;
  EXPECT_EQ(0, gain.Run(nullptr, &loud));
  mixer.CloseInputControl();
  mixer.CloseOutputControl();
}
