// What both video engines of a call do around the video session of
// "Kadrel.dll" beside the core (loaded by name with the first video call):
// the session's port is opened, the camera chosen in the settings is looked
// up at every call (cameras come and go; the first one when none was chosen
// or it is gone), COM is there for the capture graph, the peer's address is
// where the video goes, and everything stops with the call. The engines say
// where the pictures go: into windows, or to the client. Windows only.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <string>
#include <vector>

#include "CCallObject.h"
#include "VideoCapEncParam.h"

namespace corvan {

// The cameras as the capture library beside the core ("Miradel.dll", loaded
// with the video library) lists them; the settings saved one of these names.
std::vector<std::string> CameraNames();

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
  int (*startCapturePictures)(VIDEO_PICTURE_CALLBACK, void*) = nullptr;
  int (*startReceivePictures)(VIDEO_PICTURE_CALLBACK, void*) = nullptr;
};

class CSessionCallVideo : public ICallVideo {
 public:
  explicit CSessionCallVideo(const std::string& folder) : m_folder(folder) {}

  uint16_t Start(void* localWindow, void* peerWindow) override;
  void SetPeer(const std::string& address, uint16_t port) override;
  void Stop() override;

 protected:
  // The engines' destructors call Stop: the session is theirs.
  ~CSessionCallVideo() override = default;

  // The camera and the peer's video, shown where the engine shows them.
  virtual void StartStreams(void* localWindow, void* peerWindow) = 0;

  tagKadrel m_api;

 private:
  const std::string m_folder;
  bool m_loaded = false;
  bool m_open = false;
};

// True when "Kadrel.dll" is in folder.
bool HasKadrel(const std::string& folder);

}  // namespace corvan
