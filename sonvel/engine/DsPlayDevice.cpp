/*
 * Runs playback through a looping DirectSound buffer cut into kBlocks blocks of 20 ms of the
 * opened format. Open creates the device and the buffer, places a notification at the end of each
 * block and zeroes the buffer. Start rewinds, starts the device thread and plays the buffer
 * looping. Run wakes on each notification, reads back the played block with ReadBack, passes it to
 * the engine entry and writes the returned frame with WriteFrame. The interfaces, offsets and
 * frame are shared by caller and thread under signals_.lock.
 */
#include "DsPlayDevice.h"

#include <cstring>

#include "AudioFrame.h"
#include "ComApartment.h"
#include "DeviceFailure.h"
#include "ThreadName.h"
#include "DsDeviceList.h"

namespace {
// Position notify, volume and frequency control, global focus, the precise
// play cursor.
const DWORD kBufferFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLPOSITIONNOTIFY |
                           DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY;

}  // namespace

DsPlayDevice::~DsPlayDevice() {
  Stop();
  Close();
  delete frame_;
}

void DsPlayDevice::SetEntry(FrameEntry entry, void* engine) {
  entry_ = entry;
  engine_ = engine;
}

int DsPlayDevice::Open(HWND window, const WAVEFORMATEX* format, int index) {
  static const char kDevice[] = "playback (DirectSound)";
  // Reopening releases the interfaces of an earlier open. A step that fails below returns with
  // what was already created still held, for Close or the destructor to release.
  Close();
  if (!format) return 0;
  format_ = *format;
  ComApartment com;
  if (!com.Usable()) return DeviceFailedHr(kDevice, "starting COM", com.Result());

  const GUID guid = DsDeviceList::Guid(DsDeviceList::kPlayback, index);
  // An index outside the playback list yields GUID_NULL, which is passed as a null GUID so
  // DirectSound opens the default device.
  const bool byDefault = IsEqualGUID(guid, GUID_NULL) != 0;
  HRESULT hr = DirectSoundCreate8(byDefault ? nullptr : &guid, &sound_, nullptr);
  if (FAILED(hr)) {
    sound_ = nullptr;
    return DeviceFailedHr(kDevice, "creating the device", hr);
  }
  hr = sound_->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (FAILED(hr)) return DeviceFailedHr(kDevice, "setting the cooperative level", hr);

  // Bytes in 20 ms from rate and sample width alone: 16000 Hz at 16 bits gives 16000*20*16/8000 =
  // 640 bytes, and a buffer of 30*640 = 19200. A zero rate or width leaves block_ 0, which is
  // refused next.
  block_ = format_.nSamplesPerSec * 20 * format_.wBitsPerSample / 8000;
  bufferSize_ = block_ * kBlocks;
  if (block_ == 0) return DeviceFailedHr(kDevice, "taking the format", E_INVALIDARG);
  delete frame_;
  frame_ = new AudioFrame(static_cast<int>(block_));
  writeOffset_ = readBackOffset_ = 0;
  writePlaced_ = false;
  readBackCounter_ = 0;

  DSBUFFERDESC desc = {};
  desc.dwSize = sizeof(desc);
  desc.dwFlags = kBufferFlags;
  desc.dwBufferBytes = bufferSize_;
  desc.lpwfxFormat = &format_;
  IDirectSoundBuffer* first = nullptr;
  hr = sound_->CreateSoundBuffer(&desc, &first, nullptr);
  if (FAILED(hr)) return DeviceFailedHr(kDevice, "creating the buffer", hr);
  first->SetFormat(&format_);  // refused for secondary buffers; harmless
  hr = first->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer_));
  first->Release();
  if (FAILED(hr)) {
    buffer_ = nullptr;
    return DeviceFailedHr(kDevice, "asking for the buffer interface", hr);
  }
  hr = buffer_->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify_));
  if (FAILED(hr)) {
    notify_ = nullptr;
    return DeviceFailedHr(kDevice, "asking for notifications", hr);
  }
  // A failure is reported but the buffer is still zeroed; Open then returns 0, since without
  // notifications the thread never wakes.
  hr = NotifyAtBlockEnds(notify_, block_, signals_.notify, positions_, kBlocks);
  const bool positionsSet = SUCCEEDED(hr);
  if (!positionsSet) DeviceFailedHr(kDevice, "placing the notifications", hr);
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD size1 = 0, size2 = 0;
  if (SUCCEEDED(buffer_->Lock(0, bufferSize_, &part1, &size1, &part2, &size2, 0))) {
    std::memset(part1, 0, size1);
    if (part2) std::memset(part2, 0, size2);
    buffer_->Unlock(part1, size1, part2, size2);
  }
  return positionsSet ? 1 : 0;
}

