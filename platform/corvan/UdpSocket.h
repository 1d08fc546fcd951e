// A UDP socket for a call's media: bound to a free port, sends datagrams to
// an IPv4 address and receives with a bounded wait, so a thread that reads
// it sees its stop flag soon. The wait is the receive's own (the socket's
// receive time-out), not a poll before it: under Wine a poll of a socket
// stays with the wineserver until the thread that asked has run again, and
// the server polls the readable socket without pause until then (on a
// loaded machine for up to a quarter of a second, which held up every
// program's sound timer of the prefix). Portable (the system headers stay
// in UdpSocket.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvan {

class CUdpSocket {
 public:
  CUdpSocket() = default;
  ~CUdpSocket() { Close(); }
  CUdpSocket(const CUdpSocket&) = delete;
  CUdpSocket& operator=(const CUdpSocket&) = delete;

  // Binds every interface on a free port; false when no socket can be made.
  bool Open();
  uint16_t LocalPort() const;
  // False when the address is not dotted IPv4 or the datagram did not go.
  bool SendTo(const std::string& address, uint16_t port, const void* data, size_t size);
  // Waits up to timeoutMs (at least 1) for one datagram: its size (> 0), 0
  // when none came, -1 on an error. The sender's address and port are
  // filled in.
  int ReceiveFrom(void* data, size_t size, int timeoutMs, std::string& address, uint16_t& port);
  bool IsOpen() const { return m_handle != -1; }
  void Close();

 private:
  bool SetReceiveTimeout(int timeoutMs);

  intptr_t m_handle = -1;
  int m_receiveTimeoutMs = 0;  // the socket's receive time-out, 0: none set
};

}  // namespace corvan
