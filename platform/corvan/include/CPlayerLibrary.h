// The protocol core's binding of the media player library "Vidro.dll"
// (VidroExports.h): the core's call object loads it, resolves the player's 35
// entries by name and hands the binding to the call pages
// (IAVCallObject::GetPlayer), which call its members on that object. The
// fields' order is therefore fixed: one entry pointer per name in the order
// of the library's table, then the player handle and the library's module;
// the offsets are pinned at the end. Portable header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "VidroExports.h"

class CPlayerLibrary {
 public:
  CPlayerLibrary() = default;
  CPlayerLibrary(const CPlayerLibrary&) = delete;
  CPlayerLibrary& operator=(const CPlayerLibrary&) = delete;

  // The library at path, or "Vidro.dll" in the program's folder when null;
  // then every name is resolved and one player made. False when the library
  // does not load (Windows only).
  bool Load(const char* path);
  void Unload();
  // Stop, 300 ms, play again.
  void Restart();

  void* GetHandle() const { return m_hPlayer; }
  int OpenFile(const char* path) { return path && m_hPlayer && m_pfnOpen ? m_pfnOpen(m_hPlayer, path) : 0; }
  int Play() {
    if (!m_hPlayer || !m_pfnPlay) return 0;
    int result = m_pfnPlay(m_hPlayer);
    if (m_pfnSetVolume) m_pfnSetVolume(m_hPlayer, 256);
    return result;
  }
  int Pause() { return Call(m_pfnPause); }
  int StopIfPossible() { return CanStop() ? Call(m_pfnStop) : 0; }
  // A player that cannot stop is not closed.
  int Close() {
    int stopped = StopIfPossible();
    if (stopped && m_pfnClose) m_pfnClose(m_hPlayer);
    return stopped;
  }
  int SeekForward() { return Call(m_pfnSeekForward); }
  int SeekReverse() { return Call(m_pfnSeekReverse); }
  int CanPlay() { return Call(m_pfnGetCanPlay); }
  int CanStop() { return Call(m_pfnGetCanStop); }
  int CanPause() { return Call(m_pfnGetCanPause); }
  int CanFastForward() { return Call(m_pfnGetCanFastForward); }
  int CanFastReverse() { return Call(m_pfnGetCanFastReverse); }
  int StepFrame() { return m_hPlayer && m_pfnStepAFrame ? m_pfnStepAFrame(m_hPlayer) : 0; }
  int Start() { return Call(m_pfnStart); }
  int GetAudioData(uint8_t* buffer, int bytes) {
    return m_pfnGetAudioData ? m_pfnGetAudioData(m_hPlayer, buffer, bytes) : 0;
  }

  // The entries the pages use beyond the members above, each doing nothing
  // (or answering 0) without the entry or the player, so a player library
  // that lacks one cannot bring the pages down.
  int OpenWithDialog() { return Call(m_pfnOpenWithDialog); }
  int SetWaveFormat(const void* waveFormat) {
    return m_hPlayer && m_pfnSetWaveFormat && waveFormat ? m_pfnSetWaveFormat(m_hPlayer, waveFormat) : 0;
  }
  int SetVideoSizeEx(int width, int height, int bits) {
    return m_hPlayer && m_pfnSetVideoSizeEx ? m_pfnSetVideoSizeEx(m_hPlayer, width, height, bits) : 0;
  }
  double GetCurrentPosition() { return m_hPlayer && m_pfnGetCurrentPosition ? m_pfnGetCurrentPosition(m_hPlayer) : 0.0; }
  double GetDuration() { return m_hPlayer && m_pfnGetDuration ? m_pfnGetDuration(m_hPlayer) : 0.0; }
  int SetCurrentPosition(double seconds) {
    return m_hPlayer && m_pfnSetCurrentPosition ? m_pfnSetCurrentPosition(m_hPlayer, seconds) : 0;
  }
  int SetVolume(int volume) { return m_hPlayer && m_pfnSetVolume ? m_pfnSetVolume(m_hPlayer, volume) : 0; }

