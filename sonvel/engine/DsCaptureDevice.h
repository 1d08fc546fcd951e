#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include "DsDeviceSupport.h"
#include "FrameEntry.h"
#include "NamedThread.h"

class AudioFrame;

// Captures through DirectSound into a looping buffer of 30 blocks of 20 ms.
// Its thread wakes at the end of every block and hands each whole frame
// waiting in the buffer to the engine; a buffer that captures nothing after
// it started is made anew.
class DsCaptureDevice : public NamedThread {
 public:
  enum { kBlocks = 30, kScratchBytes = 4096 };

  DsCaptureDevice() = default;
  ~DsCaptureDevice() override;

  // index selects an entry of the capture list; outside it, the default
  // device. 1 when the device captures, 0 when it could not be opened.
  int Open(int index, const WAVEFORMATEX* format, int frameBytes);
  void Stop();
  void Close();
  void SetEntry(void* engine, FrameEntry entry);
  unsigned Run() override;

 private:
  enum ReadResult { kReadOne, kNothingToRead, kReadFailed };
  HRESULT StartCapture();
  // Creates the looping buffer with its notifications and starts it.
  HRESULT StartBuffer();
  void ReleaseBuffer();
  void RestartSilentBuffer(int attempt);
  ReadResult ReadFrame(void* destination, DWORD length);

  IDirectSoundCapture* capture_ = nullptr;
  IDirectSoundCaptureBuffer* buffer_ = nullptr;
  IDirectSoundNotify* notify_ = nullptr;
  WAVEFORMATEX format_ = {};
  DSBPOSITIONNOTIFY positions_[kBlocks] = {};
  DWORD bufferSize_ = 0;
  DWORD readOffset_ = 0;
  DWORD block_ = 0;
  volatile LONG capturing_ = 0;
  void* engine_ = nullptr;
  FrameEntry entry_ = nullptr;
  int frameBytes_ = 0;
  char scratch_[kScratchBytes];
  DsThreadSignals signals_;
  AudioFrame* frame_ = nullptr;
  DWORD counter_ = 0;
};
