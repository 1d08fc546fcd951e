// Portly's UDP socket over BSD sockets (Winsock on Windows). Receives wait at
// most the receive timeout, so every receive loop can notice its stop flag.
#pragma once

#include "CUdpSocketBase.h"

#include <cstdint>

// Final, with a private destructor, so instances come from PortlyCreateUdpSocket and end only
// through Release.
class CUdpSocket final : public CUdpSocketBase {
 public:
  CUdpSocket();

  void Release() override;
  int SetProxyType(unsigned short type) override;
  bool SetProxyServer(const char* host, unsigned short port, const char* user,
                      const char* password) override;
  bool Create() override;
  bool IsCreated() override;
  bool Bind(const char* address, unsigned short port) override;
  bool SendTo(const void* data, int length, const char* address, unsigned short port) override;
  // The last OS error stored by Create, Bind, SendTo or ReceiveFrom; 0 until the first failure,
  // and a later success does not reset it.
  int GetLastSocketError() override { return m_lastError; }
  bool SendToViaProxy(const void* data, int length, const char* address,
                      unsigned short port) override;
  bool SetReceiveTimeout(int milliseconds) override;
  bool ReceiveFrom(void* buffer, int* length, char* fromAddress, int* fromPort,
                   int* flag) override;
  bool GetOption(int level, int option, int* value, int* size) override;
  bool SetOption(int level, int option, const int* value, int size) override;
  void Shutdown() override;
  void CloseSocket() override;
  // No proxy is ever used, so there is no proxy port.
  unsigned short GetProxyPort() override { return 0; }
  unsigned short GetLocalPort() override;

 private:
  ~CUdpSocket();
  bool MapOption(int level, int option, int* nativeLevel, int* nativeOption) const;

  // kNoSocket while no OS socket exists.
  intptr_t m_socket;
  int m_receiveTimeoutMs;
  int m_lastError;
#ifdef _WIN32
  // True only when WSAStartup succeeded; the destructor calls WSACleanup only then.
  bool m_netStarted;
#endif
};
