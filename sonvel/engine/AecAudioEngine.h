#pragma once
#include "AudioEngineBase.h"
#include "DsCaptureDevice.h"
#include "DsPlayDevice.h"

// The engine on DirectSound: both devices run at the engine format on
// threads of their own, and the playback device hands the audio it has just
// played to the echo canceller as the far-end reference.
class AecAudioEngine : public AudioEngineBase {
 public:
  explicit AecAudioEngine(int sampleRate);
  ~AecAudioEngine() override;

  void GiveH323Audio(WAVEHDR*) override {}
  int GetCapDevicesCount() override;
  int GetCapDeviceName(int index, char* buf, int len) override;
  int GetPlayDevicesCount() override;
  int GetPlayDeviceName(int index, char* buf, int len) override;
  int StartCapture(int device, void* user, AudioCaptureCallback callback, const char* access) override;
  void StopCapture() override;
  int StartPlay(int device, void* user, AudioPlayCallback callback, const char* access) override;
  void StopPlay() override;
  void GetFormat(WAVEFORMATEX* format) override;

 private:
  DsCaptureDevice capture_;
  DsPlayDevice play_;
};
