#include "CKadrelCallVideo.h"

#include <winsock2.h>
#include <windows.h>

#include "ProcAddress.h"
#include "SessionCallVideo.h"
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
         ResolveProc(library, "_Z19VIDEO_SetLocalParam18VIDEO_CAPENC_PARAM", api.setLocalParam);
}

class CKadrelCallVideo : public CSessionCallVideo {
 public:
  explicit CKadrelCallVideo(const std::string& folder) : CSessionCallVideo(folder) {}
  ~CKadrelCallVideo() override { Stop(); }

 private:
  bool Load() override { return LoadKadrel(m_folder, m_api); }
  unsigned int OpenPort() override { return m_api.initRtp(0); }
  void GetParam(VIDEO_CAPENC_PARAM& param) override { m_api.getLocalParam(param); }
  void SetParam(const VIDEO_CAPENC_PARAM& param) override { m_api.setLocalParam(param); }
  // Each picture fills its window.
  void StartStreams(void* localWindow, void* peerWindow) override {
    RECT rc;
    if (localWindow && m_api.startCapture(static_cast<HWND>(localWindow)) &&
        ::GetClientRect(static_cast<HWND>(localWindow), &rc))
      m_api.setPreviewRect(rc);
    if (peerWindow && m_api.startReceive(static_cast<HWND>(peerWindow)) &&
        ::GetClientRect(static_cast<HWND>(peerWindow), &rc))
      m_api.setReceiveRect(rc);
  }
  void SendTo(unsigned long ip, uint16_t port) override { m_api.sendVideo(ip, port, 0); }
  void StopStreams() override {
    m_api.stopSend();
    m_api.stopReceive();
    m_api.stopCapture();
    m_api.closeRtp();
  }

  tagKadrel m_api;
};

}  // namespace

std::unique_ptr<ICallVideo> NewKadrelCallVideo(const std::string& folder) {
  if (::GetFileAttributesA((folder + "\\Kadrel.dll").c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  return std::unique_ptr<ICallVideo>(new CKadrelCallVideo(folder));
}

}  // namespace corvan
