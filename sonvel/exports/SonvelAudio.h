#pragma once
// The exported interface of Sonvel.dll: 16-bit mono PCM capture and playback
// in frames of 20 ms (640 bytes at 16000 Hz) with acoustic echo cancellation.
// Callers load the library by name and reach it only through these functions
// (exported by their plain names, ordinals 1 to 14).
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

class AudioFrame;  // layout: sonvel/dsp/AudioFrame.h

// Receives every captured frame after echo cancellation: samples are 320
// processed samples, frame the captured frame that triggered the call.
typedef void (*AudioCaptureCallback)(void* user, AudioFrame* frame, const int16_t* samples, int lenBytes);
// Asked once per played frame to fill buffer (lenBytes, 640) with the next
// 20 ms to be played. The result is handed back to the device, which ignores it.
typedef int (*AudioPlayCallback)(void* user, void* engine, void* buffer, int lenBytes);

// The access strings that StartCapture and StartPlay require of their caller.
#define TZAUDIO_CAPTURE_ACCESS "Sonvel-Capture-1"
#define TZAUDIO_PLAY_ACCESS "Sonvel-Play-1"

// The only sample rate the engines deliver; Init refuses every other one.
#define TZAUDIO_SAMPLE_RATE 16000

extern "C" {
int TZAUDIO_Init(int useAec, int sampleRate);
int TZAUDIO_Release();
int TZAUDIO_GetCapDevicesCount();
int TZAUDIO_GetCapDeviceName(int index, char* buf, int len);
int TZAUDIO_GetPlayDevicesCount();
int TZAUDIO_GetPlayDeviceName(int index, char* buf, int len);
int TZAUDIO_StartCapture(int device, void* user, AudioCaptureCallback cb, const char* access);
void TZAUDIO_StopCapture();
int TZAUDIO_StartPlay(int device, void* user, AudioPlayCallback cb, const char* access);
void TZAUDIO_StopPlay();
void TZAUDIO_SetAEC(int on);
void TZAUDIO_SetVolumeControl(int on);
void* TZAUDIO_SetNoCapture(void* p);
void TZAUDIO_GiveH323Audio(WAVEHDR* hdr);
}

// Function pointer types for callers that load the library by name.
typedef int (*PFN_TZAUDIO_Init)(int, int);
typedef int (*PFN_TZAUDIO_Release)();
typedef int (*PFN_TZAUDIO_GetDevicesCount)();
typedef int (*PFN_TZAUDIO_GetDeviceName)(int, char*, int);
typedef int (*PFN_TZAUDIO_StartCapture)(int, void*, AudioCaptureCallback, const char*);
typedef int (*PFN_TZAUDIO_StartPlay)(int, void*, AudioPlayCallback, const char*);
typedef void (*PFN_TZAUDIO_Stop)();
typedef void (*PFN_TZAUDIO_Switch)(int);
typedef void* (*PFN_TZAUDIO_SetNoCapture)(void*);
typedef void (*PFN_TZAUDIO_GiveH323Audio)(WAVEHDR*);
