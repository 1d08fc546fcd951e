// The native UDP socket of the RTP transport: Winsock in the Windows
// libraries, BSD sockets in the host build. Never blocks on a receive; waits
// with select/poll, so an empty datagram never stalls reception.
#pragma once

#include "IRtpSocket.h"

#include <cstdint>

class CRtpSocket : public IRtpSocket {
 public:
  CRtpSocket();
  ~CRtpSocket() override;
  bool Open() override;
  bool SetReceiveBuffer(int bytes) override;
  bool Bind(uint16_t port) override;
  uint16_t LocalPort() override;
  bool SendTo(const uint8_t* data, int length, uint32_t ip, uint16_t port) override;
  bool WaitReadable(uint32_t ms) override;
  int ReceiveFrom(uint8_t* buffer, int capacity, uint32_t* ip, uint16_t* port) override;
  int LastError() override;

 private:
  void CloseNative();
  intptr_t m_socket;
  bool m_netStarted;
};

// The factory the transport uses by default.
IRtpSocket* CreateNativeRtpSocket();
