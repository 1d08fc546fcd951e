// The 19 exports: each forwards to the library's one session.
#include <winsock2.h>

#include "KadrelVideo.h"

#include <new>

#include "CMiradelHost.h"
#include "KadrelLibrary.h"
#include "RtpSocket.h"
#include "VideoSession.h"

namespace {

// Built by KadrelLibraryStart and freed by KadrelLibraryEnd. Every export uses g_session directly,
// so the exports need a successful start first.
CMiradelHost* g_host = nullptr;
VideoSession* g_session = nullptr;

// Copies the CRect edges one by one into the library's own rectangle type.
tagVideoRect ToVideoRect(const CRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

// The host comes first because the session is built with it. If the session cannot be built, the
// host is freed again, so a failed start leaves both pointers null.
bool KadrelLibraryStart(const std::string& folder) {
  g_host = new (std::nothrow) CMiradelHost(folder);
  if (!g_host) return false;
  g_session = new (std::nothrow) VideoSession(g_host, CreateNativeRtpSocket);
  if (!g_session) {
    delete g_host;
    g_host = nullptr;
    return false;
  }
  return true;
}

// Calls LeaveForUnload before deleting, and deletes the session before the host it was built with.
// Both pointers end null, so a second call does nothing.
void KadrelLibraryEnd() {
  if (g_session) g_session->LeaveForUnload();
  delete g_session;
  g_session = nullptr;
  delete g_host;
  g_host = nullptr;
}

int VIDEO_StartCapture(HWND preview) { return g_session->StartCapture(preview); }

void VIDEO_StopCapture() { g_session->StopCapture(); }

void VIDEO_GetLocalVideoParam(VIDEO_CAPENC_PARAM& param) { g_session->GetLocalVideoParam(&param); }

int VIDEO_SetLocalParam(VIDEO_CAPENC_PARAM param) { return g_session->SetLocalParam(param); }

int VIDEO_SetLocalVideoPreviewRect(const CRect& rect) {
  return g_session->SetLocalVideoPreviewRect(ToVideoRect(rect));
}

void VIDEO_OnEraseLocalBk() { g_session->OnEraseLocalBk(); }

void VIDEO_ShowLocalPropertyPage(HWND owner) { g_session->ShowLocalPropertyPage(owner); }

unsigned int VIDEO_InitRTP(unsigned short port) { return g_session->InitRTP(port); }

int VIDEO_CloseRTP() { return g_session->CloseRTP(); }

unsigned short VIDEO_GetReceivePort() { return g_session->GetReceivePort(); }

// The trailing 64-bit argument is ignored, and the address is narrowed to 32 bits for the session.
int VIDEO_SendVideo(unsigned long ip, unsigned short port, __int64) {
  return g_session->SendVideo(static_cast<uint32_t>(ip), port);
}

void VIDEO_StopSend() { g_session->StopSend(); }

int VIDEO_StartReceiveVideo(HWND window) { return g_session->StartReceive(window); }

void VIDEO_StopReceiveVideo() { g_session->StopReceive(); }

// A null callback returns 0 before the session is touched; otherwise StartCapture gets the host's
// local-picture target made from the callback and context.
int VIDEO_StartCapturePictures(VIDEO_PICTURE_CALLBACK callback, void* context) {
  if (!callback) return 0;
  return g_session->StartCapture(g_host->PictureTarget(CMiradelHost::LOCAL_PICTURES, callback, context));
}

// As with capture, but StartReceive gets the host's peer-picture target.
int VIDEO_StartReceivePictures(VIDEO_PICTURE_CALLBACK callback, void* context) {
  if (!callback) return 0;
  return g_session->StartReceive(g_host->PictureTarget(CMiradelHost::PEER_PICTURES, callback, context));
}

int VIDEO_SetReceiveViewRect(const CRect& rect) { return g_session->SetReceiveViewRect(ToVideoRect(rect)); }

int VIDEO_SendSelfData(unsigned long ip, unsigned short port, unsigned char* data, unsigned long len, __int64) {
  return g_session->SendSelfData(static_cast<uint32_t>(ip), port, data, len);
}

void VIDEO_SetReceiveSelfDateCallBack(SelfDataCallback callback, void* user) {
  g_session->SetReceiveSelfDataCallBack(callback, user);
}
