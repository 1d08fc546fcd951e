// What both video engines of a call do around their video session: the
// session's port is opened, the camera chosen in the settings is looked up
// at every call (cameras come and go; the first one when none was chosen or
// it is gone), COM is there for the capture graph, the peer's address is
// where the video goes, and everything stops with the call. The engines say
// how their session is reached and where its pictures go. Windows only.
#pragma once

#include <string>
#include <vector>

#include "CCallObject.h"
#include "VideoCapEncParam.h"

namespace corvan {

// The cameras as the capture library beside the core ("Miradel.dll", loaded
// with the video engines) lists them; the settings saved one of these names.
std::vector<std::string> CameraNames();

class CSessionCallVideo : public ICallVideo {
 public:
  explicit CSessionCallVideo(const std::string& folder) : m_folder(folder) {}

  uint16_t Start(void* localWindow, void* peerWindow) override;
  void SetPeer(const std::string& address, uint16_t port) override;
  void Stop() override;

 protected:
  // The engines' destructors call Stop: the session is theirs.
  ~CSessionCallVideo() override = default;

  // The session's library, once: false when it cannot be loaded.
  virtual bool Load() = 0;
  // The session's UDP port (0: none).
  virtual unsigned int OpenPort() = 0;
  virtual void GetParam(VIDEO_CAPENC_PARAM& param) = 0;
  virtual void SetParam(const VIDEO_CAPENC_PARAM& param) = 0;
  // The camera and the peer's video, shown where the engine shows them.
  virtual void StartStreams(void* localWindow, void* peerWindow) = 0;
  // The video goes to ip (host order) and port.
  virtual void SendTo(unsigned long ip, uint16_t port) = 0;
  // Sending, receiving and the camera stop, and the port closes.
  virtual void StopStreams() = 0;

  const std::string m_folder;

 private:
  bool m_loaded = false;
  bool m_open = false;
  bool m_com = false;
};

}  // namespace corvan
