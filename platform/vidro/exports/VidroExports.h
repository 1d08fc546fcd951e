// The exports of the media player library "Vidro.dll": 35 C entries
// (cdecl), found by name. Every entry takes the player handle first, except
// "Initialize", which makes a player. The sound of a playing file is fetched
// with "GetAudioData"(handle, buffer, bytes): up to bytes of PCM in the format
// given with "SetWaveFormat" (an 18-byte WAVEFORMATEX; 16-kHz 16-bit mono
// until one is given), whole frames; the result is the number of bytes
// written, 0 while nothing plays. Positions are seconds as double.
// Portable header: window handles cross as void*.
#pragma once

#include <cstdint>

extern "C" {
typedef void* (*PFN_VIDRO_INITIALIZE)();
typedef void (*PFN_VIDRO_HANDLE)(void* player);           // Release, Close
typedef int (*PFN_VIDRO_INT)(void* player);               // Play, Stop, GetCan..., ...
typedef int (*PFN_VIDRO_OPEN)(void* player, const char* path);
typedef int (*PFN_VIDRO_CAPTURE_BITMAP)(void* player, const char* path);
typedef int (*PFN_VIDRO_GET_WAVE_FORMAT)(void* player, void* waveFormat);
typedef int (*PFN_VIDRO_GET_VIDEO_SIZE)(void* player, int* width, int* height);
typedef int (*PFN_VIDRO_SET_VIDEO_SIZE)(void* player, int width, int height);
typedef int (*PFN_VIDRO_SET_INT)(void* player, int value);  // SetMute, SetVolume
typedef double (*PFN_VIDRO_SECONDS)(void* player);
typedef int (*PFN_VIDRO_SET_POSITION)(void* player, double seconds);
typedef int (*PFN_VIDRO_GET_AUDIO_DATA)(void* player, uint8_t* buffer, int bytes);
typedef int (*PFN_VIDRO_SET_OWNER)(void* player, void* window);
typedef int (*PFN_VIDRO_SET_WAVE_FORMAT)(void* player, const void* waveFormat);
typedef int (*PFN_VIDRO_SET_VIDEO_SIZE_EX)(void* player, int width, int height, int bits);
typedef int (*PFN_VIDRO_SET_CALLBACK)(void* player, void* callback, void* user);
}

// The 35 names, in the order of the binding's table (CPlayerLibrary.h).
constexpr int kVidroEntryCount = 35;
constexpr const char* kVidroEntryNames[kVidroEntryCount] = {
    "Initialize", "Release", "OpenWithDialog", "Open", "CaptureBitmap", "GetWaveFormat", "GetVideoSize",
    "SetVideoSize", "Close", "Play", "Start", "Stop", "Pause", "SeekForward", "SeekReverse", "SetMute",
    "GetCurrentPosition", "GetDuration", "SetCurrentPosition", "GetCanOpen", "GetCanClose", "GetCanPlay",
    "GetCanStop", "GetCanPause", "GetCanFastForward", "GetCanFastReverse", "GetAudioData", "SetOwner",
    "SetWaveFormat", "SetVideoSizeEx", "SetVideoCallBack", "SetAudioCallBack", "SetVolume", "GetVolume",
    "StepAFrame"};
