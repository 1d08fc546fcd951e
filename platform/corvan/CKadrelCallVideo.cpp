/*
 * Makes the engine that draws video into windows: a session call video that, when streams start,
 * captures the camera into the local window and receives the peer into the peer window, each
 * picture sized to its window's client area.
 */
#include "CKadrelCallVideo.h"

#include "SessionCallVideo.h"

namespace corvan {
namespace {

class CKadrelCallVideo : public CSessionCallVideo {
 public:
  explicit CKadrelCallVideo(const std::string& folder) : CSessionCallVideo(folder) {}
  ~CKadrelCallVideo() override { Stop(); }

 private:
  // Each picture fills its window.
  void StartStreams(void* localWindow, void* peerWindow) override {
    // A rect is set only when its stream started and the window's client area could be read.
    RECT rc;
    if (localWindow && m_api.startCapture(static_cast<HWND>(localWindow)) &&
        ::GetClientRect(static_cast<HWND>(localWindow), &rc))
      m_api.setPreviewRect(rc);
    if (peerWindow && m_api.startReceive(static_cast<HWND>(peerWindow)) &&
        ::GetClientRect(static_cast<HWND>(peerWindow), &rc))
      m_api.setReceiveRect(rc);
  }
};

}  // namespace

std::unique_ptr<ICallVideo> NewKadrelCallVideo(const std::string& folder) {
  if (!HasKadrel(folder)) return nullptr;
  return std::unique_ptr<ICallVideo>(new CKadrelCallVideo(folder));
}

}  // namespace corvan
