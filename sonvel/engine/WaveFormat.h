#pragma once
#include <windows.h>
#include <mmsystem.h>

// 16-bit mono PCM at the given rate.
inline WAVEFORMATEX MonoPcm16(DWORD rate) {
  WAVEFORMATEX f = {};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 1;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 2;
  f.nAvgBytesPerSec = rate * 2;
  f.cbSize = 0;
  return f;
}

// The rate of the sound card for the wave devices.
const DWORD kWaveDeviceRate = 8000;
