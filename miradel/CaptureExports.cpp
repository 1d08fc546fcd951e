// The capture exports. A capture handle is the session's address; every
// function does nothing for a null handle (0 where it returns a value).
#include <cstring>
#include <new>

#include "MiradelVideo.h"
#include "capture/CaptureSession.h"
#include "capture/H323State.h"
#include "codecs/VideoCodec.h"
#include "render/VideoRender.h"

namespace {
CCaptureSession* Session(void* handle) { return static_cast<CCaptureSession*>(handle); }
}  // namespace

// The encoder and device queries take no capture handle and can be called before any session
// exists.
int VIDEO_CapDS_GetEncoderCount() { return GetEncoderCount(); }

unsigned int VIDEO_CapDS_GetEncoderName(int index, char* buffer, unsigned int size) {
  return GetEncoderName(index, buffer, size);
}

unsigned int VIDEO_CapDS_GetDevicesCount() { return CountCaptureDevices(); }

unsigned int VIDEO_CapDS_GetDeviceName(unsigned int index, char* buffer, unsigned int size) {
  return GetCaptureDeviceName(index, buffer, size);
}

void* VIDEO_CapDS_Create(const VIDEO_CAPENC_PARAM& param, void* context, VIDEO_DATA_CALLBACK callback,
                         const char* access) {
  // Creation is refused with a null handle unless access matches MIRADEL_ACCESS_STRING exactly;
  // CMiradelHost passes that string.
  if (!access || strcmp(access, MIRADEL_ACCESS_STRING) != 0) return nullptr;
  CCaptureSession* session = new (std::nothrow) CCaptureSession(context, callback);
  if (!session) return nullptr;
  // A session whose Init fails is deleted here, so the caller never receives a handle to a
  // half-initialised session.
  if (!session->Init(param)) {
    delete session;
    return nullptr;
  }
  return session;
}

// Takes the handle by reference so that it can null the caller's copy; the handle stays set when
// the call is refused.
void VIDEO_CapDS_Destroy(void*& handle) {
  CCaptureSession* session = Session(handle);
  // A session cannot be destroyed from its own data callback (its worker
  // would be freed under it).
  if (!session || session->IsWorkerThread()) return;
  session->Stop();
  delete session;
  handle = nullptr;
}

int VIDEO_CapDS_SetParam(void* handle, const VIDEO_CAPENC_PARAM& param) {
  return handle ? Session(handle)->SetParam(param) : 0;
}

void VIDEO_CapDS_EnableDataCallback(void* handle, int enable) {
  if (handle) Session(handle)->EnableDataCallback(enable);
}

void VIDEO_CapDS_VideoDataCallback(void* handle, VIDEO_DATA_CALLBACK callback) {
  if (handle) Session(handle)->SetRawFrameCallback(callback);
}

// H.323 mode and sending are process-wide switches in h323, not tied to any capture handle.
void VIDEO_SET_H323(int on) { h323::SetMode(on); }
void VIDEO_SET_H323_SEND(int on) { h323::SetSend(on); }

void VIDEO_Handle_H323Proess(void* handle, unsigned char* data, unsigned long length) {
  // Hands the supplied data to the session as if it were a captured sample, with sample time 0.0;
  // the length is narrowed to long.
  if (handle) Session(handle)->OnSample(0.0, data, static_cast<long>(length));
}

void VIDEO_CapDS_ShowPropertyPage(void* handle, HWND owner) {
  if (handle) Session(handle)->ShowFilterPages(owner);
}

void VIDEO_CapDS_ShowConfigPage(void* handle, HWND owner) {
  if (handle) Session(handle)->ShowFormatPages(owner);
}

void VIDEO_CapDS_ShowCrossbar(void* handle, HWND owner) {
  if (handle) Session(handle)->ShowCrossbarPages(owner);
}

unsigned int VIDEO_CapDS_GetInputCount(void* handle) { return handle ? Session(handle)->GetInputCount() : 0; }

unsigned int VIDEO_CapDS_GetInputName(void* handle, unsigned int index, char* buffer, unsigned int size) {
  // A size above 0x7FFFFFFF would turn negative when cast to the int that GetInputName takes, so
  // it is refused with 0.
  if (!handle || size > 0x7FFFFFFF) return 0;
  return Session(handle)->GetInputName(index, buffer, static_cast<int>(size));
}

int VIDEO_CapDS_SetInputIndex(void* handle, unsigned int index) {
  return handle ? Session(handle)->SelectInputChecked(index) : 0;
}

unsigned long VIDEO_CapDS_AddRender(void* handle, HWND window) {
  // The preview functions from here down act on the session's Previews() collection, keyed by the
  // id AddRender returns; a null handle gives id 0.
  return handle ? Session(handle)->Previews().AddRender(window) : 0;
}

void VIDEO_CapDS_RemoveRender(void* handle, unsigned long id) {
  if (handle) Session(handle)->Previews().RemoveRender(id);
}

int VIDEO_CapDS_EnableRender(void* handle, unsigned long id, int enable) {
  return handle ? Session(handle)->Previews().Enable(id, enable) : 0;
}

int VIDEO_CapDS_SetRenderPos(void* handle, unsigned long id, const RECT& rect) {
  return handle ? Session(handle)->Previews().SetRect(id, rect) : 0;
}

int VIDEO_CapDS_SetRenderText(void* handle, unsigned long id, const char* text) {
  return handle ? Session(handle)->Previews().SetText(id, text) : 0;
}

// The overloads of VIDEO_CapDS_SetRenderText and VIDEO_CapDS_SetImage differ by the POINT
// argument, which selects the positioned variant.
int VIDEO_CapDS_SetRenderText(void* handle, unsigned long id, const char* text, POINT at) {
  return handle ? Session(handle)->Previews().SetTextAt(id, text, at) : 0;
}

int VIDEO_CapDS_SetImage(void* handle, unsigned long id, const char* path, IMG_DISPLAYMODE mode) {
  return handle ? Session(handle)->Previews().SetImage(id, path, mode) : 0;
}

int VIDEO_CapDS_SetImage(void* handle, unsigned long id, const char* path, POINT at) {
  return handle ? Session(handle)->Previews().SetImageAt(id, path, at) : 0;
}

int VIDEO_CapDS_SavePicture(void* handle, unsigned long id, const char* path) {
  return handle ? Session(handle)->Previews().SavePicture(id, path) : 0;
}

// The handle is ignored. Overlay permission is a CVideoRender class-wide setting, the same one
// VIDEO_Render_EnableOverlay changes, so this works even with a null handle.
void VIDEO_CapDS_EnableOverlayRender(void*, int enable) { CVideoRender::SetOverlayPermission(enable); }
