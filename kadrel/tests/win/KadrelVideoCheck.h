// What Kadrel's Windows tests share: the test camera's place in the device
// list, video windows that count the arrival notice, a look at the screen for
// the camera's colour bars, and a UDP relay on 127.0.0.1 that loses a seeded
// share of the datagrams it passes between two peers.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace ktest {

const unsigned long kLoopback = 0x7F000001;  // 127.0.0.1, host order

// The index of "Vesk Test Camera" among the video input devices, or -1.
int CameraIndex();

// A visible top-most 320 x 240 video window at (x, y) that counts the
// arrival notices it receives.
HWND MakeVideoWindow(int x, int y);
LONG ArrivalNotices(HWND window);

// Stops receiving, sending and capture, closes the port and destroys the
// two windows.
void EndCall(HWND preview, HWND received);

// How many of the eight colour bars of the test pattern the screen shows
// apart in window (a black or single-coloured window shows 1).
int DistinctBars(HWND window);
// Pumps messages until the window shows at least six distinct bars.
bool WaitForBars(HWND window, DWORD timeoutMs);

// Pumps messages until the picture in window changes (the live pattern
// moves; a frozen picture does not).
bool WaitForMovement(HWND window, DWORD timeoutMs);

// Passes datagrams between peer A (a known port on 127.0.0.1) and peer B
// (whoever else sends to the relay), dropping each with probability
// lossPerMille / 1000 from a generator seeded with seed.
class CLossyRelay {
 public:
  ~CLossyRelay() { Stop(); }
  bool Start(uint16_t peerAPort, int lossPerMille, uint32_t seed);
  void Stop();
  uint16_t Port() const { return m_port; }
  long Forwarded() const { return m_forwarded; }
  long Dropped() const { return m_dropped; }

 private:
  void Run();
  SOCKET m_socket = INVALID_SOCKET;
  uint16_t m_port = 0;
  uint16_t m_peerA = 0;
  int m_loss = 0;
  uint32_t m_seed = 1;
  std::atomic<bool> m_run{false};
  std::atomic<long> m_forwarded{0}, m_dropped{0};
  std::thread m_thread;
};

}  // namespace ktest
