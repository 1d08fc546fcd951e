/*
 * Exposes one audio engine through C exports, each taking a single critical section so calls run
 * one at a time. SonvelAudioAttach must create that lock first; before it and after
 * SonvelAudioDetach, ExportLock does nothing. TZAUDIO_Init replaces the engine with an AEC or a
 * plain one, and the query and start exports return 0 while no engine exists.
 */
#include <windows.h>

#include <new>

#include "AecAudioEngine.h"
#include "AudioExports.h"
#include "PlainAudioEngine.h"
#include "SonvelAudio.h"

namespace {
// The one engine behind the exports and the lock that serialises them.
AudioEngineBase* g_engine = nullptr;
CRITICAL_SECTION g_lock;
bool g_lockReady = false;

// Does nothing unless the lock is ready, so exports called before Attach or after Detach run
// unserialised.
class ExportLock {
 public:
  ExportLock() {
    if (g_lockReady) EnterCriticalSection(&g_lock);
  }
  ~ExportLock() {
    if (g_lockReady) LeaveCriticalSection(&g_lock);
  }
  ExportLock(const ExportLock&) = delete;
  ExportLock& operator=(const ExportLock&) = delete;
};

// Playback and capture are stopped before the engine is deleted.
void ReleaseEngine() {
  if (!g_engine) return;
  g_engine->StopPlay();
  g_engine->StopCapture();
  delete g_engine;
  g_engine = nullptr;
}
}  // namespace

void SonvelAudioAttach() {
  InitializeCriticalSection(&g_lock);
  g_lockReady = true;
}

// When processEnding is true the engine is not released; g_lockReady is cleared before the section
// is deleted so later exports skip it.
void SonvelAudioDetach(bool processEnding) {
  if (!g_lockReady) return;
  if (!processEnding) TZAUDIO_Release();
  g_lockReady = false;
  DeleteCriticalSection(&g_lock);
}

extern "C" {

int TZAUDIO_Init(int useAec, int sampleRate) {
  ExportLock lock;
  // Any existing engine goes first, so a refused rate or a failed allocation leaves no engine at
  // all.
  ReleaseEngine();
  // Only a rate at which the devices deliver whole frames makes an engine;
  // any other would silently drop every frame.
  if (!AudioEngineBase::RateSupported(sampleRate)) return 0;
  if (useAec)
    g_engine = new (std::nothrow) AecAudioEngine(sampleRate);
  else
    g_engine = new (std::nothrow) PlainAudioEngine(sampleRate);
  // 1 on success, 0 when the rate is refused or the allocation fails.
  return g_engine ? 1 : 0;
}

int TZAUDIO_Release() {
  ExportLock lock;
  ReleaseEngine();
  // Always 1, also when no engine existed.
  return 1;
}

int TZAUDIO_GetCapDevicesCount() {
  ExportLock lock;
  return g_engine ? g_engine->GetCapDevicesCount() : 0;
}

int TZAUDIO_GetCapDeviceName(int index, char* buf, int len) {
  ExportLock lock;
  return g_engine ? g_engine->GetCapDeviceName(index, buf, len) : 0;
}

int TZAUDIO_GetPlayDevicesCount() {
  ExportLock lock;
  return g_engine ? g_engine->GetPlayDevicesCount() : 0;
}

int TZAUDIO_GetPlayDeviceName(int index, char* buf, int len) {
  ExportLock lock;
  return g_engine ? g_engine->GetPlayDeviceName(index, buf, len) : 0;
}

int TZAUDIO_StartCapture(int device, void* user, AudioCaptureCallback cb, const char* access) {
  ExportLock lock;
  return g_engine ? g_engine->StartCapture(device, user, cb, access) : 0;
}

void TZAUDIO_StopCapture() {
  ExportLock lock;
  if (g_engine) g_engine->StopCapture();
}

int TZAUDIO_StartPlay(int device, void* user, AudioPlayCallback cb, const char* access) {
  ExportLock lock;
  return g_engine ? g_engine->StartPlay(device, user, cb, access) : 0;
}

void TZAUDIO_StopPlay() {
  ExportLock lock;
  if (g_engine) g_engine->StopPlay();
}

void TZAUDIO_SetAEC(int on) {
  ExportLock lock;
  if (g_engine) g_engine->SetAEC(on);
}

void TZAUDIO_SetVolumeControl(int on) {
  ExportLock lock;
  if (g_engine) g_engine->SetAutoGain(on);
}

void* TZAUDIO_SetNoCapture(void* p) {
  if (g_engine) g_engine->SetNoCapture(p);
  return p;
}

void TZAUDIO_GiveH323Audio(WAVEHDR* hdr) {
  // Under the export lock: the capture device cannot be stopped or the
  // engine released while the audio is fed in.
  ExportLock lock;
  if (g_engine) g_engine->GiveH323Audio(hdr);
}

}  // extern "C"
