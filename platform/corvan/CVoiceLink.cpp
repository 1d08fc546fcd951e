/*
 * Carries one call's voice over UDP. Start opens the socket and runs a receive thread (Run) that
 * sends greetings to the peer and passes each datagram to OnDatagram. OnDatagram checks the format
 * and sender, queues voice frames, and fires the connected callback once. SendFrame on the capture
 * side and NextFrame on the playback side run on other threads, and they share the peer, the
 * sequence counter and the frame queue under m_lock.
 */
#include "CVoiceLink.h"

#include <chrono>
#include <cstring>

namespace corvan {
namespace {

// Datagram: "VKV1", a kind byte, three zero bytes, a 32-bit sequence number
// (little-endian), then for a voice frame its 320 samples (little-endian).
const uint8_t kMagic[4] = {'V', 'K', 'V', '1'};
// The header is 4 magic bytes, the kind byte, 3 zero bytes and a 4-byte sequence number.
const int kHeader = 12;
const uint8_t kGreeting = 0;
const uint8_t kVoice = 1;
// 320 samples take 640 bytes, so a voice datagram is 652 bytes.
const int kVoiceBytes = kVoiceFrameSamples * 2;
const int kWaitMs = 50;
const int kGreetEarlyMs = 100;   // until the peer is heard
const int kGreetLaterMs = 1000;  // afterwards, so a late side still hears us
const char kThreadName[] = "corvan-voice";

// The sequence number is written low byte first: 0x01020304 becomes 04 03 02 01 at offsets 8 to
// 11.
void PutHeader(uint8_t* out, uint8_t kind, uint32_t sequence) {
  memcpy(out, kMagic, 4);
  out[4] = kind;
  out[5] = out[6] = out[7] = 0;
  for (int i = 0; i < 4; ++i) out[8 + i] = uint8_t(sequence >> (8 * i));
}

}  // namespace

// The callback is set before the thread starts so that Run sees it. If the thread cannot start,
// the socket is closed again and 0 is returned.
uint16_t CVoiceLink::Start(std::function<void()> connected) {
  Stop();
  if (!m_socket.Open()) return 0;
  m_onConnected = std::move(connected);
  m_stop = false;
  m_connected = false;
  if (!m_thread.Start([this] { Run(); })) {
    m_socket.Close();
    return 0;
  }
  return m_socket.LocalPort();
}

void CVoiceLink::SetPeer(const std::string& address, uint16_t port) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_peerAddress = address;
  m_peerPort = port;
}

// Run checks m_stop between receives that wait at most kWaitMs, so the join returns quickly. The
// socket is closed only after the join, and clearing the peer stops SendFrame until SetPeer is
// called again.
void CVoiceLink::Stop() {
  m_stop = true;
  m_thread.Join();
  m_socket.Close();
  std::lock_guard<std::mutex> guard(m_lock);
  m_peerAddress.clear();
  m_peerPort = 0;
  m_queue.clear();
}

// The counter advances under the lock, so every datagram from any thread gets its own number.
// Greetings and voice frames share the counter.
bool CVoiceLink::Address(uint8_t kind, uint8_t* header, std::string& address, uint16_t& port) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_peerPort == 0) return false;
  address = m_peerAddress;
  port = m_peerPort;
  PutHeader(header, kind, m_sequence++);
  return true;
}

void CVoiceLink::SendFrame(const int16_t* samples, int count, bool evenMuted) {
  // Frames of any length other than exactly 320 samples are dropped.
  if ((m_muted && !evenMuted) || !samples || count != kVoiceFrameSamples) return;
  uint8_t datagram[kHeader + kVoiceBytes];
  std::string address;
  uint16_t port;
  if (!Address(kVoice, datagram, address, port)) return;
  for (int i = 0; i < kVoiceFrameSamples; ++i) {
    // Splitting each sample into bytes by hand keeps the wire order little-endian on any host.
    uint16_t v = uint16_t(samples[i]);
    datagram[kHeader + 2 * i] = uint8_t(v);
    datagram[kHeader + 2 * i + 1] = uint8_t(v >> 8);
  }
  m_socket.SendTo(address, port, datagram, sizeof datagram);
}

void CVoiceLink::NextFrame(int16_t* samples, int count) {
  if (!samples || count <= 0) return;
  std::lock_guard<std::mutex> guard(m_lock);
  // When no frame waits, or the count is not 320, the whole buffer is filled with silence.
  if (m_queue.empty() || count != kVoiceFrameSamples) {
    memset(samples, 0, sizeof(int16_t) * size_t(count));
    return;
  }
  memcpy(samples, m_queue.front().data(), sizeof(int16_t) * kVoiceFrameSamples);
  m_queue.pop_front();
}

void CVoiceLink::SendGreeting() {
  uint8_t datagram[kHeader];
  std::string address;
  uint16_t port;
  if (!Address(kGreeting, datagram, address, port)) return;
  m_socket.SendTo(address, port, datagram, sizeof datagram);
}

void CVoiceLink::Run() {
  // The thread that keeps the peer's voice coming to the speaker: named so
  // that it can be found among the sound path's threads.
  CCoreThread::NameCurrent(kThreadName);
  typedef std::chrono::steady_clock Clock;
  auto nextGreeting = Clock::now();
  uint8_t buffer[2048];
  while (!m_stop) {
    if (Clock::now() >= nextGreeting) {
      SendGreeting();
      // The next interval is chosen after each greeting: 100 ms until the peer is heard, then 1000
      // ms.
      nextGreeting = Clock::now() + std::chrono::milliseconds(m_connected ? kGreetLaterMs : kGreetEarlyMs);
    }
    std::string address;
    uint16_t port = 0;
    int got = m_socket.ReceiveFrom(buffer, sizeof buffer, kWaitMs, address, port);
    // A negative result ends the thread, while 0 (the wait ran out) just loops.
    if (got < 0) break;
    if (got > 0) OnDatagram(buffer, got, address, port);
  }
}

void CVoiceLink::OnDatagram(const uint8_t* data, int size, const std::string& address, uint16_t port) {
  if (size < kHeader || memcmp(data, kMagic, 4) != 0) return;
  uint8_t kind = data[4];
  // Only a 12-byte greeting or a 652-byte voice frame is accepted.
  if (!(kind == kGreeting && size == kHeader) && !(kind == kVoice && size == kHeader + kVoiceBytes)) return;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Until SetPeer is called, every datagram is dropped.
    if (m_peerPort == 0 || port != m_peerPort || address != m_peerAddress) return;
    if (kind == kVoice) {
      Frame frame;
      for (int i = 0; i < kVoiceFrameSamples; ++i)
        frame[size_t(i)] = int16_t(uint16_t(data[kHeader + 2 * i] | (data[kHeader + 2 * i + 1] << 8)));
      // With 8 frames already queued, the oldest is discarded and counted, so playback stays at
      // most 160 ms behind.
      if (m_queue.size() >= kMaxQueued) {
        m_queue.pop_front();
        ++m_dropped;
      }
      m_queue.push_back(frame);
    }
  }
  // The exchange makes the callback run only once per Start, and it runs outside the lock. A
  // greeting alone also counts as connecting.
  if (!m_connected.exchange(true) && m_onConnected) m_onConnected();
}

}  // namespace corvan
