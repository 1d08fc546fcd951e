#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <memory>

#include "FrameEntry.h"
#include "WaveDevice.h"

class AudioFrame;
class Resampler;

// Records the sound card at 8000 Hz in buffers of 20 ms and hands each one,
// converted to the engine rate, to the engine as one frame.
class WaveInDevice : public WaveDevice<HWAVEIN> {
 public:
  enum { kBufferBytes = 320, kBlockBytes = 640, kH323Marker = 512 };

  WaveInDevice();
  ~WaveInDevice();

  // noCapture set: the card's buffers are ignored; only HandleBuffer calls
  // from outside (the narrow-band feed) produce frames.
  void SetEntry(void* engine, FrameEntry entry, void* noCapture);
  int Open(UINT deviceId, const WAVEFORMATEX* engineFormat, int frameBytes);
  void Stop();

  // Turns one buffer of 8000-Hz samples into a frame for the engine, and
  // queues the buffer again unless it carries the narrow-band marker.
  void HandleBuffer(WAVEHDR* header);

 private:
  static void CALLBACK OnDriverMessage(HWAVEIN handle, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR);
  static void OnReturned(void* self, WAVEHDR* header);
  void Requeue(WAVEHDR* header);
  void Release();

  WAVEFORMATEX deviceFormat_;
  WAVEFORMATEX engineFormat_;
  std::unique_ptr<Resampler> resampler_;
  AudioFrame* frame_ = nullptr;
  char blocks_[kBuffers][kBlockBytes];
  DWORD counter_ = 0;
  void* engine_ = nullptr;
  FrameEntry entry_ = nullptr;
  void* noCapture_ = nullptr;
  CRITICAL_SECTION handlerLock_;  // one buffer at a time reaches the engine
};
