// An in-memory UDP network for the transport's tests: sockets made by
// CMemoryNet::CreateSocket bind ports of 127.0.0.1 and deliver to each other
// at once, every datagram sent is recorded, ports can be marked in use, and
// datagrams can be put into a socket's inbox as if from anywhere.
#pragma once

#include "IRtpSocket.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

const uint32_t kLoopback = 0x7F000001;

struct tagSentDatagram {
  uint16_t fromPort;
  uint32_t ip;
  uint16_t port;
  std::vector<uint8_t> bytes;
};

class CMemoryNet {
 public:
  static CMemoryNet& Instance();
  static IRtpSocket* CreateSocket();  // an RtpSocketFactory

  void Reset();
  std::vector<tagSentDatagram> TakeSent();
  void MarkPortInUse(uint16_t port);
  void RefuseReceiveBuffer(bool refuse) { m_refuseBuffer = refuse; }
  // Puts a datagram into the inbox of the socket bound to port.
  bool Inject(uint16_t port, const std::vector<uint8_t>& bytes, uint32_t fromIp, uint16_t fromPort);

 private:
  friend class CMemorySocket;
  struct tagInbound {
    std::vector<uint8_t> bytes;
    uint32_t ip;
    uint16_t port;
  };
  bool Claim(uint16_t port, class CMemorySocket* socket);
  void Release(uint16_t port);
  void Send(uint16_t fromPort, const uint8_t* data, int length, uint32_t ip, uint16_t port);
  bool Take(uint16_t port, tagInbound* out);
  bool WaitPending(uint16_t port, uint32_t ms);

  std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::map<uint16_t, class CMemorySocket*> m_bound;
  std::map<uint16_t, std::deque<tagInbound>> m_inbox;
  std::vector<uint16_t> m_inUse;
  std::vector<tagSentDatagram> m_sent;
  bool m_refuseBuffer = false;
};
