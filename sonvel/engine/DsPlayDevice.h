#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdint>

#include "DsDeviceSupport.h"
#include "FrameEntry.h"
#include "NamedThread.h"

class AudioFrame;

// Plays through a looping DirectSound buffer of 30 blocks of 20 ms. At the
// end of every block its thread reads back the audio the card has just
// played (zeroing it, so that a stall plays silence), hands it to the engine
// as the far frame and writes the frame the engine returns after the one
// written last (at first, two blocks ahead of the write cursor, and again
// where that place is no longer free). Each block read back is stamped with
// its place in the played stream and the time; a thread that woke late does
// so for every block played since, so the caller is asked for one frame per
// 20 ms played.
class DsPlayDevice : public NamedThread {
 public:
  enum { kBlocks = 30, kUnopenedBlock = 480 };

  DsPlayDevice() = default;
  ~DsPlayDevice() override;

  // index selects an entry of the playback list; outside it, the default
  // device. 1 when the buffer is ready, 0 otherwise.
  int Open(HWND window, const WAVEFORMATEX* format, int index);
  // Plays from the buffer's start on the device's thread. It overrides the
  // thread base's Start as well, so the thread itself is started through
  // StartThread only.
  int Start();
  void Stop();
  void Close();
  void SetEntry(FrameEntry entry, void* engine);
  unsigned Run() override;

 private:
  // Reads back one block into the frame; false when less than a whole block
  // beyond it has been played.
  bool ReadBack();
  void WriteFrame();

  IDirectSound8* sound_ = nullptr;
  IDirectSoundBuffer8* buffer_ = nullptr;
  IDirectSoundNotify* notify_ = nullptr;
  WAVEFORMATEX format_ = {};
  DSBPOSITIONNOTIFY positions_[kBlocks] = {};
  DWORD block_ = kUnopenedBlock;
  DWORD bufferSize_ = 0;
  DWORD writeOffset_ = 0;
  bool writePlaced_ = false;
  DWORD readBackOffset_ = 0;
  FrameEntry entry_ = nullptr;
  uint32_t readBackCounter_ = 0;
  void* engine_ = nullptr;
  DsThreadSignals signals_;
  AudioFrame* frame_ = nullptr;
};
