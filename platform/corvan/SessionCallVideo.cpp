#include "SessionCallVideo.h"

#include <objbase.h>

#include "DeviceChoice.h"
#include "ProcAddress.h"
#include "SavedDevice.h"

namespace corvan {
namespace {

// The library comes in with the first video call, not with the core: most
// sessions never load the video stack.
bool LoadKadrel(const std::string& folder, tagKadrel& api) {
  static HMODULE library = LoadLibraryA((folder + "\\Kadrel.dll").c_str());
  return library && ResolveProc(library, "_Z13VIDEO_InitRTPt", api.initRtp) &&
         ResolveProc(library, "_Z14VIDEO_CloseRTPv", api.closeRtp) &&
         ResolveProc(library, "_Z18VIDEO_StartCaptureP6HWND__", api.startCapture) &&
         ResolveProc(library, "_Z17VIDEO_StopCapturev", api.stopCapture) &&
         ResolveProc(library, "_Z15VIDEO_SendVideomtx", api.sendVideo) &&
         ResolveProc(library, "_Z14VIDEO_StopSendv", api.stopSend) &&
         ResolveProc(library, "_Z23VIDEO_StartReceiveVideoP6HWND__", api.startReceive) &&
         ResolveProc(library, "_Z22VIDEO_StopReceiveVideov", api.stopReceive) &&
         ResolveProc(library, "_Z30VIDEO_SetLocalVideoPreviewRectRK5CRect", api.setPreviewRect) &&
         ResolveProc(library, "_Z24VIDEO_SetReceiveViewRectRK5CRect", api.setReceiveRect) &&
         ResolveProc(library, "_Z24VIDEO_GetLocalVideoParamR18VIDEO_CAPENC_PARAM", api.getLocalParam) &&
         ResolveProc(library, "_Z19VIDEO_SetLocalParam18VIDEO_CAPENC_PARAM", api.setLocalParam) &&
         ResolveProc(library, "_Z26VIDEO_StartCapturePicturesPFvPvPhmiiES_", api.startCapturePictures) &&
         ResolveProc(library, "_Z26VIDEO_StartReceivePicturesPFvPvPhmiiES_", api.startReceivePictures);
}

// COM for the capture graph, which is built on the thread that starts the
// media: the core's delivery thread for a caller, the window thread for a
// callee. Each thread gives back only its own initialisation, and keeps at
// most one for the video at a time: a stop on another thread (the caller
// hanging up in the window) must not take away that thread's COM, so the
// starting thread's stays until the video next starts or stops there, or
// the thread ends. A thread already in an apartment is left in it.
thread_local bool t_comHeld = false;

// Whether the calling thread owns a window (and so runs a message loop).
bool OwnsWindows() {
  BOOL found = FALSE;
  ::EnumThreadWindows(::GetCurrentThreadId(), [](HWND, LPARAM found) WINAPI -> BOOL {
    *reinterpret_cast<BOOL*>(found) = TRUE;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&found));
  return found != FALSE;
}

// A window thread takes a single-threaded apartment, as the program's own
// window thread has one: its windows may need one later (OLE, the
// clipboard), which a thread once in the multithreaded apartment can no
// longer get while the video holds COM, and it pumps the messages an
// apartment's graph needs. A thread without windows (the core's delivery
// thread) takes the multithreaded one.
void HoldCom() {
  if (t_comHeld) return;
  t_comHeld = SUCCEEDED(::CoInitializeEx(nullptr, OwnsWindows() ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED));
}

void ReleaseCom() {
  if (!t_comHeld) return;
  ::CoUninitialize();
  t_comHeld = false;
}

}  // namespace

bool HasKadrel(const std::string& folder) {
  return ::GetFileAttributesA((folder + "\\Kadrel.dll").c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> CameraNames() {
  std::vector<std::string> names;
  HMODULE library = ::GetModuleHandleA("Miradel.dll");
  unsigned int (*count)() = nullptr;
  unsigned int (*name)(unsigned int, char*, unsigned int) = nullptr;
  if (!library || !ResolveProc(library, "_Z27VIDEO_CapDS_GetDevicesCountv", count) ||
      !ResolveProc(library, "_Z25VIDEO_CapDS_GetDeviceNamejPcj", name))
    return names;
  const unsigned int n = count();
  for (unsigned int i = 0; i < n && i < 64; ++i) {
    char text[256] = {};
    name(i, text, sizeof text);
    names.push_back(text);
  }
  return names;
}

uint16_t CSessionCallVideo::Start(void* localWindow, void* peerWindow) {
  Stop();
  if (!m_loaded && !(m_loaded = LoadKadrel(m_folder, m_api))) return 0;
  const unsigned int port = m_api.initRtp(0);
  if (!port) return 0;
  m_open = true;
  HoldCom();
  VIDEO_CAPENC_PARAM param = {};
  m_api.getLocalParam(param);
  param.nDeviceIndex = ChosenDevice(SavedDevice(m_folder, "Camera"), CameraNames(), 0);
  m_api.setLocalParam(param);
  StartStreams(localWindow, peerWindow);
  return uint16_t(port);
}

void CSessionCallVideo::SetPeer(const std::string& address, uint16_t port) {
  const unsigned long ip = inet_addr(address.c_str());
  if (!m_open || ip == INADDR_NONE || port == 0) return;
  m_api.sendVideo(ntohl(ip), port, 0);
}

void CSessionCallVideo::Stop() {
  if (!m_open) return;
  m_api.stopSend();
  m_api.stopReceive();
  m_api.stopCapture();
  m_api.closeRtp();
  ReleaseCom();
  m_open = false;
}

}  // namespace corvan
