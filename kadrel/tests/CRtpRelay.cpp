/*
 * A loopback relay between two endpoints that passes each datagram read on one of its sockets out
 * of the other. Drain reads everything pending on a socket, and Forward makes three seeded draws
 * per datagram to decide whether to drop, duplicate or hold it back. Emit sends it on to B's set
 * port or A's learned port. Pump, Flush and TakeRecorded share the held datagram and the record
 * under one mutex, so a thread from Start and the test can call them together.
 */
#include "CRtpRelay.h"

#include "CMemoryNet.h"

CRtpRelay::CRtpRelay(const tagRelayImpairment& impairment, uint32_t seed)
    : m_impairment(impairment), m_random(seed) {}

CRtpRelay::~CRtpRelay() { Stop(); }

bool CRtpRelay::Open() {
  // Each socket gets a 4 MiB receive buffer and any free port; evaluation stops at the first step
  // that fails.
  return m_facingA.Open() && m_facingA.SetReceiveBuffer(4 << 20) && m_facingA.Bind(0) &&
         m_facingB.Open() && m_facingB.SetReceiveBuffer(4 << 20) && m_facingB.Bind(0);
}

void CRtpRelay::Emit(bool toB, const std::vector<uint8_t>& bytes) {
  if (toB) {
    // Towards B nothing goes out until SetB, and towards A nothing goes until A has sent at least
    // once.
    if (!m_portB) return;
    m_facingB.SendTo(bytes.data(), static_cast<int>(bytes.size()), kLoopback, m_portB);
    ++m_forwardedToB;
    // A duplicate is recorded twice, as it is sent twice.
    if (m_record) m_recorded.push_back(bytes);
  } else if (m_portA) {
    m_facingA.SendTo(bytes.data(), static_cast<int>(bytes.size()), kLoopback, m_portA);
  }
}

void CRtpRelay::Forward(bool toB, const uint8_t* bytes, int length) {
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  // Three draws per datagram whatever happens, so one seed gives one pattern.
  double drop = chance(m_random), duplicate = chance(m_random), reorder = chance(m_random);
  // A dropped datagram is neither held nor duplicated, but its three draws are already spent.
  if (drop < m_impairment.drop) return;
  std::vector<uint8_t> datagram(bytes, bytes + length);
  // Only one datagram is held at a time. With reorder 1, datagrams 1, 2 and 3 go out as 2, 1, and
  // then 3 is held until the next datagram or Flush.
  if (!m_holding && reorder < m_impairment.reorder) {
    m_held = tagHeld{toB, datagram};
    m_holding = true;
    return;
  }
  Emit(toB, datagram);
  if (duplicate < m_impairment.duplicate) Emit(toB, datagram);
  if (m_holding) {
    m_holding = false;
    // The held datagram may go the other way from the one just sent, since the hold is shared by
    // both directions.
    Emit(m_held.toB, m_held.bytes);
  }
}

void CRtpRelay::Flush() {
  std::lock_guard<std::mutex> guard(m_mutex);
  if (m_holding) {
    m_holding = false;
    Emit(m_held.toB, m_held.bytes);
  }
}

int CRtpRelay::Drain(CRtpSocket& socket, bool toB) {
  uint8_t buffer[2048];
  int count = 0;
  for (;;) {
    uint32_t ip = 0;
    uint16_t port = 0;
    int got = socket.ReceiveFrom(buffer, sizeof(buffer), &ip, &port);
    // A negative result means the inbox is empty.
    if (got < 0) return count;
    ++count;
    ++m_received;
    if (toB) m_portA = port;  // A is whoever sends to the A-facing socket
    // ReceiveFrom may report more than it copied, so the length is clamped to the buffer.
    Forward(toB, buffer, got > static_cast<int>(sizeof(buffer)) ? static_cast<int>(sizeof(buffer)) : got);
  }
}

int CRtpRelay::Pump(uint32_t waitMs) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // With waitMs 5, A is waited on for up to 3 ms and B for up to 2 ms only if A stayed quiet; both
  // sockets are drained either way.
  if (waitMs && !m_facingA.WaitReadable(waitMs / 2 + 1)) m_facingB.WaitReadable(waitMs / 2);
  return Drain(m_facingA, true) + Drain(m_facingB, false);
}

void CRtpRelay::Start() {
  m_stop = false;
  m_thread = std::thread([this] {
    while (!m_stop) Pump(5);
  });
}

void CRtpRelay::Stop() {
  m_stop = true;
  // Safe to call twice, which the destructor relies on after an explicit Stop.
  if (m_thread.joinable()) m_thread.join();
}

std::vector<std::vector<uint8_t>> CRtpRelay::TakeRecorded() {
  std::lock_guard<std::mutex> guard(m_mutex);
  std::vector<std::vector<uint8_t>> out;
  out.swap(m_recorded);
  return out;
}