int DsPlayDevice::Start() {
  EnterCriticalSection(&signals_.lock);
  static const char kDevice[] = "playback (DirectSound)";
  int started = 0;
  HRESULT hr = buffer_ ? buffer_->SetCurrentPosition(0) : E_POINTER;
  if (FAILED(hr)) {
    DeviceFailedHr(kDevice, "rewinding the buffer", hr);
  } else {
    // Stop leaves the auto-reset stop event set when no waiting thread consumed it; left set, it
    // would end the new thread at its first wait.
    ResetEvent(signals_.stop);
    if (!StartThread()) {
      DeviceFailedOs(kDevice, "starting the thread");
    } else {
      SetThreadPriority(THREAD_PRIORITY_HIGHEST);
      hr = buffer_->Play(0, 0, DSBPLAY_LOOPING);
      started = SUCCEEDED(hr) ? 1 : DeviceFailedHr(kDevice, "playing", hr);
    }
  }
  LeaveCriticalSection(&signals_.lock);
  if (!started) Stop();
  return started;
}

void DsPlayDevice::Stop() {
  // Taking the lock only after StopThread returns keeps this call from holding it while the
  // thread, which takes it in ReadBack and WriteFrame, is being ended.
  SetEvent(signals_.stop);
  StopThread();
  EnterCriticalSection(&signals_.lock);
  if (buffer_) buffer_->Stop();
  LeaveCriticalSection(&signals_.lock);
}

void DsPlayDevice::Close() {
  EnterCriticalSection(&signals_.lock);
  if (notify_) notify_->Release();
  if (buffer_) buffer_->Release();
  if (sound_) sound_->Release();
  notify_ = nullptr;
  buffer_ = nullptr;
  sound_ = nullptr;
  LeaveCriticalSection(&signals_.lock);
}

unsigned DsPlayDevice::Run() {
  NameCurrentThread(L"sonvel-play");
  ComApartment com;
  HANDLE waits[2] = {signals_.stop, signals_.notify};
  for (;;) {
    // With FALSE the lowest signalled index wins, so a set stop event ends the loop even when a
    // notification is also pending; a failed wait ends it too.
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) break;
    // Each block played since the last turn goes to the engine as the far
    // frame, with a request for the next 20 ms to play, written after the
    // frame written last: a thread that woke late catches up without
    // leaving silence where the caller's frames belong.
    for (int turn = 0; turn < kBlocks && ReadBack(); ++turn) {
      // The engine gets the address of frame_ and may swap in a frame of its own; WriteFrame
      // checks that its length still matches a block.
      if (entry_) entry_(engine_, &frame_);
      WriteFrame();
    }
  }
  return 0;
}

bool DsPlayDevice::ReadBack() {
  EnterCriticalSection(&signals_.lock);
  DWORD play = 0;
  bool read = false;
  if (buffer_ && frame_ && frame_->data && SUCCEEDED(buffer_->GetCurrentPosition(&play, nullptr))) {
    // Bytes played past readBackOffset_, wrapped: with a 19200-byte buffer, offset 18560 and play
    // cursor 640 this is (640 - 18560 + 19200) % 19200 = 1280, more than a 640-byte block, so one
    // block is read. A cursor equal to the offset counts as nothing played.
    const long played = (static_cast<long>(play) - static_cast<long>(readBackOffset_) + bufferSize_) % bufferSize_;
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD size1 = 0, size2 = 0;
    const DWORD length = static_cast<DWORD>(frame_->len);
    if (static_cast<long>(length) < played &&
        SUCCEEDED(buffer_->Lock(readBackOffset_, length, &part1, &size1, &part2, &size2, 0))) {
      char* out = reinterpret_cast<char*>(frame_->data);
      std::memcpy(out, part1, size1);
      // Zeroed in place, so a block where no new frame lands before the next lap plays silence.
      std::memset(part1, 0, size1);
      if (part2 && size2) {
        std::memcpy(out + size1, part2, size2);
        std::memset(part2, 0, size2);
      }
      readBackOffset_ = (readBackOffset_ + size1 + size2) % bufferSize_;
      buffer_->Unlock(part1, size1, part2, size2);
      frame_->seq = readBackCounter_++;
      frame_->time = timeGetTime();
      frame_->vad = -1;
      read = true;
    }
  }
  LeaveCriticalSection(&signals_.lock);
  return read;
}

// Writes the frame where NextWriteOffset says.
void DsPlayDevice::WriteFrame() {
  if (!frame_ || !frame_->data || static_cast<DWORD>(frame_->len) != block_) return;
  EnterCriticalSection(&signals_.lock);
  DWORD play = 0, write = 0;
  if (buffer_ && SUCCEEDED(buffer_->GetCurrentPosition(&play, &write))) {
    // On the first call writePlaced_ is false: with the write cursor at 1000 and 640-byte blocks
    // the offset is (1000 + 1280) / 640 * 640 % 19200 = 1920, block-aligned two blocks ahead.
    writeOffset_ = NextWriteOffset(writeOffset_, writePlaced_, write, readBackOffset_, block_, bufferSize_);
    writePlaced_ = true;
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD size1 = 0, size2 = 0;
    if (SUCCEEDED(buffer_->Lock(writeOffset_, block_, &part1, &size1, &part2, &size2, 0))) {
      const char* in = reinterpret_cast<const char*>(frame_->data);
      std::memcpy(part1, in, size1);
      if (part2 && size2) std::memcpy(part2, in + size1, size2);
      buffer_->Unlock(part1, size1, part2, size2);
    }
    // Advances even when the lock failed, so the next frame is placed right after this block.
    writeOffset_ = (writeOffset_ + block_) % bufferSize_;
  }
  LeaveCriticalSection(&signals_.lock);
}
