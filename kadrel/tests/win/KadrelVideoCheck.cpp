/*
 * Shared helpers for the Windows video tests. Popup windows count arrival notices in
 * GWLP_USERDATA. Screen samples judge whether the pattern's bars show and whether the picture
 * changes. A UDP relay drops a seeded share of what it forwards. The waits poll through
 * testsupport::PumpUntil, so messages keep flowing while they sample, and the relay's loop runs on
 * its own thread between Start and Stop.
 */
#include "KadrelVideoCheck.h"

#include <set>
#include <string>
#include <vector>

#include "KadrelVideo.h"
#include "MiradelVideo.h"
#include "ScreenPixels.h"
#include "WindowDriver.h"

namespace ktest {

namespace {

LRESULT CALLBACK CountingWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // Only a notice with both parameters zero is counted, adding one to the window's count in
  // GWLP_USERDATA, which is zero for a new window.
  if (m == WM_VIDEO_ARRIVED && wp == 0 && lp == 0) {
    LONG_PTR count = GetWindowLongPtrA(w, GWLP_USERDATA);
    SetWindowLongPtrA(w, GWLP_USERDATA, count + 1);
    return 0;
  }
  return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

int CameraIndex() {
  const unsigned int count = VIDEO_CapDS_GetDevicesCount();
  for (unsigned int i = 0; i < count; ++i) {
    char name[128];
    if (VIDEO_CapDS_GetDeviceName(i, name, sizeof name) && std::string(name) == "Vesk Test Camera")
      return static_cast<int>(i);
  }
  return -1;
}

HWND MakeVideoWindow(int x, int y) {
  // The class is registered on the first call only; if registration fails the atom stays 0 and the
  // next call tries again.
  static ATOM atom = 0;
  if (!atom) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountingWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "KadrelTestVideo";
    atom = RegisterClassA(&wc);
  }
  HWND w = CreateWindowExA(WS_EX_TOPMOST, "KadrelTestVideo", "video", WS_POPUP | WS_VISIBLE, x, y, 320, 240,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  UpdateWindow(w);
  return w;
}

LONG ArrivalNotices(HWND window) { return static_cast<LONG>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

void EndCall(HWND preview, HWND received) {
  VIDEO_StopReceiveVideo();
  VIDEO_StopSend();
  VIDEO_StopCapture();
  VIDEO_CloseRTP();
  DestroyWindow(preview);
  DestroyWindow(received);
}

int DistinctBars(HWND window) {
  std::set<int> colours;
  for (int bar = 0; bar < 8; ++bar) {
    RECT r = {bar * 40 + 12, 120, bar * 40 + 28, 150};
    testsupport::tagRgb c = testsupport::MeanColour(window, r);
    // Samples the middle 16 pixels of each 40-pixel bar, rows 120 to 150, and folds each channel
    // into four levels. A mean of (200, 200, 0) gives 3*16 + 3*4 + 0 = 60, so two bars count as
    // one only when all three channels land in the same level.
    colours.insert((c.r / 64) * 16 + (c.g / 64) * 4 + c.b / 64);
  }
  return static_cast<int>(colours.size());
}

bool WaitForBars(HWND window, DWORD timeoutMs) {
  return testsupport::PumpUntil([&] { return DistinctBars(window) >= 6; }, timeoutMs);
}

namespace {
// The colours of the bar row and the frame counter, as one signature.
std::vector<int> PictureSignature(HWND window) {
  std::vector<int> signature;
  for (int cell = 0; cell < 8; ++cell) {
    for (int top : {120, 200}) {
      RECT r = {cell * 40 + 4, top, cell * 40 + 36, top + 28};
      testsupport::tagRgb c = testsupport::MeanColour(window, r);
      // Sixteen cells, eight columns at rows 120 and 200; each mean channel is cut to 16 levels
      // and packed into 12 bits, so (255, 0, 0) gives 15 << 8 = 3840.
      signature.push_back((c.r / 16) << 8 | (c.g / 16) << 4 | c.b / 16);
    }
  }
  return signature;
}
}  // namespace

bool WaitForMovement(HWND window, DWORD timeoutMs) {
  const std::vector<int> first = PictureSignature(window);
  return testsupport::PumpUntil([&] { return PictureSignature(window) != first; }, timeoutMs);
}

bool CLossyRelay::Start(uint16_t peerAPort, int lossPerMille, uint32_t seed) {
  m_peerA = peerAPort;
  m_loss = lossPerMille;
  m_seed = seed ? seed : 1;
  m_socket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (m_socket == INVALID_SOCKET) return false;
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(kLoopback);
  // Port 0 lets the system pick a free port; getsockname then reads back the chosen one, which
  // Port() reports.
  local.sin_port = 0;
  int size = sizeof local;
  if (bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
    closesocket(m_socket);
    m_socket = INVALID_SOCKET;
    return false;
  }
  m_port = ntohs(local.sin_port);
  m_run = true;
  m_thread = std::thread([this] { Run(); });
  return true;
}

void CLossyRelay::Stop() {
  if (!m_run.exchange(false)) return;
  m_thread.join();
  closesocket(m_socket);
  m_socket = INVALID_SOCKET;
}

void CLossyRelay::Run() {
  uint32_t state = m_seed;
  uint16_t peerB = 0;
  char buffer[2048];
  while (m_run) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(m_socket, &readable);
    timeval wait = {0, 20000};
    // The 20 ms select timeout makes the loop recheck m_run at least that often, which bounds how
    // long Stop's join waits.
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    sockaddr_in from = {};
    int fromSize = sizeof from;
    const int got = recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (got < 0) continue;
    const uint16_t fromPort = ntohs(from.sin_port);
    uint16_t to;
    // Any sender other than peer A becomes peer B, the latest such sender winning; datagrams from
    // A are discarded uncounted until B has sent once, because to stays 0.
    if (fromPort == m_peerA) {
      to = peerB;
    } else {
      peerB = fromPort;
      to = m_peerA;
    }
    if (!to) continue;
    // Linear congruential step; the bits above the lowest 8 give a value 0..999, so lossPerMille
    // 10 drops about 1 datagram in 100, the same ones for the same seed and arrival order.
    state = state * 1103515245u + 12345u;
    if (static_cast<int>((state >> 8) % 1000) < m_loss) {
      ++m_dropped;
      continue;
    }
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(kLoopback);
    target.sin_port = htons(to);
    sendto(m_socket, buffer, got, 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
    ++m_forwarded;
  }
}

}  // namespace ktest
