/*
 * An in-memory loopback network for tests, held in one process-wide instance. Sockets claim ports
 * in its shared map and release them when destroyed. Send records every datagram and queues it in
 * the destination's inbox only when it is addressed to loopback and the port is bound, then wakes
 * waiters. Inject queues a datagram from any address, and ReceiveFrom takes the oldest one from
 * the socket's own inbox. All shared state is kept under one mutex.
 */
#include "CMemoryNet.h"

#include <algorithm>
#include <chrono>
#include <cstring>

class CMemorySocket : public IRtpSocket {
 public:
  ~CMemorySocket() override {
    // Releasing the port also throws away whatever was still waiting in its inbox.
    if (m_port) CMemoryNet::Instance().Release(m_port);
  }
  bool Open() override {
    m_open = true;
    return true;
  }
  // Fails before Open, or while the test has called RefuseReceiveBuffer(true).
  bool SetReceiveBuffer(int) override { return m_open && !CMemoryNet::Instance().m_refuseBuffer; }
  bool Bind(uint16_t port) override {
    // A socket binds once and only after Open; a second Bind fails even for the same port.
    if (!m_open || m_port) return false;
    if (port == 0) {
      // Port 0 scans 50000 upward until the uint16_t wraps to 0, so only 50000 to 65535 are tried,
      // skipping any port that is bound or marked in use.
      for (uint16_t p = 50000; p != 0; ++p)
        if (CMemoryNet::Instance().Claim(p, this)) {
          m_port = p;
          return true;
        }
      return false;
    }
    if (!CMemoryNet::Instance().Claim(port, this)) return false;
    m_port = port;
    return true;
  }
  uint16_t LocalPort() override { return m_port; }
  bool SendTo(const uint8_t* data, int length, uint32_t ip, uint16_t port) override {
    if (!m_open) return false;
    // Reports success even when nothing is bound at the destination; the datagram is then only
    // recorded.
    CMemoryNet::Instance().Send(m_port, data, length, ip, port);
    return true;
  }
  // An unbound socket is never readable.
  bool WaitReadable(uint32_t ms) override { return m_port && CMemoryNet::Instance().WaitPending(m_port, ms); }
  int ReceiveFrom(uint8_t* buffer, int capacity, uint32_t* ip, uint16_t* port) override {
    CMemoryNet::tagInbound in;
    if (!m_port || !CMemoryNet::Instance().Take(m_port, &in)) return RTP_RECV_NONE;
    // Copies at most capacity bytes but returns the full length, so a caller can see a length
    // above its buffer. An empty datagram returns 0, which is not the RTP_RECV_NONE of an empty
    // inbox.
    if (!in.bytes.empty()) memcpy(buffer, in.bytes.data(), std::min<size_t>(in.bytes.size(), capacity));
    *ip = in.ip;
    *port = in.port;
    return static_cast<int>(in.bytes.size());
  }

 private:
  bool m_open = false;
  uint16_t m_port = 0;
};

CMemoryNet& CMemoryNet::Instance() {
  // A function-local static, so every test in the process shares this one network; Reset between
  // tests.
  static CMemoryNet net;
  return net;
}

// The caller owns the returned socket.
IRtpSocket* CMemoryNet::CreateSocket() { return new CMemorySocket(); }

void CMemoryNet::Reset() {
  std::lock_guard<std::mutex> guard(m_mutex);
  // m_bound is left alone, so sockets that are still alive keep their ports.
  m_inbox.clear();
  m_inUse.clear();
  m_sent.clear();
  m_refuseBuffer = false;
}

std::vector<tagSentDatagram> CMemoryNet::TakeSent() {
  std::lock_guard<std::mutex> guard(m_mutex);
  std::vector<tagSentDatagram> sent;
  sent.swap(m_sent);
  return sent;
}

void CMemoryNet::MarkPortInUse(uint16_t port) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_inUse.push_back(port);
}

bool CMemoryNet::Claim(uint16_t port, CMemorySocket* socket) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // A port is free only if it is neither bound nor marked; marks are removed only by Reset.
  if (m_bound.count(port) || std::count(m_inUse.begin(), m_inUse.end(), port)) return false;
  m_bound[port] = socket;
  return true;
}

void CMemoryNet::Release(uint16_t port) {
  std::lock_guard<std::mutex> guard(m_mutex);
  m_bound.erase(port);
  m_inbox.erase(port);
}

void CMemoryNet::Send(uint16_t fromPort, const uint8_t* data, int length, uint32_t ip, uint16_t port) {
  std::lock_guard<std::mutex> guard(m_mutex);
  std::vector<uint8_t> bytes(data, data + length);
  m_sent.push_back(tagSentDatagram{fromPort, ip, port, bytes});
  // The source port is the sender's bound port, or 0 if it never bound.
  if (ip == kLoopback && m_bound.count(port)) {
    m_inbox[port].push_back(tagInbound{bytes, kLoopback, fromPort});
    m_arrived.notify_all();
  }
}

bool CMemoryNet::Inject(uint16_t port, const std::vector<uint8_t>& bytes, uint32_t fromIp, uint16_t fromPort) {
  std::lock_guard<std::mutex> guard(m_mutex);
  // Fails for a port that no socket holds, and then nothing is queued.
  if (!m_bound.count(port)) return false;
  m_inbox[port].push_back(tagInbound{bytes, fromIp, fromPort});
  m_arrived.notify_all();
  return true;
}

bool CMemoryNet::Take(uint16_t port, tagInbound* out) {
  std::lock_guard<std::mutex> guard(m_mutex);
  auto found = m_inbox.find(port);
  if (found == m_inbox.end() || found->second.empty()) return false;
  *out = std::move(found->second.front());
  found->second.pop_front();
  return true;
}

bool CMemoryNet::WaitPending(uint16_t port, uint32_t ms) {
  std::unique_lock<std::mutex> guard(m_mutex);
  // The predicate returns at once if a datagram is already waiting and guards against spurious
  // wakeups; false means the timeout passed with the inbox still empty.
  return m_arrived.wait_for(guard, std::chrono::milliseconds(ms), [&] {
    auto found = m_inbox.find(port);
    return found != m_inbox.end() && !found->second.empty();
  });
}
