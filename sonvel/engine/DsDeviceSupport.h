#pragma once
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

// What the two DirectSound devices share: the events their threads wait on
// (both auto-reset), the device lock, and the notifications at the end of
// every block of their looping buffers.
struct DsThreadSignals {
  DsThreadSignals() {
    InitializeCriticalSection(&lock);
    notify = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    stop = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  ~DsThreadSignals() {
    CloseHandle(notify);
    CloseHandle(stop);
    DeleteCriticalSection(&lock);
  }
  DsThreadSignals(const DsThreadSignals&) = delete;
  DsThreadSignals& operator=(const DsThreadSignals&) = delete;

  HANDLE notify = nullptr;
  HANDLE stop = nullptr;
  CRITICAL_SECTION lock;
};

// Places one notification on the last byte of each of count blocks.
inline HRESULT NotifyAtBlockEnds(IDirectSoundNotify* notify, DWORD block, HANDLE event, DSBPOSITIONNOTIFY* positions,
                                 int count) {
  for (int i = 0; i < count; ++i) {
    positions[i].dwOffset = block * (i + 1) - 1;
    positions[i].hEventNotify = event;
  }
  return notify->SetNotificationPositions(count, positions);
}

// Where a playback writes its next frame of `block` bytes in a looping
// buffer of `size` bytes: one block after the frame written last
// (`written`, false before the first), where that place is still free, or
// else two blocks ahead of the write cursor. Free is what lies from the
// write cursor on up to the block read back next (`readBack`): before it
// lies what is being played, and what has been played and is still to be
// read back (a thread that woke late); a frame written there would be read
// back as played although nobody heard it.
inline DWORD NextWriteOffset(DWORD next, bool written, DWORD writeCursor, DWORD readBack, DWORD block, DWORD size) {
  const DWORD free = (readBack + size - writeCursor) % size;
  if (written && (next + size - writeCursor) % size + block <= free) return next;
  return (writeCursor + 2 * block) / block * block % size;
}