  // The entries, in the library's table order (a missing one stays null).
  PFN_VIDRO_INITIALIZE m_pfnInitialize = nullptr;             // 0 "Initialize"
  PFN_VIDRO_HANDLE m_pfnRelease = nullptr;                    // 1 "Release"
  PFN_VIDRO_INT m_pfnOpenWithDialog = nullptr;                // 2 "OpenWithDialog"
  PFN_VIDRO_OPEN m_pfnOpen = nullptr;                         // 3 "Open"
  PFN_VIDRO_CAPTURE_BITMAP m_pfnCaptureBitmap = nullptr;      // 4 "CaptureBitmap"
  PFN_VIDRO_GET_WAVE_FORMAT m_pfnGetWaveFormat = nullptr;     // 5 "GetWaveFormat"
  PFN_VIDRO_GET_VIDEO_SIZE m_pfnGetVideoSize = nullptr;       // 6 "GetVideoSize"
  PFN_VIDRO_SET_VIDEO_SIZE m_pfnSetVideoSize = nullptr;       // 7 "SetVideoSize"
  PFN_VIDRO_HANDLE m_pfnClose = nullptr;                      // 8 "Close"
  PFN_VIDRO_INT m_pfnPlay = nullptr;                          // 9 "Play"
  PFN_VIDRO_INT m_pfnStart = nullptr;                         // 10 "Start"
  PFN_VIDRO_INT m_pfnStop = nullptr;                          // 11 "Stop"
  PFN_VIDRO_INT m_pfnPause = nullptr;                         // 12 "Pause"
  PFN_VIDRO_INT m_pfnSeekForward = nullptr;                   // 13 "SeekForward"
  PFN_VIDRO_INT m_pfnSeekReverse = nullptr;                   // 14 "SeekReverse"
  PFN_VIDRO_SET_INT m_pfnSetMute = nullptr;                   // 15 "SetMute"
  PFN_VIDRO_SECONDS m_pfnGetCurrentPosition = nullptr;        // 16 "GetCurrentPosition"
  PFN_VIDRO_SECONDS m_pfnGetDuration = nullptr;               // 17 "GetDuration"
  PFN_VIDRO_SET_POSITION m_pfnSetCurrentPosition = nullptr;   // 18 "SetCurrentPosition"
  PFN_VIDRO_INT m_pfnGetCanOpen = nullptr;                    // 19 "GetCanOpen"
  PFN_VIDRO_INT m_pfnGetCanClose = nullptr;                   // 20 "GetCanClose"
  PFN_VIDRO_INT m_pfnGetCanPlay = nullptr;                    // 21 "GetCanPlay"
  PFN_VIDRO_INT m_pfnGetCanStop = nullptr;                    // 22 "GetCanStop"
  PFN_VIDRO_INT m_pfnGetCanPause = nullptr;                   // 23 "GetCanPause"
  PFN_VIDRO_INT m_pfnGetCanFastForward = nullptr;             // 24 "GetCanFastForward"
  PFN_VIDRO_INT m_pfnGetCanFastReverse = nullptr;             // 25 "GetCanFastReverse"
  PFN_VIDRO_GET_AUDIO_DATA m_pfnGetAudioData = nullptr;       // 26 "GetAudioData"
  PFN_VIDRO_SET_OWNER m_pfnSetOwner = nullptr;                // 27 "SetOwner"
  PFN_VIDRO_SET_WAVE_FORMAT m_pfnSetWaveFormat = nullptr;     // 28 "SetWaveFormat"
  PFN_VIDRO_SET_VIDEO_SIZE_EX m_pfnSetVideoSizeEx = nullptr;  // 29 "SetVideoSizeEx"
  PFN_VIDRO_SET_CALLBACK m_pfnSetVideoCallBack = nullptr;     // 30 "SetVideoCallBack"
  PFN_VIDRO_SET_CALLBACK m_pfnSetAudioCallBack = nullptr;     // 31 "SetAudioCallBack"
  PFN_VIDRO_SET_INT m_pfnSetVolume = nullptr;                 // 32 "SetVolume"
  PFN_VIDRO_INT m_pfnGetVolume = nullptr;                     // 33 "GetVolume"
  PFN_VIDRO_INT m_pfnStepAFrame = nullptr;                    // 34 "StepAFrame"
  void* m_hPlayer = nullptr;  // from "Initialize"
  void* m_hModule = nullptr;  // the loaded library

  // The names in field order.
  static constexpr int kEntryCount = kVidroEntryCount;

 private:
  int Call(PFN_VIDRO_INT entry) { return m_hPlayer && entry ? entry(m_hPlayer) : 0; }
};

// The layout the pages rely on: the entries one pointer apart from the start.
static_assert(offsetof(CPlayerLibrary, m_pfnInitialize) == 0, "entries first");
static_assert(offsetof(CPlayerLibrary, m_pfnOpenWithDialog) == 2 * sizeof(void*), "entry 2");
static_assert(offsetof(CPlayerLibrary, m_pfnGetCurrentPosition) == 16 * sizeof(void*), "entry 16");
static_assert(offsetof(CPlayerLibrary, m_pfnGetDuration) == 17 * sizeof(void*), "entry 17");
static_assert(offsetof(CPlayerLibrary, m_pfnSetCurrentPosition) == 18 * sizeof(void*), "entry 18");
static_assert(offsetof(CPlayerLibrary, m_pfnGetAudioData) == 26 * sizeof(void*), "entry 26");
static_assert(offsetof(CPlayerLibrary, m_pfnSetWaveFormat) == 28 * sizeof(void*), "entry 28");
static_assert(offsetof(CPlayerLibrary, m_pfnSetVideoSizeEx) == 29 * sizeof(void*), "entry 29");
static_assert(offsetof(CPlayerLibrary, m_pfnSetVolume) == 32 * sizeof(void*), "entry 32");
static_assert(offsetof(CPlayerLibrary, m_hPlayer) == 35 * sizeof(void*), "handle after the entries");
static_assert(offsetof(CPlayerLibrary, m_hModule) == 36 * sizeof(void*), "module last");
static_assert(sizeof(CPlayerLibrary) == 37 * sizeof(void*), "nothing else");
