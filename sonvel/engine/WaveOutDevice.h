#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <memory>

#include "FrameEntry.h"
#include "WaveDevice.h"

class AudioFrame;
class Resampler;

// Plays at 8000 Hz through the sound card in buffers of 20 ms. Each buffer
// that comes back has just been played: its audio goes to the engine as the
// far frame, and the frame the engine returns is played in the same buffer.
class WaveOutDevice : public WaveDevice<HWAVEOUT> {
 public:
  enum { kBufferBytes = 320 };

  WaveOutDevice();
  ~WaveOutDevice();

  int Open(UINT deviceId, const WAVEFORMATEX* callerFormat, int frameBytes);
  void Stop();
  void SetEntry(FrameEntry entry, void* engine);
  void GetFormat(WAVEFORMATEX* format) const;

 private:
  static void CALLBACK OnDriverMessage(HWAVEOUT handle, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR);
  static void OnReturned(void* self, WAVEHDR* header);
  void Refill(WAVEHDR* header);
  bool Write(WAVEHDR* header);
  void Release();

  UINT deviceId_ = WAVE_MAPPER;
  WAVEFORMATEX deviceFormat_;
  WAVEFORMATEX callerFormat_;
  std::unique_ptr<Resampler> toDevice_;
  std::unique_ptr<Resampler> toCaller_;
  AudioFrame* frame_ = nullptr;
  char blocks_[kBuffers][kBufferBytes];
  DWORD counter_ = 0;
  FrameEntry entry_ = nullptr;
  void* engine_ = nullptr;
};
