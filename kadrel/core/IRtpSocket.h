// The socket seam of the RTP transport: one IPv4 UDP socket. The libraries
// use the native one (net/RtpSocket); tests put in sockets of their own.
// Addresses and ports are in host byte order.
#pragma once

#include <cstdint>

enum {
  RTP_RECV_NONE = -1,   // nothing pending
  RTP_RECV_ERROR = -2,  // the socket failed (closed, or an error other than a reset)
};

class IRtpSocket {
 public:
  virtual ~IRtpSocket() {}  // closes the socket
  // A new IPv4 UDP socket that never blocks on a receive.
  virtual bool Open() = 0;
  virtual bool SetReceiveBuffer(int bytes) = 0;
  // Binds to any local address; port 0 takes a free port.
  virtual bool Bind(uint16_t port) = 0;
  virtual uint16_t LocalPort() = 0;
  virtual bool SendTo(const uint8_t* data, int length, uint32_t ip, uint16_t port) = 0;
  // True when a datagram can be read now or arrives within ms.
  virtual bool WaitReadable(uint32_t ms) = 0;
  // Reads one datagram into buffer: its full size (more than capacity when it
  // did not fit: only capacity bytes are stored), 0 for an empty datagram,
  // RTP_RECV_NONE or RTP_RECV_ERROR. ip and port are the sender's.
  virtual int ReceiveFrom(uint8_t* buffer, int capacity, uint32_t* ip, uint16_t* port) = 0;
  // The system's code (WSAGetLastError, errno) of a call that just failed on
  // this thread; 0 when the socket gives none.
  virtual int LastError() { return 0; }
};

// Makes a socket object (not yet opened); null when out of memory.
typedef IRtpSocket* (*RtpSocketFactory)();
