// The voice of one call between two clients: 20-ms frames of 16-kHz 16-bit
// mono PCM, each sent as one UDP datagram to the peer's media address and
// played from a short queue on the other side. Datagrams are taken only from
// the peer's address and port that the service relayed; a small greeting goes
// out until the peer is heard from (and then now and then), so the call
// counts as connected once either side hears the other even without sound
// devices. Portable.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "CoreThread.h"
#include "UdpSocket.h"

namespace corvan {

const int kVoiceFrameSamples = 320;  // 20 ms at 16000 Hz
const int kVoiceSampleRate = 16000;

class CVoiceLink {
 public:
  typedef std::array<int16_t, kVoiceFrameSamples> Frame;
  // Frames waiting to be played; older ones are dropped beyond this (160 ms).
  static const size_t kMaxQueued = 8;

  CVoiceLink() = default;
  ~CVoiceLink() { Stop(); }
  CVoiceLink(const CVoiceLink&) = delete;
  CVoiceLink& operator=(const CVoiceLink&) = delete;

  // Binds the socket and starts the receive thread; the bound port, 0 on a
  // failure. connected runs once, on that thread, when the peer is first heard.
  uint16_t Start(std::function<void()> connected);
  // Where the peer receives; datagrams from anywhere else are dropped.
  void SetPeer(const std::string& address, uint16_t port);
  void Stop();

  // A captured frame (any thread): sent unless muted or no peer is known;
  // evenMuted sends it muted too (a song played into the call).
  void SendFrame(const int16_t* samples, int count, bool evenMuted = false);
  // The next frame to play (any thread): silence when none waits.
  void NextFrame(int16_t* samples, int count);
  void SetMuted(bool muted) { m_muted = muted; }
  bool IsMuted() const { return m_muted; }
  bool IsConnected() const { return m_connected; }
  uint16_t LocalPort() const { return m_socket.LocalPort(); }
  uint64_t DroppedCount() const { return m_dropped; }

 private:
  void Run();
  void SendGreeting();
  // The peer's address and the header of the next datagram of that kind;
  // false while no peer is known.
  bool Address(uint8_t kind, uint8_t* header, std::string& address, uint16_t& port);
  void OnDatagram(const uint8_t* data, int size, const std::string& address, uint16_t port);

  CUdpSocket m_socket;
  CCoreThread m_thread{"voice"};
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_muted{false};
  std::atomic<bool> m_connected{false};
  std::atomic<uint64_t> m_dropped{0};
  std::function<void()> m_onConnected;
  std::mutex m_lock;  // the peer, the sequence and the queue
  std::string m_peerAddress;
  uint16_t m_peerPort = 0;
  uint32_t m_sequence = 0;
  std::deque<Frame> m_queue;
};

}  // namespace corvan
