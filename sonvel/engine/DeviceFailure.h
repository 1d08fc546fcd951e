// A device step that failed goes to the library's log with the system's
// code: "playback (DirectSound): creating the device failed (HRESULT
// 0x88780078)". Each returns the open functions' failure result, 0.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "Scrivel.h"

inline int DeviceFailedHr(const char* device, const char* step, HRESULT hr) {
  WriteLog(LOG_ERROR, "sonvel", "%s: %s failed (HRESULT 0x%08lX)", device, step,
           static_cast<unsigned long>(hr));
  return 0;
}

inline int DeviceFailedMm(const char* device, const char* step, MMRESULT result) {
  WriteLog(LOG_ERROR, "sonvel", "%s: %s failed (MMRESULT %u)", device, step, static_cast<unsigned>(result));
  return 0;
}

inline int DeviceFailedOs(const char* device, const char* step) {
  const DWORD error = ::GetLastError();
  WriteLog(LOG_ERROR, "sonvel", "%s: %s failed (error %lu)", device, step, static_cast<unsigned long>(error));
  return 0;
}
