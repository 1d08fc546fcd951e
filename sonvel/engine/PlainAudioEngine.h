#pragma once
#include "AudioEngineBase.h"

class WaveInDevice;
class WaveOutDevice;

// The engine on the Windows wave functions: the card runs at 8000 Hz and the
// devices convert to and from the engine rate. It also takes narrow-band
// audio from the caller in place of the microphone (GiveH323Audio).
class PlainAudioEngine : public AudioEngineBase {
 public:
  explicit PlainAudioEngine(int sampleRate);
  ~PlainAudioEngine() override;

  void GiveH323Audio(WAVEHDR* header) override;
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
  static void DeliverH323Chunk(void* engine, const uint8_t* chunk);

  WaveInDevice* waveIn_ = nullptr;
  WaveOutDevice* waveOut_ = nullptr;
};
