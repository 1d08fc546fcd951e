#include "SessionCallVideo.h"

#include <winsock2.h>
#include <windows.h>
#include <objbase.h>

#include "DeviceChoice.h"
#include "ProcAddress.h"
#include "SavedDevice.h"

namespace corvan {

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
  if (!m_loaded && !(m_loaded = Load())) return 0;
  const unsigned int port = OpenPort();
  if (!port) return 0;
  m_open = true;
  // The capture graph needs COM on the calling thread.
  m_com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  VIDEO_CAPENC_PARAM param = {};
  GetParam(param);
  param.nDeviceIndex = ChosenDevice(SavedDevice(m_folder, "Camera"), CameraNames(), 0);
  SetParam(param);
  StartStreams(localWindow, peerWindow);
  return uint16_t(port);
}

void CSessionCallVideo::SetPeer(const std::string& address, uint16_t port) {
  const unsigned long ip = inet_addr(address.c_str());
  if (!m_open || ip == INADDR_NONE || port == 0) return;
  SendTo(ntohl(ip), port);
}

void CSessionCallVideo::Stop() {
  if (!m_open) return;
  StopStreams();
  if (m_com) ::CoUninitialize();
  m_com = false;
  m_open = false;
}

}  // namespace corvan
