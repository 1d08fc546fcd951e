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
