// What the video session needs from its surroundings: Miradel's capture and
// render exports, the window system (an arrival notice), the settings file,
// clocks and threads. Kadrel.dll supplies them with Miradel and Win32; tests
// and the benchmark put in a Miradel of their own.
#pragma once

#include "VideoCapEncParam.h"

#include <cstdint>

// A rectangle as the window system gives it.
struct tagVideoRect {
  int32_t left, top, right, bottom;
};

class IKadrelThread {
 public:
  // Deleting a thread object that still runs lets it run on.
  virtual ~IKadrelThread() {}
  // True when the thread has ended within ms milliseconds.
  virtual bool WaitExit(uint32_t ms) = 0;
  virtual bool IsCurrent() = 0;
};

class IKadrelHost {
 public:
  virtual ~IKadrelHost() {}

  // Capture sessions: a null handle does nothing.
  virtual void* CapCreate(const VIDEO_CAPENC_PARAM& params, void* context, VIDEO_DATA_CALLBACK callback) = 0;
  virtual void CapDestroy(void*& capture) = 0;
  virtual int CapSetParam(void* capture, const VIDEO_CAPENC_PARAM& params) = 0;
  virtual void CapEnableDataCallback(void* capture, int enable) = 0;
  virtual unsigned int CapGetInputCount(void* capture) = 0;
  virtual int CapSetInputIndex(void* capture, unsigned int index) = 0;
  virtual void CapEnableOverlayRender(void* capture, int enable) = 0;
  virtual void CapShowPropertyPage(void* capture, void* owner) = 0;

  // Render channels: handle 0 means none.
  virtual unsigned long RenderCreate(void* window) = 0;
  virtual void RenderDestroy(unsigned long render) = 0;
  virtual void RenderWrite(unsigned long render, unsigned char* packet, unsigned long length) = 0;
  virtual void RenderSetWindowPos(unsigned long render, const tagVideoRect& rect) = 0;
  virtual void RenderOnEraseBk(unsigned long render) = 0;
  virtual void RenderEnableOverlay(int enable) = 0;

  // Posts the remote-video arrival notice (WM_USER + 188) to a window.
  virtual void PostArrivalNotice(void* window) = 0;
  // "EncoderIndex" of section "video" of "AudioVideo.ini" beside the library; 2 without it.
  virtual int ReadEncoderIndex() = 0;
  virtual uint32_t TickMs() = 0;       // milliseconds since an arbitrary start
  virtual uint32_t NowSeconds() = 0;   // time of day in whole seconds
  virtual IKadrelThread* StartThread(void (*entry)(void*), void* argument, uint32_t exitCode) = 0;
};
