#include "CKadrelCallVideo.h"

#include <winsock2.h>
#include <windows.h>
#include <objbase.h>

#include <vector>

#include "DeviceChoice.h"
#include "ProcAddress.h"
#include "SavedDevice.h"
#include "VideoCapEncParam.h"

namespace corvan {
namespace {

// Kadrel's functions under their C++ names (the same on both targets).
struct tagKadrel {
  unsigned int (*initRtp)(unsigned short) = nullptr;
  int (*closeRtp)() = nullptr;
  int (*startCapture)(HWND) = nullptr;
  void (*stopCapture)() = nullptr;
  int (*sendVideo)(unsigned long, unsigned short, long long) = nullptr;
  void (*stopSend)() = nullptr;
  int (*startReceive)(HWND) = nullptr;
  void (*stopReceive)() = nullptr;
  int (*setPreviewRect)(const RECT&) = nullptr;  // the library's CRect is a RECT
  int (*setReceiveRect)(const RECT&) = nullptr;
  void (*getLocalParam)(VIDEO_CAPENC_PARAM&) = nullptr;
  int (*setLocalParam)(VIDEO_CAPENC_PARAM) = nullptr;
};

template <class F>
bool Resolve(HMODULE library, const char* name, F& out) {
  out = ProcAddress<F>(library, name);
  return out != nullptr;
}

// The library comes in with the first video call, not with the core: most
// sessions never load the video stack.
bool LoadKadrel(const std::string& folder, tagKadrel& api) {
  static HMODULE library = LoadLibraryA((folder + "\\Kadrel.dll").c_str());
  return library && Resolve(library, "_Z13VIDEO_InitRTPt", api.initRtp) &&
         Resolve(library, "_Z14VIDEO_CloseRTPv", api.closeRtp) &&
         Resolve(library, "_Z18VIDEO_StartCaptureP6HWND__", api.startCapture) &&
         Resolve(library, "_Z17VIDEO_StopCapturev", api.stopCapture) &&
         Resolve(library, "_Z15VIDEO_SendVideomtx", api.sendVideo) &&
         Resolve(library, "_Z14VIDEO_StopSendv", api.stopSend) &&
         Resolve(library, "_Z23VIDEO_StartReceiveVideoP6HWND__", api.startReceive) &&
         Resolve(library, "_Z22VIDEO_StopReceiveVideov", api.stopReceive) &&
         Resolve(library, "_Z30VIDEO_SetLocalVideoPreviewRectRK5CRect", api.setPreviewRect) &&
         Resolve(library, "_Z24VIDEO_SetReceiveViewRectRK5CRect", api.setReceiveRect) &&
         Resolve(library, "_Z24VIDEO_GetLocalVideoParamR18VIDEO_CAPENC_PARAM", api.getLocalParam) &&
         Resolve(library, "_Z19VIDEO_SetLocalParam18VIDEO_CAPENC_PARAM", api.setLocalParam);
}

// The cameras as the capture library lists them (Kadrel.dll imports it);
// the settings saved one of these names.
std::vector<std::string> CameraNames() {
  std::vector<std::string> names;
  HMODULE library = ::GetModuleHandleA("Miradel.dll");
  unsigned int (*count)() = nullptr;
  unsigned int (*name)(unsigned int, char*, unsigned int) = nullptr;
  if (!library || !Resolve(library, "_Z27VIDEO_CapDS_GetDevicesCountv", count) ||
      !Resolve(library, "_Z25VIDEO_CapDS_GetDeviceNamejPcj", name))
    return names;
  const unsigned int n = count();
  for (unsigned int i = 0; i < n && i < 64; ++i) {
    char text[256] = {};
    name(i, text, sizeof text);
    names.push_back(text);
  }
  return names;
}

class CKadrelCallVideo : public ICallVideo {
 public:
  explicit CKadrelCallVideo(const std::string& folder) : m_folder(folder) {}
  ~CKadrelCallVideo() override { Stop(); }

  uint16_t Start(void* localWindow, void* peerWindow) override {
    Stop();
    if (!m_loaded && !(m_loaded = LoadKadrel(m_folder, m_api))) return 0;
    unsigned int port = m_api.initRtp(0);
    if (!port) return 0;
    m_open = true;
    // The capture graph needs COM on the calling thread.
    m_com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // The camera chosen in the settings, looked up at every call (cameras
    // come and go); the first one when none was chosen or it is gone.
    VIDEO_CAPENC_PARAM param = {};
    m_api.getLocalParam(param);
    param.nDeviceIndex = ChosenDevice(SavedDevice(m_folder, "Camera"), CameraNames(), 0);
    m_api.setLocalParam(param);
    // Each picture fills its window.
    RECT rc;
    if (localWindow && m_api.startCapture(static_cast<HWND>(localWindow)) &&
        ::GetClientRect(static_cast<HWND>(localWindow), &rc))
      m_api.setPreviewRect(rc);
    if (peerWindow && m_api.startReceive(static_cast<HWND>(peerWindow)) &&
        ::GetClientRect(static_cast<HWND>(peerWindow), &rc))
      m_api.setReceiveRect(rc);
    return uint16_t(port);
  }

  void SetPeer(const std::string& address, uint16_t port) override {
    unsigned long ip = inet_addr(address.c_str());
    if (!m_open || ip == INADDR_NONE || port == 0) return;
    m_api.sendVideo(ntohl(ip), port, 0);
  }

  void Stop() override {
    if (!m_open) return;
    m_api.stopSend();
    m_api.stopReceive();
    m_api.stopCapture();
    m_api.closeRtp();
    if (m_com) CoUninitialize();
    m_com = false;
    m_open = false;
  }

 private:
  std::string m_folder;
  tagKadrel m_api;
  bool m_loaded = false;
  bool m_open = false;
  bool m_com = false;
};

}  // namespace

std::unique_ptr<ICallVideo> NewKadrelCallVideo(const std::string& folder) {
  if (::GetFileAttributesA((folder + "\\Kadrel.dll").c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  return std::unique_ptr<ICallVideo>(new CKadrelCallVideo(folder));
}

}  // namespace corvan
