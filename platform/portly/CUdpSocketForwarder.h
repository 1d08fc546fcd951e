// A socket that passes every operation on to another one, which it owns: a
// test or benchmark derives from it and overrides what it watches or changes
// (a lossy link, a count of what is sent, datagrams held back).
#pragma once

#include "CUdpSocketBase.h"

// Derived classes override only the calls they watch; every other slot goes straight to m_inner.
class CUdpSocketForwarder : public CUdpSocketBase {
 public:
  // Takes ownership of inner, which must not be null because every call dereferences it.
  explicit CUdpSocketForwarder(IUdpSocket* inner) : m_inner(inner) {}
  // Forwarded, so a wrapper reports its inner socket's kind rather than the base's fixed 1.
  int GetKind() override { return m_inner->GetKind(); }
  // The inner socket is released first and then the wrapper itself; neither may be used
  // afterwards.
  void Release() override {
    m_inner->Release();
    delete this;
  }
  int SetProxyType(unsigned short type) override { return m_inner->SetProxyType(type); }
  bool SetProxyServer(const char* host, unsigned short port, const char* user, const char* password) override {
    return m_inner->SetProxyServer(host, port, user, password);
  }
  bool Create() override { return m_inner->Create(); }
  bool IsCreated() override { return m_inner->IsCreated(); }
  bool Bind(const char* address, unsigned short port) override { return m_inner->Bind(address, port); }
  bool SendTo(const void* data, int length, const char* address, unsigned short port) override {
    return m_inner->SendTo(data, length, address, port);
  }
  int GetLastSocketError() override { return m_inner->GetLastSocketError(); }
  bool SendToViaProxy(const void* data, int length, const char* address, unsigned short port) override {
    return m_inner->SendToViaProxy(data, length, address, port);
  }
  bool SetReceiveTimeout(int milliseconds) override { return m_inner->SetReceiveTimeout(milliseconds); }
  bool ReceiveFrom(void* buffer, int* length, char* fromAddress, int* fromPort, int* flag) override {
    return m_inner->ReceiveFrom(buffer, length, fromAddress, fromPort, flag);
  }
  bool GetOption(int level, int option, int* value, int* size) override {
    return m_inner->GetOption(level, option, value, size);
  }
  bool SetOption(int level, int option, const int* value, int size) override {
    return m_inner->SetOption(level, option, value, size);
  }
  void Shutdown() override { m_inner->Shutdown(); }
  void CloseSocket() override { m_inner->CloseSocket(); }
  unsigned short GetProxyPort() override { return m_inner->GetProxyPort(); }
  unsigned short GetLocalPort() override { return m_inner->GetLocalPort(); }

 protected:
  // Protected and virtual: outside code cannot delete a wrapper directly, and the delete in
  // Release reaches the derived destructor.
  virtual ~CUdpSocketForwarder() = default;
  // Owned; derived classes can call it directly to get past their own overrides.
  IUdpSocket* m_inner;
};
