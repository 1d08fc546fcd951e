// The test camera: a DirectShow video source of the tests' own, in a DLL of
// its own (TestCamera.dll) registered in the test Wine prefix's video input
// category. It shows moving colour bars with a frame counter at the rate and
// size it is asked for. Four devices, one per capture-format case:
//   "Vesk Test Camera"        I420, YUY2 and RGB24 at the usual sizes, with
//                             a crossbar in front of its analog input
//   "Vesk Test Camera YUY2"   YUY2 at 320 x 240 only
//   "Vesk Test Camera RGB24"  RGB24 at 320 x 240 only
//   "Vesk Test Camera VIH2"   capabilities in another format type than
//                             VideoInfo; accepts what is forced on it
// Tests reach a camera's state through IVeskTestCamera on its filter.
#pragma once

#include <windows.h>

#include <dshow.h>

namespace testcam {

enum Profile { kMainCamera, kYuy2Camera, kRgb24Camera, kOtherFormatCamera, kProfileCount };

// {5D1A8F20-6C41-4B7E-9A3D-0E2B7C41A900} + profile in the last byte.
inline CLSID CameraClassId(int profile) {
  CLSID id = {0x5D1A8F20, 0x6C41, 0x4B7E, {0x9A, 0x3D, 0x0E, 0x2B, 0x7C, 0x41, 0xA9, 0x00}};
  id.Data4[7] = static_cast<BYTE>(profile);
  return id;
}

inline const wchar_t* CameraName(int profile) {
  switch (profile) {
    case kMainCamera: return L"Vesk Test Camera";
    case kYuy2Camera: return L"Vesk Test Camera YUY2";
    case kRgb24Camera: return L"Vesk Test Camera RGB24";
    default: return L"Vesk Test Camera VIH2";
  }
}

// What the camera was asked and did.
struct tagCameraState {
  LONG width, height;
  DWORD compression;
  WORD bitCount;
  REFERENCE_TIME interval;  // of the last accepted SetFormat (0: none)
  LONG setFormatCalls;      // accepted SetFormat calls
  LONG framesDelivered;
  LONG routedInput;         // the crossbar's video input now routed (-1: none)
};

// {5D1A8F21-6C41-4B7E-9A3D-0E2B7C41A9FF}
const IID IID_IVeskTestCamera = {0x5D1A8F21, 0x6C41, 0x4B7E, {0x9A, 0x3D, 0x0E, 0x2B, 0x7C, 0x41, 0xA9, 0xFF}};

struct IVeskTestCamera : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetState(tagCameraState* state) = 0;
  // What a person would pick in the format pages: the size every pin takes
  // as its format once it is not connected (at once when it is not).
  virtual HRESULT STDMETHODCALLTYPE ChooseSize(LONG width, LONG height) = 0;
};

// Frames each camera has delivered, counted across the processes of the
// session in a shared mapping: a test whose camera runs inside another
// process (a real program) sees which camera streams. Null when the mapping
// cannot be made.
inline volatile LONG* SharedFrameCounts() {
  static volatile LONG* counts = [] {
    HANDLE map = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(LONG) * kProfileCount, L"VeskTestCameraFrames");
    // Kept open for the life of the process, so the counts outlive any one camera.
    return map ? static_cast<volatile LONG*>(::MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
  }();
  return counts;
}

}  // namespace testcam
